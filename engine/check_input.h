// Input that arrives while a search runs: the search hands waiting lines here
// every poll_interval nodes; a line that must end the search sets stop_search.
#pragma once
#include "board/types.h"

// Handles the complete lines waiting in the input, one after the other, until
// one ends the search, a status line was printed, or no complete line is left.
// Never waits for input.
void CheckInput();

// The "stat01" status line of the running search.
void PrintSearchStatus();

// Clock values from the interface, in centiseconds, kept apart from the two
// values of time_left that carry a meaning of their own (-1 no clock,
// INFINITE_TIME_LEFT "go infinite"): negatives become 0, the largest values
// stop one below the infinite mark.
i32 ClockValue(i64 centiseconds);
