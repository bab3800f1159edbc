// The decoding layer of compressed table files: checksum, prefix codes, code
// lengths, the block code with its matches, the header reader, and the
// decoder's behaviour on broken input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tablebases/compressed_file.h"
#include "tablebases/decoder.h"
#include "tests/tb_encoder.h"

namespace {

// Bytes from a string of '0' and '1' (other characters ignored), most
// significant bit first, padded with zero bits.
std::vector<uint8_t> Bits(const std::string& text) {
  std::vector<uint8_t> out;
  int used = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (used == 0) out.push_back(0);
    if (c == '1') out.back() |= uint8_t(0x80 >> used);
    used = (used + 1) & 7;
  }
  out.resize(out.size() + 8, 0);
  return out;
}

std::string Binary(uint32_t value, int bits) {
  std::string s;
  for (int i = bits - 1; i >= 0; i--) s += ((value >> i) & 1) ? '1' : '0';
  return s;
}

TEST(TablebaseCrc, KnownValues) {
  const uint8_t abc[] = {'a', 'b', 'c'};
  EXPECT_EQ(ComputeCrc32(abc, 3), 0xCADBBEC2u);
  EXPECT_EQ(ComputeCrc32(abc, 0), 0u);
  const uint8_t zero = 0, ff = 255;
  EXPECT_EQ(ComputeCrc32(&zero, 1), 0x2D02EF8Du);  // table entry 0
  EXPECT_EQ(ComputeCrc32(&ff, 1), 0u);             // table entry 255
  // Long buffers against the byte-at-a-time definition.
  std::vector<uint8_t> data(1000);
  std::mt19937 rng(1);
  for (uint8_t& b : data) b = uint8_t(rng());
  for (size_t n : {size_t(7), size_t(8), size_t(9), size_t(63), size_t(1000)}) {
    uint32_t c = 0;
    for (size_t i = 0; i < n; i++) {
      uint32_t t = (c ^ data[i]) & 255;
      for (int k = 0; k < 8; k++) t = (t & 1) ? t >> 1 : (t >> 1) ^ 0xEDB88320u;
      c = (c >> 8) ^ t;
    }
    EXPECT_EQ(ComputeCrc32(data.data(), n), c) << n;
  }
}

TEST(TablebaseCode, TableErrors) {
  struct Case {
    std::vector<uint8_t> lengths;
    DecodeError error;
  };
  const Case cases[] = {
      {{2}, 0x15906},           // a single symbol must have length 1
      {{1, 1, 2}, 0x16906},     // over-full at length 2
      {{2, 2, 2}, 0x16906},     // odd count
      {{1, 1, 1, 1}, 0x16D06},  // even counts but more than one
      {{1, 32, 1}, 0x14C06},    // a length above 31
      {{1, 1}, 0},
      {{0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> table((1 << 8) + 2 * 64);
    EXPECT_EQ(BuildDecodeTable(table.data(), c.lengths.data(), int(c.lengths.size()), 8), c.error);
  }
}

i32 Decode(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& lengths, int b, int count, std::vector<int>* out) {
  std::vector<int16_t> table((1 << b) + 2 * lengths.size());
  const DecodeError error = BuildDecodeTable(table.data(), lengths.data(), int(lengths.size()), b);
  if (error) return error;
  TbBitReader r;
  StartBitReader(&r, stream.data(), uint32_t(stream.size()));
  for (int i = 0; i < count; i++) out->push_back(DecodeSymbol(&r, table.data(), b));
  return i32(BitsConsumed(&r));
}

TEST(TablebaseCode, CanonicalCodes) {
  std::vector<int> s;
  // Lengths 1, 2, 2: codes 0, 10, 11.
  EXPECT_EQ(Decode(Bits("11 0 10 0"), {1, 2, 2}, 8, 4, &s), 6);
  EXPECT_EQ(s, (std::vector<int>{2, 0, 1, 0}));
  // A single symbol of length 1 decodes without taking a bit.
  s.clear();
  EXPECT_EQ(Decode(Bits("1111"), {0, 0, 1, 0}, 8, 3, &s), 0);
  EXPECT_EQ(s, (std::vector<int>{2, 2, 2}));
  // Codes longer than the direct part go through nodes: lengths 1..9, 10, 10.
  std::vector<uint8_t> lengths = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
  std::string stream;
  for (int sym : {10, 9, 8, 0, 7}) {
    const int len = lengths[size_t(sym)];
    const uint32_t code = sym == 10 ? 0x3FF : sym == 9 ? 0x3FE : ((1u << len) - 2);
    stream += Binary(code, len);
  }
  s.clear();
  EXPECT_EQ(Decode(Bits(stream), lengths, 4, 5, &s), 10 + 10 + 9 + 1 + 8);
  EXPECT_EQ(s, (std::vector<int>{10, 9, 8, 0, 7}));
}

DecodeError ReadLengths(const std::string& bits, int n, std::vector<uint8_t>* lengths) {
  const std::vector<uint8_t> stream = Bits(bits);
  TbBitReader r;
  StartBitReader(&r, stream.data(), uint32_t(stream.size()));
  lengths->assign(size_t(n), 99);
  return ReadCodeLengths(&r, lengths->data(), n);
}

TEST(TablebaseCode, CodeLengths) {
  std::vector<uint8_t> l;
  EXPECT_EQ(ReadLengths("1", 20, &l), 0);
  EXPECT_EQ(l, std::vector<uint8_t>(20, 0));
  // Width 3; 2, then a 0 with 15 more zeros, then 1 and 1.
  EXPECT_EQ(ReadLengths("0 00011 010 000 1111 001 001", 19, &l), 0);
  std::vector<uint8_t> want(19, 0);
  want[0] = 2;
  want[17] = want[18] = 1;
  EXPECT_EQ(l, want);
  // The zero run passes the last length.
  EXPECT_EQ(ReadLengths("0 00011 010 000 1111", 10, &l), 0x1C106);
  // A length above 31 cannot be a code length.
  EXPECT_EQ(ReadLengths("0 00110 100000", 4, &l), 0x1B806);
  // The two-alphabet form: all A and B symbols 6 bits; A 37 with B 63 asks
  // for more than two thousand million repeats.
  std::string big = "0 0 00011";
  for (int i = 0; i < 128; i++) big += "110";
  big += Binary(37, 6) + Binary(63, 6) + Binary(0x7FFFFFFF, 31);
  EXPECT_EQ(ReadLengths(big, 1024, &l), 0x1EF06);
}

// A descriptor whose code gives each listed symbol the same length (a power
// of two symbols), with distance slot 0 = 1 and slot 1 = 3.
CompressedFileInfo* MakeInfo(const std::vector<int>& symbols) {
  auto* info = new CompressedFileInfo{};
  std::vector<uint8_t> lengths(TB_BLOCK_SYMBOLS, 0);
  int bits = 0;
  while ((1u << bits) < symbols.size()) bits++;
  for (int s : symbols) lengths[size_t(s)] = uint8_t(bits);
  EXPECT_EQ(BuildDecodeTable(info->DecodeTable, lengths.data(), TB_BLOCK_SYMBOLS, TB_BLOCK_DIRECT_BITS), 0);
  info->Distance[0] = -1;
  info->Distance[1] = -3;
  return info;
}

struct Decoder {
  DecodeContext* ctx = nullptr;
  std::vector<uint8_t> out = std::vector<uint8_t>(8192 + 36, 0xEE);
  Decoder() { CreateDecodeContext(&ctx, 8192); }
  ~Decoder() { FreeDecodeContext(&ctx); }
  // Loads a stream as the current block of length bytes.
  void Load(const std::vector<uint8_t>& stream, int packed, int length) {
    ResetDecodeContext(ctx, out.data());
    std::memcpy(ctx->Input, stream.data(), std::min(stream.size(), size_t(TB_INPUT_BUFFER_SIZE)));
    ctx->PackedLength = packed;
    ctx->Length = length;
    ctx->Block = 0;
    ctx->OutPos = ctx->Output;
    ctx->MatchLeft = 0;
  }
};

// Symbols 7, 8, 9 (literals); matches at slot 0: length codes 4, 14, 15, 31;
// slot 1 length code 3. Eight symbols of 3 bits: 000 = 7, 001 = 8, 010 = 9,
// 011 = c4, 100 = c14, 101 = c15, 110 = c31, 111 = slot 1 c3.
const std::vector<int> kSymbols = {7, 8, 9, 256 + 4, 256 + 14, 256 + 15, 256 + 31, 256 + 32 + 3};

TEST(TablebaseBlockCode, MatchLengths) {
  CompressedFileInfo* info = MakeInfo(kSymbols);
  struct Case {
    const char* bits;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"000 011", std::vector<uint8_t>(6, 7)},          // distance 1, length 5: five more 7s
      {"000 100", std::vector<uint8_t>(16, 7)},         // length code 14 copies 15
      {"000 101 0", std::vector<uint8_t>(17, 7)},       // length code 15, extra 0: 16
      {"000 101 1", std::vector<uint8_t>(18, 7)},       // extra 1: 17
      {"000 001 010 111 000", {7, 8, 9, 7, 8, 9, 7, 7}},  // distance 3, length 4 repeats the pattern
  };
  for (const Case& c : cases) {
    Decoder d;
    // A block longer than the bytes asked for: no block checksum to compare.
    d.Load(Bits(c.bits), 8, 8192);
    EXPECT_EQ(DecodeCompressedBlock(d.ctx, info, int(c.bytes.size())), 0) << c.bits;
    EXPECT_EQ(std::vector<uint8_t>(d.out.begin(), d.out.begin() + long(c.bytes.size())), c.bytes) << c.bits;
  }
  // Length code 31 takes 17 extra bits; the match is cut at the requested end.
  Decoder d;
  d.Load(Bits("000 110 " + Binary(5, 17)), 8, 8192);
  DecodeBlockData(info, d.ctx, d.ctx->Output + 100);
  EXPECT_EQ(BitsConsumed(&d.ctx->Reader), 3u + 3 + 17);
  EXPECT_EQ(d.ctx->MatchLeft, (1 << 17) + 5 + 14 - 99);
  delete info;
}

TEST(TablebaseBlockCode, TwoCallsGiveTheBytesOfOne) {
  CompressedFileInfo* info = MakeInfo(kSymbols);
  const std::string bits = "000 001 101 1 010 100 000 011 111 001";
  Decoder whole, parts;
  whole.Load(Bits(bits), 8, 48);
  DecodeBlockData(info, whole.ctx, whole.ctx->Output + 48);
  parts.Load(Bits(bits), 8, 48);
  DecodeBlockData(info, parts.ctx, parts.ctx->Output + 9);  // ends inside the 17-byte match
  EXPECT_GT(parts.ctx->MatchLeft, 0);
  DecodeBlockData(info, parts.ctx, parts.ctx->Output + 48);
  EXPECT_EQ(std::vector<uint8_t>(whole.out.begin(), whole.out.begin() + 48),
            std::vector<uint8_t>(parts.out.begin(), parts.out.begin() + 48));
  delete info;
}

// Slots of the streams below: distances on both sides of 16 and one far off.
constexpr int kPieceDistances[] = {15, 16, 17, 40, 1};

// A block stream in a code that gives all 1024 symbols 10 bits, so that each
// symbol's code is its number, with the bytes it decodes to, made one after
// the other as the block code defines them.
struct BlockStream {
  std::string bits;
  std::vector<uint8_t> bytes;
  void Literal(uint8_t value) {
    bits += Binary(value, 10);
    bytes.push_back(value);
  }
  // A match of 5 bytes or more from the distance of slot.
  void Match(int slot, int length) {
    const size_t distance = size_t(kPieceDistances[slot]);
    int code = length - 1, extraBits = 0;
    if (length > 15) {
      while ((2 << extraBits) + 14 <= length) extraBits++;
      code = extraBits + 14;
    }
    bits += Binary(uint32_t(256 + slot * 32 + code), 10) + Binary(uint32_t(length - (1 << extraBits) - 14), extraBits);
    for (int i = 0; i < length; i++) bytes.push_back(bytes[bytes.size() - distance]);
  }
  // 48 different bytes, so that a byte from a wrong place shows.
  void Prefix() {
    for (int i = 0; i < 48; i++) Literal(uint8_t(i * 37 + 11));
  }
  int Packed() const { return int(bits.size() + 7) / 8; }
};

std::unique_ptr<CompressedFileInfo> MakeWideInfo() {
  std::vector<int> all(TB_BLOCK_SYMBOLS);
  for (int s = 0; s < TB_BLOCK_SYMBOLS; s++) all[size_t(s)] = s;
  std::unique_ptr<CompressedFileInfo> info(MakeInfo(all));
  for (int slot = 0; slot < 5; slot++) info->Distance[slot] = -kPieceDistances[slot];
  return info;
}

// Decodes the stream in calls ending at each of ends in turn and compares
// what each call leaves with the bytes made one by one: literals and long
// matches stop exactly at the end, and nothing after it is written.
void ExpectDecodeInCalls(const CompressedFileInfo* info, const BlockStream& stream, const std::vector<int>& ends) {
  Decoder d;
  d.Load(Bits(stream.bits), stream.Packed(), 8192);
  for (const int end : ends) {
    DecodeBlockData(info, d.ctx, d.ctx->Output + end);
    ASSERT_EQ(d.ctx->Broken, 0) << end;
    ASSERT_EQ(d.ctx->OutPos, d.ctx->Output + end) << end;
    ASSERT_EQ(std::vector<uint8_t>(d.out.begin(), d.out.begin() + end),
              std::vector<uint8_t>(stream.bytes.begin(), stream.bytes.begin() + end))
        << "call ending at " << end;
    for (size_t i = size_t(end); i < d.out.size(); i++) ASSERT_EQ(d.out[i], 0xEE) << "byte " << i << " after " << end;
  }
}

TEST(TablebaseBlockCode, LongMatchesCopyLikeByteAfterByte) {
  const auto info = MakeWideInfo();
  for (int slot = 0; slot < 5; slot++) {
    for (const int length : {5, 15, 16, 17, 31, 32, 33, 100}) {
      SCOPED_TRACE("distance " + std::to_string(kPieceDistances[slot]) + " length " + std::to_string(length));
      BlockStream stream;
      stream.Prefix();
      stream.Match(slot, length);
      stream.Literal(0xA5);
      stream.Literal(0x5A);
      const int total = int(stream.bytes.size());
      ExpectDecodeInCalls(info.get(), stream, {total});
      // Cut anywhere in the match or behind it, then go on to the end.
      for (int cut = 49; cut < total && !HasFatalFailure(); cut++) ExpectDecodeInCalls(info.get(), stream, {cut, total});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(TablebaseBlockCode, MatchesCutTwiceGoOnWhereTheyStopped) {
  const auto info = MakeWideInfo();
  BlockStream stream;
  stream.Prefix();
  stream.Match(1, 100);
  stream.Literal(7);
  stream.Match(0, 33);
  stream.Match(2, 32);
  stream.Match(3, 262);
  stream.Match(4, 20);
  stream.Match(1, 16);
  stream.Literal(8);
  const int total = int(stream.bytes.size());
  for (int cut = 48; cut < total; cut++) {
    for (const int step : {1, 15, 16, 17, 33}) {
      const int second = std::min(cut + step, total);
      SCOPED_TRACE("cuts at " + std::to_string(cut) + " and " + std::to_string(second));
      ExpectDecodeInCalls(info.get(), stream, {cut, second, total});
      if (HasFatalFailure()) return;
    }
  }
}

TEST(TablebaseBlockCode, BrokenStreamsAreRefused) {
  CompressedFileInfo* info = MakeInfo(kSymbols);
  {
    // A match before any byte is decoded.
    Decoder d;
    d.Load(Bits("011 000"), 8, 8);
    EXPECT_EQ(DecodeCompressedBlock(d.ctx, info, 8), 0x37A06);
  }
  {
    // A stream that needs more bits than its block has.
    Decoder d;
    d.Load(Bits("000 000 000 000 000 000"), 1, 6);
    EXPECT_EQ(DecodeCompressedBlock(d.ctx, info, 6), 0x37A06);
  }
  {
    // A match at distance 0.
    info->Distance[0] = 0;
    Decoder d;
    d.Load(Bits("000 011"), 8, 6);
    EXPECT_EQ(DecodeCompressedBlock(d.ctx, info, 6), 0x37A06);
  }
  delete info;
}

// Writes bytes to a temporary stream positioned at its start.
std::FILE* TempFile(const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  return f;
}

// Decodes every block of an encoded file and compares with the data.
void ExpectRoundTrip(const std::vector<uint8_t>& data, const EmdEncodeOptions& options) {
  const std::vector<uint8_t> file = EncodeEmd(data, options);
  std::FILE* f = TempFile(file);
  CompressedFileInfo* info = nullptr;
  ASSERT_EQ(ReadCompressedHeader(&info, f), 0);
  ASSERT_EQ(info->BlockSize, 1 << options.log2_block);
  EXPECT_EQ(uint64_t(info->BlockCount - 1) * uint64_t(info->BlockSize) + uint64_t(info->LastBlockLength), data.size());
  Decoder d;
  std::vector<uint8_t> decoded;
  for (int block = 0; block < info->BlockCount; block++) {
    ASSERT_EQ(ResetDecodeContext(d.ctx, d.out.data()), 0);
    ASSERT_EQ(ReadCompressedBlock(d.ctx, info, f, block), 0);
    ASSERT_EQ(DecodeCompressedBlock(d.ctx, info, d.ctx->Length), 0) << block;
    decoded.insert(decoded.end(), d.out.begin(), d.out.begin() + d.ctx->Length);
  }
  EXPECT_EQ(decoded, data);
  FreeCompressedInfo(info);
  std::fclose(f);
}

std::vector<uint8_t> SampleData(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  while (data.size() < n) {
    const uint8_t v = uint8_t(rng() % 16 == 0 ? rng() : 100 + rng() % 4);
    const size_t run = rng() % 3 == 0 ? rng() % 600 : 1;
    for (size_t i = 0; i < run && data.size() < n; i++) data.push_back(v);
  }
  return data;
}

// Short random patterns repeated at periods from 10 to 64 bytes, each for up
// to a few hundred bytes: long matches far enough back to be copied in pieces.
std::vector<uint8_t> PatternData(size_t n, unsigned seed) {
  static constexpr size_t kPeriods[] = {10, 12, 16, 20, 24, 32, 48, 64};
  std::mt19937 rng(seed);
  std::vector<uint8_t> data;
  while (data.size() < n) {
    const size_t period = kPeriods[rng() % 8];
    std::vector<uint8_t> pattern(period);
    for (uint8_t& b : pattern) b = uint8_t(rng());
    const size_t run = period + rng() % 400;
    for (size_t i = 0; i < run && data.size() < n; i++) data.push_back(pattern[i % period]);
  }
  return data;
}

TEST(TablebaseHeader, RoundTrips) {
  ExpectRoundTrip(SampleData(3 * 8192 + 77, 1), {});
  ExpectRoundTrip(SampleData(2 * 8192, 2), {});  // a full last block
  EmdEncodeOptions stored;
  stored.store_all = true;
  ExpectRoundTrip(SampleData(8192 + 5, 3), stored);
  EmdEncodeOptions noRuns;
  noRuns.use_runs = false;
  ExpectRoundTrip(SampleData(5000, 4), noRuns);
  std::vector<uint8_t> noise(9000);
  std::mt19937 rng(5);
  for (uint8_t& b : noise) b = uint8_t(rng());
  ExpectRoundTrip(noise, {});  // blocks that do not shrink are stored
  ExpectRoundTrip(PatternData(4 * 8192 + 300, 11), {});
}

DecodeError HeaderError(std::vector<uint8_t> file) {
  std::FILE* f = TempFile(file);
  CompressedFileInfo* info = reinterpret_cast<CompressedFileInfo*>(&file);
  const DecodeError error = ReadCompressedHeader(&info, f);
  std::fclose(f);
  if (error == 0) {
    FreeCompressedInfo(info);
  } else {
    EXPECT_EQ(info, nullptr);
  }
  return error;
}

TEST(TablebaseHeader, Errors) {
  const std::vector<uint8_t> good = EncodeEmd(SampleData(20000, 6));
  ASSERT_EQ(HeaderError(good), 0);
  auto changed = [&](size_t at, uint8_t value, bool fixCrc) {
    std::vector<uint8_t> f = good;
    f[at] = value;
    if (fixCrc) FixEmdHeaderCrc(f);
    return f;
  };
  EXPECT_EQ(HeaderError(std::vector<uint8_t>(good.begin(), good.begin() + 79)), 0x2A902);
  std::vector<uint8_t> small = good;
  small[64] = small[65] = small[66] = 0;
  small[67] = 83;
  EXPECT_EQ(HeaderError(small), 0x2B506);  // header size 83
  EXPECT_EQ(HeaderError(changed(70, 17, false)), 0x2B506);
  EXPECT_EQ(HeaderError(changed(71, 23, false)), 0x2B806);
  EXPECT_EQ(HeaderError(changed(79, 0xF4, true)), 0x2BB06);
  EXPECT_EQ(HeaderError(changed(90, good[90] ^ 1, false)), 0x2CA06);
  std::vector<uint8_t> cut(good.begin(), good.begin() + 120);
  EXPECT_EQ(HeaderError(cut), 0x2C302);
  // The banner is not compared: with its checksum right, a changed banner
  // byte is accepted.
  EXPECT_EQ(HeaderError(changed(10, 0x41, true)), 0);
  // A block count that the header cannot hold.
  EXPECT_EQ(HeaderError(changed(73, 0x40, true)), 0x2BC06);
  // Blocks past the end of the file.
  std::vector<uint8_t> shortBlocks(good.begin(), good.end() - 1);
  EXPECT_EQ(HeaderError(shortBlocks), 0x30C02);
}

TEST(TablebaseHeader, CorruptBlocksAreRefused) {
  const std::vector<uint8_t> data = SampleData(3 * 8192, 8);
  std::vector<uint8_t> file = EncodeEmd(data);
  const EmdLayout layout = ReadEmdLayout(file);
  file[layout.block_offset[1] + 3] ^= 0x20;  // inside block 1
  std::FILE* f = TempFile(file);
  CompressedFileInfo* info = nullptr;
  ASSERT_EQ(ReadCompressedHeader(&info, f), 0);
  Decoder d;
  ResetDecodeContext(d.ctx, d.out.data());
  EXPECT_EQ(ReadCompressedBlock(d.ctx, info, f, 1), 0x35D06);
  ResetDecodeContext(d.ctx, d.out.data());
  EXPECT_EQ(ReadCompressedBlock(d.ctx, info, f, 0), 0);
  EXPECT_EQ(DecodeCompressedBlock(d.ctx, info, d.ctx->Length), 0);
  EXPECT_EQ(ReadCompressedBlock(d.ctx, info, f, 3), 0x35007);
  FreeCompressedInfo(info);
  std::fclose(f);
}

TEST(TablebaseBlockCode, GarbageAlwaysEnds) {
  const std::vector<uint8_t> file = EncodeEmd(SampleData(3 * 8192, 9));
  std::FILE* f = TempFile(file);
  CompressedFileInfo* info = nullptr;
  ASSERT_EQ(ReadCompressedHeader(&info, f), 0);
  std::fclose(f);
  std::mt19937 rng(10);
  Decoder d;
  for (int round = 0; round < 300; round++) {
    const int packed = 1 + int(rng() % 8191);
    std::vector<uint8_t> garbage(size_t(packed) + 8);
    for (uint8_t& b : garbage) b = uint8_t(rng());
    d.Load(garbage, packed, 8192);
    DecodeBlockData(info, d.ctx, d.ctx->Output + 8192);
    EXPECT_LE(d.ctx->OutPos, d.ctx->Output + 8192 + 3);
  }
  FreeCompressedInfo(info);
}

}  // namespace
