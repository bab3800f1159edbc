// Stand-ins for the ending steps of the evaluation: the material step for
// endings with the no-win flags and the plain draws, no passed-pawn terms and
// only the no-win rule of the endgame scaling. The full versions replace this file.
#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"

i32 EvaluateEnding(i32* score_io, i32 bound, i32* done) {
  (void)bound;
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  const MaterialEntry& entry = material_table[b.MaterialIndex];
  *done = 1;

  ei.no_win[WHITE] = entry.FlagsWhite & 1;
  ei.no_win[BLACK] = entry.FlagsBlack & 1;
  if (ei.no_win[WHITE] && ei.no_win[BLACK]) {
    *score_io = 0;
    return 0;
  }
  if (ei.no_win[b.SideToMove] && *score_io >= 0) {
    ei.cacheable = 0;
    *score_io = 0;
    return 0;
  }
  if ((b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK]) == 0 && b.PieceMaterial[WHITE] == b.PieceMaterial[BLACK]) {
    *score_io = 0;
    return 0;
  }

  LoadMaterialInfo();
  if (b.MaterialIndex == MATERIAL_INDEX_NONE)
    ei.material_score = EvaluateMaterial();
  else
    ei.material_score = b.Material[BLACK] - b.Material[WHITE] + entry.Value;
  ei.all_pawns = b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK];
  *done = 0;
  return ei.material_score;
}

i32 EvaluatePassedPawns(i32 score, i32 side_opening[2], i32 side_endgame[2]) {
  (void)side_opening;
  (void)side_endgame;
  return score;
}

i32 ScaleEndgame(i32 v) {
  EvalInfo& ei = thread_eval_info;
  if ((ei.no_win[BLACK] && v > 0) || (ei.no_win[WHITE] && v < 0)) {
    ei.swap_side_base = 0;
    return 0;
  }
  return v;
}
