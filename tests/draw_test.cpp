// Fifty-move and repetition draws inside the search, and the reversible-move table.
#include <gtest/gtest.h>

#include <set>

#include "board/bitboards.h"
#include "board/keys.h"
#include "search/draw.h"
#include "search/state.h"
#include "tests/attacks_support.h"

using namespace attacks_test;

namespace {

void EnsureReversibleTable() {
  static bool built = false;
  if (built) return;
  InitBoardTestTables();
  BuildReversibleMoveTable();
  built = true;
}

// Sets up the game; the searched line spans all of it (the root lies before
// its first position) unless root is given.
void Play(const char* fen, std::initializer_list<const char*> moves, i32 root = -1) {
  EnsureReversibleTable();
  SetFen(fen);
  for (const char* m : moves) make_move(TextMove(m), 1);
  root_game_ply = root;
}

const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST(Draw, FiftyMoveCounter) {
  Play(kStart, {});
  thread_board.FiftyCounter = 100;
  EXPECT_EQ(IsDrawPosition(0), 1);
  thread_board.FiftyCounter = 99;
  EXPECT_EQ(IsDrawPosition(0), 0);
  thread_board.FiftyCounter = 0;
}

TEST(Draw, TooFewPlies) {
  Play(kStart, {"g1f3", "g8f6"});
  EXPECT_EQ(IsDrawPosition(0), 0);
  EXPECT_EQ(IsDrawPosition(1), 0);
}

TEST(Draw, KnightsOutAndBack) {
  Play(kStart, {"g1f3", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(IsDrawPosition(0), 1);
  EXPECT_EQ(IsDrawPosition(1), 1);
}

TEST(Draw, UpcomingRepetition) {
  // White's knight is home again; black can recreate the start position.
  Play(kStart, {"g1f3", "g8f6", "f3g1"});
  EXPECT_EQ(IsDrawPosition(0), 0);
  EXPECT_EQ(IsDrawPosition(1), 1);
  // One more pair: white is to move and can still undo its knight move.
  Play(kStart, {"g1f3", "g8f6", "f3g1", "b8c6"});
  EXPECT_EQ(IsDrawPosition(0), 0);
  EXPECT_EQ(IsDrawPosition(1), 0);
}

TEST(Draw, OlderRepetitionInsideTheLine) {
  // The position after 1. Nf3 recurs after 3. Nf3 (four plies apart, same side).
  Play(kStart, {"g1f3", "b8c6", "f3g1", "c6b8", "g1f3"});
  EXPECT_EQ(IsDrawPosition(0), 1);
  // Six plies apart.
  Play(kStart, {"g1f3", "b8c6", "b1c3", "c6b8", "c3b1", "g8f6", "f3g1", "f6g8"});
  EXPECT_EQ(IsDrawPosition(0), 1);
}

TEST(Draw, IrreversibleMoveStopsTheWalk) {
  // The start position recurs eight plies later.
  const std::initializer_list<const char*> tour = {"g1f3", "g8f6", "b1c3", "b8c6", "c3b1", "c6b8", "f3g1", "f6g8"};
  Play(kStart, tour);
  EXPECT_EQ(IsDrawPosition(0), 1);
  // The same keys with a pawn move or a capture recorded in between: the walk
  // stops there.
  Play(kStart, tour);
  game_history[3].Move = MakeMove(52, 44, PAWN);
  EXPECT_EQ(IsDrawPosition(0), 0);
  Play(kStart, tour);
  game_history[2].Move = MakeMove(1, 18, KNIGHT, PAWN);
  EXPECT_EQ(IsDrawPosition(0), 0);
  Play(kStart, tour);
  game_history[4].Move = MakeMove(48, 56, PAWN, PIECE_NONE, QUEEN);
  EXPECT_EQ(IsDrawPosition(0), 0);
  // A null move ends it as well.
  Play(kStart, tour);
  game_history[1].Move = 0;
  EXPECT_EQ(IsDrawPosition(0), 0);
  // Shuffling after a pawn move repeats normally.
  Play(kStart, {"e2e3", "g8f6", "g1f3", "f6g8", "f3g1", "g8f6", "g1f3", "f6g8"});
  EXPECT_EQ(IsDrawPosition(0), 1);
}

TEST(Draw, UpcomingRepetitionByOneMove) {
  // The black king's last two moves cancel and white's king can step back to d2.
  Play("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a4", "e8d8", "e1d2", "d8e8", "d2d1", "e8d8"});
  EXPECT_EQ(IsDrawPosition(0), 0);
  EXPECT_EQ(IsDrawPosition(1), 1);
  // Black's moves do not cancel: no single white move repeats.
  Play("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a4", "e8d8", "e1d2", "d8d7"});
  EXPECT_EQ(IsDrawPosition(1), 0);
}

TEST(Draw, UpcomingRookMoveNeedsAFreePath) {
  // White's rook went a1-b1-b4-a4 while the black king walked a cycle: the
  // net change is Ra1-a4, and a4-a1 repeats the first position.
  const std::initializer_list<const char*> moves = {"e8d8", "a1b1", "d8d7", "b1b4", "d7e7", "b4a4", "e7e8"};
  Play("4k3/8/8/8/8/8/8/R3K3 b - - 0 1", moves);
  EXPECT_EQ(IsDrawPosition(0), 0);
  EXPECT_EQ(IsDrawPosition(1), 1);
  // A black knight on a3 blocks the way back.
  Play("4k3/8/8/8/8/n7/8/R3K3 b - - 0 1", moves);
  EXPECT_EQ(IsDrawPosition(1), 0);
}

TEST(Draw, TableHoldsEveryReversiblePieceMove) {
  EnsureReversibleTable();
  std::set<u64> keys;
  i32 slots = 0;
  for (i32 b = 0; b < REVERSIBLE_BUCKETS; ++b) {
    const ReversibleMoveBucket& bucket = reversible_move_table[b];
    for (i32 s = 0; s < 4; ++s) {
      const u32 m = bucket.Move[s];
      if (!m) continue;
      ++slots;
      const i32 from = MoveFrom(m), to = MoveTo(m), type = MovePiece(m);
      ASSERT_GT(from, to) << "stored from the higher square";
      ASSERT_EQ(i32(bucket.Key[s] & (REVERSIBLE_BUCKETS - 1)), b);
      const u64 w = zobrist_piece[WHITE][type][from] ^ zobrist_piece[WHITE][type][to];
      const u64 k = zobrist_piece[BLACK][type][from] ^ zobrist_piece[BLACK][type][to];
      ASSERT_TRUE(bucket.Key[s] == w || bucket.Key[s] == k);
      keys.insert(bucket.Key[s]);
    }
  }
  EXPECT_EQ(slots, i32(keys.size()));
  // 1834 square pairs per colour, none lost to a full bucket with these keys.
  EXPECT_EQ(slots, 3668);
}

TEST(Draw, NoTableMeansNoUpcomingTest) {
  Play(kStart, {"g1f3", "g8f6", "f3g1"});
  ReleaseReversibleMoveTable();
  EXPECT_EQ(IsDrawPosition(1), 0);
  ASSERT_EQ(ReserveReversibleMoveTable(), 1);
  BuildReversibleMoveTable();
  EXPECT_EQ(IsDrawPosition(1), 1);
}

// A position that recurs inside the searched line is a draw at once; one from
// before the root, the root included, only when it occurred twice before,
// because the opponent can still avoid its third occurrence. The upcoming test
// follows the same rule.
TEST(Draw, RepetitionOfAPositionBeforeTheRoot) {
  const std::initializer_list<const char*> once = {"g1f3", "g8f6", "f3g1", "f6g8"};
  const std::initializer_list<const char*> twice = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
  const std::initializer_list<const char*> upcomingOnce = {"g1f3", "g8f6", "f3g1"};
  const std::initializer_list<const char*> upcomingTwice = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"};
  struct Case {
    const char* name;
    std::initializer_list<const char*> moves;
    i32 root;
    i32 checkUpcoming;
    int draw;
  };
  const Case cases[] = {
      // The start position again after four plies.
      {"inside the line", once, -1, 0, 1},
      {"the root itself", once, 0, 0, 0},
      {"before the root", once, 2, 0, 0},
      {"root just before the repeat", once, 3, 0, 0},
      {"second time, before the root", twice, 6, 0, 1},
      {"second time, root just before", twice, 7, 0, 1},
      {"second time, first inside the line", twice, 3, 0, 1},
      // Black can recreate the start position by f6-g8.
      {"upcoming inside the line", upcomingOnce, -1, 1, 1},
      {"upcoming to the root", upcomingOnce, 0, 1, 0},
      {"upcoming before the root", upcomingOnce, 3, 1, 0},
      {"upcoming, occurred twice", upcomingTwice, 7, 1, 1},
      {"upcoming, after the root", upcomingTwice, 3, 1, 1},
  };
  for (const Case& c : cases) {
    Play(kStart, c.moves, c.root);
    EXPECT_EQ(IsDrawPosition(c.checkUpcoming), c.draw) << c.name;
  }
  // The first occurrence lies beyond a pawn move: it does not count.
  Play(kStart, twice, 6);
  game_history[1].Move = MakeMove(52, 44, PAWN);
  EXPECT_EQ(IsDrawPosition(0), 0);
  root_game_ply = 0;
}

}  // namespace
