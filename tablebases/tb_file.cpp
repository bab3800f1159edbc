// 64-bit file offsets also on the 32-bit builds: this unit opens and positions
// every tablebase file, so its streams are large-file streams.
#define _FILE_OFFSET_BITS 64
#include "tablebases/tb_file.h"

#include <sys/types.h>

#include <cstdio>

static_assert(sizeof(off_t) == 8, "tablebase files need 64-bit offsets");

std::FILE* TbOpenFile(const char* name) { return std::fopen(name, "rb"); }

bool TbSeek(std::FILE* file, u64 offset) {
  if (offset > u64(INT64_MAX)) return false;
  return fseeko(file, off_t(offset), SEEK_SET) == 0;
}

bool TbSeekRelative(std::FILE* file, i64 delta) { return fseeko(file, off_t(delta), SEEK_CUR) == 0; }

bool TbFileLength(std::FILE* file, u64* length) {
  if (fseeko(file, 0, SEEK_END) != 0) return false;
  const off_t end = ftello(file);
  if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) return false;
  *length = u64(end);
  return true;
}
