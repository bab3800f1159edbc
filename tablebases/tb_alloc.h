// Allocation and fatal errors of the tablebase set-up.
#pragma once
#include "board/types.h"

// Flushes the output and ends the process with code 1 (after a "***" line).
[[noreturn]] void TablebaseFatalExit();

// Allocates bytes (uninitialised); on failure prints
// "*** Cannot allocate %d bytes of memory" and ends the process.
void* AllocateTableMemory(u64 bytes);
