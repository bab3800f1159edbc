// Large-file interfaces on the 32-bit builds as well.
#define _FILE_OFFSET_BITS 64

#include "base/file_io.h"

#include <sys/types.h>

#include <cstdio>

// Without this check, a build where the define above had no effect would limit fseeko and ftello
// offsets to 32 bits, which would cut off tablebase files past 2 GiB.
static_assert(sizeof(off_t) == 8, "large files need 64-bit offsets");

// A negative offset is refused before any seek. A -1 from a failed BinaryFileLength therefore also
// fails here.
bool SeekTo(FILE* f, i64 offset) { return offset >= 0 && fseeko(f, off_t(offset), SEEK_SET) == 0; }

i64 BinaryFileLength(FILE* f) {
  if (fseeko(f, 0, SEEK_END) != 0) return -1;
  // ftello gives -1 on failure, and that passes through unchanged as the error result.
  return i64(ftello(f));
}

// The bytes 0x78 0x56 0x34 0x12 give 0x12345678.
u32 GetU32(const unsigned char* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

void PutU32(unsigned char* p, u32 value) {
  for (i32 i = 0; i < 4; i++) p[i] = (unsigned char)(value >> (8 * i));
}

bool ReadU32(FILE* f, u32* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *value = GetU32(b);
  return true;
}

bool WriteAt(FILE* f, i64 offset, const void* bytes, size_t size) {
  if (!SeekTo(f, offset)) return false;
  if (std::fwrite(bytes, 1, size, f) != size) return false;
  // The flush makes a write error show up now rather than only at fclose.
  return std::fflush(f) == 0;
}

bool ReadAt(FILE* f, i64 offset, void* bytes, size_t size) {
  return SeekTo(f, offset) && std::fread(bytes, 1, size, f) == size;
}
