/*
 * Sizes, allocates, zeroes and frees the engine's large hash tables, and sets the tablebase
 * directory list. Sizes in megabytes become entry counts through MegabytesToEntries. Each block is
 * allocated with a few spare entries past its count and zeroed over that whole length. The clear
 * functions skip a table that is not allocated, so AllocateTables must run before the tables are
 * used. An allocation failure ends the process through FreeAllAndExit.
 */
#include "engine/tables.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/last_score.h"
#include "engine/settings.h"
#include "eval/eval_cache.h"
#include "eval/pawn_hash.h"
#include "search/draw.h"
#include "search/tables.h"
#include "engine/startup.h"
#include "search/tt.h"
#include "tablebases/file_search.h"

// The size follows the build's layout of PawnHashEntry, so it is computed from the type rather
// than fixed.
u32 PawnHashEntryBytes() { return sizeof(PawnHashEntry); }

u32 MegabytesToEntries(i32 megabytes, u32 entryBytes, u32 minEntries) {
  if (megabytes < 0) megabytes = 0;
  if (megabytes > MAX_TABLE_MEGABYTES) megabytes = MAX_TABLE_MEGABYTES;
  // Computed in 64 bits: 2047 megabytes are 2146435072 bytes. 10 megabytes of 20-byte entries give
  // 524288 entries, and 0 megabytes fall back to minEntries.
  const u32 entries = u32(i64(megabytes) * 1048576 / i64(entryBytes));
  return entries < minEntries ? minEntries : entries;
}

[[noreturn]] static void AllocationFailed() {
  std::printf("An error occured while memory allocation!\n");
  std::fflush(stdout);
  // Exits with code 1 after the same freeing as a normal exit.
  FreeAllAndExit(1);
}

// Allocates entries + spare entries of entryBytes each; ends the process when
// the memory cannot be had.
static void* AllocateBlock(u32 entries, u32 spare, u32 entryBytes) {
  const u64 bytes = (u64(entries) + spare) * entryBytes;
  // On a build where size_t is narrower than 64 bits, a byte count it cannot hold is treated as a
  // failed allocation.
  void* block = bytes <= SIZE_MAX ? std::malloc(size_t(bytes)) : nullptr;
  if (block == nullptr) AllocationFailed();
  return block;
}

void AllocateTranspositionTable() {
  hash_table = static_cast<HashEntry*>(AllocateBlock(tt_entries, TT_SPARE_ENTRIES, TT_ENTRY_BYTES));
}

void AllocatePawnHash() {
  pawn_hash = static_cast<PawnHashEntry*>(
      AllocateBlock(pawn_hash_entries, PAWN_HASH_SPARE_ENTRIES, sizeof(PawnHashEntry)));
}

void AllocateEvalCache() {
  eval_cache = static_cast<EvalCacheEntry*>(
      AllocateBlock(eval_cache_entries, EVAL_CACHE_SPARE_ENTRIES, sizeof(EvalCacheEntry)));
}

void AllocateReversibleMoveTable() {
  if (!ReserveReversibleMoveTable()) AllocationFailed();
}

void AllocateTables() {
  AllocateTranspositionTable();
  AllocatePawnHash();
  AllocateEvalCache();
  AllocateReversibleMoveTable();
  // Zeroing follows all the allocations; clearing the transposition table also sets
  // hash_generation back to 0.
  ClearTranspositionTable();
  ClearPawnHash();
  ClearEvalCache();
}

void ClearTranspositionTable() {
  // The spare entries are zeroed along with the counted ones.
  if (hash_table != nullptr) std::memset(hash_table, 0, (size_t(tt_entries) + TT_SPARE_ENTRIES) * TT_ENTRY_BYTES);
  hash_generation = 0;
}

void ClearPawnHash() {
  if (pawn_hash != nullptr)
    std::memset(pawn_hash, 0, (size_t(pawn_hash_entries) + PAWN_HASH_SPARE_ENTRIES) * sizeof(PawnHashEntry));
}

void ClearEvalCache() {
  if (eval_cache != nullptr)
    std::memset(eval_cache, 0, (size_t(eval_cache_entries) + EVAL_CACHE_SPARE_ENTRIES) * sizeof(EvalCacheEntry));
}

void SetHashSizeMb(i32 megabytes) {
  // The old table is freed before the new one is allocated, so the two are never held at once. Its
  // entries are lost, and a failed allocation ends the process.
  std::free(hash_table);
  hash_table = nullptr;
  tt_entries = MegabytesToEntries(megabytes, TT_ENTRY_BYTES, TT_MIN_ENTRIES);
  AllocateTranspositionTable();
  ClearTranspositionTable();
}

void SetPawnHashSizeMb(i32 megabytes) {
  std::free(pawn_hash);
  pawn_hash = nullptr;
  pawn_hash_entries = MegabytesToEntries(megabytes, PawnHashEntryBytes(), PAWN_HASH_MIN_ENTRIES);
  AllocatePawnHash();
  ClearPawnHash();
}

void ClearAllTables() {
  ClearTranspositionTable();
  ClearKillers();
  ClearPawnHash();
  ClearEvalCache();
  ClearHistory();
  ClearCheckReplies();
  ClearCaptureStatistics();
  last_score = 0;
  last_score_side = 0;
}

// A folder longer than tb_path holds can never be searched: no table name
// fits behind it.
static_assert(TB_PATH_SIZE - 1 > TB_MAX_DIRECTORY);

static bool IsFolderSeparator(char c) { return c == ',' || c == ';'; }

i64 WholeFoldersEnd(const char* text, size_t bound) {
  size_t cut = bound;
  while (cut > 0 && !IsFolderSeparator(text[cut])) cut--;
  // With no separator found, cut is 0. A list that starts with a separator then keeps 0
  // characters; otherwise -1 marks the first folder as cut.
  return cut > 0 || IsFolderSeparator(text[0]) ? i64(cut) : -1;
}

void SetTablebasePath(const char* text) {
  size_t length = std::strlen(text);
  if (length > size_t(TB_PATH_SIZE - 1)) {
    // The folders that lie wholly inside the bound stay; the one the bound
    // would cut is left out, since its cut name names another folder. A first
    // folder beyond the bound is kept cut: it is too long to be searched.
    const i64 end = WholeFoldersEnd(text, TB_PATH_SIZE - 1);
    // For -1, the first TB_PATH_SIZE - 1 bytes of the first folder are kept.
    length = end >= 0 ? size_t(end) : size_t(TB_PATH_SIZE - 1);
  }
  std::memcpy(tb_path, text, length);
  tb_path[length] = 0;
}

void FreeTables() {
  // Each pointer is set to null after freeing, so the clear functions skip it and a later free of
  // it does nothing.
  std::free(hash_table);
  hash_table = nullptr;
  std::free(eval_cache);
  eval_cache = nullptr;
  ReleaseReversibleMoveTable();
  std::free(pawn_hash);
  pawn_hash = nullptr;
}
