// Read-only attack and check tests on the global position.
#pragma once
#include "board/types.h"

// 1 when a man of byColour (0 white, anything else black) attacks square.
int IsSquareAttacked(i32 byColour, i32 square);

// Squares a piece of pieceType on square attacks under the current occupancy;
// side picks the pawn colour. Types outside 1..7 and type 4 give nothing.
u64 PieceAttacks(i32 square, i32 side, i32 pieceType);

// Squares a slider on square reaches along direction (±1, ±7, ±8, ±9) up to
// and including the first occupied square; other directions give nothing.
u64 SliderAttackInDirection(i32 square, i32 direction);

// The line set (rank, file, diagonal or anti-diagonal) of square chosen by the
// step direction, under the current occupancy; empty for a non-line step.
u64 LineAttacksForDirection(i32 square, i32 direction);

// 1 when move, a move of the side to move, gives check.
int GivesCheck(Move move);

// 1 when leaving the from-square of move uncovers a rook, bishop or queen of
// the side to move on the enemy king.
int GivesDiscoveredCheck(Move move);
