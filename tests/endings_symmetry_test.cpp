// Colour-mirror symmetry of the full evaluation over endgame positions: the
// position with colours swapped and the board flipped scores the same for the
// side to move. The rules themselves break exact symmetry in a few places,
// and those positions carry the allowed difference and the reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "board/attacks.h"
#include "endings_fixture.h"

namespace {

struct MirrorCase {
  const char* fen;
  i32 tolerance;       // allowed |difference| of the two scores
  const char* reason;  // why the rules are not symmetric here
};

// A score scaled by (v * f) >> 8 rounds toward minus infinity, so a position
// and its mirror may differ by one.
constexpr const char* SHIFT = "arithmetic shift of a negative score";
// When BLACK queens first by one tempo the race counts BLACK's moves after the
// tempo is taken back; WHITE's first queen counts them with the tempo: 8 cp.
constexpr const char* RACE_TEMPO = "one-tempo race counts BLACK's moves without the tempo";
// Passers are walked in square order (BLACK a to h, WHITE h to a within a rank),
// and ties between passers of one rank go to the first one; the rook-against-
// pawns value reads the lowest WHITE / highest BLACK pawn. On one rank these
// are not mirror images of each other.
constexpr const char* SAME_RANK = "ties between two pawns on one rank broken in square order";
// The drawn zones of queen against an f-pawn on the seventh rank differ between
// the colours.
constexpr const char* QUEEN_F_PAWN = "queen against f-pawn rows are not colour mirrors";

const MirrorCase kMirrorCases[] = {
    // King and pawn(s) against king, pawn endings, races.
    {"4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 0, ""},
    {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", 0, ""},
    {"k7/8/1K6/P7/8/8/8/8 w - - 0 1", 0, ""},
    {"8/8/8/8/8/2k5/2P5/2K5 w - - 0 1", 0, ""},
    {"8/8/8/8/8/2k5/2P5/2K5 b - - 0 1", 0, ""},
    {"8/5k2/8/8/8/8/1P3P2/4K3 w - - 0 1", 0, ""},
    {"8/p7/8/8/6k1/8/4K1P1/8 w - - 0 1", 0, ""},
    {"8/p7/8/8/6k1/8/4K1P1/8 b - - 0 1", 0, ""},
    {"8/8/1p6/8/4k3/8/1P4P1/4K3 w - - 0 1", 0, ""},
    {"8/8/8/1pk5/8/1K6/1P2P3/8 b - - 0 1", 0, ""},
    {"6k1/5p2/8/8/8/8/P7/K7 w - - 0 1", 0, ""},
    {"8/5pk1/8/8/8/8/1P6/1K6 b - - 0 1", 0, ""},
    {"8/8/3k4/3p4/3P4/3K4/8/8 w - - 0 1", 0, ""},
    {"8/pp6/8/8/8/8/6PP/k5K1 w - - 0 1", 0, ""},
    {"8/ppp5/8/8/8/8/5PPP/k5K1 b - - 0 1", 0, ""},
    {"7k/8/8/P7/8/8/2p5/K7 w - - 0 1", 0, ""},
    // Knights against passers.
    {"8/8/2k5/8/5P2/8/4K3/n7 w - - 0 1", 0, ""},
    {"8/8/2k5/8/5P2/8/4K3/n7 b - - 0 1", 0, ""},
    {"8/1n6/8/6P1/8/6K1/8/k7 w - - 0 1", 0, ""},
    {"8/8/8/2n5/1P6/8/1P3k2/1K6 w - - 0 1", 0, ""},
    // Rook and pawns.
    {"8/8/1k6/1P6/8/8/8/R3K2r w - - 0 1", 0, ""},
    {"8/8/1k6/1P6/8/8/8/R3K2r b - - 0 1", 0, ""},
    {"8/6KP/8/4k3/8/8/8/r7 b - - 0 1", 0, ""},
    {"8/8/4k3/8/4P3/4K3/8/r7 b - - 0 1", 0, ""},
    {"8/8/4k3/8/4P3/4K3/8/r7 w - - 0 1", 0, ""},
    {"8/1k6/8/3PP3/8/2K5/8/7r w - - 0 1", 0, ""},
    {"8/5k2/8/8/P7/8/r4PPK/8 w - - 0 1", 0, ""},
    {"4k3/8/8/r3P3/8/4K3/8/4R3 w - - 0 1", 0, ""},
    {"6k1/5pp1/8/8/8/8/5PPP/2R3K1 w - - 0 1", 0, ""},
    {"2r3k1/5p2/8/3P4/8/8/5PP1/3R2K1 b - - 0 1", 0, ""},
    // Minor pieces.
    {"8/8/3k4/8/4P3/8/3BK3/6n1 w - - 0 1", 0, ""},
    {"8/8/3k4/8/4P3/8/3BK3/6n1 b - - 0 1", 0, ""},
    {"8/3b4/8/3k4/8/2KP4/8/6B1 w - - 0 1", 0, ""},
    {"8/8/3k4/8/1b6/1PK5/2B5/8 w - - 0 1", 0, ""},
    {"8/5k2/8/8/8/1B3K2/8/4N3 w - - 0 1", 0, ""},
    {"8/8/8/8/8/3k4/8/1N1BK3 b - - 0 1", 0, ""},
    {"8/8/2k5/8/P7/P7/8/B3K3 w - - 0 1", 0, ""},
    {"7k/8/6K1/7P/8/8/8/2B5 w - - 0 1", 0, ""},
    {"8/4kp2/6p1/8/8/5PP1/3NK3/8 w - - 0 1", 0, ""},
    {"8/1p2kp2/6p1/8/8/5PP1/1P1NK3/2b5 w - - 0 1", 0, ""},
    // Opposite-coloured bishops.
    {"8/4k3/8/3p1p2/5P2/4K3/2b5/4B3 w - - 0 1", 0, ""},
    {"8/4k3/3b4/8/1P1P1P2/2B1K3/P7/8 w - - 0 1", 0, ""},
    {"r7/4k3/3b4/8/1P1P1P2/2B1K3/P7/R7 w - - 0 1", 0, ""},
    // Pieces without pawns and lone kings.
    {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", 0, ""},
    {"8/8/8/3k4/8/8/1Q6/4K3 b - - 0 1", 0, ""},
    {"8/8/8/7k/8/6R1/8/4K1B1 w - - 0 1", 0, ""},
    {"3r4/8/8/7k/8/6R1/8/4K1B1 w - - 0 1", 0, ""},
    {"8/8/8/3k4/8/8/2r5/4K1Q1 w - - 0 1", 0, ""},
    {"4k3/8/8/8/8/8/8/1B1NK3 b - - 0 1", 0, ""},
    {"k7/2K5/8/8/8/8/8/2B2N2 w - - 0 1", 0, ""},
    // Queens, rooks and passers in the middle of an ending.
    {"6k1/5ppp/8/1P6/8/8/5PPP/q5K1 w - - 0 1", 0, ""},
    {"3q2k1/5ppp/8/1PP5/8/8/5PPP/3Q2K1 b - - 0 1", 0, ""},
    // Three pawns, no passer, equal pieces: the drawish scale.
    {"8/5k2/5p2/4pP2/4P3/5K2/8/3b3B w - - 0 1", 1, SHIFT},
    {"8/8/4k3/4p3/3pP3/3P4/4K3/2R2r2 b - - 0 1", 1, SHIFT},
    // The exceptions themselves.
    {"K7/8/4P3/7k/8/3p4/8/8 w - - 0 1", 8, RACE_TEMPO},
    {"8/8/4r3/8/P6P/1K6/4k3/8 w - - 0 1", 130, SAME_RANK},
    {"8/5PP1/P7/8/6K1/8/1k2p3/8 b - - 0 1", 510, SAME_RANK},
    {"8/6Q1/8/8/4K3/8/5p2/5k2 b - - 0 1", 2000, QUEEN_F_PAWN},
    // One pawn and equal pieces: the lone-pawn scale.
    {"8/8/3k4/8/3P4/8/3K4/1n3N2 w - - 0 1", 1, SHIFT},
    {"8/3k4/8/8/3P4/8/3KB3/6b1 b - - 0 1", 1, SHIFT},
};

class EndingsSymmetry : public EndingsFixture {};

TEST_F(EndingsSymmetry, MirroredEndgamesScoreTheSameForTheMover) {
  for (const MirrorCase& c : kMirrorCases) {
    const std::string mirrored = MirrorFen(c.fen);
    const i32 v = EvalFull(c.fen);
    const i32 w = EvalFull(mirrored);
    EXPECT_LE(std::abs(v - w), c.tolerance) << c.fen << " = " << v << ", " << mirrored << " = " << w << " "
                                            << c.reason;
    // The listed exceptions (other than the rounding) do show in their positions.
    if (c.tolerance > 1) {
      EXPECT_NE(v, w) << c.fen << " " << c.reason;
    }
  }
}

// Evaluated twice in a row (the second time with the pawn entry cached), each
// position gives the same score.
TEST_F(EndingsSymmetry, RepeatedEvaluationIsStable) {
  for (const MirrorCase& c : kMirrorCases) {
    const i32 v = EvalFull(c.fen);
    EXPECT_EQ(EvalFull(c.fen), v) << c.fen;
  }
}

// Random endings (kings, up to four pawns, up to two pieces, legal to move):
// every difference between a position and its mirror must come from one of
// the rules listed above.
std::string RandomEndingFen(std::mt19937& rng) {
  std::string board(64, '.');
  auto freeSquare = [&](i32 lo, i32 hi) {
    for (;;) {
      const i32 s = lo + i32(rng() % u32(hi - lo + 1));
      if (board[s] == '.') return s;
    }
  };
  const i32 wk = freeSquare(0, 63);
  board[wk] = 'K';
  i32 bk;
  do bk = freeSquare(0, 63);
  while (KingDistance(wk, bk) < 2);
  board[bk] = 'k';
  const i32 pawns = i32(rng() % 5);
  for (i32 i = 0; i < pawns; i++) board[freeSquare(8, 55)] = rng() % 2 ? 'P' : 'p';
  const i32 pieces = i32(rng() % 3);
  for (i32 i = 0; i < pieces; i++) board[freeSquare(0, 63)] = "NBRQnbrq"[rng() % 8];
  return BoardToFen(board, rng() % 2 ? BLACK : WHITE);
}

// Which listed rule may explain a difference d between fen and its mirror.
const char* ExplainedBy(const std::string& fen, i32 d) {
  EvalSetFen(fen);
  const ThreadBoard& b = thread_board;
  const i32 pawns = PopCount(AllPawns());
  if (d == 1 && (pawns == 1 || pawns == 3)) return SHIFT;
  for (i32 c = WHITE; c <= BLACK; c++)
    for (i32 r = 1; r < 7; r++)
      if (PopCount(b.PieceBB[PAWN][c] & (u64(0xFF) << (8 * r))) > 1) return SAME_RANK;
  if ((b.Material[WHITE] == 900 && b.Material[BLACK] == 100) || (b.Material[BLACK] == 900 && b.Material[WHITE] == 100))
    return QUEEN_F_PAWN;
  if (d <= 8 && b.PieceBB[PAWN][WHITE] && b.PieceBB[PAWN][BLACK]) return RACE_TEMPO;
  return nullptr;
}

TEST_F(EndingsSymmetry, RandomEndingsDifferOnlyByTheListedRules) {
  std::mt19937 rng(20261214);
  i32 positions = 0, differing = 0;
  while (positions < 20000) {
    const std::string fen = RandomEndingFen(rng);
    EvalSetFen(fen);
    if (IsSquareAttacked(thread_board.SideToMove, thread_board.KingSq[ChangeSide(thread_board.SideToMove)])) continue;
    positions++;
    const i32 v = EvalFull(fen);
    const i32 w = EvalFull(MirrorFen(fen));
    if (v == w) continue;
    differing++;
    EXPECT_NE(ExplainedBy(fen, std::abs(v - w)), nullptr) << fen << " = " << v << ", mirrored " << w;
  }
  // The exceptions are rare.
  EXPECT_LT(differing, positions / 50);
}

}  // namespace
