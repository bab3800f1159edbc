/*
 * Allocation that ends the process on failure, so callers never receive null.
 */
#include "tablebases/tb_alloc.h"

#include <cstdio>
#include <cstdlib>

void TablebaseFatalExit() {
  std::fflush(stdout);
  std::exit(1);
}

void* AllocateTableMemory(u64 bytes) {
  // A zero-byte request asks for 1 byte, and a size beyond size_t goes straight to the failure
  // path.
  void* memory = bytes <= u64(SIZE_MAX) ? std::malloc(size_t(bytes == 0 ? 1 : bytes)) : nullptr;
  if (memory == nullptr) {
    std::printf("*** Cannot allocate %d bytes of memory\n", i32(bytes));
    TablebaseFatalExit();
  }
  return memory;
}
