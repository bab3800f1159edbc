// Three pawns in all, no passer and equal piece material: the score is pulled
// toward zero, by how well the defending king blocks the pawns.
#include "eval/drawish.h"

#include "eval/ending_squares.h"
#include "eval/evaluate.h"
#include "eval/weights.h"

// (score * factor) >> 8, rounding toward minus infinity; scale_trace follows.
static i32 ScaleDown(i32 score, i32 factor) {
  thread_eval_info.scale_trace = thread_eval_info.scale_trace * factor / 256;
  return (score * factor) >> 8;
}

i32 ScaleDrawishEnding(i32 score) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& scale = eval_weights.drawish_scale;
  if (ei.pawn_entry.PassedVector[WHITE] || ei.pawn_entry.PassedVector[BLACK]) return score;
  if (b.PieceMaterial[WHITE] != b.PieceMaterial[BLACK]) return score;

  // The side with more pawns attacks; BLACK on equal counts.
  const i32 att = b.PieceCount[PAWN][WHITE] > b.PieceCount[PAWN][BLACK] ? WHITE : BLACK;
  const i32 def = ChangeSide(att);
  const u64 pawns = b.PieceBB[PAWN][att];
  if (pawns == 0) return score;
  const i32 most = att == WHITE ? HighestBitIndex(pawns) : LowestBitIndex(pawns);
  const i32 least = att == WHITE ? LowestBitIndex(pawns) : HighestBitIndex(pawns);
  const i32 defKing = b.KingSq[def];
  const bool beforeMost = (passed_pawn_mask[att][most] & SquareBit(defKing)) != 0;
  const bool beforeLeast = (passed_pawn_mask[att][least] & SquareBit(defKing)) != 0;

  const bool whiteHeavy = (b.PieceBB[ROOK][WHITE] | b.PieceBB[QUEEN][WHITE]) != 0;
  const i32 whiteMinors = b.MinorCount[WHITE];
  if ((!whiteHeavy && whiteMinors <= 1) || (whiteHeavy && whiteMinors == 0)) {
    const i32 units = b.PieceMaterial[WHITE];
    if (units == 0 || units >= 10) return score;
    return beforeMost && beforeLeast ? ScaleDown(score, scale[0]) : score;
  }
  if (b.HeavyUnits[WHITE] != b.HeavyUnits[BLACK]) return score;

  bool through;
  if ((b.PieceBB[ROOK][att] | b.PieceBB[QUEEN][att]) == 0)
    through = ProbePawnRun(att, most, b.KingSq[att], defKing, &ei.swap_side_valid) != 0;
  else
    through = !beforeMost && !beforeLeast;
  const bool nextToOwn = (king_attacks[defKing] & b.PieceBB[PAWN][def]) != 0;
  const i32 base = b.PieceBB[BISHOP][def] ? 4 : 1;
  const i32 index = through ? base + 2 : nextToOwn ? base : base + 1;
  return ScaleDown(score, scale[index]);
}
