// The engine's clocks: a monotonic clock from process start and calendar time.
#pragma once
#include "base/ints.h"

// Milliseconds on a monotonic clock since the process started.
i64 ElapsedMilliseconds();
// The same in centiseconds, the unit of every clock of the engine.
i32 ElapsedCentiseconds();

// Calendar time in seconds; only seeds the random generator.
i64 GetTime();
