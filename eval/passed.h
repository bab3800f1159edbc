// Passed pawns: base values by rank and file, free path, king distances, rooks
// behind, supported and runaway passers, and the passed-pawn race at the end.
// EvaluatePassedPawns itself is declared with the evaluation (eval/evaluate.h).
#pragma once
#include "board/types.h"

// a + ((b - a) * passer_rank_factor[index] + 128) / 256, the division truncating.
i32 InterpolateByTable(i32 a, i32 b, i32 index);

// 1 when the WHITE pawn on square can step forward without losing material:
// the square ahead is empty and the exchange there, WHITE to move, is not losing.
i32 CanPushPawnSafely(Square square);
// The same test for a pawn of either colour.
i32 CanPushPawnSafelyFor(i32 colour, Square square);

// Supported-passer value of the passer of colour on square (0 when the enemy has
// more than 13 units or the own king stands out of the table's range).
i32 EvaluateSupportedPassed(i32 colour, Square square);

// Compiled by-square tables, given for a BLACK passer (WHITE reads 63 - s).
extern const i32 runaway_passer_bonus[64];
extern const u8 rook_pawn_king_block_square[64];
// Eighths, by the enemy's non-pawn units 0..8.
extern const i32 runaway_material_factor[9];
// Scored for the enemy when a rook pawn's own king stands in front of it.
inline constexpr i32 ROOK_PAWN_KING_IN_FRONT = 40;
