// The evaluation and search weights: one block of 32-bit signed values with
// compiled defaults. values.txt replaces part of them (eval/values_file.h),
// the tuning command adjusts the 165 named in tune_weights.
//
// Three kinds of entries live here:
//  - plain weights read directly by the evaluation or the search;
//  - "source" weights (suffix _source) that only feed a working table;
//  - working tables rebuilt from the sources by BuildWorkingTables() on every
//    load of the weights. Their compiled contents equal the tables built from
//    the compiled sources, so the block is consistent even before a load.
//
// Colour-mirrored tables by file: index 0 = file a .. 7 = file h.
// Tables by square are given for BLACK (a1 = 0); WHITE reads entry 63 - s.
#pragma once
#include "board/types.h"

// Pinner rows of pin_bonus_opening / pin_bonus_endgame; the column is the
// piece type of the pinned man.
inline constexpr i32 PIN_ROOK = 0;
inline constexpr i32 PIN_BISHOP = 1;
inline constexpr i32 PIN_QUEEN = 2;

// Index of reduction_eval_adjust for k in -20..20.
inline constexpr i32 REDUCTION_EVAL_ADJUST_OFFSET = 20;

// Number of weights that values.txt fills but nothing reads.
inline constexpr i32 UNUSED_WEIGHT_COUNT = 26;

struct EvalWeights {
  // ---- Piece-square file pairs of knight and king (tuned). Index = rank seen
  // from the owner's side (0 = own first rank); ah = files a and h, etc.
  i32 knight_opening_ah[8] = {-38, -23, -20, -10, -5, -4, -11, -76};
  i32 knight_opening_bg[8] = {-42, -35, -10, -1, 3, 6, -8, -28};
  i32 knight_opening_cf[8] = {-30, -15, 1, 10, 15, 17, 0, -13};
  i32 knight_opening_de[8] = {-25, -10, 6, 7, 20, 25, 7, -16};
  i32 knight_endgame_ah[8] = {-39, -27, -20, -16, -21, -20, -30, -40};
  i32 knight_endgame_bg[8] = {-30, -20, -10, -5, -5, -10, -20, -30};
  i32 knight_endgame_cf[8] = {-20, -10, 0, 5, 5, 0, -10, -20};
  i32 knight_endgame_de[8] = {-15, -5, 5, 10, 10, 5, -5, -15};
  i32 king_opening_ah[8] = {10, 9, -1, -6, -9, -20, -16, -15};
  i32 king_opening_bg[8] = {19, 11, 0, -5, -10, -13, -24, -21};
  i32 king_opening_cf[8] = {10, 9, -7, -7, -15, -14, -23, -42};
  i32 king_opening_de[8] = {-1, -2, -10, -15, -12, -21, -48, -34};
  i32 king_endgame_ah[8] = {-76, -48, -36, -24, -23, -38, -48, -72};
  i32 king_endgame_bg[8] = {-48, -24, -12, -1, 0, -12, -22, -48};
  i32 king_endgame_cf[8] = {-36, -14, 0, 12, 12, 0, -12, -42};
  i32 king_endgame_de[8] = {-30, -2, 12, 24, 24, 11, 0, -24};

  // ---- Chained pawns and supported passers (tuned).
  // chained_pawn_xx[rho - 3] for a pawn on its own rank rho = 3..7.
  i32 chained_pawn_ah[8] = {-2, 1, 7, 6, 13, 0, 0, 0};
  i32 chained_pawn_bg[8] = {5, -1, 7, 32, 4, 0, 0, 0};
  i32 chained_pawn_cf[8] = {2, 2, 6, 19, 49, 0, 0, 0};
  i32 chained_pawn_de[8] = {3, 6, 9, 16, 49, 0, 0, 0};
  i32 supported_passed[8] = {0, 6, 6, 23, 28, 48, 73, 0};
  i32 supported_opponent_pieces_coeff[14] = {16, 16, 16, 48, 48, 32, 16, 16, 12, 8, 4, 2, 2, 1};
  i32 supported_king_hor_coeff[9] = {1, 8, 12, 16, 8, 4, 2, 1, 0};
  i32 supported_king_dist_diff_coeff[15] = {1, 1, 1, 1, 1, 1, 2, 4, 12, 16, 24, 28, 32, 32, 32};

  // ---- Material (values.txt lines 1..36; no compiled value, 0 without the file).
  // Pawn values by the four corners of the heavy-piece shares (own/opponent):
  // all/all, none/all, all/none, none/none.
  i32 pawn_value_opening[4] = {};
  i32 pawn_value_endgame[4] = {};
  i32 imbalance_base = 0;
  i32 imbalance_two_minors_vs_rook = 0;
  i32 imbalance_minors_vs_queen = 0;
  i32 imbalance_exchange = 0;
  i32 imbalance_exchange_queen = 0;
  i32 imbalance_queen_vs_rooks = 0;
  i32 imbalance_base_endgame = 0;
  i32 imbalance_two_minors_vs_rook_endgame = 0;
  i32 imbalance_minors_vs_queen_endgame = 0;
  i32 imbalance_exchange_endgame = 0;
  i32 imbalance_exchange_queen_endgame = 0;
  i32 imbalance_queen_vs_rooks_endgame = 0;
  // By piece type (PAWN entry stored, read by nothing).
  i32 material_value_opening[8] = {};
  i32 material_value_endgame[8] = {};

  // ---- Pawn structure.
  i32 candidate_passer_opening_base = 5;
  i32 candidate_passer_opening_top = 55;
  i32 candidate_passer_endgame_base = 10;
  i32 candidate_passer_endgame_top = 110;
  // File-pair sources (a/h, b/g, c/f, d/e) of the by-file pawn tables.
  i32 doubled_pawn_opening_source[4] = {10, 10, 10, 12};
  i32 doubled_pawn_endgame_source[4] = {18, 18, 18, 20};
  i32 isolated_pawn_opening_source[4] = {8, 9, 10, 12};
  i32 isolated_open_pawn_opening_source[4] = {18, 19, 20, 22};
  i32 isolated_pawn_endgame_source[4] = {18, 19, 20, 22};
  i32 backward_pawn_opening_source[4] = {6, 7, 8, 10};
  i32 backward_open_pawn_opening_source[4] = {12, 14, 16, 18};
  i32 backward_pawn_endgame_source[4] = {8, 9, 10, 12};
  // Working tables by file.
  i32 doubled_pawn_opening[8] = {10, 10, 10, 12, 12, 10, 10, 10};
  i32 doubled_pawn_endgame[8] = {18, 18, 18, 20, 20, 18, 18, 18};
  i32 isolated_pawn_opening[8] = {8, 9, 10, 12, 12, 10, 9, 8};
  i32 isolated_open_pawn_opening[8] = {18, 19, 20, 22, 22, 20, 19, 18};
  i32 isolated_pawn_endgame[8] = {18, 19, 20, 22, 22, 20, 19, 18};
  i32 backward_pawn_opening[8] = {6, 7, 8, 10, 10, 8, 7, 6};
  i32 backward_open_pawn_opening[8] = {12, 14, 16, 18, 18, 16, 14, 12};
  i32 backward_pawn_endgame[8] = {8, 9, 10, 12, 12, 10, 9, 8};
  // [rho - 6] for own ranks 6 and 7 (no compiled value, 0 without the file).
  i32 pawn_breakthrough[2] = {0, 0};
  // Endgame bonus per file of pawn span (own span minus the enemy's).
  i32 pawn_span_bonus = 3;
  // Added to a wing's shelter defect value per storming enemy pawn, by the
  // storming pawn's own rank rho (only 4..7 are read).
  i32 storm_free_pawn[8] = {0, 0, 0, 0, 1, 2, 3, 3};
  i32 storm_blocked_pawn[8] = {0, 0, 0, 0, 0, 1, 1, 1};
  i32 storm_lever_pawn[8] = {0, 0, 0, 0, 1, 2, 3, 3};

  // ---- Passed pawns.
  // By rank index counted from the pawn's own side (0 = first rank), /256.
  i32 passer_rank_factor[8] = {0, 0, 0, 26, 77, 154, 256, 0};
  i32 passer_opening_base_source[4] = {13, 12, 11, 11};
  i32 passer_opening_top_source[4] = {90, 80, 75, 75};
  i32 passer_endgame_base_source[4] = {18, 19, 20, 21};
  i32 passer_endgame_top_source[4] = {126, 133, 140, 147};
  i32 passer_opening_base[8] = {13, 12, 11, 11, 11, 11, 12, 13};
  i32 passer_opening_top[8] = {90, 80, 75, 75, 75, 75, 80, 90};
  i32 passer_endgame_base[8] = {18, 19, 20, 21, 21, 20, 19, 18};
  i32 passer_endgame_top[8] = {126, 133, 140, 147, 147, 140, 133, 126};
  i32 passer_vs_bare_king = 80;
  i32 passer_vs_knight = 15;
  i32 passer_free_path = 60;
  i32 passer_own_king_distance = 5;
  i32 passer_enemy_king_distance = 20;
  i32 unstoppable_passer_close = 500;
  i32 unstoppable_passer = 550;
  // One value per relative rank 1..6 of the passer (rank 1 = the rank next
  // to its own first rank); the working tables are by square, for BLACK.
  i32 rook_behind_passer_source[6] = {13, 15, 17, 19, 20, 21};
  i32 enemy_rook_behind_passer_source[6] = {11, 12, 13, 14, 14, 14};
  i32 rook_behind_passer[64] = {
      0,  0,  0,  0,  0,  0,  0,  0,  21, 21, 21, 21, 21, 21, 21, 21,
      20, 20, 20, 20, 20, 20, 20, 20, 19, 19, 19, 19, 19, 19, 19, 19,
      17, 17, 17, 17, 17, 17, 17, 17, 15, 15, 15, 15, 15, 15, 15, 15,
      13, 13, 13, 13, 13, 13, 13, 13, 0,  0,  0,  0,  0,  0,  0,  0};
  i32 enemy_rook_behind_passer[64] = {
      0,  0,  0,  0,  0,  0,  0,  0,  14, 14, 14, 14, 14, 14, 14, 14,
      14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14,
      13, 13, 13, 13, 13, 13, 13, 13, 12, 12, 12, 12, 12, 12, 12, 12,
      11, 11, 11, 11, 11, 11, 11, 11, 0,  0,  0,  0,  0,  0,  0,  0};

  // ---- King shelter.
  i32 shelter_wing_hole = 3;
  i32 shelter_open_king_file = 8;
  i32 shelter_open_side_file = 6;
  i32 shelter_queen_moved = 12;
  i32 shelter_queenless_scale = 128;  // /256

  // ---- King attack and danger.
  // Danger index -> value; replaced by a second fixed set after a load of values.txt.
  i32 danger_table[128] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
      17,  19,  21,  23,  26,  29,  32,  35,  39,  43,  47,  51,  56,  61,  66,  71,
      77,  83,  89,  95,  102, 109, 117, 125, 134, 144, 155, 167, 179, 191, 203, 215,
      225, 235, 245, 255, 265, 275, 285, 295, 305, 315, 325, 335, 345, 350, 354, 357,
      359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374,
      375, 376, 377, 378, 379, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
      380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
      380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380};
  // Multiplier in 1/16 by shelter_penalty.
  i32 shelter_mult_table[64] = {
      8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
      24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 32, 32, 32, 32, 32, 32,
      32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
      32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
  i32 rook_king_file_danger_source[3] = {2, 2, 1};
  i32 queen_king_distance_danger_source[5] = {2, 2, 2, 1, 1};
  i32 queen_king_file_danger_source[3] = {2, 2, 1};
  // By |file difference| (rook, queen) and king distance (queen); the tails
  // past the file's entries are compiled.
  i32 rook_king_file_danger[8] = {2, 2, 1, 0, 0, 0, 0, 0};
  i32 queen_king_distance_danger[9] = {2, 2, 2, 1, 1, 0, 0, 0, 0};
  i32 queen_king_file_danger[8] = {2, 2, 1, 0, 0, 0, 0, 0};
  // Danger per square of the enemy king zone attacked by own pawns.
  i32 pawn_attack_danger = 2;
  // By the safe queen check count 0..6 (distant checks count twice).
  i32 queen_safe_checks[7] = {0, 5, 10, 16, 24, 32, 40};

  // ---- Pieces.
  i32 bishop_both_wings = 25;
  i32 fianchetto_bishop = 10;
  i32 rook_on_enemy_first_rank = 20;
  i32 queen_on_enemy_first_rank = 30;
  i32 rook_half_open_file = 5;
  i32 rook_on_seventh = 30;
  i32 rook_on_seventh_passer = 20;
  i32 queen_on_seventh = 10;
  i32 back_rank_no_luft = 12;
  i32 rook_on_seventh_doubled = 24;
  i32 bishop_colour_pawn_opening = 2;
  i32 bishop_colour_pawn_endgame = 4;
  i32 bishop_fixed_pawn_opening = 4;
  i32 bishop_fixed_pawn_endgame = 6;
  i32 knight_blocked_pawn_bonus = 3;
  i32 bishop_trapped = 180;
  i32 rook_trapped_by_king = 30;
  i32 rook_boxed_in = 20;
  i32 rook_on_weak_pawn_file = 7;
  i32 rook_no_open_file_reach = 12;
  i32 rook_open_file_source[4] = {16, 18, 20, 22};
  i32 rook_open_file[8] = {16, 18, 20, 22, 22, 20, 18, 16};
  i32 bishop_mobility_opening = 3;
  i32 bishop_mobility_endgame = 3;
  i32 rook_mobility_opening = 2;
  i32 rook_mobility_endgame = 4;
  i32 queen_mobility_opening = 1;
  i32 queen_mobility_endgame = 2;
  // Pin sources in file order: [bishop][pawn], [bishop][rook], [bishop][knight],
  // [bishop][queen], [rook][pawn], [rook][knight], [rook][bishop], [rook][queen],
  // [queen][pawn], [queen][rook], [queen][knight], [queen][bishop].
  i32 pin_bonus_opening_source[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  i32 pin_bonus_endgame_source[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // [PIN_ROOK / PIN_BISHOP / PIN_QUEEN][type of the pinned man].
  i32 pin_bonus_opening[3][8] = {{0, 0, 1, 1, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 0, 1, 1, 0}};
  i32 pin_bonus_endgame[3][8] = {{0, 0, 1, 1, 0, 0, 1, 1}, {0, 0, 1, 1, 0, 1, 0, 1}, {0, 0, 1, 1, 0, 1, 1, 0}};
  // Geometric series (start, ratio/256) of the low-mobility penalties.
  i32 knight_mobility_penalty_start = 85;
  i32 knight_mobility_penalty_ratio = 204;
  i32 bishop_mobility_penalty_start = 85;
  i32 bishop_mobility_penalty_ratio = 204;
  i32 knight_mobility_penalty[37] = {
      85, 67, 53, 42, 33, 26, 20, 15, 11, 8, 6, 4, 3, 2, 1, 0, 0, 0, 0,
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0};
  i32 bishop_mobility_penalty[57] = {
      85, 67, 53, 42, 33, 26, 20, 15, 11, 8, 6, 4, 3, 2, 1, 0, 0, 0, 0,
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Quarter board (ranks 1/8, 2/7, 3/6, 4/5; files a/h, b/g, c/f, d/e); the
  // last entry has no compiled value.
  i32 minor_trap_factor_source[16] = {120, 115, 110, 105, 110, 80, 70, 60, 100, 70, 20, 15, 90, 60, 15, 0};
  i32 minor_trap_factor[64] = {
      120, 115, 110, 105, 105, 110, 115, 120, 110, 80, 70, 60, 60, 70, 80, 110,
      100, 70,  20,  15,  15,  20,  70,  100, 90,  60, 15, 0,  0,  15, 60, 90,
      90,  60,  15,  0,   0,   15,  60,  90,  100, 70, 20, 15, 15, 20, 70, 100,
      110, 80,  70,  60,  60,  70,  80,  110, 120, 115, 110, 105, 105, 110, 115, 120};
  i32 queen_knight_bonus = 15;
  i32 rook_bishop_bonus = 15;

  // ---- Material balance terms of the material table and EvaluateMaterial.
  // lone_minor_pawn_bonus by the pawn count of the side whose only piece is a minor.
  i32 lone_minor_pawn_bonus_source[5] = {30, 60, 100, 110, 120};  // entries 0, 1, 2, 3, 4..8
  i32 lone_minor_pawn_bonus[9] = {30, 60, 100, 110, 120, 120, 120, 120, 120};
  // By the opponent's pawn count.
  i32 bishop_pair_bonus_source[5] = {50, 45, 40, 30, 15};  // entries 0..4, 5, 6, 7, 8
  i32 bishop_pair_bonus[9] = {50, 50, 50, 50, 50, 45, 40, 30, 15};
  // By the number of passer files; entry 0 is compiled.
  i32 rook_vs_minors_passer_bonus_source[4] = {5, 10, 15, 20};  // entries 1, 2, 3, 4..8
  i32 rook_vs_minors_passer_bonus[9] = {0, 5, 10, 15, 20, 20, 20, 20, 20};
  // Per rook, by the total pawn count; entries 14..16 copy entry 13.
  i32 rook_pawn_count_bonus[17] = {15, 15, 13, 11, 9, 7, 5, 3, 1, -1, -3, -5, -7, -9, -9, -9, -9};

  // ---- Endings.
  i32 pawn_ending_king_cutoff = 150;
  i32 centre_pawn_blocked = 25;
  i32 ending_units = 9;
  i32 ending_units_without_queen = 14;
  i32 ending_weight_1 = 110;
  i32 ending_weight_2 = 15;
  i32 ending_weight_3 = 15;
  i32 ending_weight_4 = 15;
  i32 ending_weight_5 = 300;
  i32 ending_weight_6 = 100;
  i32 ending_weight_7 = 20;
  i32 ending_weight_8 = 25;
  i32 ending_scale[9] = {128, 128, 128, 128, 128, 128, 128, 128, 128};
  i32 drawish_scale[7] = {128, 128, 128, 128, 128, 128, 128};
  // Scale factors in 1/256.
  i32 scale_opposite_bishops_pawn_gap = 128;
  i32 scale_opposite_bishops = 128;
  i32 scale_opposite_bishops_positional = 128;
  i32 scale_opposite_bishops_rooks_material = 128;
  i32 scale_pawns_before_king = 128;
  i32 scale_pawn_pieces_bishop_winning = 128;
  i32 scale_pawn_pieces_bishop = 128;
  i32 scale_pawn_pieces_winning = 128;
  i32 scale_pawn_pieces = 128;
  i32 scale_lone_pawn_king_in_front = 128;
  i32 scale_lone_pawn = 128;
  i32 scale_two_against_one_pawns_only = 128;
  i32 scale_two_against_one_passer = 128;
  i32 scale_two_against_one = 128;
  i32 scale_rook_pawn_rook_file = 128;
  i32 scale_rook_pawn_knight_file = 128;
  i32 scale_rook_pawn_centre = 128;
  i32 scale_rook_pawn_unsupported = 128;
  i32 scale_pawnless_equal = 128;
  i32 scale_queen_minor_vs_queen = 128;
  i32 scale_rook_vs_rook = 128;
  i32 scale_two_minors_vs_rook = 128;
  i32 scale_rook_bishop_vs_rook_edge = 128;
  i32 scale_rook_bishop_vs_rook = 128;
  i32 scale_rook_knight_vs_rook_edge = 128;
  i32 scale_rook_knight_vs_rook = 128;
  i32 scale_rook_vs_bishop = 128;
  i32 scale_rook_vs_knight = 128;
  i32 scale_two_minors_vs_bishop = 128;
  i32 scale_bishops_vs_knight = 128;
  i32 scale_two_minors_vs_knight = 128;
  i32 scale_minor_vs_minor = 128;
  i32 scale_two_minors_vs_two_minors = 128;
  i32 scale_rook_minor_vs_two_minors = 128;

  // ---- Search pruning (fixed; neither in values.txt nor tuned). d = depth / 4.
  i32 futility_margin_base[5] = {0, 81, 323, 484, 2011};
  i32 futility_material_scale[5] = {0, 16, 18, 16, 19};
  i32 futility_loss_scale[5] = {0, 646, 526, 636, 1567};
  // By the opponent's / own non-pawn units.
  i32 futility_opponent_material[128] = {528, 528, 528, 119, 119, 160, 64, 95, 88, 67, 54, 33, 33, 33, 33};
  i32 futility_own_material[128] = {381, 381, 381, 128, 128, 201, 121, 121, 80, 58, 50, 57, 58, 50, 1};
  i32 futility_history_scale = 26;
  i32 futility_quiet_scale = 32;
  i32 futility_killer1_scale = 554;
  i32 futility_killer2_scale = 416;
  // [k + REDUCTION_EVAL_ADJUST_OFFSET] for k = -20..20.
  i32 reduction_eval_adjust[41] = {-100, -100, -100, -100, -100, -100, -100, -100, -24, -24, -24,
                                   -24,  -24,  -24,  -4,   -3,   -3,   -2,   -2,   3,   4,   3,
                                   -3,   -3,   -3,   -3,   -4,   -4,   -6,   -6,   -6,  -6,  -15,
                                   -15,  -15,  -15,  -15,  -15,  -15,  -15,  -15};

  // ---- Weights that values.txt fills but nothing reads.
  i32 unused_weights[UNUSED_WEIGHT_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 3,
                                             4, 5, 2, 3, 4, 7, 8, 9, 0, 0, 0, 0, 0};
};

extern EvalWeights eval_weights;

// The compiled block, for restoring the defaults.
extern const EvalWeights default_eval_weights;

// Chain bonus of the pawn evaluation by square, for a BLACK pawn (a WHITE pawn
// reads 63 - s): chained_pawn_xx[rho - 3] on the pawn's own ranks 3..7, else 0.
// 64 entries so that every square indexes it.
extern i32 chained_pawn_table[64];

// Rebuilds every working table of `weights` from its sources.
void BuildWorkingTables(EvalWeights& weights);

// Copies the chained-pawn arrays of eval_weights into chained_pawn_table
// (the tuning tool calls it after changing them).
void BuildChainedPawnTable();

// Restores eval_weights and chained_pawn_table to their compiled contents.
void ResetEvalWeights();

// A weight-driven index clamped into 0 .. size - 1. Readers use it where a
// loaded weight could push an index out of its table.
inline constexpr i32 ClampIndex(i32 index, i32 size) {
  return index < 0 ? 0 : (index >= size ? size - 1 : index);
}

// The tuning table: 165 named weights in tuning order.
struct TunedWeightEntry {
  const char* name;
  i32* weight;
};
inline constexpr i32 TUNE_WEIGHT_COUNT = 165;
extern const TunedWeightEntry tune_weights[TUNE_WEIGHT_COUNT];
