#include "engine/tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/settings.h"
#include "engine/startup.h"
#include "search/tt.h"

// ---- PENDING: tables owned by other modules ------------------------------
// Until eval/pawn_hash.h, eval/eval_cache.h, search/draw.h and search/tables.h
// are merged, their blocks are held here.
static void* pawn_hash_block;
static void* eval_cache_block;
static void* reversible_move_block;
static constexpr u32 EVAL_CACHE_ENTRY_BYTES = 48;
u32 PawnHashEntryBytes() { return sizeof(void*) == 8 ? 22 : 24; }
static void ClearSearchMemories() {}
// ---------------------------------------------------------------------------

u32 MegabytesToEntries(i32 megabytes, u32 entryBytes, u32 minEntries) {
  if (megabytes < 0) megabytes = 0;
  if (megabytes > MAX_TABLE_MEGABYTES) megabytes = MAX_TABLE_MEGABYTES;
  u32 entries = u32(i32(megabytes * 1048576) / i32(entryBytes));
  return entries < minEntries ? minEntries : entries;
}

// Allocates entries + spare entries of entryBytes each; ends the process when
// the memory cannot be had.
static void* AllocateBlock(u32 entries, u32 spare, u32 entryBytes) {
  const u64 bytes = (u64(entries) + spare) * entryBytes;
  void* block = bytes <= SIZE_MAX ? std::malloc(size_t(bytes)) : nullptr;
  if (block == nullptr) {
    std::printf("An error occured while memory allocation!\n");
    std::fflush(stdout);
    FreeAllAndExit(1);
  }
  return block;
}

void AllocateTranspositionTable() {
  hash_table = static_cast<HashEntry*>(AllocateBlock(tt_entries, TT_SPARE_ENTRIES, TT_ENTRY_BYTES));
}

void AllocatePawnHash() {
  pawn_hash_block = AllocateBlock(pawn_hash_entries, PAWN_HASH_SPARE_ENTRIES, PawnHashEntryBytes());
}

void AllocateEvalCache() {
  eval_cache_block = AllocateBlock(eval_cache_entries, EVAL_CACHE_SPARE_ENTRIES, EVAL_CACHE_ENTRY_BYTES);
}

void AllocateReversibleMoveTable() { reversible_move_block = AllocateBlock(REVERSIBLE_MOVE_TABLE_BYTES, 0, 1); }

void AllocateTables() {
  AllocateTranspositionTable();
  AllocatePawnHash();
  AllocateEvalCache();
  AllocateReversibleMoveTable();
  ClearTranspositionTable();
  ClearPawnHash();
  ClearEvalCache();
}

void ClearTranspositionTable() {
  if (hash_table != nullptr) std::memset(hash_table, 0, (size_t(tt_entries) + TT_SPARE_ENTRIES) * TT_ENTRY_BYTES);
  hash_generation = 0;
}

void ClearPawnHash() {
  if (pawn_hash_block != nullptr)
    std::memset(pawn_hash_block, 0, (size_t(pawn_hash_entries) + PAWN_HASH_SPARE_ENTRIES) * PawnHashEntryBytes());
}

void ClearEvalCache() {
  if (eval_cache_block != nullptr)
    std::memset(eval_cache_block, 0, (size_t(eval_cache_entries) + EVAL_CACHE_SPARE_ENTRIES) * EVAL_CACHE_ENTRY_BYTES);
}

void SetHashSizeMb(i32 megabytes) {
  std::free(hash_table);
  hash_table = nullptr;
  tt_entries = MegabytesToEntries(megabytes, TT_ENTRY_BYTES, TT_MIN_ENTRIES);
  AllocateTranspositionTable();
  ClearTranspositionTable();
}

void SetPawnHashSizeMb(i32 megabytes) {
  std::free(pawn_hash_block);
  pawn_hash_block = nullptr;
  pawn_hash_entries = MegabytesToEntries(megabytes, PawnHashEntryBytes(), PAWN_HASH_MIN_ENTRIES);
  AllocatePawnHash();
  ClearPawnHash();
}

void ClearAllTables() {
  ClearTranspositionTable();
  ClearPawnHash();
  ClearEvalCache();
  ClearSearchMemories();
}

void SetTablebasePath(const char* text) {
  tb_path[0] = 0;
  std::strncat(tb_path, text, TB_PATH_SIZE - 1);
}

void FreeTables() {
  std::free(hash_table);
  hash_table = nullptr;
  std::free(eval_cache_block);
  eval_cache_block = nullptr;
  std::free(reversible_move_block);
  reversible_move_block = nullptr;
  std::free(pawn_hash_block);
  pawn_hash_block = nullptr;
}
