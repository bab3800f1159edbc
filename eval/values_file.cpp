/*
 * Loads the evaluation weights from values.txt and prepares the arrays from which the material
 * table is built. LoadEvalParameters allocates the material arrays, LoadValues fills them through
 * LoadValuesFromFile and then clamps everything through ClampFileWeights, and BuildMaterialTable
 * consumes the result. The file is a flat run of numbers whose destinations are fixed only by the
 * order FileLayout lists them in. ClampFileWeights walks that same list, so reading and clamping
 * always touch the same destinations. After the numbers are read, fixed tables keyed by
 * piece-count strings are added on top, and the king-danger and shelter multiplier tables are
 * refilled.
 */
#include "eval/values_file.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "eval/material_table.h"
#include "eval/weights.h"

namespace {

// The second contents of the king-danger tables, set after a successful load.
constexpr i32 kLoadedDangerHead[52] = {0,   2,   4,   6,   8,   10,  12,  15,  18,  21,  25,  29,  33,
                                       38,  44,  50,  56,  63,  71,  80,  89,  99,  110, 122, 135, 148,
                                       163, 179, 196, 213, 232, 252, 274, 297, 320, 346, 372, 400, 430,
                                       461, 494, 528, 563, 601, 640, 681, 723, 768, 814, 862, 912, 964};
// The first sixteen entries of shelter_mult_table after a load; LoadValuesFromFile sets every
// later entry to 28.
constexpr i32 kLoadedShelterMultHead[16] = {8, 9, 10, 11, 13, 14, 15, 16, 18, 19, 20, 21, 23, 24, 25, 26};

// Destinations of the numbers of values.txt in file order; nullptr discards.
std::vector<i32*> FileLayout(i32* materialBlock) {
  EvalWeights& w = eval_weights;
  // Position i of the returned vector names where the i-th number of the file goes. Inserting or
  // removing an entry shifts every later number onto a different weight.
  std::vector<i32*> d;
  d.reserve(VALUES_FILE_LINES);
  auto add = [&d](i32* p) { d.push_back(p); };
  // A null p pushes n discarding entries; otherwise it pushes the n consecutive elements
  // p[0]..p[n-1].
  auto addN = [&d](i32* p, i32 n) {
    for (i32 i = 0; i < n; i++) d.push_back(p ? p + i : nullptr);
  };

  addN(w.pawn_value_opening, 4);
  addN(w.pawn_value_endgame, 4);
  // Six numbers of the file are consumed here and thrown away.
  addN(nullptr, 6);
  // Twelve imbalance terms, the six opening ones before the six endgame ones. LoadValuesFromFile
  // zeroes them beforehand, so a file that ends earlier leaves them at 0.
  for (i32* p : {&w.imbalance_base, &w.imbalance_two_minors_vs_rook, &w.imbalance_minors_vs_queen,
                 &w.imbalance_exchange, &w.imbalance_exchange_queen, &w.imbalance_queen_vs_rooks,
                 &w.imbalance_base_endgame, &w.imbalance_two_minors_vs_rook_endgame,
                 &w.imbalance_minors_vs_queen_endgame, &w.imbalance_exchange_endgame,
                 &w.imbalance_exchange_queen_endgame, &w.imbalance_queen_vs_rooks_endgame})
    add(p);
  // One opening/endgame pair per type, in the order pawn, rook, knight, bishop, queen, which is
  // the file's order and not the enum's.
  for (i32 type : {PAWN, ROOK, KNIGHT, BISHOP, QUEEN}) {
    add(&w.material_value_opening[type]);
    add(&w.material_value_endgame[type]);
  }
  // The loops alternate white and black counts, so the file runs with bn fastest. The index,
  // however, puts every white count above every black one, with the same weights as PairIndex.
  // Example: wq=1, br=1, all others 0 gives 1458 + 9 = 1467. Indices run from 0 to 2915.
  for (i32 wq = 0; wq < 2; wq++)
  for (i32 bq = 0; bq < 2; bq++)
  for (i32 wr = 0; wr < 3; wr++)
  for (i32 br = 0; br < 3; br++)
  for (i32 wb = 0; wb < 3; wb++)
  for (i32 bb = 0; bb < 3; bb++)
  for (i32 wn = 0; wn < 3; wn++)
  for (i32 bn = 0; bn < 3; bn++)
    add(&materialBlock[wq * 1458 + wr * 486 + wb * 162 + wn * 54 + bq * 27 + br * 9 + bb * 3 + bn]);

  // Successive slots of unused_weights take numbers that have no named weight. Each unused++ or
  // "unused += n" moves past the slots just handed out, so no slot is given twice; 26 slots are
  // taken in all.
  i32* unused = w.unused_weights;
  for (i32* p : {&w.candidate_passer_opening_base, &w.candidate_passer_opening_top, &w.candidate_passer_endgame_base,
                 &w.candidate_passer_endgame_top})
    add(p);
  addN(w.passer_endgame_base_source, 4);
  addN(w.passer_opening_base_source, 4);
  addN(w.passer_endgame_top_source, 4);
  addN(w.passer_opening_top_source, 4);
  for (i32* p : {&w.passer_vs_bare_king, &w.passer_vs_knight, &w.shelter_wing_hole, &w.shelter_open_king_file,
                 &w.shelter_open_side_file, &w.shelter_queen_moved, &w.bishop_both_wings, &w.fianchetto_bishop,
                 &w.pawn_ending_king_cutoff, unused++, &w.rook_on_enemy_first_rank, &w.queen_on_enemy_first_rank,
                 &w.rook_half_open_file, &w.rook_on_seventh, &w.rook_on_seventh_passer, &w.queen_on_seventh,
                 &w.back_rank_no_luft, unused++, &w.rook_on_seventh_doubled, &w.ending_weight_5, &w.ending_weight_1,
                 &w.ending_weight_7, &w.ending_weight_6, &w.ending_weight_4, &w.bishop_colour_pawn_opening,
                 &w.bishop_colour_pawn_endgame, &w.bishop_fixed_pawn_opening, &w.bishop_fixed_pawn_endgame,
                 &w.knight_blocked_pawn_bonus, &w.bishop_trapped})
    add(p);
  // The comma operator lets addN use the current pointer before it moves three slots on.
  addN(unused, 3), unused += 3;
  add(&w.rook_trapped_by_king);
  add(&w.rook_boxed_in);
  addN(unused, 4), unused += 4;
  for (i32* p : {&w.ending_weight_8, &w.rook_on_weak_pawn_file, &w.rook_no_open_file_reach, &w.ending_weight_2,
                 &w.ending_weight_3, &w.queen_knight_bonus, &w.rook_bishop_bonus})
    add(p);
  // Twenty-four numbers are discarded.
  addN(nullptr, 24);
  for (i32* p : {&w.unstoppable_passer_close, &w.unstoppable_passer, &w.passer_free_path,
                 &w.passer_own_king_distance, &w.passer_enemy_king_distance})
    add(p);
  addN(unused, 12), unused += 12;
  addN(w.rook_king_file_danger_source, 3);
  addN(w.rook_open_file_source, 4);
  addN(w.queen_king_distance_danger_source, 5);
  addN(w.queen_king_file_danger_source, 3);
  addN(w.doubled_pawn_opening_source, 4);
  addN(w.doubled_pawn_endgame_source, 4);
  addN(w.isolated_pawn_opening_source, 4);
  addN(w.isolated_open_pawn_opening_source, 4);
  addN(w.isolated_pawn_endgame_source, 4);
  addN(w.backward_pawn_opening_source, 4);
  addN(w.backward_open_pawn_opening_source, 4);
  addN(w.backward_pawn_endgame_source, 4);
  for (i32* p : {&w.bishop_mobility_opening, &w.bishop_mobility_endgame, &w.rook_mobility_opening,
                 &w.rook_mobility_endgame, &w.queen_mobility_opening, &w.queen_mobility_endgame,
                 &w.shelter_queenless_scale})
    add(p);
  addN(w.bishop_pair_bonus_source, 5);
  // Only entries 3 to 6 of passer_rank_factor come from the file.
  addN(&w.passer_rank_factor[3], 4);
  addN(w.pawn_breakthrough, 2);
  addN(w.pin_bonus_opening_source, 12);
  addN(w.pin_bonus_endgame_source, 12);
  for (i32* p : {&w.scale_opposite_bishops_pawn_gap, &w.scale_opposite_bishops, &w.scale_opposite_bishops_positional,
                 &w.scale_opposite_bishops_rooks_material, &w.scale_pawns_before_king, &w.centre_pawn_blocked,
                 &w.scale_pawn_pieces_bishop_winning, &w.scale_pawn_pieces_bishop, &w.scale_pawn_pieces_winning,
                 &w.scale_pawn_pieces, &w.scale_lone_pawn_king_in_front, &w.scale_lone_pawn})
    add(p);
  // The file holds drawish_scale in the index order 6, 4, 5, 3, 1, 2, 0. Reordering this list
  // changes which scale each number lands in.
  for (i32 i : {6, 4, 5, 3, 1, 2, 0}) add(&w.drawish_scale[i]);
  for (i32* p : {&w.scale_two_against_one_pawns_only, &w.scale_two_against_one_passer, &w.scale_two_against_one,
                 &w.scale_rook_pawn_rook_file, &w.scale_rook_pawn_knight_file, &w.scale_rook_pawn_centre,
                 &w.scale_rook_pawn_unsupported, &w.scale_pawnless_equal, &w.scale_queen_minor_vs_queen,
                 &w.scale_rook_vs_rook, &w.scale_two_minors_vs_rook, &w.scale_rook_bishop_vs_rook_edge,
                 &w.scale_rook_bishop_vs_rook, &w.scale_rook_knight_vs_rook_edge, &w.scale_rook_knight_vs_rook,
                 &w.scale_rook_vs_bishop, &w.scale_rook_vs_knight, &w.scale_two_minors_vs_bishop,
                 &w.scale_bishops_vs_knight, &w.scale_two_minors_vs_knight, &w.scale_minor_vs_minor,
                 &w.scale_two_minors_vs_two_minors, &w.scale_rook_minor_vs_two_minors})
    add(p);
  // ending_scale is likewise read in the index order 5, 6, 7, 8, 3, 4, 2, 1, 0.
  for (i32 i : {5, 6, 7, 8, 3, 4, 2, 1, 0}) add(&w.ending_scale[i]);
  add(&w.ending_units);
  add(&w.ending_units_without_queen);
  addN(w.lone_minor_pawn_bonus_source, 5);
  addN(w.rook_vs_minors_passer_bonus_source, 4);
  addN(w.rook_behind_passer_source, 6);
  addN(w.enemy_rook_behind_passer_source, 6);
  // Nine numbers are discarded.
  addN(nullptr, 9);
  addN(w.rook_pawn_count_bonus, 14);
  addN(unused, 5), unused += 5;
  add(&w.knight_mobility_penalty_start);
  add(&w.knight_mobility_penalty_ratio);
  add(&w.bishop_mobility_penalty_start);
  add(&w.bishop_mobility_penalty_ratio);
  // Ten numbers are discarded before the final sixteen trap factors.
  addN(nullptr, 10);
  addN(w.minor_trap_factor_source, 16);
  return d;
}

// Bounds value to [-limit, limit]. With limit 100, 150 gives 100, -150 gives -100, and 42 stays
// 42.
i32 ClampWeight(i32 value, i32 limit) { return value > limit ? limit : value < -limit ? -limit : value; }

// The file weights that multiply a score or the scale trace (in 1/256).
std::vector<i32*> ScaleWeights() {
  EvalWeights& w = eval_weights;
  // Besides these, every element of drawish_scale and ending_scale is added. ClampFileWeights
  // bounds all of them by VALUES_SCALE_LIMIT after the general weight clamp.
  std::vector<i32*> s = {&w.scale_opposite_bishops_pawn_gap, &w.scale_opposite_bishops,
                         &w.scale_opposite_bishops_positional, &w.scale_opposite_bishops_rooks_material,
                         &w.scale_pawns_before_king, &w.scale_pawn_pieces_bishop_winning, &w.scale_pawn_pieces_bishop,
                         &w.scale_pawn_pieces_winning, &w.scale_pawn_pieces, &w.scale_lone_pawn_king_in_front,
                         &w.scale_lone_pawn, &w.scale_two_against_one_pawns_only, &w.scale_two_against_one_passer,
                         &w.scale_two_against_one, &w.scale_rook_pawn_rook_file, &w.scale_rook_pawn_knight_file,
                         &w.scale_rook_pawn_centre, &w.scale_rook_pawn_unsupported, &w.scale_pawnless_equal,
                         &w.scale_queen_minor_vs_queen, &w.scale_rook_vs_rook, &w.scale_two_minors_vs_rook,
                         &w.scale_rook_bishop_vs_rook_edge, &w.scale_rook_bishop_vs_rook,
                         &w.scale_rook_knight_vs_rook_edge, &w.scale_rook_knight_vs_rook, &w.scale_rook_vs_bishop,
                         &w.scale_rook_vs_knight, &w.scale_two_minors_vs_bishop, &w.scale_bishops_vs_knight,
                         &w.scale_two_minors_vs_knight, &w.scale_minor_vs_minor, &w.scale_two_minors_vs_two_minors,
                         &w.scale_rook_minor_vs_two_minors, &w.shelter_queenless_scale};
  for (i32& x : w.drawish_scale) s.push_back(&x);
  for (i32& x : w.ending_scale) s.push_back(&x);
  return s;
}

// Reads one signed decimal number after optional white space, as "%d" does.
// Numbers beyond 32 bits are clamped. Returns false at the end of the text or
// at anything that is not a number.
bool ReadNumber(const std::string& text, size_t& pos, i32& out) {
  while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) pos++;
  // pos has already moved past the white space even if the number then fails; p moves on alone, so
  // pos reaches the number's end only on success.
  size_t p = pos;
  bool negative = false;
  // A sign must be followed directly by a digit: "+" or "- 5" fails at the check below.
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
  if (p >= text.size() || text[p] < '0' || text[p] > '9') return false;
  i64 value = 0;
  // Once value passes 2^32, digits are still consumed but no longer added, which keeps the i64
  // from overflowing. Example: "99999999999" stops growing early and is clamped to INT32_MAX
  // below.
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; p++)
    if (value <= i64(1) << 32) value = value * 10 + (text[p] - '0');
  // The clamps make the result symmetric in treatment, but the negative side can reach INT32_MIN.
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  if (value < INT32_MIN) value = INT32_MIN;
  out = i32(value);
  // Example: in "  -12x" the call returns -12 with pos at 'x', and the next call fails there.
  pos = p;
  return true;
}

// Piece counts of one side written as letters Q, R, B, N, optionally followed
// by "+nP"; "-" is no piece.
struct Side {
  i32 q = 0, r = 0, b = 0, n = 0, p = 0;
};

// Letters before '+' are counted; any other character, such as "-", is skipped. "QRRBBNN+8" gives
// q=1, r=2, b=2, n=2, p=8.
constexpr Side ParseSide(const char* s) {
  Side side;
  for (; *s && *s != '+'; s++) {
    if (*s == 'Q') side.q++;
    if (*s == 'R') side.r++;
    if (*s == 'B') side.b++;
    if (*s == 'N') side.n++;
  }
  // Only one digit follows '+', so the pawn count runs from 0 to 9.
  if (*s == '+') side.p = s[1] - '0';
  return side;
}

// This uses the same place values as the material block in FileLayout. Example: white "N" against
// black "B" gives 54 + 3 = 57.
constexpr i32 PairIndex(const Side& w, const Side& b) {
  return w.q * 1458 + w.r * 486 + w.b * 162 + w.n * 54 + b.q * 27 + b.r * 9 + b.b * 3 + b.n;
}

// A mixed radix in which each pawn count takes nine places (b.n * 9, w.p * 486) and each piece
// count two or three. Example: white "R+1" against black "R+0" gives 39366 + 486 + 81 = 39933.
constexpr i32 PawnIndex(const Side& w, const Side& b) {
  return w.q * 118098 + w.r * 39366 + w.b * 13122 + w.n * 4374 + w.p * 486 + b.q * 243 + b.r * 81 + b.b * 27 +
         b.n * 9 + b.p;
}

struct PawnDiffSetting {
  const char* white;
  const char* black;
  i32 fewer_or_equal;  // pawn_diff_coeff[0]: black has no more pawns than white
  i32 more;            // pawn_diff_coeff[1]: black has more pawns
};

// The strings name only pieces. Each row indexes both coefficient arrays by PairIndex and is added
// to what the file left there; the file itself never writes these arrays, so after the clearing
// they hold exactly these sums.
constexpr PawnDiffSetting kPawnDiff[] = {
    {"-", "-", 108, 108},          {"-", "N", 0, -1},             {"N", "-", -1, 0},
    {"N", "N", 34, 34},            {"N", "B", 30, 30},            {"B", "N", 30, 30},
    {"B", "B", 36, 36},            {"B", "R", -3, 0},             {"R", "B", 0, -3},
    {"R", "BN", 0, 3},             {"BN", "R", 3, 0},             {"BN", "NN", 5, 1},
    {"NN", "BN", 1, 5},            {"BN", "BN", 28, 28},          {"RR", "Q", -1, 0},
    {"Q", "RR", 0, -1},            {"Q", "R", -13, -13},          {"R", "Q", -13, -13},
    {"Q", "RB", 9, -9},            {"RB", "Q", -9, 9},            {"Q", "QN", -3, -1},
    {"QN", "Q", -1, -3},           {"Q", "QB", -1, -3},           {"QB", "Q", -3, -1},
    {"QN", "QB", 2, 1},            {"QB", "QN", 1, 2},            {"QB", "QR", 1, 0},
    {"QB", "QB", 2, 2},            {"QBN", "QBB", 0, -3},         {"QBB", "QBN", -3, 0},
    {"QR", "QB", 0, 1},            {"QR", "QRN", -3, 6},          {"QRN", "QR", 6, -3},
    {"QR", "QRB", -5, -2},         {"QRB", "QR", -2, -5},         {"QRN", "QRR", 0, -1},
    {"QRR", "QRN", -1, 0},         {"QRR", "QRRB", -5, -1},       {"QRRB", "QRR", -1, -5},
    {"RB", "RBN", 0, 5},           {"RBN", "RB", 5, 0},           {"RBN", "RRN", 4, -8},
    {"RRN", "RBN", -8, 4},         {"RBN", "RNN", 7, 6},          {"RNN", "RBN", 6, 7},
    {"RNN", "RBB", -5, 0},         {"RBB", "RNN", 0, -5},         {"RRNN", "RRBN", 2, 0},
    {"RRBN", "RRNN", 0, 2},        {"RRBB", "RRBB", 2, 2},        {"RRBNN", "RRBBN", 1, 0},
    {"RRBBN", "RRBNN", 0, 1},      {"QRBN", "QRRN", -6, 0},       {"QRRN", "QRBN", 0, -6},
    {"QRBN", "QRNN", 1, 0},        {"QRNN", "QRBN", 0, 1},        {"QRBN", "QRRB", -1, -1},
    {"QRRB", "QRBN", -1, -1},      {"QRRN", "QRBB", -2, 8},       {"QRBB", "QRRN", 8, -2},
    {"QRBB", "QRRB", 1, -16},      {"QRRB", "QRBB", -16, 1},      {"QRRB", "QRRBN", -2, -6},
    {"QRRBN", "QRRB", -6, -2},     {"QRRBN", "QRBBN", -1, -1},    {"QRBBN", "QRRBN", -1, -1},
    {"QRRNN", "QRRNN", 4, 4},      {"QRRBN", "QRRBBN", -3, 6},    {"QRRBBN", "QRRBN", 6, -3},
    {"QRRBBN", "QRRBBNN", -4, 9},  {"QRRBBNN", "QRRBBN", 9, -4},
};
// A row added or dropped by mistake stops the build here.
static_assert(sizeof(kPawnDiff) / sizeof(kPawnDiff[0]) == 71);

struct ConfigSetting {
  const char* white;
  const char* black;
  i32 value;
};

// These entries carry pawn counts and are indexed by PawnIndex; "+3" means no pieces and three
// pawns. Example: "R+0" against "R+1" lands at 39366 + 81 + 1 = 39448.
constexpr ConfigSetting kCorrection[] = {
    {"R+0", "R+1", 25},   {"R+1", "R+0", -25},  {"R+1", "R+2", 3},    {"R+2", "R+1", -3},
    {"+3", "+2", 12},     {"+2", "+3", -12},    {"RR+3", "RR+4", 5},  {"RR+4", "RR+3", -5},
    {"R+4", "R+5", 23},   {"R+5", "R+4", -23},  {"QRRBN+6", "QRRBB+5", 2},  {"QRRBB+5", "QRRBN+6", -2},
    {"QRRBNN+6", "QRRBBN+5", 1},    {"QRRBBN+5", "QRRBNN+6", -1},
    {"QRRBBNN+8", "QRRBBNN+7", 1},  {"QRRBBNN+7", "QRRBBNN+8", -1},
};

// Each item holds for both colour orders.
constexpr ConfigSetting kTimeScale[] = {
    {"QRRBBNN+8", "QRRBBNN+8", 340}, {"QRRBBNN+7", "QRRBBNN+7", 335}, {"QRRBBNN+7", "QRRBBNN+8", 391},
    {"QRRBBNN+6", "QRRBBNN+6", 308}, {"QRRBBNN+6", "QRRBBNN+7", 348}, {"QRRBBN+8", "QRRBBN+8", 329},
    {"QRRBBN+7", "QRRBBN+7", 325},   {"QRRBBN+6", "QRRBBN+6", 297},   {"QRRBBN+5", "QRRBBN+5", 305},
    {"QRRBBN+6", "QRRBBN+7", 323},   {"QRRBBN+5", "QRRBBN+6", 295},   {"QRRBNN+7", "QRRBBN+7", 334},
    {"QRRBNN+8", "QRRBBN+8", 339},   {"QRRBNN+6", "QRRBBN+6", 318},   {"QRRBBN+6", "QRRBNN+7", 349},
    {"QRRBNN+8", "QRRBNN+8", 316},   {"QRRBNN+7", "QRRBNN+7", 302},   {"QRRBNN+6", "QRRBNN+6", 306},
    {"QRRBN+8", "QRRBN+8", 281},     {"QRRBN+7", "QRRBN+7", 308},     {"QRRBN+6", "QRRBN+6", 307},
    {"QRRBN+5", "QRRBN+5", 270},     {"QRRBN+6", "QRRBN+7", 314},     {"QRRBN+5", "QRRBN+6", 322},
    {"QRRBB+7", "QRRBN+7", 327},     {"QRRBB+6", "QRRBN+6", 320},     {"QRRBB+7", "QRRBB+7", 263},
    {"QRRBB+6", "QRRBB+6", 288},     {"QRRNN+7", "QRRBN+7", 334},     {"QRRB+7", "QRRB+7", 300},
    {"QRRB+6", "QRRB+6", 285},       {"QRRB+5", "QRRB+5", 277},       {"QRRB+6", "QRRN+6", 310},
    {"QRRB+7", "QRRN+7", 311},       {"QRRN+7", "QRRN+7", 245},       {"QRRN+6", "QRRN+6", 266},
    {"QRR+6", "QRR+6", 253},         {"QRBN+6", "QRBN+6", 266},       {"QRB+5", "QRB+5", 248},
    {"QRB+6", "QRB+6", 217},         {"QR+4", "QR+4", 177},           {"QR+5", "QR+5", 163},
    {"Q+3", "Q+3", 94},              {"RRBBNN+7", "RRBBNN+7", 354},   {"RRBBNN+6", "RRBBNN+6", 237},
    {"RRBBN+7", "RRBBN+7", 251},     {"RRBBN+6", "RRBBN+6", 270},     {"RRBBN+7", "RRBNN+7", 296},
    {"RRBN+7", "RRBN+7", 225},       {"RRBN+6", "RRBN+6", 240},       {"RRBN+5", "RRBN+5", 246},
    {"RRBB+6", "RRBN+6", 258},       {"RRB+6", "RRB+6", 201},         {"RRB+5", "RRB+5", 207},
    {"RRN+6", "RRB+6", 257},         {"RBN+6", "RBN+6", 273},         {"RBN+5", "RBN+5", 230},
    {"RB+6", "RB+6", 235},           {"RB+5", "RB+5", 179},           {"RB+4", "RB+4", 171},
    {"RB+3", "RB+3", 143},           {"RB+2", "RB+2", 107},           {"RB+4", "RB+5", 195},
    {"RB+3", "RB+4", 159},           {"RB+2", "RB+3", 153},           {"RB+5", "RN+5", 214},
    {"RB+4", "RN+4", 191},           {"RB+3", "RN+3", 150},           {"R+5", "R+5", 191},
    {"R+4", "R+4", 172},             {"R+3", "R+3", 143},             {"R+2", "R+2", 126},
    {"R+1", "R+1", 74},              {"R+4", "R+5", 182},             {"R+3", "R+4", 156},
    {"R+2", "R+3", 164},             {"R+1", "R+2", 117},             {"R+1", "R+3", 99},
    {"R+0", "R+1", 117},             {"R+0", "R+2", 110},             {"+3", "+3", 236},
};
// The count is fixed here just as for kPawnDiff.
static_assert(sizeof(kTimeScale) / sizeof(kTimeScale[0]) == 81);

void ApplyFixedMaterialSettings(i32* pawnDiffCoeff0, i32* pawnDiffCoeff1, i32* materialCorrection,
                                i32* materialTimeScale) {
  // Additions: repeated pairs would sum.
  for (const PawnDiffSetting& s : kPawnDiff) {
    const i32 i = PairIndex(ParseSide(s.white), ParseSide(s.black));
    pawnDiffCoeff0[i] += s.fewer_or_equal;
    pawnDiffCoeff1[i] += s.more;
  }
  // Corrections also add on top of the zeroes written by LoadValuesFromFile.
  for (const ConfigSetting& s : kCorrection)
    materialCorrection[PawnIndex(ParseSide(s.white), ParseSide(s.black))] += s.value;
  // Time scales overwrite the default of 256 for both colour orders. For a symmetric pair both
  // writes hit the same cell, and a later row for the same pair replaces an earlier one.
  for (const ConfigSetting& s : kTimeScale) {
    const Side a = ParseSide(s.white), b = ParseSide(s.black);
    materialTimeScale[PawnIndex(a, b)] = s.value;
    materialTimeScale[PawnIndex(b, a)] = s.value;
  }
}

// Returns false only when the file cannot be opened. Otherwise the whole content is appended to
// text in 64 KiB chunks until fread returns 0.
bool ReadWholeFile(const char* fileName, std::string& text) {
  FILE* f = OpenFile(fileName, "r");
  if (!f) return false;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  return true;
}

}  // namespace

bool LoadValuesFromFile(const char* fileName, i32* materialBlock, i32* pawnDiffCoeff0, i32* pawnDiffCoeff1,
                        i32* materialCorrection, i32* materialTimeScale) {
  EvalWeights& w = eval_weights;
  // Cleared whether or not the file can be read.
  w.imbalance_base = w.imbalance_two_minors_vs_rook = w.imbalance_minors_vs_queen = 0;
  w.imbalance_exchange = w.imbalance_exchange_queen = w.imbalance_queen_vs_rooks = 0;
  w.imbalance_base_endgame = w.imbalance_two_minors_vs_rook_endgame = w.imbalance_minors_vs_queen_endgame = 0;
  w.imbalance_exchange_endgame = w.imbalance_exchange_queen_endgame = w.imbalance_queen_vs_rooks_endgame = 0;
  // All eight type slots are cleared, although the file fills only five types.
  for (i32 t = 0; t < 8; t++) w.material_value_opening[t] = w.material_value_endgame[t] = 0;
  // The time scales start at 256 and the corrections at 0, so positions with no fixed entry keep
  // these values.
  for (i32 i = 0; i < MATERIAL_BLOCK_SIZE; i++) materialBlock[i] = pawnDiffCoeff0[i] = pawnDiffCoeff1[i] = 0;
  for (i32 i = 0; i < MATERIAL_PAWN_INDEX_SIZE; i++) {
    materialCorrection[i] = 0;
    materialTimeScale[i] = 256;
  }

  std::string text;
  // On failure the function returns before the fixed settings are applied and before the danger
  // and shelter multiplier tables are refilled; only the clearing above has happened.
  if (!ReadWholeFile(fileName, text)) {
    std::fputs("Error loading values.txt\n", stdout);
    std::fflush(stdout);
    return false;
  }

  // A short or malformed file leaves every later destination as it was.
  const std::vector<i32*> layout = FileLayout(materialBlock);
  size_t pos = 0;
  for (i32* destination : layout) {
    i32 value;
    // Loading stops at the first token that is not a number, and a file with more numbers than the
    // layout has entries leaves the rest unread.
    if (!ReadNumber(text, pos, value)) break;
    // A null destination still consumes its number, so later numbers stay aligned.
    if (destination) *destination = value;
  }

  // This runs after the file values are in place, so the fixed rows add to or overwrite them.
  ApplyFixedMaterialSettings(pawnDiffCoeff0, pawnDiffCoeff1, materialCorrection, materialTimeScale);
  // All 128 entries are written: indices 0..51 come from the head, and every later index repeats
  // the last head value.
  for (i32 i = 0; i < 128; i++) w.danger_table[i] = kLoadedDangerHead[i < 52 ? i : 51];
  for (i32 i = 0; i < 64; i++) w.shelter_mult_table[i] = i < 16 ? kLoadedShelterMultHead[i] : 28;
  return true;
}

void ClampFileWeights(i32* materialBlock) {
  // Every non-null destination, the whole material block included, is bounded by
  // VALUES_WEIGHT_LIMIT.
  for (i32* destination : FileLayout(materialBlock))
    if (destination) *destination = ClampWeight(*destination, VALUES_WEIGHT_LIMIT);
  // The scale weights are bounded a second time, now by VALUES_SCALE_LIMIT.
  for (i32* scale : ScaleWeights()) *scale = ClampWeight(*scale, VALUES_SCALE_LIMIT);
  // A series ratio above one would grow its table without bound.
  for (i32* ratio : {&eval_weights.knight_mobility_penalty_ratio, &eval_weights.bishop_mobility_penalty_ratio})
    *ratio = ClampWeight(*ratio, VALUES_SERIES_RATIO_LIMIT);
}

bool LoadValues(i32* materialBlock, i32* pawnDiffCoeff0, i32* pawnDiffCoeff1, i32* materialCorrection,
                i32* materialTimeScale) {
  const bool read = LoadValuesFromFile("values.txt", materialBlock, pawnDiffCoeff0, pawnDiffCoeff1,
                                       materialCorrection, materialTimeScale);
  // The clamp runs whether or not the file was read, so weights left from before a failed load
  // pass through the same bounds.
  ClampFileWeights(materialBlock);
  return read;
}

void LoadEvalParameters() {
  // std::vector value-initialises its elements, so every array starts at zero. They live only
  // until BuildMaterialTable has used them.
  std::vector<i32> materialBlock(MATERIAL_BLOCK_SIZE), pawnDiff0(MATERIAL_BLOCK_SIZE),
      pawnDiff1(MATERIAL_BLOCK_SIZE), correction(MATERIAL_PAWN_INDEX_SIZE), timeScale(MATERIAL_PAWN_INDEX_SIZE);
  // The material table is built whether or not values.txt was read.
  LoadValues(materialBlock.data(), pawnDiff0.data(), pawnDiff1.data(), correction.data(), timeScale.data());
  BuildMaterialTable(materialBlock.data(), pawnDiff0.data(), pawnDiff1.data(), correction.data(),
                     timeScale.data());
}
