// Material with imbalance terms for signatures outside the material table
// (a colour with three or more pieces of one kind after promotions).
#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/weights.h"

// Highest valid index of the by-pawn-count tables (more pawns than that can
// only come from a set-up text).
static constexpr i32 MAX_PAWNS_PER_SIDE = 8;
static constexpr i32 MAX_PAWNS_ON_BOARD = 16;

static inline i32 AtMost(i32 x, i32 limit) { return x < limit ? x : limit; }

// Shrinks a small advantage when the leading side has few pawns.
static i32 ReduceByPawns(i32 imb, i32 pawns) {
  if (pawns == 0) return imb >> 2;
  if (pawns == 1) return imb >> 1;
  if (pawns == 2) return imb * 4 / 5;
  return imb;
}

i32 EvaluateMaterial() {
  const ThreadBoard& b = thread_board;
  const i32 wM = b.MinorCount[WHITE], bM = b.MinorCount[BLACK];
  const i32 wH = b.HeavyUnits[WHITE], bH = b.HeavyUnits[BLACK];
  const i32 uW = b.PieceMaterial[WHITE], uB = b.PieceMaterial[BLACK];
  const bool QW = b.PieceCount[QUEEN][WHITE] > 0, QB = b.PieceCount[QUEEN][BLACK] > 0;
  const i32 RW = b.PieceCount[ROOK][WHITE], RB = b.PieceCount[ROOK][BLACK];
  const i32 NW = b.PieceCount[KNIGHT][WHITE], NB = b.PieceCount[KNIGHT][BLACK];
  const i32 BW = b.PieceCount[BISHOP][WHITE], BB = b.PieceCount[BISHOP][BLACK];
  const i32 pW = b.PieceCount[PAWN][WHITE], pB = b.PieceCount[PAWN][BLACK];
  const i32 P = AtMost(pW + pB, MAX_PAWNS_ON_BOARD);

  const i32 A = eval_weights.imbalance_base + 120;
  const i32 B = eval_weights.imbalance_two_minors_vs_rook + 90;
  const i32 C = eval_weights.imbalance_minors_vs_queen + 60;
  const i32 D = eval_weights.imbalance_exchange + 30;
  const i32 E = eval_weights.imbalance_exchange_queen + 30;
  const i32 F = eval_weights.imbalance_queen_vs_rooks + 60;

  // Base imbalance, from WHITE's view; the first rule that applies.
  i32 imb = 0;
  if (uW < 4 && uB < 4) {
    if (wM > 0 && bM == 0)
      imb = eval_weights.lone_minor_pawn_bonus[AtMost(pW, MAX_PAWNS_PER_SIDE)];
    else if (bM > 0 && wM == 0)
      imb = -eval_weights.lone_minor_pawn_bonus[AtMost(pB, MAX_PAWNS_PER_SIDE)];
  } else if (wM == bM && wH != bH) {
    imb = wH > bH ? A : -A;
  } else if (wM == bM && wH == bH) {
    if (QW && !QB)
      imb = F;
    else if (QB && !QW)
      imb = -F;
    if (wM == 1 && bM == 1 && QW && QB && P > 0) {
      if (NW == 1 && NB == 0)
        imb += eval_weights.queen_knight_bonus;
      else if (NB == 1 && NW == 0)
        imb -= eval_weights.queen_knight_bonus;
    }
  } else if (wH == bH) {
    imb = wM > bM ? A : -A;
  } else if (wH == bH - 1) {
    if (wM == bM + 1)
      imb = (QB && !QW) ? -(D + E) : -D;
    else if (wM >= bM + 2)
      imb = uW == 6 ? B : (QB && !QW) ? C : A;
  } else if (bH == wH - 1) {
    if (bM == wM + 1)
      imb = (QW && !QB) ? D + E : D;
    else if (bM >= wM + 2)
      imb = uB == 6 ? -B : (QW && !QB) ? -C : -A;
  } else if (wH - bH == 2 || bH - wH == 2) {
    if (wM > bM + 2)
      imb = A;
    else if (bM > wM + 2)
      imb = -A;
  }

  // Pieces working together.
  bool rookStep = true;
  if (!QW && !QB) {
    if (bH > 0 && BB > 0) imb -= eval_weights.rook_bishop_bonus;
    if (wH > 0 && BW > 0) imb += eval_weights.rook_bishop_bonus;
  } else if (RW == 0 && RB == 0) {
    if (bH > 0 && NB > 0) imb -= eval_weights.queen_knight_bonus;
    if (wH > 0 && NW > 0) imb += eval_weights.queen_knight_bonus;
    rookStep = false;
  }
  if (rookStep) {
    if (RW > 0) imb += eval_weights.rook_pawn_count_bonus[P] * (RW >= 2 ? 2 : 1);
    if (RB > 0) imb -= eval_weights.rook_pawn_count_bonus[P] * (RB >= 2 ? 2 : 1);
  }

  // A small advantage counts less with few pawns of the leading side.
  if (imb > 0 && uW >= uB && uW - uB < 5)
    imb = ReduceByPawns(imb, pW);
  else if (imb < 0 && uB >= uW && uB - uW < 5)
    imb = ReduceByPawns(imb, pB);

  return b.Material[BLACK] - b.Material[WHITE] - imb;
}
