// Opening files by names that may be written in the Windows style.
#pragma once
#include <cstdio>

#include "base/ints.h"

// Copies name into out (of outSize bytes, always terminated) with every '\'
// turned into '/', so that names written in the Windows style open here.
void NativeFileName(const char* name, char* out, i32 outSize);

// fopen with NativeFileName applied to the name.
FILE* OpenFile(const char* name, const char* mode);
