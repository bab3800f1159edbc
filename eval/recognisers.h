// Endgame recognisers: the material step of the evaluation for endings.
// EvaluateEnding itself is declared with the evaluation (eval/evaluate.h).
#pragma once
#include "board/types.h"

// Given for both colours alike (symmetric in files and ranks): the bare king's
// distance from the edge, in the stronger side's favour.
extern const i32 lone_king_edge_bonus[64];

// Score of a side mated on the board at the current search ply (ply - 32700).
// Such a score is not stored in the evaluation cache.
i32 MatedScore();

// Squares of the other king that box in a king on edge square k (opposition two
// lines inward; in a corner also the two knight-move squares between the
// opposition squares). Empty for squares off the edge.
u64 BoxingKingSquares(i32 k);
