// Attack, check and pin tests: tables of known cases plus agreement with
// brute-force and make-and-test oracles over many positions.
#include <gtest/gtest.h>

#include <vector>

#include "board/attacks.h"
#include "board/pins.h"
#include "tests/attacks_support.h"

using namespace attacks_test;

namespace {

struct CheckCase {
  const char* fen;
  const char* move;
  int check;
};

TEST(Attacks, GivesCheckCases) {
  const CheckCase cases[] = {
      // A plain king move checks only by uncovering a line.
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", 0},
      {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2d2", 1},
      {"4k3/8/8/8/8/8/4K3/4R3 w - - 0 1", "e2e3", 0},
      {"4k3/8/8/8/8/8/3K4/8 w - - 0 1", "d2d3", 0},
      // Castling: the rook checks along the file, or along the rank through e1.
      {"3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", 1},
      {"8/8/8/8/8/8/8/R3K2k w Q - 0 1", "e1c1", 1},
      {"8/8/8/8/8/8/8/R3K1Nk w Q - 0 1", "e1c1", 0},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
      {"6k1/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 0},
      {"r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", 1},
      // Promotions: direct, looking back through the vacated square, discovered.
      {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8q", 1},
      {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8r", 1},
      {"8/P7/8/8/8/8/8/k3K3 w - - 0 1", "a7a8b", 0},
      {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", 1},
      {"8/1P1k4/8/8/8/8/8/4K3 w - - 0 1", "b7b8q", 0},
      {"B7/1P6/8/3k4/8/8/8/4K3 w - - 0 1", "b7b8r", 1},
      {"1r6/P1k5/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 1},
      // En passant that clears a rank between a rook and the king.
      {"8/8/8/R2Pp2k/8/8/8/4K3 w - e6 0 1", "d5e6", 1},
      {"8/8/8/R2Pp1nk/8/8/8/4K3 w - e6 0 1", "d5e6", 0},
      {"8/8/8/3Pp3/8/8/8/4K2k w - e6 0 1", "d5e6", 0},
      // Discovered checks: a man leaving the line between a slider and the king.
      {"4k3/8/8/8/4B3/8/8/4QK2 w - - 0 1", "e4d5", 1},
      {"4k3/8/8/8/4P3/8/8/4RK2 w - - 0 1", "e4e5", 0},
      {"8/5k2/8/8/2N5/1Q6/8/4K3 w - - 0 1", "c4e5", 1},
      {"8/5k2/8/8/2N5/1Q6/8/4K3 w - - 0 1", "c4d6", 1},
      // Direct checks.
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 1},
      {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3d6", 1},
      {"4k3/8/8/8/8/5N2/8/4K3 w - - 0 1", "f3d4", 0},
      {"4k3/8/5P2/8/8/8/8/4K3 w - - 0 1", "f6f7", 1},
  };
  for (const CheckCase& c : cases) {
    SetFen(c.fen);
    const Move m = TextMove(c.move);
    EXPECT_EQ(GivesCheck(m), c.check) << c.fen << " " << c.move;
  }
}

TEST(Attacks, DiscoveredCheckAlongTheLineIsNot) {
  // The pawn moves along the file between its rook and the king.
  SetFen("4k3/8/8/8/4P3/8/8/4RK2 w - - 0 1");
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("e4e5")), 0);
  // The bishop leaves the file with the queen behind it.
  SetFen("4k3/8/8/8/4B3/8/8/4QK2 w - - 0 1");
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("e4b7")), 1);
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("e4h1")), 1);
  // A bishop moving along its diagonal toward the king uncovers nothing behind it.
  SetFen("7k/8/8/8/3B4/8/1Q6/K7 w - - 0 1");
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("d4e5")), 0);
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("d4c3")), 0);
  EXPECT_EQ(GivesDiscoveredCheck(TextMove("d4e3")), 1);
}

TEST(Attacks, EnPassantCheckLeavesPositionUnchanged) {
  SetFen("8/8/8/R2Pp2k/8/8/8/4K3 w - e6 0 1");
  const u64 key = thread_board.HashKey;
  const i32 plies = game_ply, side = thread_board.SideToMove;
  const u64 white = thread_board.ColourPieces[WHITE], black = thread_board.ColourPieces[BLACK];
  EXPECT_EQ(GivesCheck(TextMove("d5e6")), 1);
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, plies);
  EXPECT_EQ(thread_board.SideToMove, side);
  EXPECT_EQ(thread_board.ColourPieces[WHITE], white);
  EXPECT_EQ(thread_board.ColourPieces[BLACK], black);
}

TEST(Attacks, OddArguments) {
  SetFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  for (i32 sq = 0; sq < 64; ++sq) {
    EXPECT_EQ(IsSquareAttacked(5, sq), IsSquareAttacked(BLACK, sq)) << sq;
    EXPECT_EQ(SliderAttackInDirection(sq, 2), 0u);
    EXPECT_EQ(SliderAttackInDirection(sq, 0), 0u);
    EXPECT_EQ(PieceAttacks(sq, WHITE, 4), 0u);
    EXPECT_EQ(PieceAttacks(sq, WHITE, 0), 0u);
    EXPECT_EQ(PieceAttacks(sq, WHITE, 8), 0u);
  }
  // Pawn colour: any non-zero side is black.
  EXPECT_EQ(PieceAttacks(Sq("e4"), 3, PAWN), SquareBit(Sq("d3")) | SquareBit(Sq("f3")));
}

TEST(Attacks, SliderAttackInDirection) {
  SetFen("4k3/8/8/8/8/8/8/1n1r1bK1 w - - 0 1");
  const i32 d1 = Sq("d1");
  EXPECT_EQ(SliderAttackInDirection(d1, 1), SquareBit(Sq("e1")) | SquareBit(Sq("f1")));
  EXPECT_EQ(SliderAttackInDirection(d1, -1), SquareBit(Sq("c1")) | SquareBit(Sq("b1")));
  u64 file = 0;
  for (i32 r = 1; r < 8; ++r) file |= SquareBit(d1 + 8 * r);
  EXPECT_EQ(SliderAttackInDirection(d1, 8), file);
  EXPECT_EQ(SliderAttackInDirection(d1, -8), 0u);
  // The man on the square itself plays no part.
  EXPECT_EQ(SliderAttackInDirection(Sq("c1"), 1), SquareBit(d1));
}

TEST(Attacks, IsSquareAttackedMatchesBruteForce) {
  ForEachCorpusPosition(40, 3, [] {
    for (i32 c = 0; c < 2; ++c)
      for (i32 sq = 0; sq < 64; ++sq)
        ASSERT_EQ(IsSquareAttacked(c, sq), BruteAttacked(c, sq) ? 1 : 0)
            << "colour " << c << " square " << sq << " in " << PositionText();
  });
}

TEST(Attacks, GivesCheckMatchesMakeAndTest) {
  i32 checks = 0, tested = 0;
  ForEachCorpusPosition(40, 3, [&] {
    for (Move m : LegalMoves()) {
      make_move(m, 1);
      const i32 mover = thread_board.SideToMove ^ 1;
      const int expected = BruteAttacked(mover, thread_board.KingSq[mover ^ 1]) ? 1 : 0;
      unmake_move();
      const u64 key = thread_board.HashKey;
      ASSERT_EQ(GivesCheck(m), expected) << "move " << m;
      ASSERT_EQ(thread_board.HashKey, key);
      checks += expected;
      ++tested;
    }
  });
  EXPECT_GT(tested, 10000);
  EXPECT_GT(checks, 200);
}

struct PinCase {
  const char* fen;
  const char* square;
  int pinned;
};

TEST(Pins, IsPinnedCases) {
  const PinCase cases[] = {
      {"4r3/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", 1},
      {"4r3/8/8/8/4P3/8/4N3/4K3 w - - 0 1", "e2", 0},
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", "d2", 1},
      {"8/1b6/8/8/4R3/8/6K1/7k w - - 0 1", "e4", 1},
      // A rook does not pin along a diagonal, nor a bishop along a file.
      {"4k3/8/8/r7/8/8/3B4/4K3 w - - 0 1", "d2", 0},
      {"4b3/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2", 0},
      // Knights and pawns never pin.
      {"4k3/8/8/8/8/4n3/4N3/4K3 w - - 0 1", "e2", 0},
      {"4k3/8/8/8/8/5p2/4N3/3K4 w - - 0 1", "e2", 0},
      // The answer is about the square: empty squares can be "pinned".
      {"4r3/8/8/8/8/8/8/4K3 w - - 0 1", "e4", 1},
      // Black to move: its own king and white sliders.
      {"4k3/4n3/8/8/8/8/8/4R1K1 b - - 0 1", "e7", 1},
      {"4k3/4n3/8/8/8/8/8/4R1K1 w - - 0 1", "e7", 0},
  };
  for (const PinCase& c : cases) {
    SetFen(c.fen);
    EXPECT_EQ(IsPinned(Sq(c.square)), c.pinned) << c.fen << " " << c.square;
  }
}

struct PinMoveCase {
  const char* fen;
  const char* move;
  int breaks;
};

TEST(Pins, MoveBreaksPinCases) {
  const PinMoveCase cases[] = {
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", "d2c3", 0},
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", "d2e3", 1},
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", "d2a5", 0},
      {"4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1", "e1d1", 0},
      {"8/1b6/8/8/4R3/8/6K1/7k w - - 0 1", "e4e5", 1},
      {"8/1b6/8/8/4R3/8/6K1/7k w - - 0 1", "e4a4", 1},
      {"8/1b6/8/8/4R3/8/6K1/7k w - - 0 1", "e4e1", 1},
      {"8/1b6/8/8/4R3/8/6K1/7k w - - 0 1", "g2f3", 0},
      // En passant along the pin line keeps the pin.
      {"4k3/2b5/8/3pP3/8/8/7K/8 w - d6 0 1", "e5d6", 0},
      {"4k3/2b5/8/3pP3/8/8/7K/8 w - d6 0 1", "e5e6", 1},
      // Two men leaving one rank is not seen here.
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", 0},
  };
  for (const PinMoveCase& c : cases) {
    SetFen(c.fen);
    EXPECT_EQ(MoveBreaksPin(TextMove(c.move)), c.breaks) << c.fen << " " << c.move;
  }
}

// Rebuilds the position without the man on sq and asks whether the side to
// move's king is then attacked; the position is rebuilt whole afterwards.
bool KingExposedWithout(i32 sq) {
  struct Man {
    i32 sq, colour, type;
  };
  std::vector<Man> men;
  for (i32 s = 0; s < 64; ++s)
    if (Occupied(s)) men.push_back({s, ColourOn(s), i32(thread_board.PieceOn[s])});
  const i32 side = thread_board.SideToMove, castling = thread_board.CastlingFlags;
  const i32 fifty = thread_board.FiftyCounter;
  ClearBoard();
  for (const Man& m : men)
    if (m.sq != sq) AddPiece(m.sq, m.colour, m.type);
  const bool exposed = BruteAttacked(side ^ 1, thread_board.KingSq[side]);
  ClearBoard();
  for (const Man& m : men) AddPiece(m.sq, m.colour, m.type);
  thread_board.SideToMove = side;
  thread_board.CastlingFlags = castling;
  thread_board.FiftyCounter = fifty;
  return exposed;
}

TEST(Pins, AgreeWithRemovalAndMakeAndTest) {
  i32 pinnedSeen = 0, breakingSeen = 0;
  ForEachCorpusPosition(40, 3, [&] {
    if (SideToMoveInCheck()) return;
    const i32 side = thread_board.SideToMove;
    for (i32 sq = 0; sq < 64; ++sq) {
      if (!Occupied(sq) || ColourOn(sq) != side || sq == thread_board.KingSq[side]) continue;
      const u64 key = thread_board.HashKey;
      const int expected = KingExposedWithout(sq) ? 1 : 0;
      ASSERT_EQ(thread_board.HashKey, key);
      ASSERT_EQ(IsPinned(sq), expected) << "square " << sq;
      pinnedSeen += expected;
    }
    // Out of check, a man other than the king that is not capturing en
    // passant exposes its king exactly when it leaves a pin line.
    for (Move m : PseudoMoves()) {
      const bool enPassant = MovePiece(m) == PAWN && MoveCaptured(m) == PIECE_NONE && FileOf(MoveFrom(m)) != FileOf(MoveTo(m));
      if (MovePiece(m) == KING) {
        ASSERT_EQ(MoveBreaksPin(m), 0);
        continue;
      }
      if (enPassant) continue;
      const int expected = LeavesKingAttacked(m) ? 1 : 0;
      ASSERT_EQ(MoveBreaksPin(m), expected) << "move " << m;
      breakingSeen += expected;
    }
  });
  EXPECT_GT(pinnedSeen, 20);
  EXPECT_GT(breakingSeen, 20);
}

}  // namespace
