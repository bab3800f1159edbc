// The compiled weight block: consistent working tables and the tuning table.
#include <cstring>
#include <map>
#include <string>

#include "tests/weights_test_util.h"

namespace {

using WeightBlock = WeightsFixture;

// Building the working tables from a copy of the compiled defaults must change no byte, memcmp
// comparing the whole struct. Rebuilding chained_pawn_table must also reproduce its compiled
// contents.
TEST_F(WeightBlock, CompiledWorkingTablesEqualTheTablesBuiltFromTheirSources) {
  EvalWeights built = default_eval_weights;
  BuildWorkingTables(built);
  EXPECT_EQ(std::memcmp(&built, &default_eval_weights, sizeof built), 0);

  i32 compiledChain[64];
  // The compiled table is saved first because BuildChainedPawnTable overwrites it in place.
  std::memcpy(compiledChain, chained_pawn_table, sizeof compiledChain);
  BuildChainedPawnTable();
  for (i32 sq = 0; sq < 64; sq++) EXPECT_EQ(chained_pawn_table[sq], compiledChain[sq]) << sq;
}

TEST_F(WeightBlock, ChainedPawnTableFollowsTheTunedArraysByOwnRank) {
  // Each tuned array gets its own band of values (100+i, 200+i, 300+i, 400+i), so every expected
  // entry shows which array and which index were used.
  for (i32 i = 0; i < 8; i++) {
    eval_weights.chained_pawn_ah[i] = 100 + i;
    eval_weights.chained_pawn_bg[i] = 200 + i;
    eval_weights.chained_pawn_cf[i] = 300 + i;
    eval_weights.chained_pawn_de[i] = 400 + i;
  }
  BuildChainedPawnTable();
  const i32 pairBase[8] = {100, 200, 300, 400, 400, 300, 200, 100};
  for (i32 sq = 0; sq < 64; sq++) {
    const i32 ownRank = 8 - (sq >> 3);  // of a BLACK pawn, 1 = its first rank
    // Ranks 3 to 7 read index ownRank - 3 and the other ranks stay 0. For example, sq 20 has
    // ownRank 8 - 2 = 6 and file index 4, which maps to the de array, so the expected value is 400
    // + 3 = 403.
    const i32 expected = ownRank >= 3 && ownRank <= 7 ? pairBase[sq & 7] + ownRank - 3 : 0;
    EXPECT_EQ(chained_pawn_table[sq], expected) << sq;
  }
}

TEST_F(WeightBlock, ResetRestoresTheCompiledBlock) {
  // One scalar, one array element and one entry of the derived table are changed, so the reset
  // must restore both the struct and the derived table.
  eval_weights.rook_on_seventh = 1;
  eval_weights.danger_table[100] = 3;
  chained_pawn_table[20] = 1234;
  ResetEvalWeights();
  EXPECT_EQ(std::memcmp(&eval_weights, &default_eval_weights, sizeof eval_weights), 0);
  // Square 20 has own rank 6 and file e, so it reads index 6 - 3 = 3.
  EXPECT_EQ(chained_pawn_table[20], 16);  // e3: chained_pawn_de[3]
}

TEST(TuneWeights, HasTheNamedWeightsInTuningOrder) {
  // The order starts with only indexes 6 and 7 of knight_opening_ah. Adding 3 × 8 for the other
  // opening pairs puts knight_endgame_ah[0] at entry 26.
  std::vector<std::string> names = {"knight_opening_ah[6]", "knight_opening_ah[7]"};
  auto run = [&names](const std::string& array, std::initializer_list<i32> indexes) {
    for (i32 i : indexes) names.push_back(array + "[" + std::to_string(i) + "]");
  };
  for (const char* pair : {"bg", "cf", "de"}) run(std::string("knight_opening_") + pair, {0, 1, 2, 3, 4, 5, 6, 7});
  for (const char* table : {"knight_endgame_", "king_opening_", "king_endgame_"})
    for (const char* pair : {"ah", "bg", "cf", "de"}) run(std::string(table) + pair, {0, 1, 2, 3, 4, 5, 6, 7});
  // The chained pawn entries go by index in the order 1, 0, 4, 3, 2, each across the four pairs.
  for (i32 i : {1, 0, 4, 3, 2})
    for (const char* pair : {"ah", "bg", "cf", "de"}) run(std::string("chained_pawn_") + pair, {i});
  run("supported_passed", {6, 5, 4, 3});
  run("supported_opponent_pieces_coeff", {0, 3, 5, 6, 8, 9, 10, 11, 12});
  run("supported_king_hor_coeff", {0, 1, 2, 3});
  run("supported_king_dist_diff_coeff", {4, 5, 6, 7, 8, 9});
  // The count is 26 + 96 + 20 + 4 + 9 + 4 + 6 = 165, so index 164 is the last
  // supported_king_dist_diff_coeff entry.
  ASSERT_EQ(names.size(), size_t(TUNE_WEIGHT_COUNT));
  EXPECT_STREQ(tune_weights[26].name, "knight_endgame_ah[0]");
  EXPECT_STREQ(tune_weights[164].name, "supported_king_dist_diff_coeff[9]");

  EvalWeights& w = eval_weights;
  // Maps each array name to its storage in eval_weights. An entry such as "supported_passed[6]"
  // must then point at w.supported_passed + 6.
  const std::map<std::string, i32*> arrays = {
      {"knight_opening_ah", w.knight_opening_ah}, {"knight_opening_bg", w.knight_opening_bg},
      {"knight_opening_cf", w.knight_opening_cf}, {"knight_opening_de", w.knight_opening_de},
      {"knight_endgame_ah", w.knight_endgame_ah}, {"knight_endgame_bg", w.knight_endgame_bg},
      {"knight_endgame_cf", w.knight_endgame_cf}, {"knight_endgame_de", w.knight_endgame_de},
      {"king_opening_ah", w.king_opening_ah},     {"king_opening_bg", w.king_opening_bg},
      {"king_opening_cf", w.king_opening_cf},     {"king_opening_de", w.king_opening_de},
      {"king_endgame_ah", w.king_endgame_ah},     {"king_endgame_bg", w.king_endgame_bg},
      {"king_endgame_cf", w.king_endgame_cf},     {"king_endgame_de", w.king_endgame_de},
      {"chained_pawn_ah", w.chained_pawn_ah},     {"chained_pawn_bg", w.chained_pawn_bg},
      {"chained_pawn_cf", w.chained_pawn_cf},     {"chained_pawn_de", w.chained_pawn_de},
      {"supported_passed", w.supported_passed},
      {"supported_opponent_pieces_coeff", w.supported_opponent_pieces_coeff},
      {"supported_king_hor_coeff", w.supported_king_hor_coeff},
      {"supported_king_dist_diff_coeff", w.supported_king_dist_diff_coeff}};
  for (i32 i = 0; i < TUNE_WEIGHT_COUNT; i++) {
    // ASSERT stops at the first entry out of order and reports it counting from 1.
    ASSERT_EQ(names[i], tune_weights[i].name) << "entry " << i + 1;
    const std::string name = names[i];
    const size_t bracket = name.find('[');
    i32* element = arrays.at(name.substr(0, bracket)) + std::stoi(name.substr(bracket + 1));
    EXPECT_EQ(tune_weights[i].weight, element) << name;
  }
}

}  // namespace
