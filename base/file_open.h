// Opening the engine's data files by names that may be written in the Windows
// style: backslashes stand for '/', and case does not matter where no file
// has the exact name. Only regular files are opened.
#pragma once
#include <cstdio>

#include "base/ints.h"

// Copies name into out (of outSize bytes, always terminated) with every '\'
// turned into '/', so that names written in the Windows style open here.
void NativeFileName(const char* name, char* out, i32 outSize);

// The name under which the file is found: NativeFileName of name, or, when
// nothing has that exact name, the entry of the same folder whose name
// differs from it only in case (the first in byte order when there are
// several). Names that match nothing stay as given, so that a file the
// engine creates gets the name it was asked for.
void DataFileName(const char* name, char* out, i32 outSize);

// fopen with DataFileName applied to the name and large-file support on every
// build. Anything that is not a regular file (a directory, a FIFO, a device)
// counts as missing: the result is null. The open never waits on a FIFO.
// Modes: "r", "rb", "r+b", "w", "wb", "a", and "wbx" (create, never replace).
FILE* OpenFile(const char* name, const char* mode);

// Whether a regular file of that name (as OpenFile finds it) exists.
bool RegularFileExists(const char* name);
