// The material table: one precomputed record per material signature
// (thread_board.MaterialIndex), rebuilt with every load of the weights.
#pragma once
#include "board/board.h"
#include "board/types.h"

struct MaterialEntry {
  u8 FlagsWhite;    // bit 0: white cannot win; bit 1: ENDING(white) (its king shelter is not evaluated)
  u8 FlagsBlack;    // the same for black
  i16 CurrentPhase; // 0 (all material) .. 256 (bare kings)
  i16 BlackPhase;
  i16 WhitePhase;
  i16 Value;        // material balance with imbalance terms, BLACK's view
  i16 TimeScale;    // time-allocation factor in 1/256
};

inline constexpr u8 MATERIAL_FLAG_NO_WIN = 1;
inline constexpr u8 MATERIAL_FLAG_ENDING = 2;

// One entry per signature plus the entry at MATERIAL_INDEX_NONE (flags 0,
// phases -1, Value 0, TimeScale 0).
inline constexpr i32 MATERIAL_TABLE_SIZE = MATERIAL_INDEX_NONE + 1;
extern MaterialEntry material_table[MATERIAL_TABLE_SIZE];

// Signature of the given counts (Q, R, B, N 0..2; P 0..8).
inline constexpr i32 MaterialSignature(i32 wq, i32 bq, i32 wr, i32 br, i32 wb, i32 bb, i32 wn, i32 bn, i32 wp,
                                       i32 bp) {
  const auto& w = material_digit_weight;
  return wq * w[QUEEN][WHITE] + bq * w[QUEEN][BLACK] + wr * w[ROOK][WHITE] + br * w[ROOK][BLACK] +
         wb * w[BISHOP][WHITE] + bb * w[BISHOP][BLACK] + wn * w[KNIGHT][WHITE] + bn * w[KNIGHT][BLACK] +
         wp * w[PAWN][WHITE] + bp * w[PAWN][BLACK];
}
static_assert(MaterialSignature(1, 1, 1, 1, 1, 1, 1, 1, 1, 1) == 1 + 3 + 9 + 27 + 81 + 243 + 729 + 2187 + 6561 + 59049);
static_assert(MaterialSignature(2, 2, 2, 2, 2, 2, 2, 2, 8, 8) == MATERIAL_INDEX_NONE - 1);

// Rebuilds the working tables of eval_weights, then the whole material table
// from the weights and the scratch arrays of the load (eval/values_file.h).
void BuildMaterialTable(const i32* materialBlock, const i32* pawnDiffCoeff0, const i32* pawnDiffCoeff1,
                        const i32* materialCorrection, const i32* materialTimeScale);
