// Binary file access for the book, the learning file and the tablebase files:
// little-endian words, 64-bit file positions on every build, checked results.
#pragma once
#include <cstdio>
#include "base/file_open.h"
#include "base/ints.h"

// Positions the stream at byte offset from the start; false on failure.
bool SeekTo(FILE* f, i64 offset);
// Length of the file in bytes, -1 on failure; the position is left undefined.
i64 BinaryFileLength(FILE* f);

// Four bytes, least significant first. ReadU32 gives false at the end of the
// file or on a failed read.
bool ReadU32(FILE* f, u32* value);
void PutU32(unsigned char* p, u32 value);
u32 GetU32(const unsigned char* p);
// Writes all bytes at offset and flushes them; false when anything failed.
bool WriteAt(FILE* f, i64 offset, const void* bytes, size_t size);
// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(FILE* f, i64 offset, void* bytes, size_t size);
