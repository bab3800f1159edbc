#include "tablebases/tablebases.h"

#include <cstdio>
#include <cstdlib>

#include "engine/settings.h"

i32 egtb_pieces;
i32 egtb_memory;
u8* tb_cache_buffer;

// The table reader comes with the tablebase subsystem; until then no table file
// is registered.
i32 InitTablebases(const char* /*pathList*/) {
  egtb_memory = 0;
  return 0;
}

void AllocateTablebaseCache() {
  tb_cache_buffer = static_cast<u8*>(std::malloc(egtb_cache_bytes));
  if (tb_cache_buffer == nullptr) {
    std::printf("An error occured while memory allocation!\n");
    std::fflush(stdout);
    egtb_pieces = 0;
  }
}

void FreeTablebaseCache() {
  std::free(tb_cache_buffer);
  tb_cache_buffer = nullptr;
}

void SetTablebaseCacheSizeMb(i32 megabytes) {
  FreeTablebaseCache();
  egtb_cache_bytes = u32(megabytes) * 1048576u;
  AllocateTablebaseCache();
}

i32 ProbeTablebase(i32 /*xside*/, i32* /*score*/) { return 0; }
