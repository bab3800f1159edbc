// Test-only writer of compressed (.emd) table files: blocks of 8192 bytes,
// each coded with one shared canonical code of literals and matches at 24
// fixed distances, or stored when coding does not make it shorter.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct EmdEncodeOptions {
  int log2_block = 13;
  bool store_all = false;   // every block stored uncompressed
  bool use_runs = true;     // code the code lengths with repeat runs
};

std::vector<uint8_t> EncodeEmd(const std::vector<uint8_t>& data, const EmdEncodeOptions& options = {});

// Offsets of the parts of an encoded file, for tests that damage it.
struct EmdLayout {
  uint32_t header_size;
  uint32_t blocks;
  std::vector<uint64_t> block_offset;  // blocks + 1 offsets
};
EmdLayout ReadEmdLayout(const std::vector<uint8_t>& file);

// Puts the header checksum right after a test changed header bytes.
void FixEmdHeaderCrc(std::vector<uint8_t>& file);

bool WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);

// The bytes of a file; empty when it cannot be read.
std::vector<uint8_t> ReadBinaryFile(const std::string& path);
