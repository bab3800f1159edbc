/*
 * Writes compressed .emd tables for the tests and reads their layout back. EncodeEmd splits the
 * data into blocks of 2^log2_block bytes, turns each block into literal and match tokens, builds
 * one Huffman code from the symbol counts of all blocks, makes it canonical, and keeps each block
 * coded unless coding is not shorter. The header holds fixed fields at offsets 64 to 79, two CRCs
 * per block, bit-packed block sizes and distances, the code-length table and a closing CRC, and
 * the block bytes follow it. ReadEmdLayout and FixEmdHeaderCrc read these same offsets, so a
 * change to the layout has to reach all three.
 */
#include "tests/tb_encoder.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <queue>
#include <stdexcept>

#include "tablebases/decoder.h"

namespace {

// Literals are 0 to 255 and matches are 256 + slot * 32 + code, so the largest symbol is 256 + 23
// * 32 + 31 = 1023.
constexpr int kSymbols = 1024;
// Distances of the 24 match slots.
constexpr int kDistances[24] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 16, 20, 24, 32, 48, 64, 96, 128, 256, 384, 512, 1024, 2048, 4095};

// Packs bits most significant first: a new zero byte is pushed whenever used wraps to 0, so Put(5,
// 3) on an empty writer gives the single byte 0xA0.
struct BitWriter {
  std::vector<uint8_t> bytes;
  int used = 0;  // bits used in the last byte
  void Put(uint64_t value, int bits) {
    for (int i = bits - 1; i >= 0; i--) {
      if (used == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= uint8_t(0x80 >> used);
      used = (used + 1) & 7;
    }
  }
  // The next Put starts a fresh byte and the unused low bits stay zero. At a byte boundary nothing
  // is added.
  void Align() { used = 0; }
};

struct Token {
  int symbol;
  int extra_bits;
  uint32_t extra;
};

// Greedy matching against the slot distances within one block.
std::vector<Token> Tokenize(const uint8_t* block, int length) {
  std::vector<Token> tokens;
  int pos = 0;
  while (pos < length) {
    int bestLength = 0, bestSlot = 0;
    for (int slot = 0; slot < 24; slot++) {
      const int d = kDistances[slot];
      // A match source must lie inside this block, because each block is decoded on its own.
      if (d > pos) continue;
      int n = 0;
      while (pos + n < length && n < 262157 && block[pos + n] == block[pos + n - d]) n++;
      // The strict comparison keeps the earliest slot on a tie, which is the shortest distance.
      if (n > bestLength) {
        bestLength = n;
        bestSlot = slot;
      }
    }
    if (bestLength >= 2) {
      Token t{};
      int code;
      if (bestLength <= 15) {
        code = bestLength - 1;
      } else {
        int k = 1;
        while ((1 << (k + 1)) + 14 <= bestLength) k++;
        code = k + 14;
        t.extra_bits = k;
        t.extra = uint32_t(bestLength - (1 << k) - 14);
      }
      t.symbol = 256 + bestSlot * 32 + code;
      tokens.push_back(t);
      pos += bestLength;
    } else {
      tokens.push_back(Token{block[pos], 0, 0});
      pos++;
    }
  }
  return tokens;
}

// Huffman code lengths of every symbol (each counted at least once).
std::vector<int> CodeLengths(const std::vector<uint64_t>& freq) {
  const int n = int(freq.size());
  std::vector<uint64_t> weight(freq);
  std::vector<int> parent(2 * n, -1);
  using Item = std::pair<uint64_t, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  // Each weight gets 1 added, so even an unused symbol gets a nonzero code length. The min-heap
  // breaks ties on the node index.
  for (int i = 0; i < n; i++) queue.push({weight[i] + 1, i});
  int next = n;
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    parent[a.second] = parent[b.second] = next;
    queue.push({a.first + b.first, next++});
  }
  std::vector<int> lengths(n);
  for (int i = 0; i < n; i++) {
    int depth = 0;
    for (int j = i; parent[j] != -1; j = parent[j]) depth++;
    if (depth > 31) throw std::runtime_error("code too long");
    lengths[i] = depth;
  }
  return lengths;
}

std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int count[33] = {};
  for (int l : lengths) count[l]++;
  // Symbols of length 0 get no code, so they must not move the codes of the length-1 symbols.
  count[0] = 0;
  uint32_t next[33] = {}, code = 0;
  for (int l = 1; l < 33; l++) {
    // Lengths {1, 2, 2} give next[1] = 0 and next[2] = (0 + 1) << 1 = 2, so the codes are 0, 10
    // and 11.
    code = (code + uint32_t(count[l - 1])) << 1;
    next[l] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s] != 0) codes[s] = next[lengths[s]]++;
  return codes;
}

// The code lengths of the block symbols: alphabets A and B have 64 symbols of
// 6 bits each (code = symbol); A < 32 is a length, A >= 32 a run of length A - 32.
void WriteCodeLengths(BitWriter& w, const std::vector<int>& lengths, bool useRuns) {
  w.Put(0, 1);  // not all zero
  w.Put(0, 1);  // the alphabet lengths are not all zero
  w.Put(3, 5);  // width 3
  // Each of the 128 symbols of alphabets A and B gets length 6.
  for (int i = 0; i < 128; i++) w.Put(6, 3);
  size_t i = 0;
  while (i < lengths.size()) {
    size_t run = 1;
    while (useRuns && i + run < lengths.size() && lengths[i + run] == lengths[i]) run++;
    if (run < 2) {
      w.Put(uint32_t(lengths[i]), 6);
      i++;
      continue;
    }
    w.Put(uint32_t(32 + lengths[i]), 6);
    const uint64_t r = run - 2;
    if (r <= 31) {
      w.Put(r, 6);
    } else {
      int k = 0;
      while ((uint64_t(1) << (k + 1)) + 31 <= r) k++;
      w.Put(uint32_t(32 + k), 6);
      w.Put(r - 31 - (uint64_t(1) << k), k);
    }
    i += run;
  }
}

void PutBigEndian(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = uint8_t(v >> 24);
  out[at + 1] = uint8_t(v >> 16);
  out[at + 2] = uint8_t(v >> 8);
  out[at + 3] = uint8_t(v);
}

uint32_t GetBigEndian(const std::vector<uint8_t>& in, size_t at) {
  return (uint32_t(in[at]) << 24) | (uint32_t(in[at + 1]) << 16) | (uint32_t(in[at + 2]) << 8) | in[at + 3];
}

}  // namespace

std::vector<uint8_t> EncodeEmd(const std::vector<uint8_t>& data, const EmdEncodeOptions& options) {
  const int b = options.log2_block;
  const size_t blockSize = size_t(1) << b;
  // Empty data still gives one block, of length 0.
  const size_t blocks = data.empty() ? 1 : (data.size() + blockSize - 1) / blockSize;
  std::vector<std::vector<Token>> tokens(blocks);
  std::vector<uint64_t> freq(kSymbols, 0);
  for (size_t i = 0; i < blocks; i++) {
    const size_t start = i * blockSize;
    const int length = int(std::min(blockSize, data.size() - start));
    tokens[i] = Tokenize(data.data() + start, length);
    for (const Token& t : tokens[i]) freq[size_t(t.symbol)]++;
  }
  const std::vector<int> lengths = CodeLengths(freq);
  const std::vector<uint32_t> codes = CanonicalCodes(lengths);

  std::vector<std::vector<uint8_t>> packed(blocks);
  for (size_t i = 0; i < blocks; i++) {
    const size_t start = i * blockSize;
    const size_t length = std::min(blockSize, data.size() - start);
    BitWriter w;
    for (const Token& t : tokens[i]) {
      w.Put(codes[size_t(t.symbol)], lengths[size_t(t.symbol)]);
      if (t.extra_bits) w.Put(t.extra, t.extra_bits);
    }
    // Ties are stored raw, so a packed block is never longer than its data.
    if (options.store_all || w.bytes.size() >= length)
      packed[i].assign(data.begin() + long(start), data.begin() + long(start + length));
    else
      packed[i] = w.bytes;
  }

  BitWriter fields;
  // A size of exactly 2^b does not fit in b bits, so 0 stands for a full block. For example, with
  // b = 13 a stored 8192-byte block is written as 0.
  for (size_t i = 0; i < blocks; i++) fields.Put(packed[i].size() == blockSize ? 0 : packed[i].size(), b);
  const size_t last = data.size() - (blocks - 1) * blockSize;
  fields.Put(last == blockSize ? 0 : last, b);
  for (int d : kDistances) fields.Put(uint32_t(d) & ((1u << b) - 1), b);
  fields.Align();
  BitWriter code;
  WriteCodeLengths(code, lengths, options.use_runs);
  code.Put(0, 32);  // room for the reader's look-ahead

  std::vector<uint8_t> out(80, 0);
  out[70] = uint8_t(b);
  out[71] = 24;
  PutBigEndian(out, 72, uint32_t(blocks));
  PutBigEndian(out, 76, 0x004001F5);
  for (size_t i = 0; i < blocks; i++) {
    const size_t start = i * blockSize;
    const size_t length = std::min(blockSize, data.size() - start);
    out.resize(out.size() + 8);
    PutBigEndian(out, out.size() - 8, ComputeCrc32(data.data() + start, length));
    PutBigEndian(out, out.size() - 4, ComputeCrc32(packed[i].data(), packed[i].size()));
  }
  out.insert(out.end(), fields.bytes.begin(), fields.bytes.end());
  out.insert(out.end(), code.bytes.begin(), code.bytes.end());
  out.resize(out.size() + 4);
  // The size must be in place first, because FixEmdHeaderCrc takes the end of the header from
  // offset 64.
  PutBigEndian(out, 64, uint32_t(out.size()));
  FixEmdHeaderCrc(out);
  for (const auto& p : packed) out.insert(out.end(), p.begin(), p.end());
  return out;
}

EmdLayout ReadEmdLayout(const std::vector<uint8_t>& file) {
  EmdLayout layout{};
  layout.header_size = GetBigEndian(file, 64);
  layout.blocks = GetBigEndian(file, 72);
  const int b = file[70];
  TbBitReader r;
  const size_t at = 80 + 8 * size_t(layout.blocks);
  // The size fields start right after the 8-byte CRC pairs, at 80 + 8 * blocks. The last of the
  // blocks + 1 offsets is where an intact file ends.
  StartBitReader(&r, file.data() + at, uint32_t(file.size() - at));
  uint64_t offset = layout.header_size;
  for (uint32_t i = 0; i < layout.blocks; i++) {
    layout.block_offset.push_back(offset);
    const uint32_t n = TakeBits(&r, b);
    offset += n == 0 ? (uint64_t(1) << b) : n;
  }
  layout.block_offset.push_back(offset);
  return layout;
}

void FixEmdHeaderCrc(std::vector<uint8_t>& file) {
  const uint32_t h = GetBigEndian(file, 64);
  PutBigEndian(file, h - 4, ComputeCrc32(file.data(), h - 4));
}

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // An empty vector skips fwrite, so a call with {} just creates or empties the file. A failed
  // fclose also counts as failure.
  const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  // A file that is missing gives the same empty result as an empty file.
  if (f == nullptr) return bytes;
  int c;
  while ((c = std::fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}
