// The registry of the 440 Nalimov tables: static data of every table and the
// run-time fields that the file search and the block cache fill in.
#pragma once
#include <cstdio>

#include "board/types.h"
#include "tablebases/tb_types.h"

inline constexpr u32 TB_SYMMETRIC = 1;  // one file serves both sides to move
inline constexpr u32 TB_WIDE = 2;       // 16-bit little-endian entries
inline constexpr u32 TB_SPLIT = 4;      // each side stored in parts of 2^31 bytes

inline constexpr i32 TB_TABLE_COUNT = 440;
inline constexpr i32 TB_MAX_PARTS = 18;

struct CompressedFileInfo;
struct CacheEntry;

struct TablebaseRecord {
  i32 Id;
  u32 Flags;
  ::IndexFn IndexFn[2];  // [0] first-named side to move, [1] second-named side
  char Name[8];
  u64 Size[2];  // entries (not bytes) of the side-0 and side-1 table
  // Run-time fields, per file side and part.
  char* FileName[2][TB_MAX_PARTS];
  std::FILE* File[2][TB_MAX_PARTS];
  CompressedFileInfo* Compressed[2][TB_MAX_PARTS];
  CacheEntry** Buckets[2];  // 32 chain heads of the block cache per side
};

// Index 0 is a placeholder; ids 1 to 440 are the tables.
extern TablebaseRecord tb_registry[TB_TABLE_COUNT + 1];

// Bytes of one part of a split file side.
inline constexpr u64 TB_PART_BYTES = u64(1) << 31;

// Bytes of one entry of the table.
inline i32 EntryBytes(const TablebaseRecord* record) { return (record->Flags & TB_WIDE) ? 2 : 1; }
