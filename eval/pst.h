// Piece-square tables (pst_opening / pst_endgame, declared with the board)
// and the knight tables of the passed-pawn and ending evaluation.
#pragma once
#include "board/types.h"

// Knight moves from a to b (0 for a = b, at most 6); symmetric.
extern i32 knight_distance[64][64];

// [pawn square][square of the pawn side's king]: squares from which a knight
// with the move catches a pawn running toward rank 1 (as a BLACK pawn does).
// Rows of pawn squares on ranks 1 and 8 are empty. A WHITE pawn is read with
// every square rotated (63 - s).
extern u64 knight_stops_pawn[64][64];

// Writes the knight and king tables from their file-pair weights and the
// fixed pawn, rook, bishop and queen tables, both colours.
void ExpandPieceSquareTables();

void InitKnightDistance();
void InitKnightStopsPawn();  // needs InitKnightDistance first
