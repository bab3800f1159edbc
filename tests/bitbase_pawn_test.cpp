// KPK and pawn-run bitbases: checked against a plain position-by-position retrograde
// analysis written independently of the generator, and against known endings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "eval/bitbases.h"
#include "tests/test_util.h"

namespace {

int Distance(Square a, Square b) {
  int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}
bool Adjacent(Square a, Square b) { return Distance(a, b) == 1; }
bool PawnAttacks(Square pawn, Square s) {
  return RankOf(s) == RankOf(pawn) + 1 && std::abs(FileOf(s) - FileOf(pawn)) == 1;
}

// Does a queen (diagonals too) or a rook on `from` reach `to`, with only `blocker` in the way?
bool PieceReaches(bool queen, Square from, Square to, Square blocker) {
  int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
  if (from == to) return false;
  bool straight = df == 0 || dr == 0;
  bool diagonal = std::abs(df) == std::abs(dr);
  if (!straight && !(queen && diagonal)) return false;
  int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (Square s = from + sf + 8 * sr; s != to; s += sf + 8 * sr)
    if (s == blocker) return false;
  return true;
}

bool LegalPlacement(int stm, Square p, Square k1, Square k2) {
  if (RankOf(p) < 1 || RankOf(p) > 6) return false;
  if (p == k1 || p == k2 || k1 == k2 || Adjacent(k1, k2)) return false;
  return stm == 1 || !PawnAttacks(p, k2);
}

// The defender after promotion on q with the pawn side's king on k1: stalemated?
bool Stalemated(bool queen, Square q, Square k1, Square k2) {
  if (PieceReaches(queen, q, k2, k1)) return false;  // in check: mate is no stalemate
  for (Square s = 0; s < 64; s++)
    if (Adjacent(k2, s) && !Adjacent(k1, s) && s != k1 && !PieceReaches(queen, q, s, k1) && s != q) return false;
  return true;
}

// won[stm][pawn][k1][k2] of king and pawn against king (pawnRun: the pawn side's king
// stands still and the pawn side may pass), found by repeating one-move look-ups.
std::vector<char> ReferenceSolve(bool pawnRun) {
  std::vector<char> won(2 * 64 * 64 * 64, 0);
  auto at = [&](int stm, Square p, Square k1, Square k2) -> char& {
    return won[((stm * 64 + p) * 64 + k1) * 64 + k2];
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (Square p = 8; p < 56; p++)
      for (Square k1 = 0; k1 < 64; k1++)
        for (Square k2 = 0; k2 < 64; k2++) {
          if (LegalPlacement(0, p, k1, k2) && !at(0, p, k1, k2)) {
            bool win = false;
            if (pawnRun) {
              win = at(1, p, k1, k2);
            } else {
              for (Square k = 0; k < 64 && !win; k++)
                if (Adjacent(k1, k) && k != p && k != k2 && !Adjacent(k, k2)) win = at(1, p, k, k2);
            }
            Square t = p + 8;
            if (!win && t != k1 && t != k2) {
              if (RankOf(t) == 7) {
                bool taken = Adjacent(k2, t) && !Adjacent(k1, t);
                win = !taken && (pawnRun || !Stalemated(true, t, k1, k2) || !Stalemated(false, t, k1, k2));
              } else {
                win = at(1, t, k1, k2);
                if (!win && RankOf(p) == 1 && t + 8 != k1 && t + 8 != k2) win = at(1, t + 8, k1, k2);
              }
            }
            if (win) at(0, p, k1, k2) = 1, changed = true;
          }
          if (LegalPlacement(1, p, k1, k2) && !at(1, p, k1, k2)) {
            int moves = 0;
            bool allWon = true;
            for (Square s = 0; s < 64; s++) {
              if (!Adjacent(k2, s) || s == k1 || Adjacent(s, k1) || PawnAttacks(p, s)) continue;
              moves++;
              if (s == p || !at(0, p, k1, s)) allWon = false;
            }
            if (moves > 0 && allWon) at(1, p, k1, k2) = 1, changed = true;
          }
        }
  }
  return won;
}

int TableBit(const u8* table, int stm, Square p, Square k1, Square k2) {
  int i = stm + 2 * p + 128 * k1 + 8192 * k2;
  return (table[i >> 3] >> (i & 7)) & 1;
}

class PawnBitbase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBitbases(); }
};

void ExpectMatchesReference(const u8* table, bool pawnRun) {
  std::vector<char> won = ReferenceSolve(pawnRun);
  int mismatches = 0, wins = 0;
  for (int stm = 0; stm < 2; stm++)
    for (Square p = 8; p < 56; p++)
      for (Square k1 = 0; k1 < 64; k1++)
        for (Square k2 = 0; k2 < 64; k2++) {
          if (!LegalPlacement(stm, p, k1, k2)) continue;
          int expected = won[((stm * 64 + p) * 64 + k1) * 64 + k2];
          wins += expected;
          if (TableBit(table, stm, p, k1, k2) != expected && ++mismatches <= 5)
            ADD_FAILURE() << "stm " << stm << " pawn " << p << " k1 " << k1 << " k2 " << k2 << " expected " << expected;
        }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(wins, 100000);
}

TEST_F(PawnBitbase, KpkMatchesReferenceAnalysis) { ExpectMatchesReference(kpk_bitbase, false); }

TEST_F(PawnBitbase, PawnRunMatchesReferenceAnalysis) { ExpectMatchesReference(pawn_run_bitbase, true); }

TEST_F(PawnBitbase, IllegalPlacementsReadZero) {
  for (const u8* table : {kpk_bitbase, pawn_run_bitbase})
    for (int stm = 0; stm < 2; stm++)
      for (Square p = 0; p < 64; p++)
        for (Square k1 = 0; k1 < 64; k1++)
          for (Square k2 = 0; k2 < 64; k2++)
            if (!LegalPlacement(stm, p, k1, k2)) {
              ASSERT_EQ(TableBit(table, stm, p, k1, k2), 0) << p << " " << k1 << " " << k2;
            }
}

TEST_F(PawnBitbase, FilesMirror) {
  for (const u8* table : {kpk_bitbase, pawn_run_bitbase})
    for (int stm = 0; stm < 2; stm++)
      for (Square p = 8; p < 56; p++)
        for (Square k1 = 0; k1 < 64; k1++)
          for (Square k2 = 0; k2 < 64; k2++)
            ASSERT_EQ(TableBit(table, stm, p, k1, k2), TableBit(table, stm, p ^ 7, k1 ^ 7, k2 ^ 7));
}

struct KnownEnding {
  const char *pawn, *own_king, *other_king;
  int pawn_side_to_move, defender_to_move;  // 1: the pawn side wins
};

TEST_F(PawnBitbase, KnownKpkEndings) {
  const KnownEnding endings[] = {
      {"e5", "e6", "e8", 1, 1},  // king on the sixth in front of its pawn
      {"e4", "e5", "e7", 0, 1},  // king on the fifth: wins only with the opposition
      {"e2", "e4", "e6", 1, 1},  // the same with a spare pawn move to regain the opposition
      {"e7", "e6", "e8", 1, 0},  // the king steps aside and the pawn queens; to move, stalemate
      {"a5", "b5", "a8", 0, 0},  // rook pawn, defending king in the corner
      {"h6", "g5", "h8", 0, 0},  // the same on the h-file
      {"a5", "b7", "d7", 1, 1},  // rook pawn with the defender shut out of the corner
      {"c4", "h1", "f6", 0, 0},  // the defending king is inside the square and takes the pawn
      {"c4", "h1", "h5", 1, 0},  // outside the square: the pawn runs when its side moves first
  };
  for (const KnownEnding& e : endings) {
    int exact = 1;
    EXPECT_EQ(ProbePawnBitbaseB(0, Sq(e.pawn), Sq(e.own_king), Sq(e.other_king), &exact), e.pawn_side_to_move)
        << e.pawn << " " << e.own_king << " " << e.other_king;
    EXPECT_EQ(ProbePawnBitbaseB(1, Sq(e.pawn), Sq(e.own_king), Sq(e.other_king), &exact), e.defender_to_move)
        << e.pawn << " " << e.own_king << " " << e.other_king;
    EXPECT_EQ(exact, e.pawn_side_to_move == e.defender_to_move);
  }
}

TEST_F(PawnBitbase, PromotionToRookCountsWhenQueenStalemates) {
  // c8=Q stalemates the king on a7 (a8, b8, b7 by the queen, a6, b6 by the king), c8=R
  // leaves it b7; no king move wins, so the rook promotion alone makes this a win.
  int exact = 1;
  EXPECT_EQ(ProbePawnBitbaseB(0, Sq("c7"), Sq("a5"), Sq("a7"), &exact), 1);
  for (const char* k : {"a4", "b4", "b5"}) EXPECT_EQ(ProbePawnBitbaseB(1, Sq("c7"), Sq(k), Sq("a7"), &exact), 0) << k;
}

TEST_F(PawnBitbase, PawnRunPassesInsteadOfStalemating) {
  // b5-b6 would stalemate the king on a8; the pawn side passes instead.
  int exact = 1;
  EXPECT_EQ(ProbePawnBitbaseA(0, Sq("b5"), Sq("c7"), Sq("a8"), &exact), 1);
  // With its king unable to move the pawn side cannot shoulder the defender away.
  EXPECT_EQ(ProbePawnBitbaseA(0, Sq("e4"), Sq("e5"), Sq("e7"), &exact), 0);
  EXPECT_EQ(ProbePawnBitbaseA(0, Sq("c4"), Sq("h1"), Sq("h5"), &exact), 1);
  EXPECT_EQ(ProbePawnBitbaseA(1, Sq("c4"), Sq("h1"), Sq("h5"), &exact), 0);
}

TEST_F(PawnBitbase, ExactFlagClearedOnlyWhenSideToMoveMatters) {
  int exact = 1;
  ProbePawnBitbaseB(0, Sq("e5"), Sq("e6"), Sq("e8"), &exact);
  EXPECT_EQ(exact, 1);
  ProbePawnBitbaseA(0, Sq("c4"), Sq("h1"), Sq("h5"), &exact);
  EXPECT_EQ(exact, 0);
  exact = 1;
  ProbePawnBitbaseB(1, Sq("e4"), Sq("e5"), Sq("e7"), &exact);
  EXPECT_EQ(exact, 0);
}

TEST_F(PawnBitbase, FileRuleUsesSquareWithKingInFront) {
  // King in front of its pawn: the result follows the square of the pawn alone, even
  // where the pawn run would say otherwise (here the defender wins the race).
  struct Case {
    const char *pawn, *own_king, *other_king;
    int stm, expected, exact;
  } cases[] = {
      {"c4", "c6", "h5", 0, 1, 0},  // distance 5 > 4 moves
      {"c4", "c6", "h5", 1, 0, 0},  // distance 5 <= 4 + 1
      {"c4", "c6", "h1", 1, 1, 1},  // distance 7: too far with either side to move
      {"c2", "c3", "h3", 0, 0, 1},  // rank 2 counts the double step: distance 5 <= 5
      {"c2", "c3", "h2", 0, 1, 0},  // distance 6 > 5, but not > 5 + 1
      {"g5", "g7", "e8", 0, 0, 1},  // two squares from the promotion square
  };
  for (const Case& c : cases) {
    int exact = 1;
    EXPECT_EQ(ProbePawnBitbaseFileRule(c.stm, Sq(c.pawn), Sq(c.own_king), Sq(c.other_king), &exact), c.expected)
        << c.pawn << " " << c.own_king << " " << c.other_king;
    EXPECT_EQ(exact, c.exact) << c.pawn << " " << c.own_king << " " << c.other_king;
  }
  // Any other king placement reads the pawn run.
  for (Square k1 : {Sq("d6"), Sq("c3"), Sq("a1")})
    for (int stm = 0; stm < 2; stm++) {
      int exactA = 1, exactRule = 1;
      EXPECT_EQ(ProbePawnBitbaseFileRule(stm, Sq("c4"), k1, Sq("h5"), &exactRule),
                ProbePawnBitbaseA(stm, Sq("c4"), k1, Sq("h5"), &exactA));
      EXPECT_EQ(exactRule, exactA);
    }
}

}  // namespace
