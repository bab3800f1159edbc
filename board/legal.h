// Exact legal move lists for use outside the search.
#pragma once
#include "board/types.h"

// Writes the legal moves of the side to move from startIndex on and sets
// move_count behind them. Score fields carry no meaning.
void GenerateLegalMoves(i32 startIndex);
// 1 when move equals (all 32 bits) a legal move that does not capture a king.
// Overwrites the scratch list; move_count is unchanged.
i32 IsLegalMove(u32 move);
