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
  const i32 def_king = b.KingSq[def];
  const bool before_most = (passed_pawn_mask[att][most] & SquareBit(def_king)) != 0;
  const bool before_least = (passed_pawn_mask[att][least] & SquareBit(def_king)) != 0;

  const bool white_heavy = (b.PieceBB[ROOK][WHITE] | b.PieceBB[QUEEN][WHITE]) != 0;
  const i32 white_minors = b.MinorCount[WHITE];
  if ((!white_heavy && white_minors <= 1) || (white_heavy && white_minors == 0)) {
    const i32 units = b.PieceMaterial[WHITE];
    if (units == 0 || units >= 10) return score;
    return before_most && before_least ? ScaleDown(score, scale[0]) : score;
  }
  if (b.HeavyUnits[WHITE] != b.HeavyUnits[BLACK]) return score;

  bool through;
  if ((b.PieceBB[ROOK][att] | b.PieceBB[QUEEN][att]) == 0)
    through = ProbePawnRun(att, most, b.KingSq[att], def_king, &ei.swap_side_valid) != 0;
  else
    through = !before_most && !before_least;
  const bool next_to_own = (king_attacks[def_king] & b.PieceBB[PAWN][def]) != 0;
  const i32 base = b.PieceBB[BISHOP][def] ? 4 : 1;
  const i32 index = through ? base + 2 : next_to_own ? base : base + 1;
  return ScaleDown(score, scale[index]);
}
