// The material table: quoted entries, weight effects and colour symmetry.
#include "tests/weights_test_util.h"

namespace {

// Per-colour piece counts in the argument order of MaterialSignature, white before black for each
// piece type.
struct Counts {
  i32 wq, bq, wr, br, wb, bb, wn, bn, wp, bp;
};

// Reads the index as a mixed-radix number, lowest field first: radix 3 for the eight
// queen-to-knight counts (0..2) and radix 9 for the two pawn counts (0..8). START = 1 + 3*1 + 9*2
// + 27*2 + 81*2 + 243*2 + 729*2 + 2187*2 + 6561*8 + 59049*8 = 531436, which decodes back to its
// counts.
Counts Decode(i32 index) {
  Counts c;
  i32* fields[10] = {&c.wq, &c.bq, &c.wr, &c.br, &c.wb, &c.bb, &c.wn, &c.bn, &c.wp, &c.bp};
  for (i32 i = 0; i < 10; i++) {
    const i32 base = i < 8 ? 3 : 9;
    *fields[i] = index % base;
    index /= base;
  }
  return c;
}

// Index of the same material with each white count put in the black slot and each black count in
// the white slot, so applying it twice gives back the original index.
i32 SwappedIndex(i32 index) {
  const Counts c = Decode(index);
  return MaterialSignature(c.bq, c.wq, c.br, c.wr, c.bb, c.wb, c.bn, c.wn, c.bp, c.wp);
}

class MaterialTable : public WeightsFixture {
 protected:
  // The table of a start without values.txt.
  void BuildWithoutFile() {
    // Clear comes first because TwoQueensIgnoreTheScratchArrays shows that Build reads whatever
    // the scratch arrays hold.
    scratch_.Clear();
    scratch_.Build();
  }
  void LoadAndBuild(const TempValuesFile& file) {
    // A failed ASSERT_TRUE returns from this helper only, so Build is skipped but the calling test
    // goes on.
    ASSERT_TRUE(scratch_.Load(file.path()));
    scratch_.Build();
  }
  MaterialScratch scratch_;
};

// The check against 531436 below ties MaterialSignature to the layout that Decode assumes.
constexpr i32 START = MaterialSignature(1, 1, 2, 2, 2, 2, 2, 2, 8, 8);

TEST_F(MaterialTable, QuotedEntriesWithoutValuesFile) {
  BuildWithoutFile();
  EXPECT_EQ(START, 531436);

  // Index 0 has every count at zero: bare kings on both sides.
  const MaterialEntry& bare = material_table[0];
  EXPECT_EQ(bare.FlagsWhite, 3);
  EXPECT_EQ(bare.FlagsBlack, 3);
  EXPECT_EQ(bare.CurrentPhase, 256);
  EXPECT_EQ(bare.WhitePhase, 256);
  EXPECT_EQ(bare.BlackPhase, 256);
  EXPECT_EQ(bare.Value, 0);
  EXPECT_EQ(bare.TimeScale, 256);

  const MaterialEntry& start = material_table[START];
  EXPECT_EQ(start.CurrentPhase, 0);
  EXPECT_EQ(start.WhitePhase, 0);
  EXPECT_EQ(start.BlackPhase, 0);
  EXPECT_EQ(start.FlagsWhite, 0);
  EXPECT_EQ(start.FlagsBlack, 0);
  EXPECT_EQ(start.Value, 0);
  EXPECT_EQ(start.TimeScale, 256);

  const MaterialEntry& none = material_table[MATERIAL_INDEX_NONE];
  EXPECT_EQ(none.FlagsWhite, 0);
  EXPECT_EQ(none.FlagsBlack, 0);
  EXPECT_EQ(none.CurrentPhase, -1);
  EXPECT_EQ(none.WhitePhase, -1);
  EXPECT_EQ(none.BlackPhase, -1);
  EXPECT_EQ(none.Value, 0);
  EXPECT_EQ(none.TimeScale, 0);

  // Which material cannot win.
  struct Case {
    i32 wb, wn, wp;
    bool no_win;
  };
  // Black keeps a bare king. One knight, two knights or a lone bishop cannot win; a knight with a
  // pawn, bishop and knight, or two bishops can.
  for (const Case& c : {Case{0, 1, 0, true}, Case{0, 1, 1, false}, Case{0, 2, 0, true}, Case{1, 1, 0, false},
                        Case{1, 0, 0, true}, Case{2, 0, 0, false}}) {
    const MaterialEntry& e = material_table[MaterialSignature(0, 0, 0, 0, c.wb, 0, c.wn, 0, c.wp, 0)];
    EXPECT_EQ((e.FlagsWhite & MATERIAL_FLAG_NO_WIN) != 0, c.no_win) << c.wb << c.wn << c.wp;
  }

  // A lone knight with three pawns against the bare king: the lone-minor bonus.
  EXPECT_EQ(material_table[MaterialSignature(0, 0, 0, 0, 0, 0, 1, 0, 3, 0)].Value, -110);
}

TEST_F(MaterialTable, StartPositionTimeScaleAfterALoad) {
  TempValuesFile file;
  file.Write("");
  // An empty values file still moves the start entry's time scale from 256 to 340, without
  // changing its value.
  LoadAndBuild(file);
  EXPECT_EQ(material_table[START].TimeScale, 340);
  EXPECT_EQ(material_table[START].Value, 0);
}

TEST_F(MaterialTable, RookAgainstTwoMinorsTakesTheTwoMinorsTerm) {
  // White rook against black bishop and knight, no pawns: t = 20.
  const i32 index = MaterialSignature(0, 0, 1, 0, 0, 1, 0, 1, 0, 0);
  BuildWithoutFile();
  // -(rook_pawn_count_bonus[0] - (0 + 90)) from black's view.
  EXPECT_EQ(material_table[index].Value, 75);
  eval_weights.imbalance_two_minors_vs_rook = 10;
  BuildWithoutFile();
  EXPECT_EQ(material_table[index].Value, 85);
  eval_weights.imbalance_two_minors_vs_rook_endgame = 256;  // F2 = -1, weighted by t = 20
  BuildWithoutFile();
  // The endgame weight adds 20 here, the t of this material: 85 + 20 = 105.
  EXPECT_EQ(material_table[index].Value, 105);
}

TEST_F(MaterialTable, EndgameImbalanceWeighsAtMostTwentyFourOf256) {
  BuildWithoutFile();
  std::vector<i16> before(MATERIAL_TABLE_SIZE);
  for (i32 i = 0; i < MATERIAL_TABLE_SIZE; i++) before[i] = material_table[i].Value;
  eval_weights.imbalance_exchange_endgame += 256;
  BuildWithoutFile();
  i32 changed = 0;
  for (i32 i = 0; i < MATERIAL_TABLE_SIZE; i++) {
    const i32 diff = material_table[i].Value - before[i];
    // Every entry is checked; the changed count then rules out a weight that has no effect at all.
    ASSERT_LE(std::abs(diff), 24) << i;
    changed += diff != 0;
  }
  EXPECT_GT(changed, 0);
  // Rook against knight (F4 = +1 for white), t = 21.
  const i32 index = MaterialSignature(0, 0, 1, 0, 0, 0, 0, 1, 2, 2);
  EXPECT_EQ(material_table[index].Value - before[index], -21);
}

TEST_F(MaterialTable, TwoQueensIgnoreTheScratchArrays) {
  BuildWithoutFile();
  std::vector<MaterialEntry> clean(material_table, material_table + MATERIAL_TABLE_SIZE);
  // Distinct fillers make any read visible, and time_scale varies with the index so that a read at
  // any pawn index shows.
  std::fill(scratch_.block.begin(), scratch_.block.end(), 500);
  std::fill(scratch_.pawn_diff_0.begin(), scratch_.pawn_diff_0.end(), 7);
  std::fill(scratch_.pawn_diff_1.begin(), scratch_.pawn_diff_1.end(), 9);
  std::fill(scratch_.correction.begin(), scratch_.correction.end(), 1000);
  for (i32 i = 0; i < MATERIAL_PAWN_INDEX_SIZE; i++) scratch_.time_scale[i] = i % 1000;
  scratch_.Build();
  i32 checked = 0;
  for (i32 i = 0; i < MATERIAL_INDEX_NONE; i++) {
    const Counts c = Decode(i);
    if (c.wq < 2 && c.bq < 2) continue;
    ASSERT_EQ(material_table[i].Value, clean[i].Value) << i;
    ASSERT_EQ(material_table[i].TimeScale, 256) << i;
    checked++;
  }
  // 5 of the 9 queen-count pairs contain a 2, and each pairs with 3^6 * 9 * 9 = 59049 settings of
  // the other counts.
  EXPECT_EQ(checked, 5 * 59049);
  // Entries with at most one queen each do read them.
  EXPECT_NE(material_table[START].Value, clean[START].Value);
}

TEST_F(MaterialTable, EndingFlagsIgnoreTheEndingWeights) {
  BuildWithoutFile();
  std::vector<MaterialEntry> before(material_table, material_table + MATERIAL_TABLE_SIZE);
  eval_weights.ending_units = 0;
  eval_weights.ending_units_without_queen = 40;
  BuildWithoutFile();
  for (i32 i = 0; i < MATERIAL_TABLE_SIZE; i++) {
    ASSERT_EQ(material_table[i].FlagsWhite, before[i].FlagsWhite) << i;
    ASSERT_EQ(material_table[i].FlagsBlack, before[i].FlagsBlack) << i;
  }
  // Queen and rook (14 units) against rook: ENDING of the defender only while
  // the attacker has no queen.
  EXPECT_EQ(material_table[MaterialSignature(0, 0, 2, 1, 1, 0, 0, 0, 4, 4)].FlagsBlack & MATERIAL_FLAG_ENDING,
            MATERIAL_FLAG_ENDING);
  EXPECT_EQ(material_table[MaterialSignature(1, 0, 1, 1, 0, 0, 0, 0, 4, 4)].FlagsBlack & MATERIAL_FLAG_ENDING, 0);
}

// Runs over every index below the sentinel, so a single asymmetric entry fails the test.
void ExpectColourAntisymmetry() {
  i32 nonzero = 0;
  for (i32 i = 0; i < MATERIAL_INDEX_NONE; i++) {
    const MaterialEntry& a = material_table[i];
    const MaterialEntry& b = material_table[SwappedIndex(i)];
    ASSERT_EQ(a.Value, -b.Value) << i;
    ASSERT_EQ(a.FlagsWhite, b.FlagsBlack) << i;
    ASSERT_EQ(a.FlagsBlack, b.FlagsWhite) << i;
    ASSERT_EQ(a.WhitePhase, b.BlackPhase) << i;
    ASSERT_EQ(a.BlackPhase, b.WhitePhase) << i;
    ASSERT_EQ(a.CurrentPhase, b.CurrentPhase) << i;
    ASSERT_EQ(a.TimeScale, b.TimeScale) << i;
    nonzero += a.Value != 0;
  }
  // An all-zero table is trivially antisymmetric; requiring most values to be nonzero rules that
  // out.
  EXPECT_GT(nonzero, MATERIAL_INDEX_NONE / 2);
}

TEST_F(MaterialTable, SwappingColoursNegatesTheValueWithoutValuesFile) {
  BuildWithoutFile();
  ExpectColourAntisymmetry();
}

TEST_F(MaterialTable, SwappingColoursNegatesTheValueAfterALoad) {
  // Lines 1..2952: pawn and piece values, imbalance weights and an arbitrary
  // material block; the rest of the weights keep their compiled values.
  std::vector<i32> values;
  u32 seed = 12345;
  // A linear congruential step in wrapping u32 arithmetic. The result lies in -range..range, for
  // example one of 81 values for range 40.
  auto next = [&seed](i32 range) {
    seed = seed * 1103515245u + 12345u;
    return i32((seed >> 8) % u32(2 * range + 1)) - range;
  };
  for (i32 line = 1; line <= 36; line++) values.push_back(line <= 8 ? 60 + next(40) : next(400));
  for (i32 line = 37; line <= 2952; line++) values.push_back(next(300));
  TempValuesFile file;
  file.WriteNumbers(values);
  LoadAndBuild(file);
  ExpectColourAntisymmetry();
}

}  // namespace
