// Rules that keep a search inside its limits and its reports honest: the
// quiescence search stops at its poll like the node search, a stopped result
// is never stored, the root's aspiration window never walks a falling score
// into the mate range, and a UCI position that continues the game keeps the
// last score.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/keys.h"
#include "engine/input.h"
#include "engine/uci.h"
#include "search/iterate.h"
#include "search/search.h"
#include "tests/root_fixture.h"

namespace {

class SearchStop : public RootFixture {
 protected:
  // A timed search whose time ran out long ago: the next poll stops it.
  void ExpireClockAfter(i32 pollNodes) {
    search_kind = TIMED_SEARCH_KIND;
    target_time = max_time = 1;
    start_time = ElapsedCentiseconds() - 1000;
    poll_interval = 5000;
    poll_countdown = pollNodes;
    past_first_root_move = 0;
    recapture_move = 0;
  }

  // The quiescence search of the position at ply 0 with the full window.
  i32 QuiesceRoot(const char* fen) {
    RootSetFen(fen);
    iteration_depth = 1;
    ply = 0;
    search_stack[0].InCheck = 0;
    nodes = 0;
    return Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0);
  }

  bool RootHasEntry() { return FindHashEntry(ComputePositionKey(), thread_board.SideToMove) != nullptr; }
};

// Sixteen pawns about to promote: the quiescence tree alone runs to millions
// of nodes, so only its own poll can end it in time.
const char* const kPromotions = "8/PPPPPPPP/8/8/8/8/pppppppp/K6k w - - 0 1";
// Many captures on both sides; its quiescence search stores the root.
const char* const kCaptures = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

TEST_F(SearchStop, QuiescenceStopsAtItsPoll) {
  for (const i32 pollNodes : {0, 1, 7, 300}) {
    ResetRootTestState();
    ExpireClockAfter(pollNodes);
    const u64 key = (RootSetFen(kPromotions), thread_board.HashKey);
    const i32 v = QuiesceRoot(kPromotions);
    EXPECT_EQ(stop_search, 1) << pollNodes;
    EXPECT_EQ(v, 0) << pollNodes;
    // The poll comes at the node after the countdown has run out.
    EXPECT_EQ(nodes, u64(pollNodes) + 1) << pollNodes;
    // Everything taken back.
    EXPECT_EQ(thread_board.HashKey, key);
    EXPECT_EQ(game_ply, 0);
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(move_count, 0);
  }
}

TEST_F(SearchStop, NodeLimitStopsTheQuiescenceSearch) {
  node_limit = 2000;
  poll_interval = 500;
  poll_countdown = 500;
  QuiesceRoot(kPromotions);
  EXPECT_EQ(stop_search, 1);
  EXPECT_GE(nodes, 2000u);
  EXPECT_LT(nodes, 2000u + 500u + 2u);
}

TEST_F(SearchStop, StoppedQuiescenceStoresNothingAtTheRoot) {
  // Unstopped, the search stores the root position's result.
  const i32 full = QuiesceRoot(kCaptures);
  ASSERT_EQ(stop_search, 0);
  ASSERT_TRUE(RootHasEntry());
  const u64 fullNodes = nodes;
  ASSERT_GT(fullNodes, 40u);
  // Stopped at various nodes of the tree: the root keeps no entry and the
  // result is 0, whatever the children had found before the stop.
  for (const i32 pollNodes : {2, 10, int(fullNodes / 2), int(fullNodes) - 3}) {
    ResetRootTestState();
    ExpireClockAfter(pollNodes);
    EXPECT_EQ(QuiesceRoot(kCaptures), 0) << pollNodes;
    EXPECT_EQ(stop_search, 1) << pollNodes;
    EXPECT_FALSE(RootHasEntry()) << pollNodes;
    EXPECT_EQ(move_count, 0) << pollNodes;
  }
  // A poll that finds time left changes nothing.
  ResetRootTestState();
  ExpireClockAfter(10);
  start_time = ElapsedCentiseconds();
  target_time = max_time = 100000;
  EXPECT_EQ(QuiesceRoot(kCaptures), full);
  EXPECT_EQ(nodes, fullNodes);
  EXPECT_EQ(stop_search, 0);
}

// The first root move's window by the fail lows of the iteration so far.
TEST(AspirationWindow, OpensTheLowerSideAfterTwoFailLowsOrNearTheMateRange) {
  struct Case {
    i32 best, delta, failLows, lo, hi;
  };
  const Case cases[] = {
      {30, 20, 0, 10, 50},
      {30, 40, 1, -10, 30},
      {30, 80, 2, -INFINITE_SCORE, 30},
      {30, 160, 3, -INFINITE_SCORE, 30},
      {-3380, 40, 1, -3420, -3380},
      // Near the mate threshold the lower side opens at once.
      {-30990, 20, 0, -INFINITE_SCORE, -30970},
      {-30970, 40, 1, -INFINITE_SCORE, -30970},
      {-30960, 40, 1, -31000, -30960},
      // Real mate scores keep their windows clamped to the score range.
      {32690, 20, 0, 32670, INFINITE_SCORE},
      {-32690, 20, 0, -INFINITE_SCORE, -32670},
  };
  for (const Case& c : cases) {
    i32 lo = 0, hi = 0;
    AspirationWindow(c.best, c.delta, c.failLows, &lo, &hi);
    EXPECT_EQ(lo, c.lo) << c.best << " " << c.delta << " " << c.failLows;
    EXPECT_EQ(hi, c.hi) << c.best << " " << c.delta << " " << c.failLows;
  }
  // However the fail lows follow each other, no lower bound of a window lies
  // in the mate range unless it is the open end.
  for (i32 best = -31100; best <= 200; best += 37) {
    i32 delta = ASPIRATION_DELTA;
    for (i32 failLows = 0; failLows < 8; failLows++, delta *= 2) {
      i32 lo = 0, hi = 0;
      AspirationWindow(best, delta, failLows, &lo, &hi);
      EXPECT_TRUE(lo == -INFINITE_SCORE || lo >= -MATE_THRESHOLD) << best << " " << failLows;
      EXPECT_LT(lo, hi);
    }
  }
}

// "position fen ... moves ..." keeps the last score when it continues the
// game on the board (same start, the earlier moves first); anything else
// resets it as setting up a position does.
class UciPositionMemory : public RootFixture {
 protected:
  void Position(const std::string& line) {
    std::strncpy(command_line, line.c_str(), sizeof(command_line) - 1);
    command_line[sizeof(command_line) - 1] = 0;
    UciPosition(Tokenize(command_line, " "));
  }
};

TEST_F(UciPositionMemory, ContinuingTheGameKeepsTheLastScore) {
  const std::string fen = "position fen r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  const std::string other = "position fen rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  struct Case {
    const char* name;
    std::string first, second;
    bool kept;
  };
  const Case cases[] = {
      {"two more moves", fen + " moves f1b5", fen + " moves f1b5 a7a6 b5a4", true},
      {"from the bare FEN", fen, fen + " moves f1c4 g8f6", true},
      {"the same position again", fen + " moves f1b5 a7a6", fen + " moves f1b5 a7a6", true},
      {"another start", fen + " moves f1b5", other + " moves b8c6 f1b5", false},
      {"another earlier move", fen + " moves f1b5 a7a6", fen + " moves f1c4 a7a6 c4b3", false},
      {"fewer moves", fen + " moves f1b5 a7a6", fen + " moves f1b5", false},
      {"startpos game, then a FEN", "position startpos moves e2e4 e7e5 g1f3 b8c6", fen, false},
  };
  for (const Case& c : cases) {
    Position(c.first);
    last_score = -75;
    last_score_side = BLACK;
    Position(c.second);
    EXPECT_EQ(last_score, c.kept ? -75 : 0) << c.name;
    EXPECT_EQ(last_score_side, c.kept ? BLACK : 0) << c.name;
  }
  // The engine's own move counts as a move of the game: a search plays it
  // on the board, and the interface sends it back with the reply.
  Position(fen + " moves f1b5");
  last_score = 40;
  last_score_side = BLACK;
  make_move(MoveFromText("a7a6"), 1);
  Position(fen + " moves f1b5 a7a6 b5a4");
  EXPECT_EQ(last_score, 40);
  EXPECT_EQ(last_score_side, BLACK);
  // A refused FEN changes nothing, not even the score.
  RootCapture([&] { Position("position fen 8/8/8/8/8/8/8/8 w - - 0 1"); });
  EXPECT_EQ(last_score, 40);
}

}  // namespace
