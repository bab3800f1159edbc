#include "base/file_open.h"

void NativeFileName(const char* name, char* out, i32 outSize) {
  i32 i = 0;
  for (; name[i] != 0 && i < outSize - 1; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  out[i] = 0;
}

FILE* OpenFile(const char* name, const char* mode) {
  char native[4096];
  NativeFileName(name, native, i32(sizeof native));
  return fopen(native, mode);
}
