// Static evaluation of thread_board: the lazy gate with the evaluation cache,
// the full evaluation and its steps.
#pragma once
#include "board/types.h"
#include "eval/eval_info.h"

// ENDING(side): the enemy of side has little material, so side's king shelter and
// the enemy's attack on that king are not evaluated. Cached by the material step.
#define ENDING(side) (thread_eval_info.ending[side])

// Side to move at the root of the search (king shelter weighting, lazy window view).
extern i32 root_side;
// Lazy-evaluation window, root side's view; set before each search.
extern i32 lazy_eval_lower;
extern i32 lazy_eval_upper;

// Static score from the side to move's view, from the lazy gate, the cache or Evaluate,
// scaled by the fifty-move factor. The window arguments do not change the result.
i32 EvaluateLazy(i32 alpha, i32 beta);
// The lazy gate's early answer for the side to move: the material balance, less
// an allowance for the defender's advanced pawns, when it lies outside the lazy
// window and the leading side keeps enough material to win. False when the full
// value is needed. Reads nothing but the board and the window.
bool LazyEvalAnswer(i32* answer);
// Full static evaluation; *scoreIo receives the score from the side to move's view.
// bound is accepted and unused (callers pass INFINITE_SCORE).
void Evaluate(i32* scoreIo, i32 bound);
// score * factor / 256, and scale_trace scaled alike (both truncating toward zero).
i32 ScaleScore(i32 score, i32 factor);
// Phases of both colours from the piece counts.
void ComputeGamePhase();
// Phases and ending flags of the current position without evaluating it.
void LoadMaterialInfo();
// Material with imbalance for signatures outside the material table, BLACK's view.
i32 EvaluateMaterial();

// Steps of Evaluate for endings (eval/recognisers.cpp, eval/passed.cpp, eval/endgame_scale.cpp).
// Material step for endings; *done set means *scoreIo holds the final score.
i32 EvaluateEnding(i32* scoreIo, i32 bound, i32* done);
// Passed-pawn terms; returns the new running score (BLACK's view).
i32 EvaluatePassedPawns(i32 score, i32 sideOpening[2], i32 sideEndgame[2]);
// Endgame scaling chain of the blended score v (BLACK's view); returns the scaled v.
i32 ScaleEndgame(i32 v);
