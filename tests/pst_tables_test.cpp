// Piece-square tables and the knight tables.
#include <gtest/gtest.h>

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/pst.h"
#include "eval/weights.h"
#include "tests/test_util.h"

namespace {

// The static flag builds the board and knight tables only once per test process, however many
// tests call this.
void InitTables() {
  static bool done = false;
  if (done) return;
  InitBoardTestTables();
  InitKnightDistance();
  InitKnightStopsPawn();
  done = true;
}

class PieceSquare : public ::testing::Test {
 protected:
  // Weights are reset and the tables expanded both before and after each test, so a test that
  // edits eval_weights leaves the compiled tables to later tests.
  void SetUp() override {
    InitTables();
    ResetEvalWeights();
    ExpandPieceSquareTables();
  }
  void TearDown() override {
    ResetEvalWeights();
    ExpandPieceSquareTables();
  }
};

// White halves with the compiled weights, rank 8 first, files a..d (e..h mirror).
constexpr i32 kKnightOpening[8][4] = {{-76, -28, -13, -16}, {-11, -8, 0, 7},     {-4, 6, 17, 25},
                                      {-5, 3, 15, 20},      {-10, -1, 10, 7},    {-20, -10, 1, 6},
                                      {-23, -35, -15, -10}, {-38, -42, -30, -25}};
constexpr i32 kKnightEndgame[8][4] = {{-40, -30, -20, -15}, {-30, -20, -10, -5}, {-20, -10, 0, 5},
                                      {-21, -5, 5, 10},     {-16, -5, 5, 10},    {-20, -10, 0, 5},
                                      {-27, -20, -10, -5},  {-39, -30, -20, -15}};
constexpr i32 kKingOpening[8][4] = {{-15, -21, -42, -34}, {-16, -24, -23, -48}, {-20, -13, -14, -21},
                                    {-9, -10, -15, -12},  {-6, -5, -7, -15},    {-1, 0, -7, -10},
                                    {9, 11, 9, -2},       {10, 19, 10, -1}};
constexpr i32 kKingEndgame[8][4] = {{-72, -48, -42, -24}, {-48, -22, -12, 0},  {-38, -12, 0, 11},
                                    {-23, 0, 12, 24},     {-24, -1, 12, 24},   {-36, -12, 0, 12},
                                    {-48, -24, -14, -2},  {-76, -48, -36, -30}};

TEST_F(PieceSquare, KnightAndKingHalvesMatchTheCompiledWeights) {
  struct Case {
    const i16* table;
    i32 type;
    // A pointer to rows of four, so expected[row][col] indexes the 8 by 4 halves above.
    const i32 (*expected)[4];
  };
  for (const Case& c : {Case{pst_opening, KNIGHT, kKnightOpening}, Case{pst_endgame, KNIGHT, kKnightEndgame},
                        Case{pst_opening, KING, kKingOpening}, Case{pst_endgame, KING, kKingEndgame}}) {
    // Only white entries are read here; black ones are checked by the mirror test.
    for (i32 sq = 0; sq < 64; sq++) {
      const i32 file = sq & 7, rank = sq >> 3;
      // Square 0 is a1, so 7 - rank counts ranks from 8, and files e..h fold onto d..a; g1 (sq 6)
      // reads row 7, column 1, which is -42 in the knight opening table.
      const i32 value = c.expected[7 - rank][file < 4 ? file : 7 - file];
      EXPECT_EQ(c.table[PstIndex(c.type, WHITE, sq)], value) << c.type << " " << sq;
    }
  }
}

TEST_F(PieceSquare, BlackHalfIsTheWhiteHalfMirroredAndEmptyTypesStayZero) {
  for (const i16* table : {pst_opening, pst_endgame}) {
    // All eight type slots are walked, including those with no table.
    for (i32 type = 0; type < 8; type++)
      for (i32 sq = 0; sq < 64; sq++) {
        // sq ^ 56 flips the rank (e2, 12, becomes e7, 52), so a black man reads the white value of
        // the square as seen from white's side.
        EXPECT_EQ(table[PstIndex(type, BLACK, sq)], table[PstIndex(type, WHITE, sq ^ 56)]) << type << " " << sq;
        // Every table of these pieces is symmetric between the a- and h-sides.
        EXPECT_EQ(table[PstIndex(type, WHITE, sq)], table[PstIndex(type, WHITE, sq ^ 7)]) << type << " " << sq;
        if (type == PIECE_NONE || type == 4) {
          EXPECT_EQ(table[PstIndex(type, WHITE, sq)], 0);
        }
      }
  }
}

TEST_F(PieceSquare, FixedTablesAreOrientedFromWhitesSide) {
  struct Case {
    const i16* table;
    i32 type;
    const char* square;
    i32 value;
  };
  const Case cases[] = {
      {pst_opening, PAWN, "d4", 25},     {pst_opening, PAWN, "e5", 15},     {pst_opening, PAWN, "a7", -15},
      {pst_opening, PAWN, "c3", 0},      {pst_endgame, PAWN, "d7", 9},      {pst_endgame, PAWN, "a5", 2},
      {pst_endgame, PAWN, "h4", -1},     {pst_endgame, PAWN, "e2", 0},      {pst_endgame, PAWN, "a3", -3},
      {pst_opening, ROOK, "a1", -6},     {pst_opening, ROOK, "d8", 3},      {pst_endgame, ROOK, "e4", 0},
      {pst_opening, BISHOP, "a1", -18},  {pst_opening, BISHOP, "d1", -14},  {pst_opening, BISHOP, "b7", 0},
      {pst_opening, BISHOP, "c6", 4},    {pst_opening, BISHOP, "e4", 8},    {pst_opening, BISHOP, "a8", -8},
      {pst_endgame, BISHOP, "a1", -18},  {pst_endgame, BISHOP, "d5", 6},    {pst_endgame, BISHOP, "b2", -6},
      {pst_opening, QUEEN, "d1", -5},    {pst_opening, QUEEN, "d2", 0},     {pst_opening, QUEEN, "h8", 0},
      {pst_endgame, QUEEN, "a8", -24},   {pst_endgame, QUEEN, "e4", 8},     {pst_endgame, QUEEN, "c3", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table[PstIndex(c.type, WHITE, Sq(c.square))], c.value) << c.type << " " << c.square;
    // The black man on the mirrored square reads the same value.
    EXPECT_EQ(c.table[PstIndex(c.type, BLACK, Sq(c.square) ^ 56)], c.value) << c.type << " " << c.square;
  }
}

TEST_F(PieceSquare, KnightWeightsReachTheirSquares) {
  // A white knight on a1 and a black one on a8 both read element 0 of the weights; a black knight
  // on h1 reads element 7.
  EXPECT_EQ(pst_opening[PstIndex(KNIGHT, WHITE, Sq("a1"))], eval_weights.knight_opening_ah[0]);
  EXPECT_EQ(pst_opening[PstIndex(KNIGHT, BLACK, Sq("a8"))], eval_weights.knight_opening_ah[0]);
  EXPECT_EQ(pst_opening[PstIndex(KNIGHT, BLACK, Sq("h1"))], eval_weights.knight_opening_ah[7]);
}

TEST_F(PieceSquare, ChangingOneKingWeightChangesOnlyItsSquares) {
  i16 before[PST_SIZE];
  std::copy(pst_endgame, pst_endgame + PST_SIZE, before);
  i16 openingBefore[PST_SIZE];
  std::copy(pst_opening, pst_opening + PST_SIZE, openingBefore);
  // Raising one weight by 17 and expanding again must move exactly four endgame entries: white d4
  // and e4 and their black mirrors d5 and e5 (d4 is 27, and 27 ^ 56 = 35 = d5); TearDown puts the
  // weight back.
  eval_weights.king_endgame_de[3] += 17;
  ExpandPieceSquareTables();
  const i32 changed[4] = {PstIndex(KING, WHITE, Sq("d4")), PstIndex(KING, WHITE, Sq("e4")),
                          PstIndex(KING, BLACK, Sq("d5")), PstIndex(KING, BLACK, Sq("e5"))};
  for (i32 i = 0; i < PST_SIZE; i++) {
    const bool expectedChange = std::find(std::begin(changed), std::end(changed), i) != std::end(changed);
    EXPECT_EQ(pst_endgame[i] - before[i], expectedChange ? 17 : 0) << i;
    EXPECT_EQ(pst_opening[i], openingBefore[i]) << i;
  }
}

TEST(KnightDistance, CountsKnightMoves) {
  InitTables();
  // a1 to h8 takes 6 moves, the most any pair needs; a1 to b2 takes 4, and the neighbouring
  // squares d4 and e4 take 3.
  EXPECT_EQ(knight_distance[Sq("a1")][Sq("h8")], 6);
  EXPECT_EQ(knight_distance[Sq("a1")][Sq("b3")], 1);
  EXPECT_EQ(knight_distance[Sq("a1")][Sq("a1")], 0);
  EXPECT_EQ(knight_distance[Sq("a1")][Sq("b2")], 4);
  EXPECT_EQ(knight_distance[Sq("d4")][Sq("e4")], 3);
  for (i32 a = 0; a < 64; a++)
    for (i32 b = 0; b < 64; b++) {
      const i32 d = knight_distance[a][b];
      EXPECT_EQ(d, knight_distance[b][a]);
      EXPECT_TRUE(d >= 0 && d <= 6);
      // Distance 1 holds exactly for the squares in a's attack set.
      EXPECT_EQ(d == 1, (knight_attacks[a] & SquareBit(b)) != 0);
      // One move changes the distance by at most one.
      if (d > 0) {
        i32 closest = 99;
        // n &= n - 1 clears the lowest set bit, so each attacked square is visited once.
        for (u64 n = knight_attacks[a]; n; n &= n - 1) closest = std::min(closest, knight_distance[LowestBitIndex(n)][b]);
        EXPECT_EQ(closest, d - 1);
      }
    }
}

TEST(KnightStopsPawn, QuotedPositionAndEmptyEdgeRows) {
  InitTables();
  u64 expected = 0;
  for (const char* s : {"a1", "a2", "a3", "a5", "b3", "b4", "c1", "c2", "c3", "c5", "d2", "d4", "e1", "e3"})
    expected |= SquareBit(Sq(s));
  // The indices are the pawn square, then the king square, then one bit per knight square: here
  // the pawn is on a2 and the king on h8.
  EXPECT_EQ(knight_stops_pawn[Sq("a2")][Sq("h8")], expected);
  for (i32 k = 0; k < 64; k++)
    for (i32 f = 0; f < 8; f++) {
      // Squares 0..7 and 56..63 are the first and last ranks, where the table holds no knights for
      // any king.
      EXPECT_EQ(knight_stops_pawn[f][k], 0u);
      EXPECT_EQ(knight_stops_pawn[56 + f][k], 0u);
    }
}

TEST(KnightStopsPawn, KnightsThatReachThePathInTimeAlwaysCatchIt) {
  InitTables();
  // Independent of the king: a knight within i + 1 moves of the path square
  // the pawn reaches after i moves catches it; one farther from every path
  // square by two or more moves never does.
  for (i32 p = 8; p < 56; p++)
    for (i32 k = 0; k < 64; k += 9)
      for (i32 n = 0; n < 64; n++) {
        bool inTime = false, hopeless = true;
        // The path runs from p down one rank per pawn move until it leaves the board; for p = a2
        // (8) it is a2 at i = 0 and a1 at i = 1.
        for (i32 i = 0, s = p; s >= 0; i++, s -= 8) {
          inTime |= knight_distance[s][n] <= i + 1;
          // A knight counts as hopeless only if it is more than i + 2 moves from every path
          // square; knights in neither class are not checked.
          hopeless &= knight_distance[s][n] > i + 2;
        }
        const bool stops = (knight_stops_pawn[p][k] >> n) & 1;
        if (inTime) {
          EXPECT_TRUE(stops) << p << " " << k << " " << n;
        }
        if (hopeless) {
          EXPECT_FALSE(stops) << p << " " << k << " " << n;
        }
      }
}

}  // namespace
