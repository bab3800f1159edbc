#include "base/clock.h"

#include <ctime>

static i64 MonotonicMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return i64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Taken when the program's static data is initialised, i.e. at process start.
static const i64 process_start_ms = MonotonicMilliseconds();

i64 ElapsedMilliseconds() { return MonotonicMilliseconds() - process_start_ms; }

i32 ElapsedCentiseconds() { return i32(ElapsedMilliseconds() / 10); }

i64 GetTime() { return i64(time(nullptr)); }
