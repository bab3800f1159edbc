// The operating-system services of the command layer: signals, the
// non-blocking input test and raw reads of standard input. The clocks and the
// file opener, which every layer uses, are in base/.
#pragma once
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
