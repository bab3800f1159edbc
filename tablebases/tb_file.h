// File access of the tablebase files with 64-bit offsets on every build.
#pragma once
#include <cstdio>

#include "board/types.h"

// Opens name for binary reading; null when it cannot be opened.
std::FILE* TbOpenFile(const char* name);
// Absolute seek to a 64-bit offset; false on failure.
bool TbSeek(std::FILE* file, u64 offset);
// Relative seek; false on failure.
bool TbSeekRelative(std::FILE* file, i64 delta);
// Length of an open file in bytes (the stream is left at its start); false on failure.
bool TbFileLength(std::FILE* file, u64* length);
