/*
 * Holds the live evaluation weights and expands their compact source arrays into the full tables
 * the evaluation indexes. BuildWorkingTables turns the source fields of an EvalWeights into
 * working arrays. It mirrors four file-pair values over eight files, folds a sixteen-entry quarter
 * board over 64 squares, grows geometric series, spreads rank values, scatters pin bonuses and
 * pads count-indexed arrays by repeating their last value. BuildChainedPawnTable fills the
 * separate global chained_pawn_table from four file-pair arrays of eval_weights, so it must run
 * again after those arrays change; ResetEvalWeights restores the defaults and then does so.
 * tune_weights exposes named pointers to single weights of eval_weights so that a tuner can read
 * and write them in place.
 */
#include "eval/weights.h"

// The live weights: the evaluation reads them, and every tune_weights pointer writes into this
// object, so a reset or a load replaces what a tuner has changed.
EvalWeights eval_weights;
// Default-constructed and const, it is the source that ResetEvalWeights copies from wholesale.
const EvalWeights default_eval_weights;

// Starting contents only: BuildChainedPawnTable rewrites all 64 entries, setting ranks 1..5 from
// eval_weights and ranks 0, 6 and 7 to zero.
i32 chained_pawn_table[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    13, 4,  49, 49, 49, 49, 4,  13,  //
    6,  32, 19, 16, 16, 19, 32, 6,   //
    7,  7,  6,  9,  9,  6,  7,  7,   //
    1,  -1, 2,  6,  6,  2,  -1, 1,   //
    -2, 5,  2,  3,  3,  2,  5,  -2,  //
    0,  0,  0,  0,  0,  0,  0,  0,   //
    0,  0,  0,  0,  0,  0,  0,  0};

namespace {

// File pair of a file: a/h 0, b/g 1, c/f 2, d/e 3.
constexpr i32 FilePair(i32 file) { return file < 4 ? file : 7 - file; }

// Makes an eight-file table symmetric about the board centre, e.g. source {a, b, c, d} gives a b c
// d d c b a.
void MirrorByFile(i32 table[8], const i32 source[4]) {
  for (i32 f = 0; f < 8; f++) table[f] = source[FilePair(f)];
}

// t[0] = start, t[k] = t[k-1] * ratio >> 8. Kept in 32 bits (wrapping) so
// that any loaded value gives a defined result.
void BuildSeries(i32* table, i32 count, i32 start, i32 ratio) {
  table[0] = start;
  // The product is formed in 64 bits, so it cannot overflow before the shift, e.g. start 100 and
  // ratio 128 give 100, 50, 25, 12, 6. For any ratio in 0..256 an entry is never larger in
  // magnitude than the one before.
  for (i32 k = 1; k < count; k++) table[k] = i32(u32(u64(i64(table[k - 1]) * ratio >> 8)));
}

// One value per relative rank 1..6 of a BLACK passer: relative rank r lies on
// board rank index 7 - r; the first and last ranks keep their contents.
void FillByPasserRank(i32 table[64], const i32 source[6]) {
  // Relative rank 1 fills board row 6 (squares 48..55) with source[0], and relative rank 6 fills
  // row 1 (squares 8..15) with source[5].
  for (i32 r = 1; r <= 6; r++)
    for (i32 f = 0; f < 8; f++) table[(7 - r) * 8 + f] = source[r - 1];
}

void ScatterPins(i32 table[3][8], const i32 source[12]) {
  // Lists the 12 source values in order, four targets for each of the three pinner rows. Pairs not
  // listed, such as a bishop pinning a bishop or any king entry, stay zero.
  static constexpr i32 kOrder[12][2] = {
      {PIN_BISHOP, PAWN}, {PIN_BISHOP, ROOK},  {PIN_BISHOP, KNIGHT}, {PIN_BISHOP, QUEEN},
      {PIN_ROOK, PAWN},   {PIN_ROOK, KNIGHT},  {PIN_ROOK, BISHOP},   {PIN_ROOK, QUEEN},
      {PIN_QUEEN, PAWN},  {PIN_QUEEN, ROOK},   {PIN_QUEEN, KNIGHT},  {PIN_QUEEN, BISHOP}};
  // Only 12 of the 24 cells are assigned below, so without this clearing the unlisted cells would
  // keep whatever the table held before.
  for (i32 p = 0; p < 3; p++)
    for (i32 t = 0; t < 8; t++) table[p][t] = 0;
  for (i32 i = 0; i < 12; i++) table[kOrder[i][0]][kOrder[i][1]] = source[i];
}

}  // namespace

// Derives each working array of w from its _source or start/ratio fields, on whatever EvalWeights
// is passed. It must run again whenever any of those fields change, or the evaluation keeps
// reading the old expansion. It leaves chained_pawn_table alone.
void BuildWorkingTables(EvalWeights& w) {
  for (i32 sq = 0; sq < 64; sq++) {
    const i32 rank = sq >> 3, file = sq & 7;
    const i32 rankPair = rank < 4 ? rank : 7 - rank;
    // Folds both ranks and files, so one of 16 values serves four squares, e.g. square 63 (rank 7,
    // file 7) reads source[0] and square 27 (rank 3, file 3) reads source[3 * 4 + 3] = source[15].
    w.minor_trap_factor[sq] = w.minor_trap_factor_source[rankPair * 4 + FilePair(file)];
  }
  // The series lengths are 37 entries for knights and 57 for bishops; each entry is the previous
  // one times ratio / 256.
  BuildSeries(w.knight_mobility_penalty, 37, w.knight_mobility_penalty_start, w.knight_mobility_penalty_ratio);
  BuildSeries(w.bishop_mobility_penalty, 57, w.bishop_mobility_penalty_start, w.bishop_mobility_penalty_ratio);
  FillByPasserRank(w.rook_behind_passer, w.rook_behind_passer_source);
  FillByPasserRank(w.enemy_rook_behind_passer, w.enemy_rook_behind_passer_source);
  ScatterPins(w.pin_bonus_opening, w.pin_bonus_opening_source);
  ScatterPins(w.pin_bonus_endgame, w.pin_bonus_endgame_source);

  // Count-indexed arrays run over 0..8; counts past the last source entry reuse it, so index 6
  // reads source[4].
  for (i32 i = 0; i < 4; i++) w.lone_minor_pawn_bonus[i] = w.lone_minor_pawn_bonus_source[i];
  for (i32 i = 4; i < 9; i++) w.lone_minor_pawn_bonus[i] = w.lone_minor_pawn_bonus_source[4];
  // Index 0 is not written here and keeps what w already holds; indices 1..3 take source[0..2] and
  // 4..8 take source[3].
  for (i32 i = 1; i < 4; i++) w.rook_vs_minors_passer_bonus[i] = w.rook_vs_minors_passer_bonus_source[i - 1];
  for (i32 i = 4; i < 9; i++) w.rook_vs_minors_passer_bonus[i] = w.rook_vs_minors_passer_bonus_source[3];
  // The low counts share one value: indices 0..4 take source[0], then 5..8 take source[1..4], e.g.
  // index 7 reads source[3].
  for (i32 i = 0; i < 5; i++) w.bishop_pair_bonus[i] = w.bishop_pair_bonus_source[0];
  for (i32 i = 5; i < 9; i++) w.bishop_pair_bonus[i] = w.bishop_pair_bonus_source[i - 4];
  // Copies from entry 13 of the same array rather than from a source array, so entries up to 13
  // must already hold their values; 14..16 then repeat it.
  for (i32 i = 14; i < 17; i++) w.rook_pawn_count_bonus[i] = w.rook_pawn_count_bonus[13];

  // Four file-pair values become eight mirrored files, as in MirrorByFile.
  MirrorByFile(w.rook_open_file, w.rook_open_file_source);
  // Plain copies of the leading entries; any further entries of these working arrays are left
  // untouched.
  for (i32 i = 0; i < 3; i++) w.rook_king_file_danger[i] = w.rook_king_file_danger_source[i];
  for (i32 i = 0; i < 5; i++) w.queen_king_distance_danger[i] = w.queen_king_distance_danger_source[i];
  for (i32 i = 0; i < 3; i++) w.queen_king_file_danger[i] = w.queen_king_file_danger_source[i];

  // The four passer tables share the file mirroring; each is expanded independently from its own
  // source.
  MirrorByFile(w.passer_opening_top, w.passer_opening_top_source);
  MirrorByFile(w.passer_opening_base, w.passer_opening_base_source);
  MirrorByFile(w.passer_endgame_base, w.passer_endgame_base_source);
  MirrorByFile(w.passer_endgame_top, w.passer_endgame_top_source);

  // Pawn-structure penalties per file, all mirrored from four file-pair values.
  MirrorByFile(w.doubled_pawn_opening, w.doubled_pawn_opening_source);
  MirrorByFile(w.doubled_pawn_endgame, w.doubled_pawn_endgame_source);
  MirrorByFile(w.isolated_pawn_opening, w.isolated_pawn_opening_source);
  MirrorByFile(w.isolated_pawn_endgame, w.isolated_pawn_endgame_source);
  MirrorByFile(w.isolated_open_pawn_opening, w.isolated_open_pawn_opening_source);
  MirrorByFile(w.backward_pawn_opening, w.backward_pawn_opening_source);
  MirrorByFile(w.backward_pawn_endgame, w.backward_pawn_endgame_source);
  MirrorByFile(w.backward_open_pawn_opening, w.backward_open_pawn_opening_source);
}

// Reads the global eval_weights rather than a parameter and writes the global table, so it must
// follow any change to the chained_pawn_* arrays. For example, square 12 (rank 1, file 4, file
// pair 3) takes chained_pawn_de[4], and square 40 (rank 5, file 0) takes chained_pawn_ah[0].
void BuildChainedPawnTable() {
  const i32* pairs[4] = {eval_weights.chained_pawn_ah, eval_weights.chained_pawn_bg, eval_weights.chained_pawn_cf,
                         eval_weights.chained_pawn_de};
  for (i32 sq = 0; sq < 64; sq++) {
    const i32 rank = sq >> 3;
    // A BLACK pawn on board rank index r stands on its own rank 8 - r.
    chained_pawn_table[sq] = (rank >= 1 && rank <= 5) ? pairs[FilePair(sq & 7)][5 - rank] : 0;
  }
}

// The whole-struct copy discards loaded and tuned values and brings every field over as it stands
// in default_eval_weights. The chained table lives outside the struct, so it has to be rebuilt
// separately afterwards.
void ResetEvalWeights() {
  eval_weights = default_eval_weights;
  BuildChainedPawnTable();
}

// Each entry pairs the text of a member expression with the address it names in eval_weights, so
// writing through it changes the live weight at once. A chained_pawn_* entry reaches the
// evaluation only after BuildChainedPawnTable copies it into chained_pawn_table.
const TunedWeightEntry tune_weights[TUNE_WEIGHT_COUNT] = {
    {"knight_opening_ah[6]", &eval_weights.knight_opening_ah[6]},
    {"knight_opening_ah[7]", &eval_weights.knight_opening_ah[7]},
    {"knight_opening_bg[0]", &eval_weights.knight_opening_bg[0]},
    {"knight_opening_bg[1]", &eval_weights.knight_opening_bg[1]},
    {"knight_opening_bg[2]", &eval_weights.knight_opening_bg[2]},
    {"knight_opening_bg[3]", &eval_weights.knight_opening_bg[3]},
    {"knight_opening_bg[4]", &eval_weights.knight_opening_bg[4]},
    {"knight_opening_bg[5]", &eval_weights.knight_opening_bg[5]},
    {"knight_opening_bg[6]", &eval_weights.knight_opening_bg[6]},
    {"knight_opening_bg[7]", &eval_weights.knight_opening_bg[7]},
    {"knight_opening_cf[0]", &eval_weights.knight_opening_cf[0]},
    {"knight_opening_cf[1]", &eval_weights.knight_opening_cf[1]},
    {"knight_opening_cf[2]", &eval_weights.knight_opening_cf[2]},
    {"knight_opening_cf[3]", &eval_weights.knight_opening_cf[3]},
    {"knight_opening_cf[4]", &eval_weights.knight_opening_cf[4]},
    {"knight_opening_cf[5]", &eval_weights.knight_opening_cf[5]},
    {"knight_opening_cf[6]", &eval_weights.knight_opening_cf[6]},
    {"knight_opening_cf[7]", &eval_weights.knight_opening_cf[7]},
    {"knight_opening_de[0]", &eval_weights.knight_opening_de[0]},
    {"knight_opening_de[1]", &eval_weights.knight_opening_de[1]},
    {"knight_opening_de[2]", &eval_weights.knight_opening_de[2]},
    {"knight_opening_de[3]", &eval_weights.knight_opening_de[3]},
    {"knight_opening_de[4]", &eval_weights.knight_opening_de[4]},
    {"knight_opening_de[5]", &eval_weights.knight_opening_de[5]},
    {"knight_opening_de[6]", &eval_weights.knight_opening_de[6]},
    {"knight_opening_de[7]", &eval_weights.knight_opening_de[7]},
    {"knight_endgame_ah[0]", &eval_weights.knight_endgame_ah[0]},
    {"knight_endgame_ah[1]", &eval_weights.knight_endgame_ah[1]},
    {"knight_endgame_ah[2]", &eval_weights.knight_endgame_ah[2]},
    {"knight_endgame_ah[3]", &eval_weights.knight_endgame_ah[3]},
    {"knight_endgame_ah[4]", &eval_weights.knight_endgame_ah[4]},
    {"knight_endgame_ah[5]", &eval_weights.knight_endgame_ah[5]},
    {"knight_endgame_ah[6]", &eval_weights.knight_endgame_ah[6]},
    {"knight_endgame_ah[7]", &eval_weights.knight_endgame_ah[7]},
    {"knight_endgame_bg[0]", &eval_weights.knight_endgame_bg[0]},
    {"knight_endgame_bg[1]", &eval_weights.knight_endgame_bg[1]},
    {"knight_endgame_bg[2]", &eval_weights.knight_endgame_bg[2]},
    {"knight_endgame_bg[3]", &eval_weights.knight_endgame_bg[3]},
    {"knight_endgame_bg[4]", &eval_weights.knight_endgame_bg[4]},
    {"knight_endgame_bg[5]", &eval_weights.knight_endgame_bg[5]},
    {"knight_endgame_bg[6]", &eval_weights.knight_endgame_bg[6]},
    {"knight_endgame_bg[7]", &eval_weights.knight_endgame_bg[7]},
    {"knight_endgame_cf[0]", &eval_weights.knight_endgame_cf[0]},
    {"knight_endgame_cf[1]", &eval_weights.knight_endgame_cf[1]},
    {"knight_endgame_cf[2]", &eval_weights.knight_endgame_cf[2]},
    {"knight_endgame_cf[3]", &eval_weights.knight_endgame_cf[3]},
    {"knight_endgame_cf[4]", &eval_weights.knight_endgame_cf[4]},
    {"knight_endgame_cf[5]", &eval_weights.knight_endgame_cf[5]},
    {"knight_endgame_cf[6]", &eval_weights.knight_endgame_cf[6]},
    {"knight_endgame_cf[7]", &eval_weights.knight_endgame_cf[7]},
    {"knight_endgame_de[0]", &eval_weights.knight_endgame_de[0]},
    {"knight_endgame_de[1]", &eval_weights.knight_endgame_de[1]},
    {"knight_endgame_de[2]", &eval_weights.knight_endgame_de[2]},
    {"knight_endgame_de[3]", &eval_weights.knight_endgame_de[3]},
    {"knight_endgame_de[4]", &eval_weights.knight_endgame_de[4]},
    {"knight_endgame_de[5]", &eval_weights.knight_endgame_de[5]},
    {"knight_endgame_de[6]", &eval_weights.knight_endgame_de[6]},
    {"knight_endgame_de[7]", &eval_weights.knight_endgame_de[7]},
    {"king_opening_ah[0]", &eval_weights.king_opening_ah[0]},
    {"king_opening_ah[1]", &eval_weights.king_opening_ah[1]},
    {"king_opening_ah[2]", &eval_weights.king_opening_ah[2]},
    {"king_opening_ah[3]", &eval_weights.king_opening_ah[3]},
    {"king_opening_ah[4]", &eval_weights.king_opening_ah[4]},
    {"king_opening_ah[5]", &eval_weights.king_opening_ah[5]},
    {"king_opening_ah[6]", &eval_weights.king_opening_ah[6]},
    {"king_opening_ah[7]", &eval_weights.king_opening_ah[7]},
    {"king_opening_bg[0]", &eval_weights.king_opening_bg[0]},
    {"king_opening_bg[1]", &eval_weights.king_opening_bg[1]},
    {"king_opening_bg[2]", &eval_weights.king_opening_bg[2]},
    {"king_opening_bg[3]", &eval_weights.king_opening_bg[3]},
    {"king_opening_bg[4]", &eval_weights.king_opening_bg[4]},
    {"king_opening_bg[5]", &eval_weights.king_opening_bg[5]},
    {"king_opening_bg[6]", &eval_weights.king_opening_bg[6]},
    {"king_opening_bg[7]", &eval_weights.king_opening_bg[7]},
    {"king_opening_cf[0]", &eval_weights.king_opening_cf[0]},
    {"king_opening_cf[1]", &eval_weights.king_opening_cf[1]},
    {"king_opening_cf[2]", &eval_weights.king_opening_cf[2]},
    {"king_opening_cf[3]", &eval_weights.king_opening_cf[3]},
    {"king_opening_cf[4]", &eval_weights.king_opening_cf[4]},
    {"king_opening_cf[5]", &eval_weights.king_opening_cf[5]},
    {"king_opening_cf[6]", &eval_weights.king_opening_cf[6]},
    {"king_opening_cf[7]", &eval_weights.king_opening_cf[7]},
    {"king_opening_de[0]", &eval_weights.king_opening_de[0]},
    {"king_opening_de[1]", &eval_weights.king_opening_de[1]},
    {"king_opening_de[2]", &eval_weights.king_opening_de[2]},
    {"king_opening_de[3]", &eval_weights.king_opening_de[3]},
    {"king_opening_de[4]", &eval_weights.king_opening_de[4]},
    {"king_opening_de[5]", &eval_weights.king_opening_de[5]},
    {"king_opening_de[6]", &eval_weights.king_opening_de[6]},
    {"king_opening_de[7]", &eval_weights.king_opening_de[7]},
    {"king_endgame_ah[0]", &eval_weights.king_endgame_ah[0]},
    {"king_endgame_ah[1]", &eval_weights.king_endgame_ah[1]},
    {"king_endgame_ah[2]", &eval_weights.king_endgame_ah[2]},
    {"king_endgame_ah[3]", &eval_weights.king_endgame_ah[3]},
    {"king_endgame_ah[4]", &eval_weights.king_endgame_ah[4]},
    {"king_endgame_ah[5]", &eval_weights.king_endgame_ah[5]},
    {"king_endgame_ah[6]", &eval_weights.king_endgame_ah[6]},
    {"king_endgame_ah[7]", &eval_weights.king_endgame_ah[7]},
    {"king_endgame_bg[0]", &eval_weights.king_endgame_bg[0]},
    {"king_endgame_bg[1]", &eval_weights.king_endgame_bg[1]},
    {"king_endgame_bg[2]", &eval_weights.king_endgame_bg[2]},
    {"king_endgame_bg[3]", &eval_weights.king_endgame_bg[3]},
    {"king_endgame_bg[4]", &eval_weights.king_endgame_bg[4]},
    {"king_endgame_bg[5]", &eval_weights.king_endgame_bg[5]},
    {"king_endgame_bg[6]", &eval_weights.king_endgame_bg[6]},
    {"king_endgame_bg[7]", &eval_weights.king_endgame_bg[7]},
    {"king_endgame_cf[0]", &eval_weights.king_endgame_cf[0]},
    {"king_endgame_cf[1]", &eval_weights.king_endgame_cf[1]},
    {"king_endgame_cf[2]", &eval_weights.king_endgame_cf[2]},
    {"king_endgame_cf[3]", &eval_weights.king_endgame_cf[3]},
    {"king_endgame_cf[4]", &eval_weights.king_endgame_cf[4]},
    {"king_endgame_cf[5]", &eval_weights.king_endgame_cf[5]},
    {"king_endgame_cf[6]", &eval_weights.king_endgame_cf[6]},
    {"king_endgame_cf[7]", &eval_weights.king_endgame_cf[7]},
    {"king_endgame_de[0]", &eval_weights.king_endgame_de[0]},
    {"king_endgame_de[1]", &eval_weights.king_endgame_de[1]},
    {"king_endgame_de[2]", &eval_weights.king_endgame_de[2]},
    {"king_endgame_de[3]", &eval_weights.king_endgame_de[3]},
    {"king_endgame_de[4]", &eval_weights.king_endgame_de[4]},
    {"king_endgame_de[5]", &eval_weights.king_endgame_de[5]},
    {"king_endgame_de[6]", &eval_weights.king_endgame_de[6]},
    {"king_endgame_de[7]", &eval_weights.king_endgame_de[7]},
    {"chained_pawn_ah[1]", &eval_weights.chained_pawn_ah[1]},
    {"chained_pawn_bg[1]", &eval_weights.chained_pawn_bg[1]},
    {"chained_pawn_cf[1]", &eval_weights.chained_pawn_cf[1]},
    {"chained_pawn_de[1]", &eval_weights.chained_pawn_de[1]},
    {"chained_pawn_ah[0]", &eval_weights.chained_pawn_ah[0]},
    {"chained_pawn_bg[0]", &eval_weights.chained_pawn_bg[0]},
    {"chained_pawn_cf[0]", &eval_weights.chained_pawn_cf[0]},
    {"chained_pawn_de[0]", &eval_weights.chained_pawn_de[0]},
    {"chained_pawn_ah[4]", &eval_weights.chained_pawn_ah[4]},
    {"chained_pawn_bg[4]", &eval_weights.chained_pawn_bg[4]},
    {"chained_pawn_cf[4]", &eval_weights.chained_pawn_cf[4]},
    {"chained_pawn_de[4]", &eval_weights.chained_pawn_de[4]},
    {"chained_pawn_ah[3]", &eval_weights.chained_pawn_ah[3]},
    {"chained_pawn_bg[3]", &eval_weights.chained_pawn_bg[3]},
    {"chained_pawn_cf[3]", &eval_weights.chained_pawn_cf[3]},
    {"chained_pawn_de[3]", &eval_weights.chained_pawn_de[3]},
    {"chained_pawn_ah[2]", &eval_weights.chained_pawn_ah[2]},
    {"chained_pawn_bg[2]", &eval_weights.chained_pawn_bg[2]},
    {"chained_pawn_cf[2]", &eval_weights.chained_pawn_cf[2]},
    {"chained_pawn_de[2]", &eval_weights.chained_pawn_de[2]},
    {"supported_passed[6]", &eval_weights.supported_passed[6]},
    {"supported_passed[5]", &eval_weights.supported_passed[5]},
    {"supported_passed[4]", &eval_weights.supported_passed[4]},
    {"supported_passed[3]", &eval_weights.supported_passed[3]},
    {"supported_opponent_pieces_coeff[0]", &eval_weights.supported_opponent_pieces_coeff[0]},
    {"supported_opponent_pieces_coeff[3]", &eval_weights.supported_opponent_pieces_coeff[3]},
    {"supported_opponent_pieces_coeff[5]", &eval_weights.supported_opponent_pieces_coeff[5]},
    {"supported_opponent_pieces_coeff[6]", &eval_weights.supported_opponent_pieces_coeff[6]},
    {"supported_opponent_pieces_coeff[8]", &eval_weights.supported_opponent_pieces_coeff[8]},
    {"supported_opponent_pieces_coeff[9]", &eval_weights.supported_opponent_pieces_coeff[9]},
    {"supported_opponent_pieces_coeff[10]", &eval_weights.supported_opponent_pieces_coeff[10]},
    {"supported_opponent_pieces_coeff[11]", &eval_weights.supported_opponent_pieces_coeff[11]},
    {"supported_opponent_pieces_coeff[12]", &eval_weights.supported_opponent_pieces_coeff[12]},
    {"supported_king_hor_coeff[0]", &eval_weights.supported_king_hor_coeff[0]},
    {"supported_king_hor_coeff[1]", &eval_weights.supported_king_hor_coeff[1]},
    {"supported_king_hor_coeff[2]", &eval_weights.supported_king_hor_coeff[2]},
    {"supported_king_hor_coeff[3]", &eval_weights.supported_king_hor_coeff[3]},
    {"supported_king_dist_diff_coeff[4]", &eval_weights.supported_king_dist_diff_coeff[4]},
    {"supported_king_dist_diff_coeff[5]", &eval_weights.supported_king_dist_diff_coeff[5]},
    {"supported_king_dist_diff_coeff[6]", &eval_weights.supported_king_dist_diff_coeff[6]},
    {"supported_king_dist_diff_coeff[7]", &eval_weights.supported_king_dist_diff_coeff[7]},
    {"supported_king_dist_diff_coeff[8]", &eval_weights.supported_king_dist_diff_coeff[8]},
    {"supported_king_dist_diff_coeff[9]", &eval_weights.supported_king_dist_diff_coeff[9]},
};
