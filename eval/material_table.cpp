#include "eval/material_table.h"

#include "eval/weights.h"

MaterialEntry material_table[MATERIAL_TABLE_SIZE];

namespace {

// Division rounding toward zero, as C++ integer division does.
constexpr i64 Div(i64 a, i64 b) { return a / b; }

// Value of one pawn from the four corner values: own and opponent's heavy
// shares o and p (0..256): all/all, none/all, all/none, none/none.
i64 PawnValue(const i32 c[4], i64 o, i64 p) {
  return Div(o * p * c[0] + (256 - o) * p * c[1] + o * (256 - p) * c[2] + (256 - o) * (256 - p) * c[3], 65536);
}

}  // namespace

void BuildMaterialTable(const i32* material_block, const i32* pawn_diff_coeff_0, const i32* pawn_diff_coeff_1,
                        const i32* material_correction, const i32* material_time_scale) {
  BuildWorkingTables(eval_weights);
  const EvalWeights& w = eval_weights;

  // Configuration-independent weights. The fixed offsets are part of the terms.
  const i64 k1 = i64(w.imbalance_base) + 120;
  const i64 k2 = i64(w.imbalance_two_minors_vs_rook) + 90;
  const i64 k3 = i64(w.imbalance_minors_vs_queen) + 60;
  const i64 k4 = i64(w.imbalance_exchange) + 30;
  const i64 k5 = i64(w.imbalance_exchange_queen) + 30;
  const i64 k6 = i64(w.imbalance_queen_vs_rooks) + 60;
  const i64 queen_knight = w.queen_knight_bonus;
  const i64 rook_bishop = w.rook_bishop_bonus;

  for (i32 wq = 0; wq <= 2; wq++)
  for (i32 bq = 0; bq <= 2; bq++)
  for (i32 wr = 0; wr <= 2; wr++)
  for (i32 br = 0; br <= 2; br++)
  for (i32 wb = 0; wb <= 2; wb++)
  for (i32 bb = 0; bb <= 2; bb++)
  for (i32 wn = 0; wn <= 2; wn++)
  for (i32 bn = 0; bn <= 2; bn++) {
    const i32 pm_w = 9 * wq + 5 * wr + 3 * wb + 3 * wn, pm_b = 9 * bq + 5 * br + 3 * bb + 3 * bn;
    const i32 heavy_w = wr + 2 * wq, heavy_b = br + 2 * bq;
    const i32 minor_w = wb + wn, minor_b = bb + bn;
    const i32 units_w = minor_w + 2 * heavy_w, units_b = minor_b + 2 * heavy_b;

    const i32 t = units_w + units_b < 24 ? 24 - units_w - units_b : 0;
    const i16 current_phase = i16((t * 256 + 12) / 24);
    const i16 white_phase = i16(((units_w < 12 ? 12 - units_w : 0) * 256 + 6) / 12);
    const i16 black_phase = i16(((units_b < 12 ? 12 - units_b : 0) * 256 + 6) / 12);

    // ENDING flags: thresholds fixed here, independent of the ending weights.
    u8 ending_w = 0, ending_b = 0;
    if (pm_w <= 9 || (wq == 0 && pm_w <= 14)) ending_b = MATERIAL_FLAG_ENDING;
    if (pm_b <= 9 || (bq == 0 && pm_b <= 14)) ending_w = MATERIAL_FLAG_ENDING;

    // Heavy-piece shares of the piece material, 0..256.
    const i64 share_w = pm_w ? 256 * (5 * wr + 9 * wq) / pm_w : 0;
    const i64 share_b = pm_b ? 256 * (5 * br + 9 * bq) / pm_b : 0;
    const i64 pawn_op_w = PawnValue(w.pawn_value_opening, share_w, share_b);
    const i64 pawn_op_b = PawnValue(w.pawn_value_opening, share_b, share_w);
    const i64 pawn_eg_w = PawnValue(w.pawn_value_endgame, share_w, share_b);
    const i64 pawn_eg_b = PawnValue(w.pawn_value_endgame, share_b, share_w);
    const i64 pieces_op = i64(w.material_value_opening[KNIGHT]) * (wn - bn) +
                          i64(w.material_value_opening[BISHOP]) * (wb - bb) +
                          i64(w.material_value_opening[ROOK]) * (wr - br) +
                          i64(w.material_value_opening[QUEEN]) * (wq - bq);
    const i64 pieces_eg = i64(w.material_value_endgame[KNIGHT]) * (wn - bn) +
                          i64(w.material_value_endgame[BISHOP]) * (wb - bb) +
                          i64(w.material_value_endgame[ROOK]) * (wr - br) +
                          i64(w.material_value_endgame[QUEEN]) * (wq - bq);

    const bool block_applies = wq <= 1 && bq <= 1;
    const i32 pair_wb = wq * 1458 + wr * 486 + wb * 162 + wn * 54 + bq * 27 + br * 9 + bb * 3 + bn;
    const i32 pair_bw = bq * 1458 + br * 486 + bb * 162 + bn * 54 + wq * 27 + wr * 9 + wb * 3 + wn;
    const i32 pieces_index = wq * 118098 + wr * 39366 + wb * 13122 + wn * 4374 + bq * 243 + br * 81 + bb * 27 + bn * 9;

    for (i32 wp = 0; wp <= 8; wp++)
    for (i32 bp = 0; bp <= 8; bp++) {
      MaterialEntry& e = material_table[MaterialSignature(wq, bq, wr, br, wb, bb, wn, bn, wp, bp)];
      e.CurrentPhase = current_phase;
      e.WhitePhase = white_phase;
      e.BlackPhase = black_phase;

      u8 flags_w = ending_w, flags_b = ending_b;
      if (wp == 0 && heavy_w == 0 && pm_w < 7 && (wb == 0 || pm_w < 4)) flags_w |= MATERIAL_FLAG_NO_WIN;
      if (bp == 0 && heavy_b == 0 && pm_b < 7 && (bb == 0 || pm_b < 4)) flags_b |= MATERIAL_FLAG_NO_WIN;
      e.FlagsWhite = flags_w;
      e.FlagsBlack = flags_b;

      // v: from WHITE's view until the end.
      i64 v = 0;
      i32 time_scale = 256;
      if (block_applies) {
        const i32 i = pieces_index + wp * 486 + bp;
        const i32* pawn_diff = bp > wp ? pawn_diff_coeff_1 : pawn_diff_coeff_0;
        v = -i64(material_correction[i]) - Div(i64(material_block[pair_wb]) - material_block[pair_bw], 2) -
            i64(bp - wp) * pawn_diff[pair_wb];
        time_scale = material_time_scale[i];
      }

      i32 f1 = 0, f2 = 0, f3 = 0, f4 = 0, f5 = 0, f6 = 0;
      if (block_applies && pm_w <= 3 && pm_b <= 3) {
        // A lone minor against no pieces, by its own side's pawns.
        if (minor_w == 0 && minor_b == 1) v -= w.lone_minor_pawn_bonus[bp];
        if (minor_w == 1 && minor_b == 0) v += w.lone_minor_pawn_bonus[wp];
      } else if (minor_w == minor_b && heavy_w != heavy_b) {
        if (heavy_w > heavy_b) v += k1, f1 = 1;
        else v -= k1, f1 = -1;
      } else if (minor_w == minor_b) {
        if (wq >= 1 && bq == 0) {
          v += k6, f6 = 1;
        } else if (bq >= 1 && wq == 0) {
          v -= k6, f6 = -1;
        } else if (wq >= 1 && bq >= 1 && minor_w == 1 && wp + bp > 0) {
          if (wb == 1 && bn == 1) v -= queen_knight;
          if (wn == 1 && bb == 1) v += queen_knight;
        }
      } else if (heavy_w == heavy_b) {
        if (minor_w > minor_b) v += k1, f1 = 1;
        else v -= k1, f1 = -1;
      } else if (heavy_w == heavy_b - 1) {
        if (minor_w >= minor_b + 2) {
          if (pm_w == 6) v += k2, f2 = 1;
          else if (bq >= 1 && wq == 0) v += k3, f3 = 1;
          else v += k1, f1 = 1;
        } else if (minor_w == minor_b + 1) {
          v -= k4, f4 = -1;
          if (bq >= 1 && wq == 0) v -= k5, f5 = -1;
        }
      } else if (heavy_b == heavy_w - 1) {
        if (minor_b >= minor_w + 2) {
          if (pm_b == 6) v -= k2, f2 = -1;
          else if (wq >= 1 && bq == 0) v -= k3, f3 = -1;
          else v -= k1, f1 = -1;
        } else if (minor_b == minor_w + 1) {
          v += k4, f4 = 1;
          if (wq >= 1 && bq == 0) v += k5, f5 = 1;
        }
      } else if (heavy_w - heavy_b == 2 || heavy_b - heavy_w == 2) {
        if (minor_w >= minor_b + 3) v += k1, f1 = 1;
        else if (minor_b >= minor_w + 3) v -= k1, f1 = -1;
      }

      // Companions: a knight with a queen, a bishop with rooks.
      if (wq + bq > 0 && wr + br == 0) {
        if (heavy_b > 0 && bn > 0) v -= queen_knight;
        if (heavy_w > 0 && wn > 0) v += queen_knight;
      } else if (wq + bq == 0) {
        if (heavy_b > 0 && bb > 0) v -= rook_bishop;
        if (heavy_w > 0 && wb > 0) v += rook_bishop;
      }

      if (wb == 2) v += w.bishop_pair_bonus[bp];
      if (bb == 2) v -= w.bishop_pair_bonus[wp];
      v += i64(wr - br) * w.rook_pawn_count_bonus[wp + bp];

      const i64 op = wp * pawn_op_w - bp * pawn_op_b + pieces_op;
      const i64 eg = wp * pawn_eg_w - bp * pawn_eg_b + pieces_eg + f1 * i64(w.imbalance_base_endgame) +
                     f2 * i64(w.imbalance_two_minors_vs_rook_endgame) + f3 * i64(w.imbalance_minors_vs_queen_endgame) +
                     f4 * i64(w.imbalance_exchange_endgame) + f5 * i64(w.imbalance_exchange_queen_endgame) +
                     f6 * i64(w.imbalance_queen_vs_rooks_endgame);
      // The endgame part is weighted by t (0..24), not by the 0..256 phase.
      const i64 value = -(v + Div(eg * t + op * (256 - t), 256));
      e.Value = i16(u16(u64(value)));
      e.TimeScale = i16(time_scale);
    }
  }

  MaterialEntry& none = material_table[MATERIAL_INDEX_NONE];
  none.FlagsWhite = none.FlagsBlack = 0;
  none.CurrentPhase = none.BlackPhase = none.WhitePhase = -1;
  none.Value = 0;
  none.TimeScale = 0;
}
