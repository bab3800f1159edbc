/*
 * Serves table blocks from a fixed pool of slots carved out of one buffer that the caller
 * supplies. Outside a lookup, an entry is either on the free list (threaded through Older) or on
 * both the recency list and one hash chain of its table side. CachedTableBlock finds a block
 * through its chain and moves a hit to the front of both lists. On a miss it takes a free entry or
 * evicts the least recent one, then fills it through FillBlock, which opens files on demand and
 * either decodes a compressed part or reads a plain one. SetTablebaseCache must run before any
 * lookup, and each reset drops every cached block and closes the files.
 */
#include "tablebases/cache.h"

#include <cstdlib>

#include "base/file_io.h"
#include "base/settings.h"
#include "tablebases/compressed_file.h"
#include "tablebases/decoder.h"
#include "tablebases/file_search.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"

// The malloc'd buffer that AllocateTablebaseCache hands to SetTablebaseCache; null when none is
// owned.
u8* tb_cache_buffer = nullptr;
u32 tb_cache_entries = 0;
// Counts each attempt to read a block from an open file, failed attempts included.
u64 tb_block_reads = 0;

// Start of the active area: tb_cache_entries headers, then the same number of TB_SLOT_BYTES slots.
static u8* tb_cache_base = nullptr;
// Free entries linked through Older; CachedTableBlock takes from here before it evicts anything.
static CacheEntry* tb_cache_free = nullptr;
// Ends of the recency list: mru is the newest entry and lru is the next to be evicted; both are
// null while no block is cached.
static CacheEntry* tb_cache_mru = nullptr;
static CacheEntry* tb_cache_lru = nullptr;

i32 TablebasePartCount(i32 id, i32 side) {
  const TablebaseRecord* record = &tb_registry[id];
  if (!(record->Flags & TB_SPLIT)) return 1;
  // The + 1 rounds up, so a side of exactly TB_PART_BYTES bytes counts 2 parts, the second with no
  // entries; the count is capped at TB_MAX_PARTS.
  const u64 parts = record->Size[side] * u64(EntryBytes(record)) / TB_PART_BYTES + 1;
  return parts > u64(TB_MAX_PARTS) ? TB_MAX_PARTS : i32(parts);
}

u64 TablebasePartEntries(i32 id, i32 side, i32 part) {
  const TablebaseRecord* record = &tb_registry[id];
  const u64 size = record->Size[side];
  if (!(record->Flags & TB_SPLIT)) return size;
  // Part p starts at entry p * full, so the last part gets the remainder and any part past the end
  // gets 0: with full = 1000 and size = 2500, parts 0 and 1 hold 1000 entries each and part 2
  // holds 500.
  const u64 full = TB_PART_BYTES / u64(EntryBytes(record));
  const u64 before = u64(part) * full;
  if (size <= before) return 0;
  return size - before < full ? size - before : full;
}

void CloseTablebaseFiles() {
  for (i32 id = 1; id <= TB_TABLE_COUNT; id++)
    for (i32 side = 0; side < 2; side++)
      for (i32 part = 0; part < TB_MAX_PARTS; part++) {
        // This is a reference, so the registry slot itself is cleared and a later FillBlock
        // reopens the file by name.
        std::FILE*& file = tb_registry[id].File[side][part];
        if (file != nullptr) std::fclose(file);
        file = nullptr;
      }
}

// Headers go back to zero, each gets its fixed slot, and all are chained into the free list in
// index order; every side's chains are emptied so that no lookup can find a stale entry.
void ResetTablebaseCache() {
  if (tb_cache_entries == 0) return;
  CloseTablebaseFiles();
  auto* headers = reinterpret_cast<CacheEntry*>(tb_cache_base);
  u8* slots = tb_cache_base + u64(tb_cache_entries) * sizeof(CacheEntry);
  for (u32 i = 0; i < tb_cache_entries; i++) {
    CacheEntry* entry = &headers[i];
    *entry = CacheEntry{};
    entry->Data = slots + u64(i) * TB_SLOT_BYTES;
    entry->Older = i + 1 < tb_cache_entries ? &headers[i + 1] : nullptr;
  }
  // Sides without a bucket array are skipped; CachedTableBlock expects to be called only for sides
  // that have one.
  for (i32 id = 1; id <= TB_TABLE_COUNT; id++)
    for (i32 side = 0; side < 2; side++)
      if (tb_registry[id].Buckets[side] != nullptr)
        for (i32 chain = 0; chain < TB_CHAINS; chain++) tb_registry[id].Buckets[side][chain] = nullptr;
  tb_cache_mru = tb_cache_lru = nullptr;
  tb_cache_free = &headers[0];
}

// Takes a buffer it does not own; each entry costs one header plus one slot, and leftover bytes
// stay unused. A buffer too small for one entry leaves the cache off, with tb_cache_entries at 0.
void SetTablebaseCache(void* buffer, u32 bytes) {
  CloseTablebaseFiles();
  tb_cache_mru = tb_cache_lru = tb_cache_free = nullptr;
  tb_cache_entries = 0;
  tb_cache_base = nullptr;
  if (buffer == nullptr || bytes < sizeof(CacheEntry)) return;
  tb_cache_base = static_cast<u8*>(buffer);
  tb_cache_entries = u32(bytes / (sizeof(CacheEntry) + TB_SLOT_BYTES));
  if (tb_cache_entries == 0) {
    tb_cache_base = nullptr;
    return;
  }
  ResetTablebaseCache();
}

// Detaches the cache and closes the files before the owned buffer is released.
void FreeTablebaseCache() {
  SetTablebaseCache(nullptr, 0);
  std::free(tb_cache_buffer);
  tb_cache_buffer = nullptr;
}

void AllocateTablebaseCache() {
  FreeTablebaseCache();
  // The size is a signed 32-bit byte count: 2 GiB or more cannot be had.
  const i32 bytes = i32(egtb_cache_bytes);
  if (bytes >= 0) tb_cache_buffer = static_cast<u8*>(std::malloc(size_t(bytes) + 1));
  if (tb_cache_buffer == nullptr) {
    std::printf("An error occured while memory allocation!\n");
    std::fflush(stdout);
    egtb_pieces = 0;
    return;
  }
  SetTablebaseCache(tb_cache_buffer, u32(bytes));
  // A cache that failed earlier had switched the tables off; they are usable again.
  egtb_pieces = tb_found_pieces;
}

void SetTablebaseCacheSizeMb(i32 megabytes) {
  // Example: 2048 gives 2^31 bytes, which AllocateTablebaseCache reads as a negative i32, so no
  // buffer is allocated and the tables are switched off.
  egtb_cache_bytes = u32(megabytes) * 1048576u;
  AllocateTablebaseCache();
}

// Returns true while any part of the side still has a file name. CachedTableBlock drops the name
// of a part that fails to read, so a side whose parts have all failed reads as unavailable.
bool IsTableAvailable(i32 id, i32 side) {
  const TablebaseRecord* record = &tb_registry[id];
  // A symmetric table keeps one file side, side 0, which serves both sides.
  const i32 s = (record->Flags & TB_SYMMETRIC) ? 0 : side;
  const i32 parts = TablebasePartCount(id, s);
  for (i32 part = 0; part < parts; part++)
    if (record->FileName[s][part] != nullptr) return true;
  return false;
}

// Moves mru or lru when the entry sat at one end of the list.
static void UnlinkLru(CacheEntry* entry) {
  if (entry->Newer != nullptr)
    entry->Newer->Older = entry->Older;
  else
    tb_cache_mru = entry->Older;
  if (entry->Older != nullptr)
    entry->Older->Newer = entry->Newer;
  else
    tb_cache_lru = entry->Newer;
  entry->Older = entry->Newer = nullptr;
}

// Pushed into an empty list, the entry becomes both ends.
static void PushMru(CacheEntry* entry) {
  entry->Newer = nullptr;
  entry->Older = tb_cache_mru;
  if (tb_cache_mru != nullptr) tb_cache_mru->Newer = entry;
  tb_cache_mru = entry;
  if (tb_cache_lru == nullptr) tb_cache_lru = entry;
}

// Each table side has TB_CHAINS heads, and a block goes to chain block % TB_CHAINS, so blocks 5
// and 37 share chain 5.
static CacheEntry*& ChainHead(i32 id, i32 side, i32 block) { return tb_registry[id].Buckets[side][block % TB_CHAINS]; }

// The chain is doubly linked, so an evicted or promoted entry leaves it without a walk; removing
// the head entry moves the head.
static void UnlinkChain(CacheEntry* entry) {
  CacheEntry*& head = ChainHead(entry->Id, entry->Side, entry->Block);
  if (entry->ChainPrev != nullptr)
    entry->ChainPrev->ChainNext = entry->ChainNext;
  else
    head = entry->ChainNext;
  if (entry->ChainNext != nullptr) entry->ChainNext->ChainPrev = entry->ChainPrev;
  entry->ChainNext = entry->ChainPrev = nullptr;
}

static void PushChain(CacheEntry* entry) {
  CacheEntry*& head = ChainHead(entry->Id, entry->Side, entry->Block);
  entry->ChainPrev = nullptr;
  entry->ChainNext = head;
  if (head != nullptr) head->ChainPrev = entry;
  head = entry;
}

// Reads one block of a file side into the entry's slot: decoded from a
// compressed part, or read from a plain one. A short read is a failure.
static bool FillBlock(CacheEntry* entry, i32 part, i32 local) {
  // Opens the part on first use; an entry whose name was dropped fails at once.
  TablebaseRecord* record = &tb_registry[entry->Id];
  const i32 side = entry->Side;
  std::FILE*& file = record->File[side][part];
  if (file == nullptr) {
    const char* name = record->FileName[side][part];
    if (name == nullptr) return false;
    file = OpenFile(name, "rb");
    if (file == nullptr) {
      // Perhaps too many files are open.
      CloseTablebaseFiles();
      file = OpenFile(name, "rb");
      if (file == nullptr) return false;
    }
  }
  tb_block_reads++;
  const CompressedFileInfo* info = record->Compressed[side][part];
  if (info != nullptr) {
    DecodeContext* ctx = tb_decode_context;
    // Compressed parts are decoded through the one shared context, which must already exist; its
    // output is pointed at this entry's slot, and local is the block's number inside the part.
    if (ctx == nullptr || ResetDecodeContext(ctx, entry->Data) != 0) return false;
    if (ReadCompressedBlock(ctx, info, file, local) != 0) return false;
    return DecodeCompressedBlock(ctx, info, ctx->Length) == 0;
  }
  // For plain parts, the block is the bytes starting at local * 8192, and the last block can be
  // short: a part of 10000 bytes gives block 1 only 1808 bytes, and a block past the end fails.
  const u64 bytes = TablebasePartEntries(entry->Id, side, part) * u64(EntryBytes(record));
  const u64 start = u64(local) * TB_BLOCK_BYTES;
  if (start >= bytes) return false;
  const u64 want = bytes - start < u64(TB_BLOCK_BYTES) ? bytes - start : u64(TB_BLOCK_BYTES);
  if (!SeekTo(file, i64(start))) return false;
  return std::fread(entry->Data, 1, size_t(want), file) == size_t(want);
}

// Only entries of this table side are on its chain, so matching Block is enough.
const u8* CachedTableBlock(i32 id, i32 side, i32 block) {
  for (CacheEntry* entry = ChainHead(id, side, block); entry != nullptr; entry = entry->ChainNext) {
    if (entry->Block != block) continue;
    // A hit moves to the front of both the recency list and its chain, so repeated reads of the
    // same block find it first.
    if (entry != tb_cache_mru) {
      UnlinkLru(entry);
      PushMru(entry);
    }
    if (entry->ChainPrev != nullptr) {
      UnlinkChain(entry);
      PushChain(entry);
    }
    return entry->Data;
  }

  // On a miss, a free entry is used if there is one; otherwise the least recent entry is taken off
  // both lists. This needs tb_cache_entries > 0.
  CacheEntry* entry = tb_cache_free;
  if (entry != nullptr) {
    tb_cache_free = entry->Older;
  } else {
    entry = tb_cache_lru;
    UnlinkLru(entry);
    UnlinkChain(entry);
  }
  *entry = CacheEntry{id, side, block, nullptr, nullptr, nullptr, nullptr, entry->Data};

  const bool split = (tb_registry[id].Flags & TB_SPLIT) != 0;
  // Split tables number blocks across parts of 2^TB_PART_BLOCKS_LOG2 blocks: block 262145 is block
  // 1 of part 1.
  const i32 part = split ? block >> TB_PART_BLOCKS_LOG2 : 0;
  const i32 local = split ? block & ((1 << TB_PART_BLOCKS_LOG2) - 1) : block;
  if (part >= TB_MAX_PARTS || !FillBlock(entry, part, local)) {
    if (part < TB_MAX_PARTS) {
      // The part counts as missing from now on; an open handle stays open.
      std::free(tb_registry[id].FileName[side][part]);
      tb_registry[id].FileName[side][part] = nullptr;
    }
    // The entry goes back to the free list unlinked from both structures, so no lookup can reach
    // its half-filled slot.
    entry->Older = tb_cache_free;
    tb_cache_free = entry;
    return nullptr;
  }
  PushMru(entry);
  PushChain(entry);
  return entry->Data;
}
