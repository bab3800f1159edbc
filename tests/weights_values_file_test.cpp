// values.txt: where every line lands, short and missing files, the fixed
// settings that follow a load, and the working tables built from the file.
#include <map>
#include <set>

#include "tests/weights_test_util.h"

namespace {

// A value no compiled weight holds, distinct for every line.
i32 LineValue(i32 line) { return 1000000 + 7 * line; }
i32 LineOfValue(i32 value) {
  if (value < 1000000 || (value - 1000000) % 7 != 0) return 0;
  const i32 line = (value - 1000000) / 7;
  return line >= 1 && line <= VALUES_FILE_LINES ? line : 0;
}

// Element i holds LineValue(i + 1), so values[line - 1] is that line's value. The set lambda in
// the working-tables test relies on this.
std::vector<i32> AllLineValues() {
  std::vector<i32> values;
  for (i32 line = 1; line <= VALUES_FILE_LINES; line++) values.push_back(LineValue(line));
  return values;
}

// Kinds stored in Layout::special. A NO_EFFECT line may turn up only among the unused weights, and
// a DISCARDED line must turn up nowhere in the weight block.
constexpr i32 DISCARDED = -1;  // read and thrown away
constexpr i32 NO_EFFECT = -2;  // stored where nothing reads it

// Expected destination of each line of the file, in line numbers.
struct Layout {
  // at maps a file line to the address expected to receive it, and special maps a line to
  // DISCARDED or NO_EFFECT. A line listed twice overwrites its entry, so the map sizes shrink and
  // the total-size check in EveryLineLandsInItsPlace fails.
  std::map<i32, i32*> at;
  std::map<i32, i32> special;
  void One(i32 line, i32* p) { at[line] = p; }
  void Run(i32 first, i32* p, i32 n) {
    for (i32 i = 0; i < n; i++) at[first + i] = p + i;
  }
  // The range is inclusive, so Mark(2982, 2982, NO_EFFECT) marks exactly one line.
  void Mark(i32 first, i32 last, i32 kind) {
    for (i32 l = first; l <= last; l++) special[l] = kind;
  }
};

Layout ExpectedLayout() {
  EvalWeights& w = eval_weights;
  Layout x;
  x.Run(1, w.pawn_value_opening, 4);
  x.Run(5, w.pawn_value_endgame, 4);
  x.Mark(9, 14, DISCARDED);
  x.One(15, &w.imbalance_base);
  x.One(16, &w.imbalance_two_minors_vs_rook);
  x.One(17, &w.imbalance_minors_vs_queen);
  x.One(18, &w.imbalance_exchange);
  x.One(19, &w.imbalance_exchange_queen);
  x.One(20, &w.imbalance_queen_vs_rooks);
  x.One(21, &w.imbalance_base_endgame);
  x.One(22, &w.imbalance_two_minors_vs_rook_endgame);
  x.One(23, &w.imbalance_minors_vs_queen_endgame);
  x.One(24, &w.imbalance_exchange_endgame);
  x.One(25, &w.imbalance_exchange_queen_endgame);
  x.One(26, &w.imbalance_queen_vs_rooks_endgame);
  // The material values alternate opening and endgame for each piece, in the order pawn, rook,
  // knight, bishop, queen.
  x.One(27, &w.material_value_opening[PAWN]);
  x.One(28, &w.material_value_endgame[PAWN]);
  x.One(29, &w.material_value_opening[ROOK]);
  x.One(30, &w.material_value_endgame[ROOK]);
  x.One(31, &w.material_value_opening[KNIGHT]);
  x.One(32, &w.material_value_endgame[KNIGHT]);
  x.One(33, &w.material_value_opening[BISHOP]);
  x.One(34, &w.material_value_endgame[BISHOP]);
  x.One(35, &w.material_value_opening[QUEEN]);
  x.One(36, &w.material_value_endgame[QUEEN]);
  // 37..2952: the material block, checked separately.
  x.One(2953, &w.candidate_passer_opening_base);
  x.One(2954, &w.candidate_passer_opening_top);
  x.One(2955, &w.candidate_passer_endgame_base);
  x.One(2956, &w.candidate_passer_endgame_top);
  x.Run(2957, w.passer_endgame_base_source, 4);
  x.Run(2961, w.passer_opening_base_source, 4);
  x.Run(2965, w.passer_endgame_top_source, 4);
  x.Run(2969, w.passer_opening_top_source, 4);
  x.One(2973, &w.passer_vs_bare_king);
  x.One(2974, &w.passer_vs_knight);
  x.One(2975, &w.shelter_wing_hole);
  x.One(2976, &w.shelter_open_king_file);
  x.One(2977, &w.shelter_open_side_file);
  x.One(2978, &w.shelter_queen_moved);
  x.One(2979, &w.bishop_both_wings);
  x.One(2980, &w.fianchetto_bishop);
  x.One(2981, &w.pawn_ending_king_cutoff);
  x.Mark(2982, 2982, NO_EFFECT);
  x.One(2983, &w.rook_on_enemy_first_rank);
  x.One(2984, &w.queen_on_enemy_first_rank);
  x.One(2985, &w.rook_half_open_file);
  x.One(2986, &w.rook_on_seventh);
  x.One(2987, &w.rook_on_seventh_passer);
  x.One(2988, &w.queen_on_seventh);
  x.One(2989, &w.back_rank_no_luft);
  x.Mark(2990, 2990, NO_EFFECT);
  x.One(2991, &w.rook_on_seventh_doubled);
  x.One(2992, &w.ending_weight_5);
  x.One(2993, &w.ending_weight_1);
  x.One(2994, &w.ending_weight_7);
  x.One(2995, &w.ending_weight_6);
  x.One(2996, &w.ending_weight_4);
  x.One(2997, &w.bishop_colour_pawn_opening);
  x.One(2998, &w.bishop_colour_pawn_endgame);
  x.One(2999, &w.bishop_fixed_pawn_opening);
  x.One(3000, &w.bishop_fixed_pawn_endgame);
  x.One(3001, &w.knight_blocked_pawn_bonus);
  x.One(3002, &w.bishop_trapped);
  x.Mark(3003, 3005, NO_EFFECT);
  x.One(3006, &w.rook_trapped_by_king);
  x.One(3007, &w.rook_boxed_in);
  x.Mark(3008, 3011, NO_EFFECT);
  x.One(3012, &w.ending_weight_8);
  x.One(3013, &w.rook_on_weak_pawn_file);
  x.One(3014, &w.rook_no_open_file_reach);
  x.One(3015, &w.ending_weight_2);
  x.One(3016, &w.ending_weight_3);
  x.One(3017, &w.queen_knight_bonus);
  x.One(3018, &w.rook_bishop_bonus);
  x.Mark(3019, 3042, DISCARDED);
  x.One(3043, &w.unstoppable_passer_close);
  x.One(3044, &w.unstoppable_passer);
  x.One(3045, &w.passer_free_path);
  x.One(3046, &w.passer_own_king_distance);
  x.One(3047, &w.passer_enemy_king_distance);
  x.Mark(3048, 3059, NO_EFFECT);
  x.Run(3060, w.rook_king_file_danger_source, 3);
  x.Run(3063, w.rook_open_file_source, 4);
  x.Run(3067, w.queen_king_distance_danger_source, 5);
  x.Run(3072, w.queen_king_file_danger_source, 3);
  x.Run(3075, w.doubled_pawn_opening_source, 4);
  x.Run(3079, w.doubled_pawn_endgame_source, 4);
  x.Run(3083, w.isolated_pawn_opening_source, 4);
  x.Run(3087, w.isolated_open_pawn_opening_source, 4);
  x.Run(3091, w.isolated_pawn_endgame_source, 4);
  x.Run(3095, w.backward_pawn_opening_source, 4);
  x.Run(3099, w.backward_open_pawn_opening_source, 4);
  x.Run(3103, w.backward_pawn_endgame_source, 4);
  x.One(3107, &w.bishop_mobility_opening);
  x.One(3108, &w.bishop_mobility_endgame);
  x.One(3109, &w.rook_mobility_opening);
  x.One(3110, &w.rook_mobility_endgame);
  x.One(3111, &w.queen_mobility_opening);
  x.One(3112, &w.queen_mobility_endgame);
  x.One(3113, &w.shelter_queenless_scale);
  x.Run(3114, w.bishop_pair_bonus_source, 5);
  x.Run(3119, &w.passer_rank_factor[3], 4);
  x.Run(3123, w.pawn_breakthrough, 2);
  x.Run(3125, w.pin_bonus_opening_source, 12);
  x.Run(3137, w.pin_bonus_endgame_source, 12);
  x.One(3149, &w.scale_opposite_bishops_pawn_gap);
  x.One(3150, &w.scale_opposite_bishops);
  x.One(3151, &w.scale_opposite_bishops_positional);
  x.One(3152, &w.scale_opposite_bishops_rooks_material);
  x.One(3153, &w.scale_pawns_before_king);
  x.One(3154, &w.centre_pawn_blocked);
  x.One(3155, &w.scale_pawn_pieces_bishop_winning);
  x.One(3156, &w.scale_pawn_pieces_bishop);
  x.One(3157, &w.scale_pawn_pieces_winning);
  x.One(3158, &w.scale_pawn_pieces);
  x.One(3159, &w.scale_lone_pawn_king_in_front);
  x.One(3160, &w.scale_lone_pawn);
  x.One(3161, &w.drawish_scale[6]);
  x.One(3162, &w.drawish_scale[4]);
  x.One(3163, &w.drawish_scale[5]);
  x.One(3164, &w.drawish_scale[3]);
  x.One(3165, &w.drawish_scale[1]);
  x.One(3166, &w.drawish_scale[2]);
  x.One(3167, &w.drawish_scale[0]);
  x.One(3168, &w.scale_two_against_one_pawns_only);
  x.One(3169, &w.scale_two_against_one_passer);
  x.One(3170, &w.scale_two_against_one);
  x.One(3171, &w.scale_rook_pawn_rook_file);
  x.One(3172, &w.scale_rook_pawn_knight_file);
  x.One(3173, &w.scale_rook_pawn_centre);
  x.One(3174, &w.scale_rook_pawn_unsupported);
  x.One(3175, &w.scale_pawnless_equal);
  x.One(3176, &w.scale_queen_minor_vs_queen);
  x.One(3177, &w.scale_rook_vs_rook);
  x.One(3178, &w.scale_two_minors_vs_rook);
  x.One(3179, &w.scale_rook_bishop_vs_rook_edge);
  x.One(3180, &w.scale_rook_bishop_vs_rook);
  x.One(3181, &w.scale_rook_knight_vs_rook_edge);
  x.One(3182, &w.scale_rook_knight_vs_rook);
  x.One(3183, &w.scale_rook_vs_bishop);
  x.One(3184, &w.scale_rook_vs_knight);
  x.One(3185, &w.scale_two_minors_vs_bishop);
  x.One(3186, &w.scale_bishops_vs_knight);
  x.One(3187, &w.scale_two_minors_vs_knight);
  x.One(3188, &w.scale_minor_vs_minor);
  x.One(3189, &w.scale_two_minors_vs_two_minors);
  x.One(3190, &w.scale_rook_minor_vs_two_minors);
  x.One(3191, &w.ending_scale[5]);
  x.One(3192, &w.ending_scale[6]);
  x.One(3193, &w.ending_scale[7]);
  x.One(3194, &w.ending_scale[8]);
  x.One(3195, &w.ending_scale[3]);
  x.One(3196, &w.ending_scale[4]);
  x.One(3197, &w.ending_scale[2]);
  x.One(3198, &w.ending_scale[1]);
  x.One(3199, &w.ending_scale[0]);
  x.One(3200, &w.ending_units);
  x.One(3201, &w.ending_units_without_queen);
  x.Run(3202, w.lone_minor_pawn_bonus_source, 5);
  x.Run(3207, w.rook_vs_minors_passer_bonus_source, 4);
  x.Run(3211, w.rook_behind_passer_source, 6);
  x.Run(3217, w.enemy_rook_behind_passer_source, 6);
  x.Mark(3223, 3231, DISCARDED);
  x.Run(3232, w.rook_pawn_count_bonus, 14);
  x.Mark(3246, 3250, NO_EFFECT);
  x.One(3251, &w.knight_mobility_penalty_start);
  x.One(3252, &w.knight_mobility_penalty_ratio);
  x.One(3253, &w.bishop_mobility_penalty_start);
  x.One(3254, &w.bishop_mobility_penalty_ratio);
  x.Mark(3255, 3264, DISCARDED);
  x.Run(3265, w.minor_trap_factor_source, 16);
  return x;
}

using ValuesFile = WeightsFixture;

TEST_F(ValuesFile, EveryLineLandsInItsPlace) {
  TempValuesFile file;
  file.WriteNumbers(AllLineValues());
  MaterialScratch scratch;
  ASSERT_TRUE(scratch.Load(file.path()));

  const Layout expected = ExpectedLayout();
  // 2916 = 2·2·3^6, the number of material-block lines from 37 to 2952. With it, the named and
  // special lines must add up to every line of the file exactly once.
  ASSERT_EQ(expected.at.size() + expected.special.size() + 2916, size_t(VALUES_FILE_LINES));

  // Every named destination holds its line's value.
  for (const auto& [line, p] : expected.at) EXPECT_EQ(*p, LineValue(line)) << "line " << line;

  // The material block: line 37 + mixed-radix number of the configuration.
  for (i32 wq = 0; wq < 2; wq++)
    for (i32 bq = 0; bq < 2; bq++)
      for (i32 wr = 0; wr < 3; wr++)
        for (i32 br = 0; br < 3; br++)
          for (i32 wb = 0; wb < 3; wb++)
            for (i32 bb = 0; bb < 3; bb++)
              for (i32 wn = 0; wn < 3; wn++)
                for (i32 bn = 0; bn < 3; bn++) {
                  const i32 line = 37 + ((((((wq * 2 + bq) * 3 + wr) * 3 + br) * 3 + wb) * 3 + bb) * 3 + wn) * 3 + bn;
                  const i32 index = wq * 1458 + wr * 486 + wb * 162 + wn * 54 + bq * 27 + br * 9 + bb * 3 + bn;
                  ASSERT_EQ(scratch.block[index], LineValue(line)) << "line " << line;
                }

  // Nothing else in the weight block holds a file value, except the lines
  // with no effect, which may only land among the unused weights; discarded
  // lines land nowhere.
  const i32* first = reinterpret_cast<const i32*>(&eval_weights);
  // Treats EvalWeights as a flat array of i32 slots. The static_assert guarantees no partial slot
  // is left at the end.
  const size_t count = sizeof(EvalWeights) / sizeof(i32);
  static_assert(sizeof(EvalWeights) % sizeof(i32) == 0);
  std::set<i32> seenNoEffect;
  for (size_t i = 0; i < count; i++) {
    const i32 line = LineOfValue(first[i]);
    // The slot holds no file value. LineValue picks values that no compiled weight holds, so a
    // default cannot be mistaken for a line.
    if (!line) continue;
    auto it = expected.at.find(line);
    if (it != expected.at.end()) {
      // A named line's value must sit only at its own destination, so a copy of it in any other
      // slot fails here.
      EXPECT_EQ(it->second, first + i) << "line " << line << " also found at slot " << i;
      continue;
    }
    auto special = expected.special.find(line);
    // Any other file value in the weight block must be a special line, so a material-block line
    // leaking into eval_weights stops the test.
    ASSERT_NE(special, expected.special.end()) << "line " << line;
    EXPECT_EQ(special->second, NO_EFFECT) << "discarded line " << line << " was stored";
    const i32* unused = eval_weights.unused_weights;
    EXPECT_TRUE(first + i >= unused && first + i < unused + UNUSED_WEIGHT_COUNT) << "line " << line;
    seenNoEffect.insert(line);
  }
  // The marks give 26 NO_EFFECT lines. This expects exactly as many distinct ones to be found as
  // there are unused slots.
  EXPECT_EQ(seenNoEffect.size(), size_t(UNUSED_WEIGHT_COUNT));
}

TEST_F(ValuesFile, WorkingTablesAreBuiltFromTheFileValues) {
  // Line values chosen so each working table's shape is visible.
  std::vector<i32> values = AllLineValues();
  // Overrides one file line's value, using the index mapping of AllLineValues.
  auto set = [&values](i32 line, i32 v) { values[line - 1] = v; };
  for (i32 i = 0; i < 4; i++) {
    set(2957 + i, 100 + i);  // passer_endgame_base
    set(2961 + i, 110 + i);  // passer_opening_base
    set(2965 + i, 120 + i);  // passer_endgame_top
    set(2969 + i, 130 + i);  // passer_opening_top
    set(3063 + i, 140 + i);  // rook_open_file
  }
  for (i32 i = 0; i < 32; i++) set(3075 + i, 200 + i);  // the eight pawn tables
  for (i32 i = 0; i < 5; i++) set(3114 + i, 300 + i);   // bishop pair
  for (i32 i = 0; i < 5; i++) set(3202 + i, 310 + i);   // lone minor
  for (i32 i = 0; i < 4; i++) set(3207 + i, 320 + i);   // rook vs minors
  for (i32 i = 0; i < 6; i++) set(3211 + i, 330 + i);   // own rook behind passer
  for (i32 i = 0; i < 6; i++) set(3217 + i, 340 + i);   // enemy rook behind passer
  for (i32 i = 0; i < 14; i++) set(3232 + i, 350 + i);  // rook pawn count
  for (i32 i = 0; i < 16; i++) set(3265 + i, 400 + i);  // minor trap quarter board
  // The 24 lines cover both pin runs: opening gets 500..511 and endgame gets 512..523.
  for (i32 i = 0; i < 24; i++) set(3125 + i, 500 + i);  // pins
  set(3251, 1000), set(3252, 128);                      // knight series halves
  set(3253, 77), set(3254, 256);                        // bishop series constant

  TempValuesFile file;
  file.WriteNumbers(values);
  MaterialScratch scratch;
  ASSERT_TRUE(scratch.Load(file.path()));
  // Load only fills the source arrays, and Build expands them into the working tables checked
  // below.
  scratch.Build();
  const EvalWeights& w = eval_weights;

  // Four file-indexed values are spread over eight files symmetrically. For example, files 0 and 7
  // take source entry 0, and file 5 takes entry 2, giving 102 for passer_endgame_base.
  const i32 mirror[8] = {0, 1, 2, 3, 3, 2, 1, 0};
  for (i32 f = 0; f < 8; f++) {
    EXPECT_EQ(w.passer_endgame_base[f], 100 + mirror[f]);
    EXPECT_EQ(w.passer_opening_base[f], 110 + mirror[f]);
    EXPECT_EQ(w.passer_endgame_top[f], 120 + mirror[f]);
    EXPECT_EQ(w.passer_opening_top[f], 130 + mirror[f]);
    EXPECT_EQ(w.rook_open_file[f], 140 + mirror[f]);
    EXPECT_EQ(w.doubled_pawn_opening[f], 200 + mirror[f]);
    EXPECT_EQ(w.doubled_pawn_endgame[f], 204 + mirror[f]);
    EXPECT_EQ(w.isolated_pawn_opening[f], 208 + mirror[f]);
    EXPECT_EQ(w.isolated_open_pawn_opening[f], 212 + mirror[f]);
    EXPECT_EQ(w.isolated_pawn_endgame[f], 216 + mirror[f]);
    EXPECT_EQ(w.backward_pawn_opening[f], 220 + mirror[f]);
    EXPECT_EQ(w.backward_open_pawn_opening[f], 224 + mirror[f]);
    EXPECT_EQ(w.backward_pawn_endgame[f], 228 + mirror[f]);
  }
  // The bishop pair's five values fill indices 4..8, and lower indices repeat the first. The lone
  // minor's five fill 0..4, and the last repeats. The rook-vs-minors table keeps 0 at index 0,
  // puts its four values at 1..4, and repeats the last.
  const i32 bishopPair[9] = {300, 300, 300, 300, 300, 301, 302, 303, 304};
  const i32 loneMinor[9] = {310, 311, 312, 313, 314, 314, 314, 314, 314};
  const i32 rookMinors[9] = {0, 320, 321, 322, 323, 323, 323, 323, 323};
  for (i32 i = 0; i < 9; i++) {
    EXPECT_EQ(w.bishop_pair_bonus[i], bishopPair[i]) << i;
    EXPECT_EQ(w.lone_minor_pawn_bonus[i], loneMinor[i]) << i;
    EXPECT_EQ(w.rook_vs_minors_passer_bonus[i], rookMinors[i]) << i;
  }
  // The 14 values fill indices 0..13, and indices 14..16 repeat the last value, 363.
  for (i32 i = 0; i < 17; i++) EXPECT_EQ(w.rook_pawn_count_bonus[i], 350 + (i < 13 ? i : 13)) << i;

  // By square for a BLACK passer: the first value is its relative rank 1
  // (board rank 7), the last its relative rank 6 (board rank 2).
  for (i32 sq = 0; sq < 64; sq++) {
    // A square's rank is sq >> 3, and the relative rank for black is 7 minus it. For example, sq
    // 48 gives relative rank 1 (value 330), sq 8 gives relative rank 6 (value 335), and ranks 0
    // and 7 hold 0.
    const i32 relative = 7 - (sq >> 3);
    const bool inside = relative >= 1 && relative <= 6;
    EXPECT_EQ(w.rook_behind_passer[sq], inside ? 330 + relative - 1 : 0) << sq;
    EXPECT_EQ(w.enemy_rook_behind_passer[sq], inside ? 340 + relative - 1 : 0) << sq;
  }

  // Quarter board mirrored in files and ranks.
  for (i32 sq = 0; sq < 64; sq++) {
    // The 16 values form a 4x4 quarter with row stride 4, mirrored in ranks and files. For
    // example, sq 9 gives 400 + 4 + 1 = 405, and sq 63 mirrors to corner value 400.
    const i32 r = sq >> 3, f = sq & 7;
    EXPECT_EQ(w.minor_trap_factor[sq], 400 + 4 * mirror[r] + mirror[f]) << sq;
  }

  // The file order of the twelve (pinner, target) pairs: file entry i goes to
  // pin_bonus_*[pinOrder[i][0]][pinOrder[i][1]].
  const i32 pinOrder[12][2] = {{PIN_BISHOP, PAWN}, {PIN_BISHOP, ROOK},  {PIN_BISHOP, KNIGHT}, {PIN_BISHOP, QUEEN},
                                {PIN_ROOK, PAWN},   {PIN_ROOK, KNIGHT},  {PIN_ROOK, BISHOP},   {PIN_ROOK, QUEEN},
                                {PIN_QUEEN, PAWN},  {PIN_QUEEN, ROOK},   {PIN_QUEEN, KNIGHT},  {PIN_QUEEN, BISHOP}};
  i32 pinsSet = 0;
  for (i32 p = 0; p < 3; p++)
    for (i32 t = 0; t < 8; t++) pinsSet += (w.pin_bonus_opening[p][t] != 0) + (w.pin_bonus_endgame[p][t] != 0);
  // All written values are nonzero, so exactly 24 nonzero entries out of 3·8·2 shows that nothing
  // outside the twelve pairs was filled.
  EXPECT_EQ(pinsSet, 24);
  for (i32 i = 0; i < 12; i++) {
    EXPECT_EQ(w.pin_bonus_opening[pinOrder[i][0]][pinOrder[i][1]], 500 + i);
    EXPECT_EQ(w.pin_bonus_endgame[pinOrder[i][0]][pinOrder[i][1]], 512 + i);
  }

  // Each entry is the previous one halved and truncated: 1000, 500, 250, 125, and so on, reaching
  // 0 from k = 10. The k < 31 guard keeps the shift below the width of i32.
  for (i32 k = 0; k < 37; k++) EXPECT_EQ(w.knight_mobility_penalty[k], k < 31 ? 1000 >> k : 0);
  for (i32 k = 0; k < 57; k++) EXPECT_EQ(w.bishop_mobility_penalty[k], 77);

  // Danger tables keep their entries past the file's lines.
  EXPECT_EQ(w.rook_king_file_danger[2], LineValue(3062));
  EXPECT_EQ(w.queen_king_distance_danger[4], LineValue(3071));
  EXPECT_EQ(w.queen_king_file_danger[0], LineValue(3072));
  for (i32 i = 3; i < 8; i++) {
    EXPECT_EQ(w.rook_king_file_danger[i], default_eval_weights.rook_king_file_danger[i]);
    EXPECT_EQ(w.queen_king_file_danger[i], default_eval_weights.queen_king_file_danger[i]);
  }
  for (i32 i = 5; i < 9; i++)
    EXPECT_EQ(w.queen_king_distance_danger[i], default_eval_weights.queen_king_distance_danger[i]);
}

TEST_F(ValuesFile, FixedSettingsFollowASuccessfulLoad) {
  TempValuesFile file;
  file.Write("");  // an empty file is read all the same
  eval_weights.rook_on_seventh = 77;
  MaterialScratch scratch;
  ASSERT_TRUE(scratch.Load(file.path()));
  EXPECT_EQ(eval_weights.rook_on_seventh, 77);

  const i32 dangerHead[52] = {0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  25,  29,  33,  38,  44,  50,  56, 63,
                               71,  80,  89,  99,  110, 122, 135, 148, 163, 179, 196, 213, 232, 252, 274, 297, 320, 346,
                               372, 400, 430, 461, 494, 528, 563, 601, 640, 681, 723, 768, 814, 862, 912, 964};
  // The first 52 entries are fixed, and entries 52..127 all repeat 964.
  for (i32 i = 0; i < 128; i++) EXPECT_EQ(eval_weights.danger_table[i], dangerHead[i < 52 ? i : 51]) << i;
  const i32 multHead[16] = {8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25, 26};
  // The first 16 entries are fixed, and the remaining 48 are 28.
  for (i32 i = 0; i < 64; i++) EXPECT_EQ(eval_weights.shelter_mult_table[i], i < 16 ? multHead[i] : 28) << i;

  // A few fixed material settings, indexed as the material table reads them.
  auto pair = [](i32 wq, i32 wr, i32 wb, i32 wn, i32 bq, i32 br, i32 bb, i32 bn) {
    // Gives the same index as the block index in EveryLineLandsInItsPlace.
    return wq * 1458 + wr * 486 + wb * 162 + wn * 54 + bq * 27 + br * 9 + bb * 3 + bn;
  };
  auto full = [](i32 wq, i32 wr, i32 wb, i32 wn, i32 wp, i32 bq, i32 br, i32 bb, i32 bn, i32 bp) {
    // Adds pawn counts 0..8 in base 9 for each side, after that side's pieces. For example,
    // full(1,2,2,2,8,1,2,2,2,8) is 236195, the largest index this formula gives.
    return wq * 118098 + wr * 39366 + wb * 13122 + wn * 4374 + wp * 486 + bq * 243 + br * 81 + bb * 27 + bn * 9 + bp;
  };
  EXPECT_EQ(scratch.pawn_diff_0[pair(0, 0, 0, 0, 0, 0, 0, 0)], 108);
  EXPECT_EQ(scratch.pawn_diff_1[pair(0, 0, 0, 1, 0, 0, 0, 0)], 0);
  EXPECT_EQ(scratch.pawn_diff_0[pair(0, 0, 0, 1, 0, 0, 0, 0)], -1);
  EXPECT_EQ(scratch.pawn_diff_0[pair(1, 1, 2, 0, 1, 2, 1, 0)], 1);   // QRBB v QRRB
  EXPECT_EQ(scratch.pawn_diff_1[pair(1, 1, 2, 0, 1, 2, 1, 0)], -16);
  EXPECT_EQ(scratch.pawn_diff_1[pair(1, 2, 2, 2, 1, 2, 2, 1)], -4);  // QRRBBNN v QRRBBN
  EXPECT_EQ(scratch.correction[full(0, 1, 0, 0, 0, 0, 1, 0, 0, 1)], 25);
  EXPECT_EQ(scratch.correction[full(0, 0, 0, 0, 3, 0, 0, 0, 0, 2)], 12);
  EXPECT_EQ(scratch.correction[full(1, 2, 2, 2, 7, 1, 2, 2, 2, 8)], -1);
  EXPECT_EQ(scratch.time_scale[full(1, 2, 2, 2, 8, 1, 2, 2, 2, 8)], 340);
  EXPECT_EQ(scratch.time_scale[full(1, 2, 2, 2, 8, 1, 2, 2, 2, 7)], 391);
  EXPECT_EQ(scratch.time_scale[full(1, 2, 2, 2, 7, 1, 2, 2, 2, 8)], 391);
  EXPECT_EQ(scratch.time_scale[full(0, 1, 0, 0, 2, 0, 1, 0, 0, 0)], 110);
  EXPECT_EQ(scratch.time_scale[full(0, 0, 0, 0, 3, 0, 0, 0, 0, 3)], 236);
  EXPECT_EQ(scratch.time_scale[full(0, 0, 0, 0, 3, 0, 0, 0, 0, 2)], 256);

  // Item counts of the three lists: 71 coefficient pairs, 16 corrections,
  // 112 time scales.
  i32 coefficients = 0, corrections = 0, timeScales = 0;
  // A block configuration counts once if either of its two coefficients is nonzero.
  for (i32 i = 0; i < MATERIAL_BLOCK_SIZE; i++) coefficients += scratch.pawn_diff_0[i] || scratch.pawn_diff_1[i];
  for (i32 i = 0; i < MATERIAL_PAWN_INDEX_SIZE; i++) {
    corrections += scratch.correction[i] != 0;
    // A time scale counts only when it differs from 256, the value a failed load leaves in every
    // entry.
    timeScales += scratch.time_scale[i] != 256;
  }
  EXPECT_EQ(coefficients, 71);
  EXPECT_EQ(corrections, 16);
  EXPECT_EQ(timeScales, 112);
}

TEST_F(ValuesFile, ShortOrMalformedFileLeavesLaterWeightsUnchanged) {
  struct Case {
    const char* tail;  // text after the first 2985 lines
    bool line_2986_read;
  };
  for (const Case& c : {Case{"", false}, Case{"x7\n55\n", false}, Case{"4\n", true}}) {
    // Each case starts from the defaults, because the previous case's load changed the globals.
    ResetEvalWeights();
    std::string text;
    for (i32 line = 1; line <= 2985; line++) text += std::to_string(LineValue(line)) + "\n";
    text += c.tail;
    TempValuesFile file;
    file.Write(text);
    eval_weights.pawn_value_opening[0] = -5;
    MaterialScratch scratch;
    ASSERT_TRUE(scratch.Load(file.path()));
    EXPECT_EQ(eval_weights.pawn_value_opening[0], LineValue(1));
    EXPECT_EQ(eval_weights.rook_half_open_file, LineValue(2985));
    EXPECT_EQ(eval_weights.rook_on_seventh, c.line_2986_read ? 4 : default_eval_weights.rook_on_seventh) << c.tail;
    EXPECT_EQ(eval_weights.rook_on_seventh_passer, default_eval_weights.rook_on_seventh_passer) << c.tail;
    // The last file line, 3280, is never reached, so this entry keeps the 0 it has after the
    // reset.
    EXPECT_EQ(eval_weights.minor_trap_factor_source[15], 0);
    EXPECT_EQ(eval_weights.danger_table[51], 964);  // the fixed settings apply all the same
  }
}

TEST_F(ValuesFile, NumbersAreReadLikeScanfDecimals) {
  TempValuesFile file;
  file.Write("  +12\n\t-7 \r\n\n99999999999\n-99999999999\n5");
  MaterialScratch scratch;
  ASSERT_TRUE(scratch.Load(file.path()));
  EXPECT_EQ(eval_weights.pawn_value_opening[0], 12);
  EXPECT_EQ(eval_weights.pawn_value_opening[1], -7);
  EXPECT_EQ(eval_weights.pawn_value_opening[2], INT32_MAX);  // clamped, never undefined
  EXPECT_EQ(eval_weights.pawn_value_opening[3], INT32_MIN);
  EXPECT_EQ(eval_weights.pawn_value_endgame[0], 5);
}

// A failed load is expected to zero imbalance_base, the material values and the scratch block, and
// to reset time_scale to 256. Lines like pawn_value_opening and rook_on_seventh keep their values,
// and the fixed tables are not applied.
TEST_F(ValuesFile, MissingFileReportsAndKeepsTheWeights) {
  eval_weights.imbalance_base = 40;
  eval_weights.material_value_opening[ROOK] = 480;
  eval_weights.pawn_value_opening[2] = 90;  // as an earlier load may have left it
  eval_weights.rook_on_seventh = 31;
  MaterialScratch scratch;
  // Filled with 9 so that the checks after the failed load show that Load cleared these arrays.
  std::fill(scratch.block.begin(), scratch.block.end(), 9);
  std::fill(scratch.time_scale.begin(), scratch.time_scale.end(), 9);

  testing::internal::CaptureStdout();
  EXPECT_FALSE(scratch.Load("/nonexistent-dir-vornalith/values.txt"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading values.txt\n");

  EXPECT_EQ(eval_weights.imbalance_base, 0);
  EXPECT_EQ(eval_weights.material_value_opening[ROOK], 0);
  EXPECT_EQ(eval_weights.pawn_value_opening[2], 90);
  EXPECT_EQ(eval_weights.rook_on_seventh, 31);
  EXPECT_EQ(eval_weights.danger_table[51], default_eval_weights.danger_table[51]);
  EXPECT_EQ(eval_weights.shelter_mult_table[20], default_eval_weights.shelter_mult_table[20]);
  EXPECT_TRUE(std::all_of(scratch.block.begin(), scratch.block.end(), [](i32 v) { return v == 0; }));
  EXPECT_TRUE(std::all_of(scratch.time_scale.begin(), scratch.time_scale.end(), [](i32 v) { return v == 256; }));
  EXPECT_TRUE(std::all_of(scratch.correction.begin(), scratch.correction.end(), [](i32 v) { return v == 0; }));
}

TEST_F(ValuesFile, LoadEvalParametersReadsTheWorkingDirectory) {
  const auto previous = std::filesystem::current_path();
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  const auto dir = std::filesystem::temp_directory_path() / ("vorn_values_dir_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // LoadEvalParameters opens values.txt relative to the working directory, so the test moves into
  // a folder with no such file.
  std::filesystem::current_path(dir);

  testing::internal::CaptureStdout();
  LoadEvalParameters();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error loading values.txt\n");
  // This entry reads 256 with no file and 340 after a one-line file, so the material table is
  // rebuilt on each call.
  EXPECT_EQ(material_table[531436].TimeScale, 256);
  {
    FILE* f = std::fopen("values.txt", "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0\n", f);
    std::fclose(f);
  }
  testing::internal::CaptureStdout();
  LoadEvalParameters();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(material_table[531436].TimeScale, 340);

  // Restores the previous directory before removing the folder, so later tests do not run in a
  // deleted directory.
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The engine's load clamps what the file gives: plain weights to the weight
// limit, the scales (which multiply one another) to the smaller scale limit.
TEST_F(ValuesFile, LoadedWeightsAreClampedForTheEvaluation) {
  // Runs once with the line values as they are and once negated, so that both the upper and the
  // lower clamp are exercised.
  for (i32 sign : {1, -1}) {
    TempValuesFile file;
    std::vector<i32> values = AllLineValues();
    for (i32& v : values) v *= sign;
    values[0] = sign * 1999;  // within the limit: unchanged
    file.WriteNumbers(values);
    MaterialScratch scratch;
    ASSERT_TRUE(scratch.Load(file.path()));
    // Clamps both the eval_weights fields and the scratch material block, as the block checks that
    // follow show.
    ClampFileWeights(scratch.block.data());
    const EvalWeights& w = eval_weights;
    EXPECT_EQ(w.pawn_value_opening[0], sign * 1999);
    EXPECT_EQ(w.pawn_value_opening[1], sign * VALUES_WEIGHT_LIMIT);
    EXPECT_EQ(w.material_value_opening[QUEEN], sign * VALUES_WEIGHT_LIMIT);
    EXPECT_EQ(scratch.block[0], sign * VALUES_WEIGHT_LIMIT);
    EXPECT_EQ(scratch.block[MATERIAL_BLOCK_SIZE - 1], sign * VALUES_WEIGHT_LIMIT);
    EXPECT_EQ(w.minor_trap_factor_source[15], sign * VALUES_WEIGHT_LIMIT);
    // Scale weights are clamped to VALUES_SCALE_LIMIT rather than VALUES_WEIGHT_LIMIT.
    EXPECT_EQ(w.scale_rook_vs_rook, sign * VALUES_SCALE_LIMIT);
    EXPECT_EQ(w.scale_opposite_bishops_rooks_material, sign * VALUES_SCALE_LIMIT);
    EXPECT_EQ(w.shelter_queenless_scale, sign * VALUES_SCALE_LIMIT);
    for (i32 i = 0; i < 7; i++) EXPECT_EQ(w.drawish_scale[i], sign * VALUES_SCALE_LIMIT) << i;
    for (i32 i = 0; i < 9; i++) EXPECT_EQ(w.ending_scale[i], sign * VALUES_SCALE_LIMIT) << i;
  }
}

}  // namespace
