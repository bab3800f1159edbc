// The few operating-system services the engine needs: non-blocking input test,
// raw reads of standard input, a monotonic clock, calendar time and file names.
#pragma once
#include <cstdio>
#include "board/types.h"

// A closed output pipe must not end the engine (writes then fail quietly),
// and neither must the SIGINT that xboard interfaces send to an engine they
// drive through pipes; at a terminal Ctrl-C still ends it.
void SetUpSignals();

// Non-zero when standard input can be read without blocking: bytes wait, or the
// input has ended or failed (the read then reports that at once). Never blocks.
i32 StdinReadable();

// Reads up to size bytes from the standard input descriptor, unbuffered, and
// repeats a read that a signal interrupted. Returns the bytes read, 0 at the end
// of input or on a failed read.
i32 ReadStdin(char* buffer, i32 size);

// Milliseconds on a monotonic clock since the process started.
i64 ElapsedMilliseconds();
// The same in centiseconds, the unit of every clock of the engine.
i32 ElapsedCentiseconds();

// Calendar time in seconds; only seeds the random generator.
i64 GetTime();

// Copies name into out (of outSize bytes, always terminated) with every '\'
// turned into '/', so that names written in the Windows style open here.
void NativeFileName(const char* name, char* out, i32 outSize);

// fopen with NativeFileName applied to the name.
FILE* OpenFile(const char* name, const char* mode);
