// The block cache: 8192-byte blocks of every table side, found by (table,
// side, block) through 32 chains per side, kept in least-recently-used order.
// Table files are opened on first use and stay open.
#pragma once
#include "board/types.h"

inline constexpr i32 TB_BLOCK_BYTES = 8192;
inline constexpr i32 TB_SLOT_BYTES = 8228;  // block data and spare bytes for the decoder's overrun
inline constexpr i32 TB_CHAINS = 32;
inline constexpr i32 TB_PART_BLOCKS_LOG2 = 18;  // 2^18 blocks of 8192 bytes make one part of 2^31 bytes

struct CacheEntry {
  i32 Id;
  i32 Side;
  i32 Block;
  CacheEntry* Older;  // toward the least recently used end; in the free list the next free entry
  CacheEntry* Newer;
  CacheEntry* ChainNext;
  CacheEntry* ChainPrev;
  u8* Data;
};

extern u32 tb_cache_entries;  // 0: the cache is off

// AllocateTablebaseCache, SetTablebaseCacheSizeMb and FreeTablebaseCache are
// declared with the engine's interface in tablebases/tablebases.h.
void SetTablebaseCache(void* buffer, u32 bytes);
void ResetTablebaseCache();
void CloseTablebaseFiles();

// Number of parts of a file side (side 0 for a symmetric table), and the
// entries of one part.
i32 TablebasePartCount(i32 id, i32 side);
u64 TablebasePartEntries(i32 id, i32 side, i32 part);

bool IsTableAvailable(i32 id, i32 side);
// side is the file side; the caller has seen that the cache is on and that the
// side has its chains. The bytes of the block, or null when the block cannot be had.
const u8* CachedTableBlock(i32 id, i32 side, i32 block);

// Reads of blocks from files since start-up (for tests and benchmarks).
extern u64 tb_block_reads;
