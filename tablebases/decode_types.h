// Types shared by the compressed-file reader and the block decoder.
#pragma once
#include "board/types.h"

// 0 for success, otherwise (check site << 8) | kind.
using DecodeError = i32;
inline constexpr i32 TB_ERR_READ = 2;
inline constexpr i32 TB_ERR_MEMORY = 5;
inline constexpr i32 TB_ERR_BROKEN = 6;
inline constexpr i32 TB_ERR_ARGUMENT = 7;

inline constexpr i32 TB_BLOCK_SYMBOLS = 1024;  // 256 literals and 768 matches
inline constexpr i32 TB_BLOCK_DIRECT_BITS = 13;
inline constexpr i32 TB_BLOCK_TABLE_SIZE = (1 << TB_BLOCK_DIRECT_BITS) + 2 * TB_BLOCK_SYMBOLS;  // 10240
inline constexpr i32 TB_DISTANCE_COUNT = 24;

// Descriptor of one compressed file part, with everything a block read needs.
struct CompressedFileInfo {
  i16 DecodeTable[TB_BLOCK_TABLE_SIZE];
  i32 Distance[TB_DISTANCE_COUNT];  // negated: source = output position + entry
  u64* BlockOffset;  // BlockCount + 1 file offsets: block starts, then the end of the last block
  u32* BlockCrc;     // per block: the CRC of its decompressed bytes, then of its compressed bytes
  i32 Log2BlockSize;
  i32 BlockSize;
  i32 LastBlockLength;
  i32 BlockCount;
};
