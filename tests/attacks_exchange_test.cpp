// Exchange tests: a table of known cases and the agreement of the any-man
// variant with the side-to-move variant.
#include <gtest/gtest.h>

#include "board/attacks.h"
#include "board/exchange.h"
#include "tests/attacks_support.h"

using namespace attacks_test;

namespace {

// One case: a position, a move in coordinate text, the expected ExchangeIsNotLosing result (1 not
// losing, 0 losing), and a label printed on failure.
struct ExchangeCase {
  const char* fen;
  const char* move;
  int notLosing;
  const char* what;
};

TEST(Exchange, Cases) {
  const ExchangeCase cases[] = {
      {"4k3/8/4p3/3n4/8/1B6/8/4K3 w - - 0 1", "b3d5", 1, "BxN, defended"},
      {"4k3/8/1b6/8/8/5N2/8/4K3 w - - 0 1", "f3d4", 0, "quiet knight onto a bishop-guarded square"},
      {"4k3/8/2b5/3n4/8/5N2/8/4K3 w - - 0 1", "f3d4", 1, "quiet knight to an unattacked square"},
      {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 1, "PxP, defended"},
      {"3qk3/8/8/8/8/8/8/3QK3 w - - 0 1", "d1d8", 1, "QxQ, defended"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1, "capture promoting to a queen"},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8n", 0, "capture underpromoting"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", 0, "underpromotion"},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", 1, "queen promotion onto a free square"},
      {"4k3/8/4p3/3n4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, "RxN defended by a pawn"},
      {"4k3/8/8/3n4/8/4n3/8/3RK3 w - - 0 1", "d1d5", 0, "RxN defended by a knight"},
      {"4k3/8/8/3n4/8/4nB2/8/3RK3 w - - 0 1", "d1d5", 1, "RxN defended by a knight, supported by a bishop"},
      {"3rk3/8/8/3p4/8/8/8/3RK3 w - - 0 1", "d1d5", 0, "RxP defended by a rook"},
      {"3rk3/8/8/3p4/4P3/8/8/3RK3 w - - 0 1", "d1d5", 1, "RxP defended by a rook, supported by a pawn"},
      {"7r/1P6/8/8/8/8/7k/4K3 w - - 0 1", "b7b8q", 0, "queen promotion onto a rook-guarded square"},
      {"7r/1P6/8/8/8/8/7k/1R2K3 w - - 0 1", "b7b8q", 1, "the same with a rook behind the pawn"},
      {"3r2k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 0, "doubled defending rooks both count"},
      {"6k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1", "d2d5", 1, "one defending rook against doubled rooks"},
      {"4k3/8/8/4p3/8/1N6/8/4K3 w - - 0 1", "b3d4", 0, "quiet knight onto a pawn-attacked square"},
      {"4k3/8/8/4p3/8/1N6/8/4K3 w - - 0 1", "b3a5", 1, "quiet knight onto a free square"},
      {"8/8/4k3/3p4/1N1K4/8/8/8 w - - 0 1", "b4d5", 1, "the king recaptures after the enemy king took"},
      {"3r3k/8/5n2/3p4/1N1K4/8/8/8 w - - 0 1", "b4d5", 0, "own king recaptures, the enemy has a rook left"},
      {"7k/8/5n2/3p4/1N1K4/8/8/8 w - - 0 1", "b4d5", 1, "own king recaptures last"},
      {"8/8/4k3/3p4/8/8/8/3QK3 w - - 0 1", "d1d5", 0, "the enemy king takes the queen"},
      {"4k3/8/8/8/8/5p2/4P3/4K3 b - - 0 1", "f3e2", 1, "black PxP"},
      {"4k3/8/8/3p4/4B3/8/8/4K3 b - - 0 1", "d5e4", 1, "black PxB"},
      {"4k3/3r4/8/8/8/8/3P4/3RK3 b - - 0 1", "d7d2", 0, "black RxP defended by a rook and the king"},
  };
  for (const ExchangeCase& c : cases) {
    SetFen(c.fen);
    const Move m = TextMove(c.move);
    // The move's target, origin, moving piece, captured piece and promotion are all taken from
    // TextMove on the position just set.
    EXPECT_EQ(ExchangeIsNotLosing(MoveTo(m), MoveFrom(m), MovePiece(m), MoveCaptured(m), MovePromotion(m)),
              c.notLosing)
        << c.what << ": " << c.fen << " " << c.move;
  }
}

// The result must be 0 for a knight, bishop or rook promotion, both onto an empty square and when
// capturing a queen.
TEST(Exchange, UnderpromotionAlwaysLoses) {
  SetFen("4k3/P7/8/8/8/8/8/R3K3 w - - 0 1");
  for (i32 p : {KNIGHT, BISHOP, ROOK}) {
    EXPECT_EQ(ExchangeIsNotLosing(Sq("a8"), Sq("a7"), PAWN, PIECE_NONE, p), 0);
    EXPECT_EQ(ExchangeIsNotLosing(Sq("a8"), Sq("a7"), PAWN, QUEEN, p), 0);
  }
}

TEST(Exchange, XrayAttackers) {
  SetFen("3r2k1/3r4/8/3p4/8/8/3R4/3R2K1 w - - 0 1");
  // From the rook on d7 looking up the file: the rook on d8.
  EXPECT_EQ(AddXrayAttackers(0, Sq("d7"), 8), SquareBit(Sq("d8")));
  // A diagonal step finds no orthogonal slider; a non-line step changes nothing.
  EXPECT_EQ(AddXrayAttackers(0, Sq("d7"), 9), 0u);
  // A step of 3 is no line direction, so the attacker set 5 comes back unchanged.
  EXPECT_EQ(AddXrayAttackers(5, Sq("d7"), 3), 5u);
  // Stepping down the file from d2 finds the rook on d1.
  EXPECT_EQ(AddXrayAttackers(0, Sq("d2"), -8), SquareBit(Sq("d1")));
}

// For every non-pawn attack in the corpus positions, the any-man variant must agree with the
// side-to-move variant, with the side to move set to the attacker's colour.
TEST(Exchange, AnyManMatchesSideToMoveVersion) {
  i32 compared = 0, losing = 0;
  ForEachCorpusPosition(30, 2, [&] {
    const i32 stm = thread_board.SideToMove;
    for (i32 from = 0; from < 64; ++from) {
      if (!Occupied(from)) continue;
      const i32 colour = ColourOn(from), type = i32(thread_board.PieceOn[from]);
      if (type == PAWN) continue;  // pawn pushes are no attacks
      // Own men and the enemy king are left out as targets.
      u64 targets = PieceAttacks(from, colour, type) & ~thread_board.ColourPieces[colour] &
                    ~thread_board.PieceBB[KING][colour ^ 1];
      while (targets) {
        const i32 to = PopLowestBit(&targets);
        const int anyMan = ExchangeOnSquareIsNotLosing(to, from);
        // The any-man call must leave the side to move as it found it.
        ASSERT_EQ(thread_board.SideToMove, stm);
        // ExchangeIsNotLosing works for the side to move, so the attacker's colour is put there
        // and restored before the next assertion.
        thread_board.SideToMove = colour;
        const int sideToMove = ExchangeIsNotLosing(to, from, type, i32(thread_board.PieceOn[to]), PIECE_NONE);
        thread_board.SideToMove = stm;
        ASSERT_EQ(anyMan, sideToMove) << "from " << from << " to " << to << " in " << PositionText();
        ++compared;
        losing += 1 - anyMan;
      }
    }
  });
  // Both bounds make sure the corpus exercises many exchanges and a fair share of losing ones.
  EXPECT_GT(compared, 10000);
  EXPECT_GT(losing, 1000);
}

// ExchangeOnSquareIsNotLosing judges a black knight's move while White is to move, and leaves the
// side to move at White.
TEST(Exchange, AnyManLeavesSideToMove) {
  SetFen("4k3/8/4p3/3n4/8/1B6/8/4K3 w - - 0 1");
  // The black knight steps onto a square the white bishop covers.
  EXPECT_EQ(ExchangeOnSquareIsNotLosing(Sq("c4"), Sq("d5")), 0);
  EXPECT_EQ(thread_board.SideToMove, WHITE);
  EXPECT_EQ(ExchangeOnSquareIsNotLosing(Sq("f4"), Sq("d5")), 1);
  EXPECT_EQ(thread_board.SideToMove, WHITE);
  // The white bishop takes the knight: equal trade, never losing.
  EXPECT_EQ(ExchangeOnSquareIsNotLosing(Sq("d5"), Sq("b3")), 1);
}

// A position, a material threshold, and the expected CanWinMaterial result.
struct WinCase {
  const char* fen;
  i32 threshold;
  int wins;
};

TEST(Exchange, CanWinMaterial) {
  // Paired thresholds bracket each gain: with the queen, 900 is reached and 901 is not, so the
  // gain counts as a win when it equals the threshold.
  const WinCase cases[] = {
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 900, 1},
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", 901, 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 100, 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", 101, 0},
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", 300, 1},
      {"4k3/8/4p3/3n4/4P3/8/8/4K3 w - - 0 1", 301, 0},
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", 1, 1},
      // A rook attacking a pawn-defended knight cannot win it.
      {"4k3/8/4p3/3n4/8/8/8/3RK3 w - - 0 1", 300, 0},
      // A rook attacking an undefended knight can.
      {"4k3/8/8/3n4/8/8/8/3RK3 w - - 0 1", 300, 1},
      // Black to move: the queen attacks an undefended rook.
      {"4k3/8/8/8/8/1q6/8/1R2K3 b - - 0 1", 500, 1},
      {"4k3/8/8/8/8/1q6/3N4/1R2K3 b - - 0 1", 500, 0},
  };
  // Each case sets the board from its FEN before calling CanWinMaterial with its threshold.
  for (const WinCase& c : cases) {
    SetFen(c.fen);
    EXPECT_EQ(CanWinMaterial(c.threshold), c.wins) << c.fen << " threshold " << c.threshold;
  }
}

}  // namespace
