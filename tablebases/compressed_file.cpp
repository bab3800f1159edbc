/*
 * Parses and checks the header of a compressed part, then turns it into one CompressedFileInfo
 * allocation. The fixed 80 bytes give the header size, the block size exponent, the distance
 * count, the block count and the format constant. These are bounded before anything is allocated;
 * then the whole header is read and its trailing CRC checked. After the CRC pairs come bit fields
 * (the packed block lengths, the last block's length and the 24 distances), then the coded lengths
 * of the 1024 block symbols, from which the decode table is built. The lengths become absolute
 * file offsets last.
 */
#include "tablebases/compressed_file.h"

#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "tablebases/decoder.h"
#include "tablebases/tablebases.h"

// Header fields are stored most significant byte first.
static u32 BigEndian32(const u8* p) { return (u32(p[0]) << 24) | (u32(p[1]) << 16) | (u32(p[2]) << 8) | u32(p[3]); }

void FreeCompressedInfo(CompressedFileInfo* info) { std::free(info); }

DecodeError ReadCompressedHeader(CompressedFileInfo** infoOut, std::FILE* file) {
  if (infoOut == nullptr) return 0x2A207;
  InitCrc32Table();
  *infoOut = nullptr;

  const i64 length = BinaryFileLength(file);
  if (length < 0 || !SeekTo(file, 0)) return 0x2A902;
  const u64 fileLength = u64(length);
  u8 fixed[EMD_FIXED_HEADER];
  if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return 0x2A902;
  const i32 headerSize = i32(BigEndian32(fixed + 64));
  const i32 log2Block = fixed[70];
  if (log2Block > 16 || headerSize < 84) return 0x2B506;
  if (fixed[71] != TB_DISTANCE_COUNT) return 0x2B806;
  const u64 blocks = BigEndian32(fixed + 72);
  if (BigEndian32(fixed + 76) != EMD_FORMAT_CONSTANT) return 0x2BB06;

  // The fields must fit the header before anything is allocated from them:
  // at least one block, the checksum pairs and the bit fields before the
  // header checksum, and the header within the file.
  const u64 fieldBytes = ((blocks + 25) * u64(log2Block) + 7) / 8;
  // There are blocks + 25 fields of log2Block bits: one per block, the last block's length and the
  // 24 distances. With 100 blocks of 2^13 bytes that makes 1625 bits, or 204 bytes, so the code
  // starts at 80 + 800 + 204 = 1084.
  const u64 codeStart = EMD_FIXED_HEADER + 8 * blocks + fieldBytes;
  // headerSize is at least 84 here, so headerSize - 4 cannot wrap.
  if (blocks == 0 || codeStart > u64(headerSize) - 4) return 0x2BC06;
  if (u64(headerSize) > fileLength) return 0x2C302;

  auto* header = static_cast<u8*>(std::malloc(size_t(headerSize)));
  if (header == nullptr) return 0x2BE05;
  std::memcpy(header, fixed, sizeof fixed);
  if (std::fread(header + EMD_FIXED_HEADER, 1, size_t(headerSize - EMD_FIXED_HEADER), file) !=
      size_t(headerSize - EMD_FIXED_HEADER)) {
    std::free(header);
    return 0x2C302;
  }
  if (ComputeCrc32(header, u64(headerSize - 4)) != BigEndian32(header + headerSize - 4)) {
    std::free(header);
    return 0x2CA06;
  }

  // One allocation holds the descriptor, then BlockCount + 1 offsets, then two CRCs per block, so
  // FreeCompressedInfo releases it whole.
  const u64 infoBytes = sizeof(CompressedFileInfo) + (blocks + 1) * sizeof(u64) + blocks * 2 * sizeof(u32);
  auto* info = static_cast<CompressedFileInfo*>(std::malloc(size_t(infoBytes)));
  if (info == nullptr) {
    std::free(header);
    return 0x2D205;
  }
  // egtb_memory counts this allocation and is lowered again on every later failure path.
  egtb_memory += i32(infoBytes);
  info->BlockOffset = reinterpret_cast<u64*>(info + 1);
  info->BlockCrc = reinterpret_cast<u32*>(info->BlockOffset + blocks + 1);
  info->Log2BlockSize = log2Block;
  info->BlockSize = 1 << log2Block;
  info->BlockCount = i32(blocks);
  for (u64 i = 0; i < 2 * blocks; i++) info->BlockCrc[i] = BigEndian32(header + EMD_FIXED_HEADER + 4 * i);

  const u32 limit = u32(headerSize - 4);
  TbBitReader fields;
  StartBitReader(&fields, header + EMD_FIXED_HEADER + 8 * blocks, u32(limit - (EMD_FIXED_HEADER + 8 * blocks)));
  // Compressed lengths of the blocks (kept in the offsets for now), then the
  // decompressed length of the last block.
  for (u64 i = 0; i <= blocks; i++) {
    const u32 length = TakeBits(&fields, log2Block);
    // A field of log2Block bits cannot hold the block size itself, so 0 stands for it: with
    // 2^13-byte blocks, a 0 means 8192.
    info->BlockOffset[i] = length == 0 ? u64(info->BlockSize) : length;
  }
  for (i32 slot = 0; slot < TB_DISTANCE_COUNT; slot++) info->Distance[slot] = -i32(TakeBits(&fields, log2Block));

  TbBitReader code;
  StartBitReader(&code, header + codeStart, u32(limit - codeStart));
  u8 lengths[TB_BLOCK_SYMBOLS];
  // Bits past the limit read as zero, so an overrun shows up only afterwards, by counting the bits
  // consumed.
  if (ReadCodeLengths(&code, lengths, TB_BLOCK_SYMBOLS) != 0 || BitsConsumed(&code) > u64(limit - codeStart) * 8) {
    std::free(header);
    std::free(info);
    egtb_memory -= i32(infoBytes);
    return 0x30306;
  }
  if (BuildDecodeTable(info->DecodeTable, lengths, TB_BLOCK_SYMBOLS, TB_BLOCK_DIRECT_BITS) != 0) {
    std::free(header);
    std::free(info);
    egtb_memory -= i32(infoBytes);
    return 0x30A06;
  }

  // Taken before the loop below overwrites index blocks with the end offset.
  info->LastBlockLength = i32(info->BlockOffset[blocks]);
  // Blocks follow the header back to back: with headerSize 1200 and lengths 500 and 8192, they
  // start at 1200 and 1700 and end at 9892.
  u64 offset = u64(headerSize);
  for (u64 i = 0; i < blocks; i++) {
    const u64 packed = info->BlockOffset[i];
    info->BlockOffset[i] = offset;
    offset += packed;
  }
  info->BlockOffset[blocks] = offset;
  std::free(header);
  // The blocks must lie within the file.
  if (offset > fileLength) {
    std::free(info);
    egtb_memory -= i32(infoBytes);
    return 0x30C02;
  }
  *infoOut = info;
  return 0;
}
