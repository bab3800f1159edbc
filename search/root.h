// The root move list of a search and the game-result lines: PrepareRootMoves
// announces a finished game, reads the root's transposition entry, builds the
// legal root moves in a staged order (hash move first) and tells the caller
// when the side to move has no move; FindRootMove maps a typed move onto the
// legal moves saved before pondering or analysing.
#pragma once
#include "board/types.h"

// Material (centipawns, pawns excluded by the caller's test) that cannot mate
// a bare king: one minor piece.
inline constexpr i32 INSUFFICIENT_MATERIAL_MAX = 300;
// Fifty-move counter value at which the draw is announced.
inline constexpr i32 FIFTY_MOVE_PLIES = 100;
// Iteration depth left behind when the root has no hash move.
inline constexpr i32 ROOT_NO_HASH_ITERATION = 10;
// Highest iteration a search may start at, so that one runs at least.
inline constexpr i32 MAX_START_ITERATION = 98;

// Builds move_list[0 .. move_count - 1], root_checks, root_scores and
// recapture_move for the position on the board. Returns 1 when no move can be
// played (mate, stalemate, or none of the searchmoves legal), else 0. Writes
// *startDepth only on an exact root hash hit with a move in the list.
i32 PrepareRootMoves(i32* startDepth);

// The saved legal move (move_list[SAVED_ROOT_START .. saved_root_end - 1]) with
// the from- and to-square and promotion of move, or 0.
u32 FindRootMove(u32 move);

// Root entry i (move and check flag) goes to the front; the entries before it
// move down one place with their scores. root_scores[0] keeps its value.
void RootEntryToFront(i32 i);

// Root entries a and b (move, score and check flag) change places.
void SwapRootEntries(i32 a, i32 b);

// Root entries first .. move_count - 1 in descending order of score, by
// selection with swaps (entries of equal score may change places).
void SortRootEntries(i32 first);

// 1 while the search runs on a predicted move of the opponent that has not
// been played: results of that position are not announced.
i32 PonderingOnPrediction();
