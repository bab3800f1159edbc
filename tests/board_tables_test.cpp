// Start-up bit tables, attack tables and bit scans.
#include <algorithm>
#include <cstdlib>
#include <random>

#include "tests/board_test_util.h"

// SetUpTestSuite runs once before the first test of the suite, so every test here reads tables
// built by the same single InitBoardTestTables call; tests that place men afterwards change the
// position, not the tables.
class BoardTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBoardTestTables(); }
};

TEST_F(BoardTables, SmallTables) {
  // An empty byte has no set bit, and both scans return 8, one past the highest index. 0x90 has
  // bits 4 and 7 set, so the lowest is 4 and the highest 7.
  EXPECT_EQ(lsb8[0], 8);
  EXPECT_EQ(msb8[0], 8);
  EXPECT_EQ(lsb8[0x90], 4);
  EXPECT_EQ(msb8[0x90], 7);
  // 0x8001 sets only bits 0 and 15, the two ends of the 16-bit range.
  EXPECT_EQ(popcount16[65535], 16);
  EXPECT_EQ(popcount16[0x8001], 2);
  EXPECT_EQ(popcount8[255], 8);
  // Only capitals are folded. '[' comes right after 'Z' and checks the end of that range, and 200
  // shows that bytes above ASCII pass through unchanged.
  EXPECT_EQ(case_fold[u8('A')], u8('a'));
  EXPECT_EQ(case_fold[u8('Z')], u8('z'));
  EXPECT_EQ(case_fold[u8('a')], u8('a'));
  EXPECT_EQ(case_fold[u8('[')], u8('['));
  EXPECT_EQ(case_fold[200], 200);
  // With a1 as bit 0, the low byte 0x55 holds a1, c1, e1 and g1, and the next byte 0xAA holds b2,
  // d2, f2 and h2; the two colour masks together cover all 64 squares.
  EXPECT_EQ(dark_squares, 0xAA55AA55AA55AA55ULL);
  EXPECT_TRUE(dark_squares & SquareBit(Sq("a1")));
  EXPECT_EQ(light_squares, 0x55AA55AA55AA55AAULL);
  EXPECT_EQ(dark_squares | light_squares, ~0ULL);
}

TEST_F(BoardTables, FileAndRankMasks) {
  // 0x01 in every byte is the a-file, so file 0's mask is the board without it.
  EXPECT_EQ(not_file_mask[0], ~0x0101010101010101ULL);
  // The square's own file is left out: a4 gets only the b-file (0x02), and e4 gets d and f (0x08 |
  // 0x20 = 0x28).
  EXPECT_EQ(adjacent_files[Sq("a4")], 0x0202020202020202ULL);
  EXPECT_EQ(adjacent_files[Sq("e4")], 0x2828282828282828ULL);
  // Strictly above or below the square's rank: h8 has nothing above, a7 gets only rank 8, and c2
  // gets only rank 1 (0xFF).
  EXPECT_EQ(ranks_above[Sq("h8")], 0u);
  EXPECT_EQ(ranks_above[Sq("a7")], 0xFF00000000000000ULL);
  EXPECT_EQ(ranks_below[Sq("c2")], 0xFFULL);
  EXPECT_EQ(file_squares_above[Sq("e6")], Squares({"e7", "e8"}));
  EXPECT_EQ(file_squares_below[Sq("b2")], Squares({"b1"}));
  // Only the next rank, on the square's own file and its neighbours. a3 has no file to its left,
  // so it gets two squares, and d8 has no rank above.
  EXPECT_EQ(three_above[Sq("a3")], Squares({"a4", "b4"}));
  EXPECT_EQ(three_above[Sq("d8")], 0u);
  EXPECT_EQ(three_below[Sq("h5")], Squares({"g4", "h4"}));
  EXPECT_EQ(three_below[Sq("e1")], 0u);
  // Every square ahead in the pawn's direction on its own and the adjacent files. White a6 gives
  // four squares; black e3 looks down and gives six.
  EXPECT_EQ(passed_pawn_mask[WHITE][Sq("a6")], Squares({"a7", "a8", "b7", "b8"}));
  EXPECT_EQ(passed_pawn_mask[BLACK][Sq("e3")], Squares({"d2", "d1", "e2", "e1", "f2", "f1"}));
}

TEST_F(BoardTables, Leapers) {
  // Edge cases: a2 has no file to its left, and a white pawn on h8 or a black pawn on a1 has no
  // rank ahead.
  EXPECT_EQ(pawn_attacks[WHITE][Sq("a2")], Squares({"b3"}));
  EXPECT_EQ(pawn_attacks[WHITE][Sq("h8")], 0u);
  EXPECT_EQ(pawn_attacks[BLACK][Sq("e4")], Squares({"d3", "f3"}));
  EXPECT_EQ(pawn_attacks[BLACK][Sq("a1")], 0u);
  // Corner and centre bounds: a knight on a1 reaches 2 squares and one on d4 reaches 8; a king on
  // h8 reaches 3 and one on e4 reaches 8.
  EXPECT_EQ(knight_attacks[Sq("a1")], Squares({"b3", "c2"}));
  EXPECT_EQ(PopCount(knight_attacks[Sq("d4")]), 8);
  EXPECT_EQ(king_attacks[Sq("h8")], Squares({"g8", "g7", "h7"}));
  EXPECT_EQ(PopCount(king_attacks[Sq("e4")]), 8);
}

TEST_F(BoardTables, LinesBetweenAndDirections) {
  // between_table[a][b] holds a and the squares strictly between, never b: a1 to h8 stops at g7,
  // and neighbours a1 and b1 give only a1. Squares on no common line, such as a1 and b3, or the
  // same square twice, give 0.
  EXPECT_EQ(between_table[Sq("a1")][Sq("h8")], Squares({"a1", "b2", "c3", "d4", "e5", "f6", "g7"}));
  EXPECT_EQ(between_table[Sq("a1")][Sq("b1")], Squares({"a1"}));
  EXPECT_EQ(between_table[Sq("a1")][Sq("b3")], 0u);
  EXPECT_EQ(between_table[Sq("e4")][Sq("e4")], 0u);
  EXPECT_EQ(between_table[Sq("h1")][Sq("a8")], Squares({"h1", "g2", "f3", "e4", "d5", "c6", "b7"}));
  // The stored value is the negated step from the first square to the second. a1 (0) to h8 (63)
  // climbs by 9 per step and is stored as -9, and h1 to a8 climbs by 7 and is stored as -7.
  // Squares that are not aligned, or equal, give 0.
  EXPECT_EQ(direction_table[Sq("a1")][Sq("h8")], -9);
  EXPECT_EQ(direction_table[Sq("h8")][Sq("a1")], 9);
  EXPECT_EQ(direction_table[Sq("e1")][Sq("e8")], -8);
  EXPECT_EQ(direction_table[Sq("a1")][Sq("d1")], -1);
  EXPECT_EQ(direction_table[Sq("h1")][Sq("a8")], -7);
  EXPECT_EQ(direction_table[Sq("a1")][Sq("b3")], 0);
  EXPECT_EQ(direction_table[Sq("c3")][Sq("c3")], 0);
  // Rays exclude their origin and run to the edge of the board, so a ray from a square on that
  // edge is empty.
  EXPECT_EQ(ray_table[RAY_SW][Sq("c3")], Squares({"b2", "a1"}));
  EXPECT_EQ(ray_table[RAY_E][Sq("f1")], Squares({"g1", "h1"}));
  EXPECT_EQ(ray_table[RAY_NW][Sq("h1")], Squares({"g2", "f3", "e4", "d5", "c6", "b7", "a8"}));
  EXPECT_EQ(ray_table[RAY_N][Sq("e8")], 0u);
  // d4 sees 7 squares on its file and 7 on its rank, giving 14. On the diagonals it sees 7 on
  // a1-h8 and 6 on a7-g1, giving 13.
  EXPECT_EQ(PopCount(rook_rays[Sq("d4")]), 14);
  EXPECT_EQ(PopCount(bishop_rays[Sq("d4")]), 13);
  EXPECT_EQ(bishop_rays[Sq("a1")], Squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
}

TEST_F(BoardTables, LinePatternNumbering) {
  // With an empty line the index equals the slider's position, 0 to 7. Occupancy 2 sets only bit
  // 1, which at position 1 is the slider's own bit, so that position keeps index 1; the other
  // positions get new indices 8 and 9 to 14.
  for (i32 p = 0; p < 8; p++) EXPECT_EQ(line_pattern_index[0][p], p);
  const u8 occupancy2[8] = {8, 1, 9, 10, 11, 12, 13, 14};
  for (i32 p = 0; p < 8; p++) EXPECT_EQ(line_pattern_index[2][p], occupancy2[p]);
  // Patterns per position and 70 in all.
  const i32 perPosition[8] = {7, 6, 10, 12, 12, 10, 6, 7};
  // Sized 256 because the index is a u8. seen spans all positions, while seenHere is reset for
  // each position.
  bool seen[256] = {};
  i32 total = 0;
  for (i32 p = 0; p < 8; p++) {
    bool seenHere[256] = {};
    i32 n = 0;
    for (i32 occ = 0; occ < 256; occ++) {
      const u8 k = line_pattern_index[occ][p];
      if (!seenHere[k]) n++, seenHere[k] = true;
      if (!seen[k]) total++, seen[k] = true;
      // The slider's own bit does not matter.
      EXPECT_EQ(k, line_pattern_index[occ ^ (1 << p)][p]);
    }
    EXPECT_EQ(n, perPosition[p]) << "position " << p;
  }
  EXPECT_EQ(total, LINE_PATTERNS);
}

TEST_F(BoardTables, RotatedLookupSpotChecks) {
  SetPositionFromFen("4k3/8/8/8/8/8/8/1N1R2N1 w - -");
  // b1, d1 and g1 are bits 1, 3 and 6 of rank 1. The rook's attacks include the blocking knights
  // and stop there.
  ASSERT_EQ(thread_board.RankOccupancy[0], 0b01001010u);
  EXPECT_EQ(RankAttacks(Sq("d1")), Squares({"b1", "c1", "e1", "f1", "g1"}));
  // a1 (bit 0) lies behind the blocker on b1, so adding it must not change the rook's pattern.
  EXPECT_EQ(line_pattern_index[0b01001010][3], line_pattern_index[0b01001011][3]);
  SetPositionFromFen("4k3/8/8/8/8/8/8/B3K3 w - -");
  // "Diag" is the line where file plus rank is constant, and for a1 that line holds only a1
  // itself. The long a1-h8 line is the anti-diagonal.
  EXPECT_EQ(DiagAttacks(Sq("a1")), 0u);
  EXPECT_EQ(AntiDiagAttacks(Sq("a1")), Squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
}

// Every rotated lookup agrees with a plain ray walk over random occupancies.
TEST_F(BoardTables, RotatedLookupsMatchRayWalk) {
  // A fixed seed makes every round, and so any failure, repeatable.
  std::mt19937_64 rng(12345);
  for (i32 round = 0; round < 300; round++) {
    ClearBoard();
    // AND-ing two random words keeps each bit with chance 1/4, which gives sparse boards with long
    // open lines. RookAttacks and BishopAttacks take only a square, so the men have to be placed
    // on the board.
    u64 men = rng() & rng();
    u64 walk = men;
    while (walk) AddPiece(PopLowestBit(&walk), WHITE, PAWN);
    for (i32 sq = 0; sq < 64; sq++) {
      EXPECT_EQ(RookAttacks(sq), SlowSliderAttacks(sq, men, false)) << "round " << round << " sq " << sq;
      EXPECT_EQ(BishopAttacks(sq), SlowSliderAttacks(sq, men, true)) << "round " << round << " sq " << sq;
    }
  }
}

// Exhaustive: every square, each of its four lines, every occupancy of that
// line. Each rotated lookup equals a plain ray walk along the line.
TEST_F(BoardTables, RotatedLookupsMatchRayWalkOverEveryLineOccupancy) {
  using Lookup = u64 (*)(i32);
  // same decides which squares share the line with a given square. diagonal selects the walk
  // directions for SlowSliderAttacks, and name appears only in failure messages.
  struct Line {
    const char* name;
    Lookup lookup;
    bool diagonal;
    bool (*same)(i32, i32);
  };
  const Line lines[] = {
      {"rank", RankAttacks, false, [](i32 a, i32 b) { return RankOf(a) == RankOf(b); }},
      {"file", FileAttacks, false, [](i32 a, i32 b) { return FileOf(a) == FileOf(b); }},
      {"diagonal", DiagAttacks, true, [](i32 a, i32 b) { return FileOf(a) + RankOf(a) == FileOf(b) + RankOf(b); }},
      {"anti-diagonal", AntiDiagAttacks, true,
       [](i32 a, i32 b) { return FileOf(a) - RankOf(a) == FileOf(b) - RankOf(b); }},
  };
  i32 checked = 0;
  for (const Line& line : lines) {
    for (i32 sq = 0; sq < 64; sq++) {
      // The mask of all squares on this line, including sq itself.
      u64 mask = 0;
      for (i32 s = 0; s < 64; s++)
        if (line.same(sq, s)) mask |= SquareBit(s);
      u64 men = 0;
      // men = (men - mask) & mask steps through every subset of mask and comes back to 0 after the
      // full set. For mask 0b1010 it goes 0, 0b0010, 0b1000, 0b1010, then 0, which ends the loop.
      do {  // every subset of the line's squares
        ClearBoard();
        u64 walk = men;
        while (walk) AddPiece(PopLowestBit(&walk), WHITE, PAWN);
        // The slow walk covers both lines of the slider's kind, so only the part on this line is
        // compared.
        const u64 expected = SlowSliderAttacks(sq, men, line.diagonal) & mask;
        if (line.lookup(sq) != expected) {
          ADD_FAILURE() << line.name << " sq " << sq << " men " << std::hex << men;
          // Stops at the first mismatch, so a broken table prints one message instead of
          // thousands.
          return;
        }
        checked++;
        men = (men - mask) & mask;
      } while (men != 0);
    }
  }
  // Ranks and files: 64 squares x 256 each; each diagonal kind: the sum of
  // L x 2^L over its fifteen lines = 5124.
  EXPECT_EQ(checked, 2 * 64 * 256 + 2 * 5124);
}

TEST_F(BoardTables, RuleOfTheSquare) {
  // The king distance is the larger of the file gap and the rank gap. For a white pawn on e2,
  // which has five moves to e8 counting the double step, index WHITE holds squares within 5 of e8
  // and index BLACK holds squares within 6.
  const i32 e2 = Sq("e2"), e8 = Sq("e8"), e1 = Sq("e1");
  for (i32 s = 0; s < 64; s++) {
    const i32 d8 = std::max(std::abs(FileOf(s) - FileOf(e8)), std::abs(RankOf(s) - RankOf(e8)));
    EXPECT_EQ(bool(pawn_square_white[WHITE][e2] & SquareBit(s)), d8 <= 5) << s;
    EXPECT_EQ(bool(pawn_square_white[BLACK][e2] & SquareBit(s)), d8 <= 6) << s;
  }
  // A pawn on e5 needs three moves; a black pawn on e4 needs three as well.
  EXPECT_TRUE(pawn_square_white[WHITE][Sq("e5")] & SquareBit(Sq("b5")));
  EXPECT_FALSE(pawn_square_white[WHITE][Sq("e5")] & SquareBit(Sq("a5")));
  EXPECT_TRUE(pawn_square_white[BLACK][Sq("e5")] & SquareBit(Sq("a5")));
  // A black pawn on e4 needs three moves to e1. h4 is 3 away and inside, a4 is 4 away and outside,
  // and the WHITE index allows a5 at 4.
  EXPECT_TRUE(pawn_square_black[BLACK][Sq("e4")] & SquareBit(Sq("h4")));
  EXPECT_FALSE(pawn_square_black[BLACK][Sq("e4")] & SquareBit(Sq("a4")));
  EXPECT_TRUE(pawn_square_black[WHITE][Sq("e4")] & SquareBit(Sq("a5")));
  // Black pawn on its starting rank counts the double step: five moves.
  EXPECT_TRUE(pawn_square_black[BLACK][Sq("e7")] & SquareBit(Sq("e6")));
  EXPECT_FALSE(pawn_square_black[BLACK][Sq("e7")] & SquareBit(Sq("e7")));
  EXPECT_TRUE(pawn_square_black[BLACK][Sq("e7")] & SquareBit(e1));
  // A pawn never stands on its own back rank, so these entries stay empty.
  EXPECT_EQ(pawn_square_white[WHITE][Sq("e1")], 0u);
  EXPECT_EQ(pawn_square_black[BLACK][Sq("e8")], 0u);
}

TEST_F(BoardTables, EdgeKingOpposition) {
  auto holds = [](const char* king, const char* other) {
    // The other king is stored as 63 - square, the board turned half a turn: b3 (17) becomes 46,
    // which is g6.
    return bool(edge_king_opposition[Sq(king)] & SquareBit(63 - Sq(other)));
  };
  // King on b1: the other king on b3 in direct opposition, stored as g6.
  EXPECT_TRUE(holds("b1", "b3"));
  EXPECT_FALSE(holds("b1", "g6"));
  EXPECT_EQ(edge_king_opposition[Sq("b1")], SquareBit(Sq("g6")));
  for (const char* other : {"a3", "b3", "c2", "c1"}) EXPECT_TRUE(holds("a1", other)) << other;
  EXPECT_EQ(edge_king_opposition[Sq("a1")], SquareBit(63 - Sq("a3")) | SquareBit(63 - Sq("b3")) | SquareBit(63 - Sq("c2")) | SquareBit(63 - Sq("c1")));
  EXPECT_EQ(PopCount(edge_king_opposition[Sq("h8")]), 4);
  // f7 is 53, and 63 - 53 = 10, which is c2.
  EXPECT_TRUE(holds("h7", "f7"));  // listed as c2
  EXPECT_EQ(edge_king_opposition[Sq("d4")], 0u);
  i32 filled = 0;
  for (i32 sq = 0; sq < 64; sq++) filled += edge_king_opposition[sq] != 0;
  EXPECT_EQ(filled, 28);
}

TEST_F(BoardTables, RookTrapMasks) {
  // As the squares show, the first index picks a corner: 0 for a1, 1 for h1, 2 for a8 and 3 for
  // h8.
  EXPECT_EQ(rook_trap_masks[0][0], Squares({"a2"}));
  EXPECT_EQ(rook_trap_masks[0][2], Squares({"a1", "b1", "a2"}));
  EXPECT_EQ(rook_trap_masks[1][1], Squares({"h1", "h2"}));
  EXPECT_EQ(rook_trap_masks[2][2], Squares({"a7", "a8", "b8"}));
  EXPECT_EQ(rook_trap_masks[3][2], Squares({"h7", "g8", "h8"}));
}

TEST_F(BoardTables, BitScans) {
  // The cases are a lone bit 0, a lone bit 63, two scattered bits, all 64 bits, and a nibble.
  const u64 cases[] = {1ULL, 0x8000000000000000ULL, 0x0000001000000100ULL, ~0ULL, 0xF0ULL};
  for (u64 set : cases) {
    i32 count = 0, last = -1;
    u64 walk = set;
    while (walk) {
      // PopLowestBit clears each bit as it returns it, so the indices rise strictly and the last
      // one is the highest set bit.
      const i32 sq = PopLowestBit(&walk);
      EXPECT_GT(sq, last);
      EXPECT_TRUE(set & SquareBit(sq));
      last = sq;
      count++;
    }
    EXPECT_EQ(count, PopCount(set));
    EXPECT_EQ(last, HighestBitIndex(set));
  }
  // HighestBitIndex is never called on an empty set here.
  EXPECT_EQ(PopCount(0), 0);
}
