// Endgame scaling of the blended evaluation: few pawns, the defending king in
// front of the pawns, rook and pawn against rook, two pawns against one,
// opposite-coloured bishops, the side ahead without pawns, and the no-win flags.
// ScaleEndgame itself is declared with the evaluation (eval/evaluate.h).
#pragma once
#include "board/types.h"

// Rook's edge test: the king on the edge and the enemy rook on the next line,
// cutting it off.
bool KingCutOffOnEdge(i32 king, i32 rook);
