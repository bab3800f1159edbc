// Rook-against-pawn bitbase and the rook-against-pawn evaluation built on it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <vector>

#include "board/bitboards.h"
#include "board/keys.h"
#include "board/text.h"
#include "eval/bitbases.h"
#include "tests/test_util.h"

namespace {

bool Adjacent(Square a, Square b) {
  int df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
  return a != b && df <= 1 && dr <= 1;
}
bool PawnAttacks(Square pawn, Square s) {
  return RankOf(s) == RankOf(pawn) + 1 && std::abs(FileOf(s) - FileOf(pawn)) == 1;
}
// A rook on `from` reaches `to` along a rank or file with only `occupied` in the way.
bool RookReaches(Square from, Square to, u64 occupied) {
  if (from == to || (FileOf(from) != FileOf(to) && RankOf(from) != RankOf(to))) return false;
  int step = FileOf(from) == FileOf(to) ? (to > from ? 8 : -8) : (to > from ? 1 : -1);
  for (Square s = from + step; s != to; s += step)
    if ((occupied >> s) & 1) return false;
  return true;
}

bool LegalRookSideToMove(Square r, Square rk, Square p, Square pk) {
  if (r == rk || r == p || r == pk || rk == p || rk == pk || p == pk || Adjacent(rk, pk)) return false;
  return !RookReaches(r, pk, SquareBit(rk) | SquareBit(p));
}

// King and rook against the lone king, the lone king to move.
bool LoneKingLoses(Square r, Square rk, Square k) {
  if (Adjacent(k, r) && !Adjacent(rk, r)) return false;
  if (RookReaches(r, k, SquareBit(rk))) return true;
  for (Square s = 0; s < 64; s++)
    if (Adjacent(k, s) && !Adjacent(rk, s) && s != rk && s != r && !RookReaches(r, s, SquareBit(rk))) return true;
  return false;  // stalemate
}

// The pawn side to move with its pawn on ranks 4..6: does the rook side win? Every
// successor is read from the table.
bool PawnSideLoses(Square r, Square rk, Square p, Square pk) {
  int moves = 0;
  for (Square s = 0; s < 64; s++) {
    if (!Adjacent(pk, s) || s == rk || Adjacent(s, rk) || s == p) continue;
    if (RookReaches(r, s, SquareBit(rk) | SquareBit(p))) continue;
    if (s == r || ProbeKrkpBitbase(r, rk, p, s)) return false;
    moves++;
  }
  if (PawnAttacks(p, r)) return false;
  Square t = p + 8;
  if (t != r && t != rk && t != pk && !RookReaches(r, pk, SquareBit(rk) | SquareBit(t))) {
    if (ProbeKrkpBitbase(r, rk, t, pk)) return false;
    moves++;
  }
  return moves > 0 || RookReaches(r, pk, SquareBit(rk) | SquareBit(p));
}

bool RookSideWins(Square r, Square rk, Square p, Square pk) {
  static const int steps[4] = {1, -1, 8, -8};
  for (int step : steps)
    for (Square s = r + step; s >= 0 && s < 64 && (step == 8 || step == -8 || RankOf(s) == RankOf(r)); s += step) {
      if (s == rk || s == pk) break;
      if (s == p) {
        if (LoneKingLoses(s, rk, pk)) return true;
        break;
      }
      if (!PawnAttacks(p, rk) && PawnSideLoses(s, rk, p, pk)) return true;
    }
  for (Square s = 0; s < 64; s++) {
    if (!Adjacent(rk, s) || s == r || Adjacent(s, pk) || PawnAttacks(p, s)) continue;
    if (s == p) {
      if (!Adjacent(pk, p) && LoneKingLoses(r, s, pk)) return true;
    } else if (PawnSideLoses(r, s, p, pk)) {
      return true;
    }
  }
  return false;
}

class KrkpBitbase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBitbases(); }
};

struct Entry {
  const char *rook, *rook_king, *pawn, *pawn_king;
  int holds;
};

TEST_F(KrkpBitbase, KnownEntries) {
  const Entry entries[] = {
      {"a1", "e5", "h7", "g7", 1},
      {"b8", "f2", "e6", "e5", 1},
      {"a1", "e6", "e4", "e3", 0},
      {"a8", "c3", "e5", "f5", 0},
      {"a1", "c5", "e7", "c8", 1},  // held only by promoting to a knight with check
      // Queenside pawns read the mirrored kingside entries.
      {"h1", "d5", "a7", "b7", 1},
      {"h8", "f3", "d5", "c5", 0},
      {"h1", "d6", "d4", "d3", 0},
      {"h1", "f5", "d7", "f8", 1},
  };
  for (const Entry& e : entries)
    EXPECT_EQ(ProbeKrkpBitbase(Sq(e.rook), Sq(e.rook_king), Sq(e.pawn), Sq(e.pawn_king)), e.holds)
        << e.rook << " " << e.rook_king << " " << e.pawn << " " << e.pawn_king;
}

TEST_F(KrkpBitbase, KnightPromotionSavesExactly7804Placements) {
  std::vector<u64> queenOnly(65536);
  GenerateKrkpBitbase(queenOnly.data(), 0);
  long lost = 0, gained = 0;
  for (int i = 0; i < 65536; i++) {
    lost += std::popcount(krkp_bitbase[i] & ~queenOnly[i]);
    gained += std::popcount(queenOnly[i] & ~krkp_bitbase[i]);
  }
  EXPECT_EQ(lost, 7804);
  EXPECT_EQ(gained, 0);
}

TEST_F(KrkpBitbase, IllegalPlacementsReadZero) {
  static const Square pawns[16] = {28, 29, 30, 31, 36, 37, 38, 39, 44, 45, 46, 47, 52, 53, 54, 55};
  long legal = 0;
  for (Square r = 0; r < 64; r++)
    for (Square rk = 0; rk < 64; rk++)
      for (Square p : pawns) {
        u64 word = krkp_bitbase[r * 1024 + rk * 16 + krkp_pawn_index[p]];
        for (Square pk = 0; pk < 64; pk++) {
          if (LegalRookSideToMove(r, rk, p, pk)) {
            legal++;
          } else if ((word >> pk) & 1) {
            FAIL() << r << " " << rk << " " << p << " " << pk;
          }
        }
      }
  EXPECT_GT(legal, 2500000);
}

TEST_F(KrkpBitbase, AgreesWithOneMoveLookAhead) {
  // Every rook-side move and every answer of the pawn side, read back from the table,
  // must give the entry itself (pawn on ranks 4..6, so no promotion is reached).
  u32 seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % u32(n));
  };
  int checked = 0, holds = 0;
  while (checked < 100000) {
    Square r = next(64), rk = next(64), pk = next(64);
    Square p = Square(8 * (3 + next(3)) + 4 + next(4));
    if (!LegalRookSideToMove(r, rk, p, pk)) continue;
    int entry = ProbeKrkpBitbase(r, rk, p, pk);
    ASSERT_EQ(entry, RookSideWins(r, rk, p, pk) ? 0 : 1) << r << " " << rk << " " << p << " " << pk;
    holds += entry;
    checked++;
  }
  EXPECT_GT(holds, 5000);
  EXPECT_LT(holds, 95000);
}

// The position of a rook-against-pawn evaluation: WHITE pawn, BLACK rook.
struct KrkpCase {
  int side_to_move;
  const char *white_king, *black_king, *pawn, *rook;
  const char* extra;  // another man that only blocks, or nullptr
  int expected;
};

int EvaluateWhite(const KrkpCase& c) {
  u64 occupied = SquareBit(Sq(c.white_king)) | SquareBit(Sq(c.black_king)) | SquareBit(Sq(c.pawn)) |
                 SquareBit(Sq(c.rook)) | (c.extra ? SquareBit(Sq(c.extra)) : 0);
  return EvaluateKrkpWhitePawnOn(c.side_to_move, occupied, Sq(c.white_king), Sq(c.black_king), Sq(c.pawn),
                                 Sq(c.rook));
}

TEST_F(KrkpBitbase, EvaluationCases) {
  const KrkpCase cases[] = {
      // Rook side to move: the table, or 2 below rank 4.
      {BLACK, "g7", "e5", "h7", "a1", nullptr, 1},
      {BLACK, "f5", "c3", "e5", "a8", nullptr, 0},
      {BLACK, "h1", "a8", "e3", "b7", nullptr, 2},
      // Pawn side to move.
      {WHITE, "e3", "a8", "g5", "d4", nullptr, 1},  // the king takes the undefended rook
      {WHITE, "a1", "h8", "e5", "f6", nullptr, 1},  // the pawn takes the rook
      {WHITE, "g7", "e5", "h6", "a1", nullptr, 1},  // the push reaches a held entry
      {WHITE, "e4", "a1", "f3", "a8", nullptr, 1},  // rank 3: the push to f4 holds
      {WHITE, "g4", "a1", "f3", "a8", nullptr, 2},  // rank 3: the push to f4 loses
      {WHITE, "e4", "a1", "f2", "a8", nullptr, 1},  // rank 2: the double push holds
      {WHITE, "e4", "a1", "f2", "a8", "f3", 2},     // rank 2: blocked
      {WHITE, "h3", "a8", "f3", "a3", nullptr, 2},  // rank 3: pinned along the rank
      {WHITE, "g8", "a3", "f7", "a8", nullptr, 1},  // f8 blocks the check and is defended
      {WHITE, "g8", "e7", "f7", "a8", nullptr, 0},  // the new piece would be lost
      {WHITE, "a1", "c2", "e5", "a8", nullptr, 0},  // in check with no square to go to
  };
  for (const KrkpCase& c : cases)
    EXPECT_EQ(EvaluateWhite(c), c.expected) << c.white_king << " " << c.black_king << " " << c.pawn << " " << c.rook;
}

TEST_F(KrkpBitbase, BlackPawnEvaluationMirrorsWhite) {
  u32 seed = 777;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % u32(n));
  };
  int distinct[3] = {0, 0, 0};
  for (int n = 0; n < 20000;) {
    Square wk = next(64), bk = next(64), p = 8 + next(48), r = next(64), extra = next(64);
    u64 men = SquareBit(wk) | SquareBit(bk) | SquareBit(p) | SquareBit(r);
    if (std::popcount(men) != 4 || Adjacent(wk, bk)) continue;
    if (next(2)) men |= SquareBit(extra);
    int stm = next(2);
    u64 turned = 0;
    for (Square s = 0; s < 64; s++)
      if ((men >> s) & 1) turned |= SquareBit(63 - s);
    int white = EvaluateKrkpWhitePawnOn(stm, men, wk, bk, p, r);
    int black = EvaluateKrkpBlackPawnOn(stm ^ 1, turned, 63 - bk, 63 - wk, 63 - p, 63 - r);
    ASSERT_EQ(white, black) << wk << " " << bk << " " << p << " " << r << " stm " << stm;
    distinct[white]++;
    n++;
  }
  for (int count : distinct) EXPECT_GT(count, 100);
}

TEST_F(KrkpBitbase, EvaluationReadsTheBoard) {
  InitBoardTestTables();
  struct BoardCase {
    const char* fen;
    int pawn_colour;
    const char *pawn, *rook;
    int expected;
  } cases[] = {
      {"8/6K1/7P/4k3/8/8/8/r7 w - - 0 1", WHITE, "h6", "a1", 1},
      {"7R/8/8/8/3K4/p7/1k6/8 b - - 0 1", BLACK, "a3", "h8", 1},      // the same turned half round
      {"r7/8/8/8/4K3/5P2/5P2/k7 w - - 0 1", WHITE, "f2", "a8", 2},    // the other pawn blocks
      {"r7/8/8/8/4K3/5P2/5P2/k7 w - - 0 1", WHITE, "f3", "a8", 1},
      {"8/6k1/8/4r3/8/8/1KP5/8 b - - 0 1", WHITE, "c2", "e5", 2},     // rook side to move, pawn too low
  };
  for (const BoardCase& c : cases) {
    SetPositionFromFen(c.fen);
    int result = c.pawn_colour == WHITE ? EvaluateKrkpWhitePawn(Sq(c.pawn), Sq(c.rook))
                                        : EvaluateKrkpBlackPawn(Sq(c.pawn), Sq(c.rook));
    EXPECT_EQ(result, c.expected) << c.fen << " " << c.pawn;
  }
}

}  // namespace
