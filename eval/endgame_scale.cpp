// Endgame scaling: the blended score (BLACK's view) is pulled toward zero in
// endings known to be hard to win, and the no-win flags are applied.
#include "eval/endgame_scale.h"

#include "eval/drawish.h"
#include "eval/ending_squares.h"
#include "eval/evaluate.h"
#include "eval/weights.h"

namespace {

// Scales v, the other mover's base and the trace by factor / 256 (truncating).
i32 Scale(i32 v, i32 factor) {
  EvalInfo& ei = thread_eval_info;
  // The base shrinks with the same factor as the score, and integer division truncates toward
  // zero: a base of -300 with factor 128 gives -150, and a base of -3 gives -1.
  ei.swap_side_base = ei.swap_side_base * factor / 256;
  return ScaleScore(v, factor);
}

inline bool HasHeavy(i32 colour) {
  return (thread_board.PieceBB[ROOK][colour] | thread_board.PieceBB[QUEEN][colour]) != 0;
}
inline i32 Pawns(i32 colour) { return thread_board.PieceCount[PAWN][colour]; }

// One pawn on the board with equal pieces. Rounds toward minus infinity and
// leaves the base and the trace alone.
i32 ScaleOnePawn(i32 v) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& w = eval_weights;
  // ScaleEndgame calls this only with exactly one pawn on the board, so a is the side that owns it
  // and LowestBitIndex gives that pawn's square.
  const i32 a = Pawns(WHITE) ? WHITE : BLACK, d = ChangeSide(a);
  const i32 p = LowestBitIndex(b.PieceBB[PAWN][a]);
  const bool heavy = HasHeavy(a);
  const i32 minors = b.MinorCount[a];
  // passed_pawn_mask[a][p] is the pawn's front span, so this is true when the defending king
  // stands in the pawn's way.
  const bool defenderInFront = (passed_pawn_mask[a][p] & SquareBit(b.KingSq[d])) != 0;
  if ((heavy && minors >= 1) || (!heavy && minors >= 2)) {
    // With a heavy piece, the win is assumed whenever the defender is not in front. Without one,
    // the pawn-run bitbase decides, and the probe may clear swap_side_valid.
    const bool win =
        heavy ? !defenderInFront : ProbePawnRun(a, p, b.KingSq[a], b.KingSq[d], &ei.swap_side_valid) != 0;
    i32 factor;
    if (b.PieceBB[BISHOP][d])
      factor = win ? w.scale_pawn_pieces_bishop_winning : w.scale_pawn_pieces_bishop;
    else
      factor = win ? w.scale_pawn_pieces_winning : w.scale_pawn_pieces;
    // The arithmetic shift floors: v = -100 with factor 128 gives -50, but v = -1 gives -1, where
    // division would give 0.
    return (v * factor) >> 8;
  }
  const i32 units = b.PieceMaterial[WHITE];
  // Material is equal here, so White's units stand for both sides; bare kings (0) and totals of 10
  // or more keep v unchanged.
  if (units >= 1 && units <= 9)
    return (v * (defenderInFront ? w.scale_lone_pawn_king_in_front : w.scale_lone_pawn)) >> 8;
  return v;
}

// Rook and pawn against rook: the defending king in front of the pawn, and the
// pawn without its own king. Returns true when the case applies.
bool RookPawnAgainstRook(i32* v) {
  const ThreadBoard& b = thread_board;
  const auto& w = eval_weights;
  i32 a;
  // This case needs exactly one pawn in all; a is its owner.
  if (Pawns(WHITE) == 0 && Pawns(BLACK) == 1)
    a = BLACK;
  else if (Pawns(BLACK) == 0 && Pawns(WHITE) == 1)
    a = WHITE;
  else
    return false;
  const i32 d = ChangeSide(a);
  const i32 p = LowestBitIndex(b.PieceBB[PAWN][a]);
  const i32 pf = FileOf(p), pr = RelativeRank(a, p);
  const i32 dk = b.KingSq[d], ak = b.KingSq[a];
  // The defending king is on the pawn's file or a neighbouring one, on a rank ahead of the pawn as
  // the attacker counts ranks.
  if (AbsDiff(FileOf(dk), pf) <= 1 && pr < RelativeRank(a, dk)) {
    // edge is the file's distance from the nearer edge: pawn on file 6 gives 7 - 6 = 1, so the
    // knight-file factor is used.
    const i32 edge = pf < 4 ? pf : 7 - pf;
    *v = Scale(*v, edge == 0 ? w.scale_rook_pawn_rook_file
                   : edge == 1 ? w.scale_rook_pawn_knight_file
                               : w.scale_rook_pawn_centre);
  }
  // This is independent of the check above, so a pawn with a blockading defender and no supporting
  // king is scaled twice.
  if (!(pr <= RelativeRank(a, ak) && AbsDiff(FileOf(ak), pf) <= 1)) *v = Scale(*v, w.scale_rook_pawn_unsupported);
  return true;
}

// Two pawns against one (or three against none) with equal light material.
i32 TwoAgainstOne(i32 v) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& w = eval_weights;
  const i32 uW = b.PieceMaterial[WHITE], uB = b.PieceMaterial[BLACK];
  const PawnHashEntry& entry = ei.pawn_entry;
  // Only positions with at most 5 units per side, equal units and exactly three pawns are scaled,
  // so mSide below has 2 against 1 or 3 against 0.
  if (uW > 5 || uW != uB || PopCount(AllPawns()) != 3) return v;
  if (PopCount(entry.PassedVector[WHITE]) >= 2 || PopCount(entry.PassedVector[BLACK]) >= 2) return v;
  if (b.PieceBB[KNIGHT][WHITE] | b.PieceBB[KNIGHT][BLACK]) return v;
  const i32 mSide = Pawns(WHITE) > Pawns(BLACK) ? WHITE : BLACK, o = ChangeSide(mSide);
  const i32 m = b.PieceMaterial[mSide];
  // 3 has bits 0 and 1 set, and 196 has bits 2, 6 and 7 set. With no pieces, only these exact
  // PawnFiles values go on.
  constexpr u32 FILES_A_B = 3, FILES_C_G_H = 196;
  if (m == 0 && entry.PawnFiles[mSide] != FILES_A_B && entry.PawnFiles[mSide] != FILES_C_G_H) return v;
  ei.swap_side_valid = 0;
  u64 pawns = b.PieceBB[PAWN][mSide];
  // Pawns are taken from the most advanced one (White: highest index). Any pawn judged able to run
  // leaves v unscaled.
  while (pawns) {
    const i32 p = mSide == WHITE ? HighestBitIndex(pawns) : LowestBitIndex(pawns);
    pawns &= ~SquareBit(p);
    if (m != 5 && ProbeFileRule(mSide, p, b.KingSq[mSide], b.KingSq[o], &ei.swap_side_valid)) return v;
    if (m == 5 && (passed_pawn_mask[mSide][p] & SquareBit(b.KingSq[o])) == 0) return v;
  }
  if (m == 0) return Scale(v, w.scale_two_against_one_pawns_only);
  return Scale(v, entry.PassedVector[mSide] ? w.scale_two_against_one_passer : w.scale_two_against_one);
}

i32 OppositeBishops(i32 v) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& w = eval_weights;
  if (b.PieceCount[BISHOP][WHITE] != 1 || b.PieceCount[BISHOP][BLACK] != 1) return v;
  const u64 bishops = b.PieceBB[BISHOP][WHITE] | b.PieceBB[BISHOP][BLACK];
  // Exactly one of the two bishops is on a dark square, so the bishops stand on opposite colours.
  if (PopCount(bishops & dark_squares) != 1) return v;
  const i32 uW = b.PieceMaterial[WHITE], uB = b.PieceMaterial[BLACK];
  const i32 d = AbsDiff(Pawns(WHITE), Pawns(BLACK));
  if (uW != uB) return v;
  if (uW == 3) return Scale(v, d <= 2 ? w.scale_opposite_bishops : w.scale_opposite_bishops_pawn_gap);
  if (d <= 2) return v;
  // Keep the material and shrink the positional part.
  i32 material = ei.material_score;
  if (uW == 8) {
    material = ei.material_score * w.scale_opposite_bishops_rooks_material / 256;
    ei.scale_trace = ei.scale_trace * w.scale_opposite_bishops_rooks_material / 256;
  }
  ei.swap_side_base = ei.swap_side_base * w.scale_opposite_bishops_positional / 256;
  return (v - ei.material_score) * w.scale_opposite_bishops_positional / 256 + material;
}

// The leading side has no pawns left: hard to win with little extra material.
i32 LeaderWithoutPawns(i32 v) {
  const ThreadBoard& b = thread_board;
  const auto& w = eval_weights;
  if (v == 0) return v;
  // Scores are from BLACK's view, so a positive v means BLACK leads.
  const i32 lead = v > 0 ? BLACK : WHITE, trail = ChangeSide(lead);
  const i32 uW = b.PieceMaterial[WHITE], uB = b.PieceMaterial[BLACK];
  // This scaling does not return, so a pawnless leader can be scaled again by the unit pairs
  // below.
  if (AllPawns() == 0 && uW == uB) v = Scale(v, w.scale_pawnless_equal);
  if (Pawns(lead)) return v;
  const i32 uL = b.PieceMaterial[lead], uT = b.PieceMaterial[trail];
  const bool leadBishop = b.PieceBB[BISHOP][lead] != 0, trailBishop = b.PieceBB[BISHOP][trail] != 0;
  auto cutOff = [&]() {
    // Only the leader's lowest-indexed rook is tested.
    return b.PieceBB[ROOK][lead] && KingCutOffOnEdge(b.KingSq[trail], LowestBitIndex(b.PieceBB[ROOK][lead]));
  };
  if (uL == 12 && uT == 9) return Scale(v, w.scale_queen_minor_vs_queen);
  if (uL == 8 && uT == 6) return Scale(v, w.scale_rook_minor_vs_two_minors);
  if (uL == 8 && uT == 5) {
    if (leadBishop) return Scale(v, cutOff() ? w.scale_rook_bishop_vs_rook_edge : w.scale_rook_bishop_vs_rook);
    return Scale(v, cutOff() ? w.scale_rook_knight_vs_rook_edge : w.scale_rook_knight_vs_rook);
  }
  if (uL == 5 && uT == 5) return Scale(v, w.scale_rook_vs_rook);
  if (uL == 5 && uT == 3) return Scale(v, trailBishop ? w.scale_rook_vs_bishop : w.scale_rook_vs_knight);
  if (uL == 6 && uT == 5) return Scale(v, w.scale_two_minors_vs_rook);
  if (uL == 6 && uT == 6) return Scale(v, w.scale_two_minors_vs_two_minors);
  if (uL == 6 && uT == 3) {
    if (trailBishop) return Scale(v, w.scale_two_minors_vs_bishop);
    return Scale(v, b.PieceBB[KNIGHT][lead] ? w.scale_two_minors_vs_knight : w.scale_bishops_vs_knight);
  }
  if (uL == 3 && uT == 3) return Scale(v, w.scale_minor_vs_minor);
  return v;
}

}  // namespace

bool KingCutOffOnEdge(i32 king, i32 rook) {
  const i32 kf = FileOf(king), kr = RankOf(king), rf = FileOf(rook), rr = RankOf(rook);
  // The rook's other coordinate does not matter: a king on file 0 with the rook anywhere on file 1
  // counts as cut off.
  return (kf == 0 && rf == 1) || (kf == 7 && rf == 6) || (kr == 0 && rr == 1) || (kr == 7 && rr == 6);
}

i32 ScaleEndgame(i32 v) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& w = eval_weights;
  const i32 uW = b.PieceMaterial[WHITE], uB = b.PieceMaterial[BLACK];
  const i32 pawns = PopCount(AllPawns());

  // Few pawns.
  if (pawns == 3) {
    // ScaleDrawishEnding reads nothing from ei.score; the value is stored for later steps before
    // scaling.
    ei.score = v;
    ei.swap_side_valid = 0;
    v = ScaleDrawishEnding(v);
  } else if (pawns == 1) {
    ei.swap_side_valid = 0;
    if (uW == uB && b.HeavyUnits[WHITE] == b.HeavyUnits[BLACK]) v = ScaleOnePawn(v);
  }

  // Every pawn of the leading side in front of the defending king.
  if ((uB >= uW && v < 0 && (b.PieceBB[PAWN][WHITE] & ~SpanBelow(b.KingSq[BLACK])) == 0) ||
      (uW >= uB && v > 0 && (b.PieceBB[PAWN][BLACK] & ~SpanAbove(b.KingSq[WHITE])) == 0))
    v = Scale(v, w.scale_pawns_before_king);

  // A no-win flag on the side the score favours zeroes both the score and the other mover's base,
  // and the remaining scaling is skipped.
  if ((ei.no_win[BLACK] && v > 0) || (ei.no_win[WHITE] && v < 0)) {
    ei.swap_side_base = 0;
    return 0;
  }

  ei.score = v;
  // RookPawnAgainstRook is tried only at five units each. When it applies, the two-against-one and
  // bishop steps are skipped; otherwise they run only with at most 11 units per side.
  if (!(uW == 5 && uB == 5 && RookPawnAgainstRook(&v)) && uW <= 11 && uB <= 11) {
    v = TwoAgainstOne(v);
    v = OppositeBishops(v);
  }
  // Every position that passes the no-win check reaches this step, scaled or not.
  return LeaderWithoutPawns(v);
}
