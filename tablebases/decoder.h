// Decoding layer of compressed table files: the CRC-32 of the format, the
// canonical prefix codes with their decode tables, the coded code lengths and
// the block code (literal bytes and matches at one of 24 fixed distances).
#pragma once
#include <cstdio>

#include "board/types.h"
#include "tablebases/decode_types.h"

// The format's CRC-32: reflected polynomial 0xEDB88320 over the inverted
// bytes, started at 0, no final inversion.
void InitCrc32Table();
u32 ComputeCrc32(const u8* buffer, u64 length);

// Reads a byte stream most significant bit first. It holds 32 bits with the
// next one in bit 31 and refills 16 bits at a time; bytes at or past Limit read
// as 0, so it never leaves its buffer whatever the stream holds.
struct TbBitReader {
  u32 Buffer;
  i32 Count;  // spare bits: Count + 16 bits of Buffer are valid
  u32 Offset;  // next byte to load
  u32 Limit;
  const u8* Base;
};

inline u32 TbReaderByte(const TbBitReader* reader, u32 offset) {
  return offset < reader->Limit ? reader->Base[offset] : 0;
}

inline void StartBitReader(TbBitReader* reader, const u8* base, u32 limit) {
  reader->Base = base;
  reader->Limit = limit;
  reader->Buffer = (TbReaderByte(reader, 0) << 24) | (TbReaderByte(reader, 1) << 16) |
                   (TbReaderByte(reader, 2) << 8) | TbReaderByte(reader, 3);
  reader->Count = 16;
  reader->Offset = 4;
}

// Takes k bits, k from 0 to 16.
inline u32 TakeBits(TbBitReader* reader, i32 k) {
  if (k == 0) return 0;
  const u32 value = reader->Buffer >> (32 - k);
  reader->Buffer <<= k;
  reader->Count -= k;
  if (reader->Count < 1) {
    const u32 two = (TbReaderByte(reader, reader->Offset) << 8) | TbReaderByte(reader, reader->Offset + 1);
    reader->Buffer |= two << -reader->Count;
    reader->Count += 16;
    reader->Offset += 2;
  }
  return value;
}

// Takes k bits, k from 0 to 32: the top 16 first, then the rest.
inline u32 TakeWideBits(TbBitReader* reader, i32 k) {
  if (k <= 16) return TakeBits(reader, k);
  const u32 high = TakeBits(reader, 16);
  return (high << (k - 16)) | TakeBits(reader, k - 16);
}

// Bits taken since the start.
inline u64 BitsConsumed(const TbBitReader* reader) {
  return u64(reader->Offset) * 8 - u64(reader->Count + 16);
}

// Fills table (2^b direct entries, then node pairs; room for 2^b + 2n entries)
// from the code lengths of n symbols.
DecodeError BuildDecodeTable(i16* table, const u8* lengths, i32 n, i32 b);
i32 DecodeSymbol(TbBitReader* reader, const i16* table, i32 b);
DecodeError ReadCodeLengths(TbBitReader* reader, u8* lengths, i32 n);

inline constexpr u32 DECODE_CONTEXT_MAGIC = 0x79A3F29D;
inline constexpr i32 TB_INPUT_BUFFER_SIZE = 8192;
inline constexpr i32 TB_INPUT_PADDING = 8;  // zeroed bytes behind the input for the reader's look-ahead

struct DecodeContext {
  u8* Output;  // the output buffer given to ResetDecodeContext
  i32 Length;  // decompressed length of the current block
  u8* Input;
  i32 PackedLength;
  u8* OutPos;
  const u8* MatchSource;
  i32 MatchLeft;
  TbBitReader Reader;
  i32 Block;
  u32 Magic;
  i32 Broken;  // the stream failed a check: a bad match or bits past the block
  u8 InputBuffer[TB_INPUT_BUFFER_SIZE + TB_INPUT_PADDING];
};

extern DecodeContext* tb_decode_context;

DecodeError CreateDecodeContext(DecodeContext** ctxOut, i32 blockSize);
void FreeDecodeContext(DecodeContext** ctx);
DecodeError ResetDecodeContext(DecodeContext* ctx, u8* output);
DecodeError ReadCompressedBlock(DecodeContext* ctx, const CompressedFileInfo* info, std::FILE* file, i32 block);
DecodeError DecodeCompressedBlock(DecodeContext* ctx, const CompressedFileInfo* info, i32 length);
// Decodes the current block from OutPos up to outEnd; may write up to 3 bytes
// beyond outEnd.
void DecodeBlockData(const CompressedFileInfo* info, DecodeContext* ctx, u8* outEnd);
