// Draws inside the search: fifty moves, repetitions of the game or the search
// line, and an upcoming repetition by one reversible move.
#pragma once
#include "board/types.h"

inline constexpr i32 REVERSIBLE_BUCKETS = 8192;

// Key difference of one king, knight, bishop, rook or queen move between two
// squares and that move (from | to << 6 | type << 12); Move 0 = empty slot.
struct ReversibleMoveBucket {
  u64 Key[4];
  u16 Move[4];
};
static_assert(sizeof(ReversibleMoveBucket) == 40);

extern ReversibleMoveBucket* reversible_move_table;

// Allocates the table (contents undefined); 1 on success, 0 when memory could
// not be had (the pointer then stays null). Frees any earlier block first.
int ReserveReversibleMoveTable();
// Frees the table; safe when it was never allocated.
void ReleaseReversibleMoveTable();
// Fills the table from the piece keys; allocates it first when needed.
void BuildReversibleMoveTable();

// 1 for a draw; checkUpcoming adds the one-reversible-move repetition test.
// Reaching a position of the searched line again (one after the root, whose
// game ply is root_game_ply) is a draw; a position from before the root, the
// root included, counts only when it had occurred twice already.
int IsDrawPosition(i32 checkUpcoming);
