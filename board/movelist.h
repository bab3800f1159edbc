// The one move list shared by every ply: a stack of scored moves with the
// root list at its start. Generators append at move_count; callers that want
// a list of their own set move_count to its start first.
#pragma once
#include "board/types.h"

inline constexpr i32 MOVE_LIST_SIZE = 16384;
// Scratch list of the legality test (used only while no search runs).
inline constexpr i32 SCRATCH_LIST_START = 5000;
// Legal root moves saved before pondering and before each analysis search.
inline constexpr i32 SAVED_ROOT_START = 14384;

extern ScoredMove move_list[MOVE_LIST_SIZE];
extern i32 move_count;      // first free element
extern i32 saved_root_end;  // end of the saved root list (SAVED_ROOT_START when empty)

// Moves the best-scored move of move_list[i .. end - 1] to i (selection step of
// the staged move loops); the earliest wins among equals.
inline void PickBestMove(i32 i, i32 end) {
  i32 best = i;
  for (i32 j = i + 1; j < end; j++)
    if (move_list[j].score > move_list[best].score) best = j;
  if (best != i) {
    const ScoredMove tmp = move_list[i];
    move_list[i] = move_list[best];
    move_list[best] = tmp;
  }
}
