// Root search for several principal variations (UCI MultiPV): every root move
// is searched, the first multi_pv of them each with its own aspiration window,
// so that they carry exact scores and stand best-first at the front of the
// root list. All reported lines are printed after every root move.
#pragma once
#include "board/types.h"

// Half-width of the window each reported line is searched with, around its
// score of the previous iteration.
inline constexpr i32 MULTI_PV_WINDOW = 40;
// Bound that opens a window to the side of a failed search.
inline constexpr i32 MULTI_PV_OPEN_BOUND = 32701;

// 1 when the side to move has no (allowed) move and the game is over, else 0.
// Iterations run from 1 while below maxDepth (at most up to 98). The result
// lies in move_list[0 .. move_count - 1] with root_scores, best first.
i32 SearchMultiPv(i32 maxDepth);
