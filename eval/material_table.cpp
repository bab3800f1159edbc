/*
 * Fills the material table for every count of queens, rooks, bishops and knights from 0 to 2 per
 * colour and pawns from 0 to 8, each stored at its MaterialSignature slot. Each entry holds the
 * three phases, the ENDING and NO_WIN flags, a time scale and a value that Evaluate adds to
 * Material[BLACK] - Material[WHITE]. The value is summed from WHITE's view and negated at the end,
 * so it is stored from BLACK's view. Terms that depend only on pieces are computed once per piece
 * configuration and reused for all 81 pawn pairs. The MATERIAL_INDEX_NONE slot is written last.
 */
#include "eval/material_table.h"

#include "eval/weights.h"

MaterialEntry material_table[MATERIAL_TABLE_SIZE];

namespace {

// Division rounding toward zero, as C++ integer division does.
constexpr i64 Div(i64 a, i64 b) { return a / b; }

// Value of one pawn from the four corner values: own and opponent's heavy
// shares o and p (0..256): all/all, none/all, all/none, none/none.
i64 PawnValue(const i32 c[4], i64 o, i64 p) {
  // Bilinear blend of the four corners, with o and p each weighting out of 256, hence the division
  // by 65536. o = p = 256 returns c[0], and o = p = 0 returns c[3].
  return Div(o * p * c[0] + (256 - o) * p * c[1] + o * (256 - p) * c[2] + (256 - o) * (256 - p) * c[3], 65536);
}

}  // namespace

// The five coefficient tables are read only for configurations with at most one queen per colour,
// at the indices built below.
void BuildMaterialTable(const i32* materialBlock, const i32* pawnDiffCoeff0, const i32* pawnDiffCoeff1,
                        const i32* materialCorrection, const i32* materialTimeScale) {
  BuildWorkingTables(eval_weights);
  const EvalWeights& w = eval_weights;

  // Configuration-independent weights. The fixed offsets are part of the terms.
  const i64 k1 = i64(w.imbalance_base) + 120;
  const i64 k2 = i64(w.imbalance_two_minors_vs_rook) + 90;
  const i64 k3 = i64(w.imbalance_minors_vs_queen) + 60;
  const i64 k4 = i64(w.imbalance_exchange) + 30;
  const i64 k5 = i64(w.imbalance_exchange_queen) + 30;
  const i64 k6 = i64(w.imbalance_queen_vs_rooks) + 60;
  const i64 queenKnight = w.queen_knight_bonus;
  const i64 rookBishop = w.rook_bishop_bonus;

  for (i32 wq = 0; wq <= 2; wq++)
  for (i32 bq = 0; bq <= 2; bq++)
  for (i32 wr = 0; wr <= 2; wr++)
  for (i32 br = 0; br <= 2; br++)
  for (i32 wb = 0; wb <= 2; wb++)
  for (i32 bb = 0; bb <= 2; bb++)
  for (i32 wn = 0; wn <= 2; wn++)
  for (i32 bn = 0; bn <= 2; bn++) {
    // pm is piece material in pawn units (queen 9, rook 5, minor 3). Units count a minor as 1, a
    // rook as 2 and a queen as 4, so a full set of pieces is 12 units.
    const i32 pmW = 9 * wq + 5 * wr + 3 * wb + 3 * wn, pmB = 9 * bq + 5 * br + 3 * bb + 3 * bn;
    const i32 heavyW = wr + 2 * wq, heavyB = br + 2 * bq;
    const i32 minorW = wb + wn, minorB = bb + bn;
    const i32 unitsW = minorW + 2 * heavyW, unitsB = minorB + 2 * heavyB;

    // Phases run from 0 with all pieces to 256 with none, rounded to nearest. A lone white rook
    // gives unitsW = 2 and whitePhase = (10 * 256 + 6) / 12 = 213.
    const i32 t = unitsW + unitsB < 24 ? 24 - unitsW - unitsB : 0;
    const i16 currentPhase = i16((t * 256 + 12) / 24);
    const i16 whitePhase = i16(((unitsW < 12 ? 12 - unitsW : 0) * 256 + 6) / 12);
    const i16 blackPhase = i16(((unitsB < 12 ? 12 - unitsB : 0) * 256 + 6) / 12);

    // ENDING flags: thresholds fixed here, independent of the ending weights.
    u8 endingW = 0, endingB = 0;
    // Each flag marks the other colour. White with at most 9 pawn units of pieces, or at most 14
    // without a queen, puts black in an ending.
    if (pmW <= 9 || (wq == 0 && pmW <= 14)) endingB = MATERIAL_FLAG_ENDING;
    if (pmB <= 9 || (bq == 0 && pmB <= 14)) endingW = MATERIAL_FLAG_ENDING;

    // Heavy-piece shares of the piece material, 0..256.
    const i64 shareW = pmW ? 256 * (5 * wr + 9 * wq) / pmW : 0;
    // Example: a rook and a knight (pm 8) give a share of 256 * 5 / 8 = 160. No pieces give 0.
    const i64 shareB = pmB ? 256 * (5 * br + 9 * bq) / pmB : 0;
    // Each colour's pawn is valued from its own heavy share first, then the opponent's.
    const i64 pawnOpW = PawnValue(w.pawn_value_opening, shareW, shareB);
    const i64 pawnOpB = PawnValue(w.pawn_value_opening, shareB, shareW);
    const i64 pawnEgW = PawnValue(w.pawn_value_endgame, shareW, shareB);
    const i64 pawnEgB = PawnValue(w.pawn_value_endgame, shareB, shareW);
    const i64 piecesOp = i64(w.material_value_opening[KNIGHT]) * (wn - bn) +
                          i64(w.material_value_opening[BISHOP]) * (wb - bb) +
                          i64(w.material_value_opening[ROOK]) * (wr - br) +
                          i64(w.material_value_opening[QUEEN]) * (wq - bq);
    const i64 piecesEg = i64(w.material_value_endgame[KNIGHT]) * (wn - bn) +
                          i64(w.material_value_endgame[BISHOP]) * (wb - bb) +
                          i64(w.material_value_endgame[ROOK]) * (wr - br) +
                          i64(w.material_value_endgame[QUEEN]) * (wq - bq);

    // The pair and piece indices are mixed-radix and stay unique only with at most one queen each.
    // Black's part of pairWb reaches at most 53, below white's first step of 54. Black's part of
    // piecesIndex plus bp reaches at most 485, below the pawn step of 486.
    const bool blockApplies = wq <= 1 && bq <= 1;
    const i32 pairWb = wq * 1458 + wr * 486 + wb * 162 + wn * 54 + bq * 27 + br * 9 + bb * 3 + bn;
    // pairBw swaps the colours, so the block term below changes sign when the colours are swapped.
    const i32 pairBw = bq * 1458 + br * 486 + bb * 162 + bn * 54 + wq * 27 + wr * 9 + wb * 3 + wn;
    const i32 piecesIndex = wq * 118098 + wr * 39366 + wb * 13122 + wn * 4374 + bq * 243 + br * 81 + bb * 27 + bn * 9;

    for (i32 wp = 0; wp <= 8; wp++)
    for (i32 bp = 0; bp <= 8; bp++) {
      MaterialEntry& e = material_table[MaterialSignature(wq, bq, wr, br, wb, bb, wn, bn, wp, bp)];
      e.CurrentPhase = currentPhase;
      e.WhitePhase = whitePhase;
      e.BlackPhase = blackPhase;

      u8 flagsW = endingW, flagsB = endingB;
      // NO_WIN needs no pawns, no rook or queen, under 7 pawn units, and no bishop unless under 4.
      // A lone knight, a lone bishop or two knights qualify. Bishop and knight (pm 6 with a
      // bishop) does not.
      if (wp == 0 && heavyW == 0 && pmW < 7 && (wb == 0 || pmW < 4)) flagsW |= MATERIAL_FLAG_NO_WIN;
      if (bp == 0 && heavyB == 0 && pmB < 7 && (bb == 0 || pmB < 4)) flagsB |= MATERIAL_FLAG_NO_WIN;
      e.FlagsWhite = flagsW;
      e.FlagsBlack = flagsB;

      // v: from WHITE's view until the end.
      i64 v = 0;
      // 256 stays when the coefficient tables do not apply.
      i32 timeScale = 256;
      if (blockApplies) {
        const i32 i = piecesIndex + wp * 486 + bp;
        // The coefficient set is chosen by whether black has more pawns. For example, wp = 5, bp =
        // 6 takes pawnDiffCoeff1 and subtracts it once.
        const i32* pawnDiff = bp > wp ? pawnDiffCoeff1 : pawnDiffCoeff0;
        // Uses half the difference between the block values of the pair and its colour swap, so
        // the term is antisymmetric.
        v = -i64(materialCorrection[i]) - Div(i64(materialBlock[pairWb]) - materialBlock[pairBw], 2) -
            i64(bp - wp) * pawnDiff[pairWb];
        timeScale = materialTimeScale[i];
      }

      i32 f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
      // At most one branch applies, tried in order: both sides with at most a minor; equal minors
      // with unequal heavies; equal minors and heavies; unequal minors with equal heavies; then
      // trades of one or two heavy units against minors. Each f records the sign of the imbalance
      // term taken, so the matching endgame weight enters eg with that sign.
      if (blockApplies && pmW <= 3 && pmB <= 3) {
        // A lone minor against no pieces, by its own side's pawns.
        if (minorW == 0 && minorB == 1) v -= w.lone_minor_pawn_bonus[bp];
        if (minorW == 1 && minorB == 0) v += w.lone_minor_pawn_bonus[wp];
      } else if (minorW == minorB && heavyW != heavyB) {
        if (heavyW > heavyB) v += k1, f1 = 1;
        else v -= k1, f1 = -1;
      } else if (minorW == minorB) {
        if (wq >= 1 && bq == 0) {
          v += k6, f6 = 1;
        } else if (bq >= 1 && wq == 0) {
          v -= k6, f6 = -1;
        } else if (wq >= 1 && bq >= 1 && minorW == 1 && wp + bp > 0) {
          if (wb == 1 && bn == 1) v -= queenKnight;
          if (wn == 1 && bb == 1) v += queenKnight;
        }
      } else if (heavyW == heavyB) {
        if (minorW > minorB) v += k1, f1 = 1;
        else v -= k1, f1 = -1;
      } else if (heavyW == heavyB - 1) {
        // Two extra minors for one heavy unit. With pmW == 6, white has exactly two minors against
        // a rook. Against a queen, the minors-against-queen term applies instead.
        if (minorW >= minorB + 2) {
          if (pmW == 6) v += k2, f2 = 1;
          else if (bq >= 1 && wq == 0) v += k3, f3 = 1;
          else v += k1, f1 = 1;
        } else if (minorW == minorB + 1) {
          // An extra minor for a heavy unit costs white k4, and k5 more when black has a queen and
          // white none.
          v -= k4, f4 = -1;
          if (bq >= 1 && wq == 0) v -= k5, f5 = -1;
        }
      } else if (heavyB == heavyW - 1) {
        if (minorB >= minorW + 2) {
          if (pmB == 6) v -= k2, f2 = -1;
          else if (wq >= 1 && bq == 0) v -= k3, f3 = -1;
          else v -= k1, f1 = -1;
        } else if (minorB == minorW + 1) {
          v += k4, f4 = 1;
          if (wq >= 1 && bq == 0) v += k5, f5 = 1;
        }
      } else if (heavyW - heavyB == 2 || heavyB - heavyW == 2) {
        if (minorW >= minorB + 3) v += k1, f1 = 1;
        else if (minorB >= minorW + 3) v -= k1, f1 = -1;
      }

      // Companions: a knight with a queen, a bishop with rooks.
      if (wq + bq > 0 && wr + br == 0) {
        if (heavyB > 0 && bn > 0) v -= queenKnight;
        if (heavyW > 0 && wn > 0) v += queenKnight;
      } else if (wq + bq == 0) {
        if (heavyB > 0 && bb > 0) v -= rookBishop;
        if (heavyW > 0 && wb > 0) v += rookBishop;
      }

      // The bishop pair is indexed by the opponent's pawn count. The rook term is indexed by all
      // pawns on the board and multiplied by the rook difference.
      if (wb == 2) v += w.bishop_pair_bonus[bp];
      if (bb == 2) v -= w.bishop_pair_bonus[wp];
      v += i64(wr - br) * w.rook_pawn_count_bonus[wp + bp];

      const i64 op = wp * pawnOpW - bp * pawnOpB + piecesOp;
      const i64 eg = wp * pawnEgW - bp * pawnEgB + piecesEg + f1 * i64(w.imbalance_base_endgame) +
                     f2 * i64(w.imbalance_two_minors_vs_rook_endgame) + f3 * i64(w.imbalance_minors_vs_queen_endgame) +
                     f4 * i64(w.imbalance_exchange_endgame) + f5 * i64(w.imbalance_exchange_queen_endgame) +
                     f6 * i64(w.imbalance_queen_vs_rooks_endgame);
      // The endgame part is weighted by t (0..24), not by the 0..256 phase.
      const i64 value = -(v + Div(eg * t + op * (256 - t), 256));
      // Only the low 16 bits of value are kept.
      e.Value = i16(u16(u64(value)));
      e.TimeScale = i16(timeScale);
    }
  }

  // This slot gets zero value and flags, and phases of -1.
  MaterialEntry& none = material_table[MATERIAL_INDEX_NONE];
  none.FlagsWhite = none.FlagsBlack = 0;
  none.CurrentPhase = none.BlackPhase = none.WhitePhase = -1;
  none.Value = 0;
  none.TimeScale = 0;
}
