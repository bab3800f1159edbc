/*
 * Holds the decoding steps for compressed table parts. ComputeCrc32 checks headers and blocks,
 * BuildDecodeTable and DecodeSymbol turn code lengths into a lookup table and read symbols with
 * it, and ReadCodeLengths reads those lengths. A block read uses one DecodeContext in a fixed
 * order. ResetDecodeContext points it at an output buffer, ReadCompressedBlock loads and checks
 * the packed bytes, and DecodeCompressedBlock runs DecodeBlockData. That function writes literals
 * and matches, can stop at any output position, and can resume later from the saved reader and
 * pending match.
 */
#include "tablebases/decoder.h"

#include <cstdlib>
#include <cstring>

#include "base/file_io.h"
#include "tablebases/tablebases.h"

// The one context that FillBlock uses for every compressed block; null until CreateDecodeContext
// fills it.
DecodeContext* tb_decode_context = nullptr;

// crc_table is the format's table; crc_slices[k] are the tables of the
// common reflected CRC-32 for a byte k places further on, which the same
// checksum of the inverted bytes reads eight bytes at a time.
static u32 crc_table[256];
static u32 crc_slices[8][256];
static bool crc_table_built = false;

void InitCrc32Table() {
  if (crc_table_built) return;
  crc_table_built = true;
  for (u32 i = 0; i < 256; i++) {
    u32 c = i;
    for (i32 k = 0; k < 8; k++) c = (c & 1) ? c >> 1 : (c >> 1) ^ 0xEDB88320u;
    crc_table[i] = c;
    crc_slices[0][i ^ 255] = c;
  }
  // crc_slices[k][i] steps crc_slices[k - 1][i] through one more zero byte, which lets the main
  // loop fold eight bytes per step.
  for (i32 k = 1; k < 8; k++)
    for (u32 i = 0; i < 256; i++)
      crc_slices[k][i] = (crc_slices[k - 1][i] >> 8) ^ crc_slices[0][crc_slices[k - 1][i] & 255];
}

static u32 LoadLittle32(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8) | (u32(p[2]) << 16) | (u32(p[3]) << 24); }

u32 ComputeCrc32(const u8* buffer, u64 length) {
  InitCrc32Table();
  u32 c = 0;
  u64 i = 0;
  for (; i + 8 <= length; i += 8) {
    // The ~ inverts the four bytes that the slice tables expect inverted; the running checksum is
    // folded into the first word only.
    const u32 one = ~LoadLittle32(buffer + i) ^ c;
    const u32 two = ~LoadLittle32(buffer + i + 4);
    c = crc_slices[7][one & 255] ^ crc_slices[6][(one >> 8) & 255] ^ crc_slices[5][(one >> 16) & 255] ^
        crc_slices[4][one >> 24] ^ crc_slices[3][two & 255] ^ crc_slices[2][(two >> 8) & 255] ^
        crc_slices[1][(two >> 16) & 255] ^ crc_slices[0][two >> 24];
  }
  // crc_table[i] equals crc_slices[0][i ^ 255], so the tail gives the same checksum byte by byte.
  for (; i < length; i++) c = (c >> 8) ^ crc_table[(c ^ buffer[i]) & 255];
  return c;
}

// Marks a table cell that no code has reached yet; no valid entry has it
// (direct entries have lengths up to 13, node leaves symbols below 1024).
static constexpr i16 UNSET_ENTRY = 0x7FFF;

// A direct cell is (symbol << 5) | length and takes length bits. A negative cell -k sends the next
// bit to the pair at k and k + 1, and a leaf in a pair is the symbol itself.
DecodeError BuildDecodeTable(i16* table, const u8* lengths, i32 n, i32 b) {
  i32 count[32] = {};
  for (i32 i = 0; i < n; i++) {
    if (lengths[i] > 31) return 0x14C06;
    count[lengths[i]]++;
  }
  const i32 direct = 1 << b;
  const i32 used = n - count[0];
  // With no symbols, every cell is symbol 0 with length 0, so decoding takes no bits.
  if (used == 0) {
    for (i32 i = 0; i < direct; i++) table[i] = 0;
    return 0;
  }
  // With one symbol, its length must be 1 and its cells carry length 0, so each decode returns it
  // without taking bits.
  if (used == 1) {
    i32 symbol = 0;
    while (lengths[symbol] == 0) symbol++;
    if (lengths[symbol] != 1) return 0x15906;
    for (i32 i = 0; i < direct; i++) table[i] = i16(symbol << 5);
    return 0;
  }
  // This Kraft check works up from the longest length: each step halves the number of codes, which
  // must be even, and exactly one root must remain. Lengths {1,2,2} pass (2 -> 1, then 1 + 1 ->
  // 1), while {1,1,1} fail on the odd 3.
  u64 v = 0;
  for (i32 length = 31; length >= 1; length--) {
    v += u64(count[length]);
    if (v & 1) return 0x16906;
    v >>= 1;
  }
  if (v != 1) return 0x16D06;

  // Canonical codes: by length, then by symbol.
  u32 next[32] = {};
  u32 code = 0;
  count[0] = 0;
  for (i32 length = 1; length < 32; length++) {
    // This gives the first code of each length: for lengths {1,2,2}, symbol 0 gets 0 and the
    // others get 10 and 11.
    code = (code + u32(count[length - 1])) << 1;
    next[length] = code;
  }
  const i32 size = direct + 2 * n;
  for (i32 i = 0; i < size; i++) table[i] = UNSET_ENTRY;
  i32 nextNode = direct;
  for (i32 symbol = 0; symbol < n; symbol++) {
    const i32 length = lengths[symbol];
    if (length == 0) continue;
    const u32 c = next[length]++;
    if (length <= b) {
      // A short code fills all 2^(b - length) cells it prefixes: with b = 13, the 1-bit code 0
      // fills cells 0 to 4095.
      const u32 first = c << (b - length);
      for (u32 j = 0; j < (1u << (b - length)); j++) table[first + j] = i16((symbol << 5) | length);
      continue;
    }
    // A longer code starts at the cell of its first b bits and walks its remaining bits, making
    // node pairs as needed; meeting a direct entry or a filled leaf means two codes overlap.
    i16* cell = &table[c >> (length - b)];
    for (i32 bit = length - b - 1; bit >= 0; bit--) {
      if (*cell == UNSET_ENTRY) {
        // Node pairs come from the 2n cells after the direct part.
        if (nextNode + 2 > size) return 0x16D06;
        *cell = i16(-nextNode);
        table[nextNode] = table[nextNode + 1] = UNSET_ENTRY;
        nextNode += 2;
      } else if (*cell >= 0) {
        return 0x16D06;
      }
      cell = &table[-*cell + i32((c >> bit) & 1)];
    }
    if (*cell != UNSET_ENTRY) return 0x16D06;
    *cell = i16(symbol);
  }
  return 0;
}

i32 DecodeSymbol(TbBitReader* reader, const i16* table, i32 b) {
  // Peeks at b bits without taking them; a tree cell takes all b, then one bit per node.
  i32 entry = table[reader->Buffer >> (32 - b)];
  if (entry >= 0) {
    TakeBits(reader, entry & 31);
    return entry >> 5;
  }
  TakeBits(reader, b);
  do entry = table[-entry + i32(TakeBits(reader, 1))];
  while (entry < 0);
  return entry;
}

// The simple coding: a width, then each length in that many bits; a 0 is
// followed by 4 bits of further zeros.
static DecodeError ReadSimpleLengths(TbBitReader* reader, u8* lengths, i32 n) {
  // A leading 1 bit means every length is 0.
  if (TakeBits(reader, 1)) {
    std::memset(lengths, 0, size_t(n));
    return 0;
  }
  // The width can reach 31, hence TakeWideBits.
  const i32 width = i32(TakeBits(reader, 5));
  i32 i = 0;
  while (i < n) {
    const u32 length = TakeWideBits(reader, width);
    if (length > 31) return 0x1B806;
    lengths[i++] = u8(length);
    if (length == 0) {
      // A 0 length followed by the 4-bit count 2 gives three zero lengths.
      const i32 zeros = i32(TakeBits(reader, 4));
      if (i + zeros > n) return 0x1C106;
      std::memset(lengths + i, 0, size_t(zeros));
      i += zeros;
    }
  }
  return 0;
}

static constexpr i32 LENGTH_ALPHABET = 64;
static constexpr i32 LENGTH_DIRECT_BITS = 8;
static constexpr i32 LENGTH_TABLE_SIZE = (1 << LENGTH_DIRECT_BITS) + 2 * LENGTH_ALPHABET;

DecodeError ReadCodeLengths(TbBitReader* reader, u8* lengths, i32 n) {
  if (n <= 128) return ReadSimpleLengths(reader, lengths, n);
  if (TakeBits(reader, 1)) {
    std::memset(lengths, 0, size_t(n));
    return 0;
  }
  // The lengths of two 64-symbol alphabets: A for lengths and run starts, B for run sizes.
  u8 alphabets[2 * LENGTH_ALPHABET];
  DecodeError error = ReadSimpleLengths(reader, alphabets, 2 * LENGTH_ALPHABET);
  if (error) return error;
  i16 tableA[LENGTH_TABLE_SIZE];
  i16 tableB[LENGTH_TABLE_SIZE];
  if ((error = BuildDecodeTable(tableA, alphabets, LENGTH_ALPHABET, LENGTH_DIRECT_BITS))) return error;
  if ((error = BuildDecodeTable(tableB, alphabets + LENGTH_ALPHABET, LENGTH_ALPHABET, LENGTH_DIRECT_BITS)))
    return error;
  i32 i = 0;
  while (i < n) {
    const i32 a = DecodeSymbol(reader, tableA, LENGTH_DIRECT_BITS);
    // A symbols below 32 are lengths; a symbol a of 32 or more starts a run of length a - 32.
    if (a < 32) {
      lengths[i++] = u8(a);
      continue;
    }
    const i32 r = DecodeSymbol(reader, tableB, LENGTH_DIRECT_BITS);
    // r up to 31 is taken as is; otherwise the run is 2^(r - 32) plus r - 32 extra bits plus 31.
    // Either way run + 2 copies are written: a = 35 with r = 5 writes seven 3s, and r = 34 writes
    // 37 to 40 copies.
    const u64 run = r <= 31 ? u64(r) : (u64(1) << (r - 32)) + TakeWideBits(reader, r - 32) + 31;
    if (u64(i) + run + 2 > u64(n)) return 0x1EF06;
    std::memset(lengths + i, a - 32, size_t(run + 2));
    i += i32(run + 2);
  }
  return 0;
}

// Block -1 marks that no block is loaded; the other calls check Magic to accept the context.
DecodeError ResetDecodeContext(DecodeContext* ctx, u8* output) {
  if (ctx == nullptr) return 0x32807;
  ctx->Output = output;
  ctx->Input = ctx->InputBuffer;
  ctx->Block = -1;
  ctx->Magic = DECODE_CONTEXT_MAGIC;
  ctx->Broken = 0;
  ctx->MatchLeft = 0;
  return 0;
}

DecodeError CreateDecodeContext(DecodeContext** ctxOut, i32 /*blockSize*/) {
  if (ctxOut == nullptr) return 0x33907;
  *ctxOut = nullptr;
  // calloc leaves InputBuffer zeroed, padding included.
  auto* ctx = static_cast<DecodeContext*>(std::calloc(1, sizeof(DecodeContext)));
  if (ctx == nullptr) return 0x33C05;
  egtb_memory += i32(sizeof(DecodeContext));
  ResetDecodeContext(ctx, nullptr);
  *ctxOut = ctx;
  return 0;
}

void FreeDecodeContext(DecodeContext** ctx) {
  if (*ctx != nullptr) (*ctx)->Magic = 0;
  std::free(*ctx);
  *ctx = nullptr;
}

DecodeError ReadCompressedBlock(DecodeContext* ctx, const CompressedFileInfo* info, std::FILE* file, i32 block) {
  if (ctx == nullptr || ctx->Magic != DECODE_CONTEXT_MAGIC || ctx->Output == nullptr) return 0x34D07;
  if (block < 0 || block >= info->BlockCount) return 0x35007;
  ctx->Block = block;
  // Every block but the last decodes to BlockSize bytes.
  ctx->Length = block == info->BlockCount - 1 ? info->LastBlockLength : info->BlockSize;
  const u64 packed = info->BlockOffset[block + 1] - info->BlockOffset[block];
  // Both the packed and the decoded length must fit the 8192-byte input buffer.
  if (packed == 0 || packed > u64(TB_INPUT_BUFFER_SIZE) || ctx->Length > TB_INPUT_BUFFER_SIZE) return 0x35606;
  ctx->PackedLength = i32(packed);
  if (!SeekTo(file, i64(info->BlockOffset[block]))) return 0x35902;
  if (std::fread(ctx->Input, 1, size_t(packed), file) != size_t(packed)) return 0x35B02;
  // Odd BlockCrc entries hold the CRC of the packed bytes: block 3 checks index 7 here and index 6
  // after decoding.
  if (ComputeCrc32(ctx->Input, packed) != info->BlockCrc[2 * block + 1]) return 0x35D06;
  ctx->MatchLeft = 0;
  ctx->Broken = 0;
  // A block whose packed length equals its length is stored as is; with OutPos at the end,
  // DecodeBlockData has nothing to do.
  if (ctx->PackedLength == ctx->Length) {
    std::memcpy(ctx->Output, ctx->Input, size_t(ctx->Length));
    ctx->OutPos = ctx->Output + ctx->Length;
  } else {
    ctx->OutPos = ctx->Output;
  }
  return 0;
}

// Copies a match up to outEnd; what is left waits in the context for a later
// call. Where the source lies 16 or more bytes back, no 16-byte piece reads a
// byte that it writes, so whole pieces give the bytes of a copy byte after
// byte; a nearer source repeats a pattern and is copied byte by byte.
static void CopyMatch(DecodeContext* ctx, const u8* source, u32 length, u8* outEnd) {
  const u32 room = u32(outEnd - ctx->OutPos);
  const u32 now = length < room ? length : room;
  u8* out = ctx->OutPos;
  u32 i = 0;
  if (out - source >= 16)
    for (; i + 16 <= now; i += 16) std::memcpy(out + i, source + i, 16);
  for (; i < now; i++) out[i] = source[i];
  ctx->OutPos = out + now;
  ctx->MatchSource = source + now;
  ctx->MatchLeft = i32(length - now);
}

void DecodeBlockData(const CompressedFileInfo* info, DecodeContext* ctx, u8* outEnd) {
  if (ctx->OutPos >= outEnd || ctx->Broken) return;
  TbBitReader reader;
  // OutPos at Output means a fresh block, so the reader starts over; otherwise decoding resumes
  // with the saved reader and first finishes any pending match.
  if (ctx->OutPos == ctx->Output) {
    StartBitReader(&reader, ctx->Input, u32(ctx->PackedLength));
  } else {
    reader = ctx->Reader;
    if (ctx->MatchLeft > 0) {
      CopyMatch(ctx, ctx->MatchSource, u32(ctx->MatchLeft), outEnd);
      if (ctx->OutPos >= outEnd) {
        ctx->Reader = reader;
        return;
      }
    }
  }
  // A stream reading 4 bytes or more past its block has used bits it does not have.
  const u32 readLimit = u32(ctx->PackedLength) + 4;
  for (;;) {
    if (reader.Offset > readLimit) {
      ctx->Broken = 1;
      break;
    }
    const i32 symbol = DecodeSymbol(&reader, info->DecodeTable, TB_BLOCK_DIRECT_BITS);
    // Symbols 256 to 1023 are matches: the high bits of symbol - 256 pick one of the 24 distances,
    // and the low 5 bits give the length code.
    if (symbol < 256) {
      *ctx->OutPos++ = u8(symbol);
    } else {
      const i32 code = symbol - 256;
      const i32 distance = info->Distance[code >> 5];
      const i32 lengthCode = code & 31;
      // The distance must point back into bytes already written in this block.
      if (distance >= 0 || -distance > ctx->OutPos - ctx->Output) {
        ctx->Broken = 1;
        break;
      }
      const u8* source = ctx->OutPos + distance;
      // Length codes 0 to 3 copy 4 bytes one at a time, which repeats a pattern for a near source,
      // but advance only 1 to 4. This is the overrun of up to 3 bytes past outEnd, and OutPos
      // itself can pass outEnd.
      if (lengthCode < 4) {
        u8* out = ctx->OutPos;
        out[0] = source[0];
        out[1] = source[1];
        out[2] = source[2];
        out[3] = source[3];
        ctx->OutPos = out + lengthCode + 1;
      } else {
        // Codes 4 to 14 mean lengths 5 to 15. From code 15 up, the length is 2^(c - 14) plus c -
        // 14 extra bits plus 14, so code 15 gives 16 or 17 and code 16 gives 18 to 21.
        const u32 length = lengthCode < 15 ? u32(lengthCode + 1)
                                           : (u32(1) << (lengthCode - 14)) + TakeWideBits(&reader, lengthCode - 14) + 14;
        CopyMatch(ctx, source, length, outEnd);
      }
    }
    if (ctx->OutPos >= outEnd) break;
  }
  // The reader is saved on every exit from the loop so that a later call can resume.
  ctx->Reader = reader;
}

DecodeError DecodeCompressedBlock(DecodeContext* ctx, const CompressedFileInfo* info, i32 length) {
  if (ctx == nullptr || ctx->Magic != DECODE_CONTEXT_MAGIC) return 0x37407;
  // length may stop short of the block; only a full decode is checked against the block's CRC.
  if (length <= 0 || length > ctx->Length) return 0x37707;
  const bool stored = ctx->PackedLength == ctx->Length;
  DecodeBlockData(info, ctx, ctx->Output + length);
  // Stored blocks never run the reader, so its bit count is checked only for coded blocks.
  if (ctx->Broken || (!stored && BitsConsumed(&ctx->Reader) > u64(ctx->PackedLength) * 8)) return 0x37A06;
  if (length == ctx->Length && ComputeCrc32(ctx->Output, u64(length)) != info->BlockCrc[2 * ctx->Block])
    return 0x37B06;
  return 0;
}
