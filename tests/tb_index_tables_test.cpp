// The shared tables of the tablebase index scheme: folds, king-pair numbers,
// enumeration ranks and counts, and the offset totals with their check values.
#include <gtest/gtest.h>

#include "tablebases/index_tables.h"

namespace {

// Square number of a name, with a1 = 0 and files counted first: "e4" gives 4 + 8 * 3 = 28. Only
// the first two characters are read.
constexpr i32 Sq(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// Fixture for the tests that read the enumeration tables. They are built once before the suite,
// while the TbIndexStaticTables tests read their tables with no build at all.
class TbIndexTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitEnumerationTables(); }
};

TEST(TbIndexStaticTables, FoldsAndDiagonals) {
  const char* triangle[] = {"a1", "b1", "c1", "d1", "b2", "c2", "d2", "c3", "d3", "d4"};
  int inTriangle = 0;
  // Summing the flags over all 64 squares catches a stray flag outside the ten listed squares,
  // which the per-square checks below would miss.
  for (i32 sq = 0; sq < 64; ++sq) inTriangle += tb_in_triangle[sq];
  EXPECT_EQ(inTriangle, 10);
  for (const char* s : triangle) EXPECT_EQ(tb_in_triangle[Sq(s)], 1) << s;
  EXPECT_EQ(tb_fold_file[Sq("d5")], 0u);
  EXPECT_EQ(tb_fold_file[Sq("e1")], 7u);
  // Read as XOR masks, the expected values bring these squares into the a1–d4 quadrant: e4 (28)
  // XOR 7 is d4 (27), d5 (35) XOR 56 is d4, and h8 (63) XOR 63 is a1.
  EXPECT_EQ(tb_fold_quadrant[Sq("d4")], 0u);
  EXPECT_EQ(tb_fold_quadrant[Sq("e4")], 7u);
  EXPECT_EQ(tb_fold_quadrant[Sq("d5")], 56u);
  EXPECT_EQ(tb_fold_quadrant[Sq("h8")], 63u);
  for (const char* s : {"a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"}) EXPECT_EQ(tb_off_diagonal[Sq(s)], 0) << s;
  EXPECT_EQ(tb_off_diagonal[Sq("b1")], 1);
  EXPECT_EQ(tb_on_or_below_diagonal[Sq("h1")], 1);
  EXPECT_EQ(tb_on_or_below_diagonal[Sq("c3")], 1);
  EXPECT_EQ(tb_on_or_below_diagonal[Sq("a2")], 0);
  // Reflection swaps file and rank: b1 (1) goes to a2 (8), and h5 (39) goes to e8 (60).
  EXPECT_EQ(tb_reflect_diagonal[Sq("b1")], u32(Sq("a2")));
  EXPECT_EQ(tb_reflect_diagonal[Sq("h5")], u32(Sq("e8")));
  EXPECT_EQ(tb_colour_flip[0], 0u);
  EXPECT_EQ(tb_colour_flip[1], 56u);
}

TEST(TbIndexStaticTables, KingPairNumbers) {
  // The first king is the outer loop and the second runs in ascending square order, skipping equal
  // and touching squares. After a1 the first partner is c1 (0). h8 is 59 because a1, b1, a2 and b2
  // leave 60 squares, so b1 with its first partner d1 goes on at 60.
  EXPECT_EQ(tb_kingpair_pawns[Sq("a1")][Sq("c1")], 0);
  EXPECT_EQ(tb_kingpair_pawns[Sq("a1")][Sq("d1")], 1);
  EXPECT_EQ(tb_kingpair_pawns[Sq("a1")][Sq("h8")], 59);
  EXPECT_EQ(tb_kingpair_pawns[Sq("b1")][Sq("d1")], 60);
  // Without pawns, a1 on the diagonal keeps its partner on or below the diagonal. The 36 such
  // squares less a1, b1 and b2 leave 33, numbered 0 to 32, so b1 with d1 follows at 33.
  EXPECT_EQ(tb_kingpair_pawnless[Sq("a1")][Sq("c1")], 0);
  EXPECT_EQ(tb_kingpair_pawnless[Sq("a1")][Sq("h8")], 32);
  EXPECT_EQ(tb_kingpair_pawnless[Sq("b1")][Sq("d1")], 33);
  // Check values of the worked index examples.
  EXPECT_EQ(tb_kingpair_pawns[Sq("a8")][Sq("g1")], 1578);
  EXPECT_EQ(tb_kingpair_pawnless[Sq("c3")][Sq("g6")], 372);
  EXPECT_EQ(tb_kingpair_pawnless[Sq("d2")][Sq("g5")], 321);

  int pawnPairs = 0, pawnlessPairs = 0, maxPawn = -1, maxPawnless = -1;
  for (i32 a = 0; a < 64; ++a)
    for (i32 b = 0; b < 64; ++b) {
      if (tb_kingpair_pawns[a][b] != TB_NO_KING_PAIR) ++pawnPairs, maxPawn = std::max<int>(maxPawn, tb_kingpair_pawns[a][b]);
      if (tb_kingpair_pawnless[a][b] != TB_NO_KING_PAIR)
        ++pawnlessPairs, maxPawnless = std::max<int>(maxPawnless, tb_kingpair_pawnless[a][b]);
    }
  // A count of 1806 with a largest number of 1805 (462 and 461 without pawns) shows that no number
  // lies outside 0 to count - 1.
  EXPECT_EQ(pawnPairs, 1806);
  EXPECT_EQ(maxPawn, 1805);
  EXPECT_EQ(pawnlessPairs, 462);
  EXPECT_EQ(maxPawnless, 461);
  // Touching or equal kings and the cells off the fold have no number.
  EXPECT_EQ(tb_kingpair_pawns[Sq("a1")][Sq("b2")], TB_NO_KING_PAIR);
  EXPECT_EQ(tb_kingpair_pawns[Sq("a1")][Sq("a1")], TB_NO_KING_PAIR);
  EXPECT_EQ(tb_kingpair_pawns[Sq("e1")][Sq("a8")], TB_NO_KING_PAIR);
  EXPECT_EQ(tb_kingpair_pawnless[Sq("c3")][Sq("c6")], TB_NO_KING_PAIR);  // above the diagonal
  EXPECT_NE(tb_kingpair_pawnless[Sq("c2")][Sq("c6")], TB_NO_KING_PAIR);
}

TEST_F(TbIndexTables, EnumerationCounts) {
  // Squares 0 to 7 are the first rank. A king there takes none of the 48 pawn squares of ranks 2
  // to 7, and none of them is lost to a check.
  for (i32 k = 0; k < 8; ++k) EXPECT_EQ(enum_count[CLASS_P][k], 48) << k;
  EXPECT_EQ(enum_count[CLASS_P][Sq("a3")], 46);
  // With the king on e5, the 48 squares lose e5 itself and the two pawn-check squares d4 and f4
  // below it, leaving 45. A knight against a king on d4 loses d4 and its eight knight squares,
  // leaving 55.
  EXPECT_EQ(enum_count[CLASS_P][Sq("e5")], 45);
  EXPECT_EQ(enum_count[CLASS_N][Sq("a1")], 61);
  EXPECT_EQ(enum_count[CLASS_N][Sq("d4")], 55);
  EXPECT_EQ(enum_count[CLASS_Q][Sq("a1")], 60);
  EXPECT_EQ(enum_count[CLASS_Q][Sq("d4")], 55);
  EXPECT_EQ(enum_count[CLASS_p][Sq("a3")], 47);
  // Ranks count the allowed squares in ascending order.
  EXPECT_EQ(enum_rank[CLASS_N][Sq("g6")][Sq("f5")], 34);
  EXPECT_EQ(enum_rank[CLASS_N][Sq("g6")][Sq("a8")], 51);
  EXPECT_EQ(enum_rank[CLASS_B][Sq("g5")][Sq("f8")], 56);
  EXPECT_EQ(enum_rank[CLASS_N][Sq("g5")][Sq("h1")], 7);
  EXPECT_EQ(enum_rank[CLASS_Q][Sq("b6")][Sq("h4")], 31);
  EXPECT_EQ(enum_rank[CLASS_B][Sq("b6")][Sq("b8")], 52);
  EXPECT_EQ(enum_rank[CLASS_R][Sq("a1")][Sq("e7")], 49);
  EXPECT_EQ(enum_rank[CLASS_N][Sq("e3")][Sq("h5")], 30);
  EXPECT_EQ(enum_count[CLASS_N][Sq("e3")], 55);
  EXPECT_EQ(enum_rank[CLASS_P][Sq("d8")][Sq("e4")], 20);
  EXPECT_EQ(enum_rank[CLASS_N][Sq("d8")][Sq("f3")], 21);
  EXPECT_EQ(enum_rank[CLASS_P][Sq("a1")][Sq("a1")], ENUM_NOT_ALLOWED);  // not tried
  EXPECT_EQ(enum_rank[CLASS_P][Sq("e5")][Sq("d4")], ENUM_NOT_ALLOWED);  // pawn check
  EXPECT_EQ(enum_rank[CLASS_N][Sq("e3")][Sq("c2")], ENUM_NOT_ALLOWED);  // knight check
  EXPECT_EQ(enum_rank[CLASS_B][Sq("e3")][Sq("e4")], 24);  // orthogonal contact is allowed to a bishop
  EXPECT_EQ(enum_rank[CLASS_R][Sq("e3")][Sq("d4")], 23);  // diagonal contact is allowed to a rook
  // Below e5 (36) lie 28 squares of ranks 2 to 7. Only d4 is removed from them, which gives 27.
  EXPECT_EQ(enum_rank[CLASS_p][Sq("d4")][Sq("e5")], 27);  // p excludes the king square only
}

// The second index of these arrays is the king-pair number, so 372 and 321 here are the pairs
// c3-g6 and d2-g5 checked earlier.
TEST_F(TbIndexTables, OffsetTotals) {
  EXPECT_EQ(enum_total1[CLASS_p], 84012u);
  EXPECT_EQ(enum_total1[CLASS_P], 81664u);
  EXPECT_EQ(enum_total1[CLASS_N], 102748u);
  EXPECT_EQ(enum_total1[CLASS_B], 106500u);
  EXPECT_EQ(enum_total1[CLASS_R], 105684u);
  EXPECT_EQ(enum_total1[CLASS_Q], 100212u);
  EXPECT_EQ(enum_total1_pawnless[CLASS_N], 26282u);
  EXPECT_EQ(enum_total1_pawnless[CLASS_B], 27243u);
  EXPECT_EQ(enum_total1_pawnless[CLASS_R], 27036u);
  EXPECT_EQ(enum_total1_pawnless[CLASS_Q], 25635u);
  EXPECT_EQ(enum_total2_pawnless[CLASS_N][CLASS_N], 735304u);
  EXPECT_EQ(enum_total2[CLASS_P][CLASS_P], 1806671u);
  EXPECT_EQ(enum_total2[CLASS_p][CLASS_p], 1912372u);
  // Group totals quoted with the 5- and 6-man tables.
  EXPECT_EQ(enum_total2_pawnless[CLASS_B][CLASS_N], 1550621u);
  EXPECT_EQ(enum_total2_pawnless[CLASS_R][CLASS_B], 1594560u);
  EXPECT_EQ(enum_total2_pawnless[CLASS_Q][CLASS_Q], 699072u);
  EXPECT_EQ(enum_total3[CLASS_P][CLASS_P][CLASS_P], 26061704u);
  EXPECT_EQ(enum_total3[CLASS_p][CLASS_p][CLASS_p], 28388716u);
  EXPECT_EQ(enum_total3_pawnless[CLASS_Q][CLASS_R][CLASS_R], 43177698u);
  EXPECT_EQ(enum_total3[CLASS_Q][CLASS_Q][CLASS_P], 123694264u);
  // Offsets quoted by the worked examples.
  EXPECT_EQ(enum_offsets2[CLASS_P][CLASS_P][229], 234856u);
  EXPECT_EQ(enum_offsets3[CLASS_B][CLASS_N][CLASS_P][225], 34363770u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_N][CLASS_N][372], 589770u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_B][CLASS_N][321], 1073509u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_N][CLASS_N][321], 508164u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_Q][CLASS_B][409], 1338128u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_R][CLASS_B][347], 1196292u);
  EXPECT_EQ(enum_offsets2_pawnless[CLASS_B][CLASS_N][248], 830155u);
  EXPECT_EQ(enum_offsets2[CLASS_N][CLASS_P][229], 594336u);
  EXPECT_EQ(enum_offsets2[CLASS_P][CLASS_P][171], 175389u);
  EXPECT_EQ(enum_offsets1[CLASS_N][1755], 99864u);
  // The offsets rise with the pair number and start at 0.
  EXPECT_EQ(enum_offsets1[CLASS_P][0], 0u);
  // A strict rise over every pawn pair means each king pair adds at least one placement.
  for (u32 pair = 1; pair < TB_PAWN_KING_PAIRS; ++pair)
    ASSERT_GT(enum_offsets1[CLASS_P][pair], enum_offsets1[CLASS_P][pair - 1]);
  // Combinations other than those built stay empty.
  EXPECT_EQ(enum_offsets2[CLASS_N][CLASS_p], nullptr);
  EXPECT_EQ(enum_offsets1_pawnless[CLASS_P], nullptr);
  EXPECT_EQ(enum_total2[CLASS_P][CLASS_N], 0u);
}

// An unchanged pointer after a second call shows the tables are neither rebuilt nor reallocated.
TEST_F(TbIndexTables, InitRunsOnce) {
  const u32* before = enum_offsets1[CLASS_Q];
  InitEnumerationTables();
  EXPECT_EQ(enum_offsets1[CLASS_Q], before);
  EXPECT_TRUE(EnumerationTablesBuilt());
}

}  // namespace
