// Piece terms of the static evaluation: back rank, rooks, pawn attack sets,
// knights, queens, bishops and loose men.
#pragma once
#include <array>

#include "board/types.h"

// Outpost values by square for a black piece (a white piece reads 63 - square).
extern const std::array<i32, 64> knight_outpost;
extern const std::array<i32, 64> bishop_outpost;
// 1 where a minor piece's low mobility is tested (black piece's view).
extern const std::array<u8, 64> minor_trap_squares;
// 1 on dark squares (a1 is dark).
extern const std::array<u8, 64> square_is_dark;
// Loose-men term by white's minus black's loose men + 8.
extern const i32 loose_men_table[17];

// Outpost bonus of o's knight or bishop (type) on sq: an enemy pawn can no longer
// drive it away; more with own pawns defending it. 0 while ENDING(o) holds.
i32 OutpostBonus(i32 o, i32 sq, i32 type);

// All piece terms (king-attack shares included, before the danger completion);
// returns the loose-men term L, BLACK's view.
i32 EvaluatePieces();
