// Quiet moves: castling, piece moves to empty squares and pawn pushes that do
// not promote, scored by history (table historySelector & 1).
#pragma once
#include "board/types.h"

void GenerateQuietMoves(i32 historySelector);
