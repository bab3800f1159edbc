// A line of text on standard output, flushed at once.
#pragma once
#include <cstdio>

inline void PrintLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}
