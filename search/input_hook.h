// The search's one hook into the command layer above it: these three functions
// are defined in engine/ (input.cpp, check_input.cpp, newgame.cpp).
#pragma once
#include "base/ints.h"

// Non-zero when a complete line is buffered or input may be waiting; never blocks.
i32 InputAvailable();
// Handles the complete lines waiting in the input while a search runs.
void CheckInput();
// A new game from the start position ("new" arrived during the search).
void NewGame();

// Set once a read of standard input has met its end; no line can come after.
extern i32 input_ended;

// Search nodes between two looks at the input besides the search's regular
// polls, which come only every poll_interval nodes (tens of milliseconds at
// today's speeds): a line that arrives is answered within a few milliseconds.
inline constexpr i32 INPUT_LOOK_NODES = 1024;
extern i32 input_look_countdown;

// Called at every node of the search; true, every INPUT_LOOK_NODES calls, when
// input waits, so that the search polls at once. Only looks: the search is
// the same whether or not input comes.
inline bool InputArrived() {
  if (--input_look_countdown >= 0) return false;
  input_look_countdown = INPUT_LOOK_NODES;
  return !input_ended && InputAvailable() != 0;
}
