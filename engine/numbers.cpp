/*
 * Parses a leading decimal number with saturation and clamps it into [lo, hi].
 */
#include "engine/numbers.h"

#include <cstdlib>

i64 CappedNumber(const char* text, i64 lo, i64 hi) {
  const long long v = std::strtoll(text, nullptr, 10);  // saturates beyond 64 bits
  return v < lo ? lo : v > hi ? hi : i64(v);
}
