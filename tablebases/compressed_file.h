// Header of a compressed (.emd) table file: the block lengths and checksums,
// the 24 match distances and the code of the block symbols.
#pragma once
#include <cstdio>

#include "tablebases/decode_types.h"

inline constexpr u32 EMD_FORMAT_CONSTANT = 0x004001F5;
inline constexpr i32 EMD_FIXED_HEADER = 80;  // banner (64 bytes) and the fixed fields

// Reads and checks the header of the file open in file (positioned at its
// start) and builds its descriptor; on failure *infoOut is null. The 64-byte
// banner is not compared: the format constant, the field checks and the
// header checksum identify the file.
DecodeError ReadCompressedHeader(CompressedFileInfo** infoOut, std::FILE* file);
void FreeCompressedInfo(CompressedFileInfo* info);
