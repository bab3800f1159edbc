// Capacity guards of the node and quiescence searches: the search stack, the
// game history and the move list are never overrun, however deep extensions
// and quiescence checks go; node counts do not wrap at 32 bits.
#include <algorithm>

#include "board/makemove.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

// Queens facing kings with little cover: checks, evasions and captures keep
// the search going deep at every line.
const char* kChecksGalore = "6k1/1q3pp1/7p/8/8/7P/1Q3PP1/6K1 w - - 0 1";

class SearchGuard : public SearchFixture {
 protected:
  struct Snapshot {
    u64 key;
    i32 side, fifty, gamePly, moveCount;
  };
  static Snapshot Take() {
    return {thread_board.HashKey, thread_board.SideToMove, thread_board.FiftyCounter, game_ply, move_count};
  }
  static void ExpectSame(const Snapshot& a) {
    const Snapshot b = Take();
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.side, b.side);
    EXPECT_EQ(a.fifty, b.fifty);
    EXPECT_EQ(a.gamePly, b.gamePly);
    EXPECT_EQ(a.moveCount, b.moveCount);
  }
};

// Started a few plies below the limit with full extensions allowed, the
// search reaches the deepest ply it may use and no further.
TEST_F(SearchGuard, PlyLimitHoldsUnderDeepExtensions) {
  SetRoot(kChecksGalore);
  const Snapshot before = Take();
  iteration_depth = 98;  // full extension amounts at every ply
  const i32 start = SEARCH_PLY_LIMIT - 14;
  ply = start;
  search_stack[start].InCheck = 0;
  sel_depth = 0;
  const i32 v = Search(-INFINITE_SCORE, INFINITE_SCORE, 5 * ONE_PLY, 1, 0);
  EXPECT_EQ(ply, start);
  EXPECT_EQ(sel_depth, SEARCH_PLY_LIMIT - 1);
  EXPECT_GT(v, -MATE_THRESHOLD);
  EXPECT_LT(v, MATE_THRESHOLD);
  ExpectSame(before);

  // A node called at the limit answers with the static score.
  ply = SEARCH_PLY_LIMIT;
  const u64 n = nodes;
  const i32 fromSearch = Search(-INFINITE_SCORE, INFINITE_SCORE, 40, 1, 0);
  const i32 fromQuiesce = Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0);
  ply = 0;
  const i32 stat = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  EXPECT_EQ(fromSearch, stat);
  EXPECT_EQ(fromQuiesce, stat);
  EXPECT_EQ(nodes, n + 2);
}

// A game that has nearly filled its history: the search plays on until the
// last entries and then scores statically instead of writing past them.
TEST_F(SearchGuard, GameHistoryIsNeverOverrun) {
  SetRoot(kChecksGalore);
  const i32 filled = GAME_HISTORY_SIZE - 8;
  for (i32 k = 0; k < filled; k++) game_history[k] = GameHistoryEntry{u64(k) * 0x9E3779B97F4A7C15ull, 0, 0, 0, 0, 0, 0};
  game_ply = filled;
  const Snapshot before = Take();
  iteration_depth = 98;
  const i32 v = Search(-INFINITE_SCORE, INFINITE_SCORE, 6 * ONE_PLY, 1, 0);
  EXPECT_GT(v, -MATE_THRESHOLD);
  EXPECT_LT(v, MATE_THRESHOLD);
  EXPECT_GE(sel_depth, 6);
  ExpectSame(before);
  game_ply = 0;
}

// The moves saved at the top of the list (the opponent's replies while
// pondering) survive a search that starts with little room left below them;
// a node without room for its moves answers with the static score.
TEST_F(SearchGuard, SavedRootListIsNeverOverwritten) {
  const i32 rooms[] = {MOVE_LIST_NODE_RESERVE + 60, 100};
  for (i32 room : rooms) {
    ResetSearchTestState();
    SetRoot(kChecksGalore);
    for (i32 k = SAVED_ROOT_START; k < MOVE_LIST_SIZE; k++) move_list[k] = ScoredMove{0xABCDEFu, k};
    move_count = SAVED_ROOT_START - room;
    const Snapshot before = Take();
    iteration_depth = 6;
    const i32 v = Search(-INFINITE_SCORE, INFINITE_SCORE, 6 * ONE_PLY, 1, 0);
    ExpectSame(before);
    bool intact = true;
    for (i32 k = SAVED_ROOT_START; k < MOVE_LIST_SIZE; k++)
      intact = intact && move_list[k].move == 0xABCDEFu && move_list[k].score == k;
    EXPECT_TRUE(intact) << room;
    if (room < MOVE_LIST_NODE_RESERVE) {
      EXPECT_EQ(nodes, 1u);
      EXPECT_EQ(v, EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE));
    } else {
      EXPECT_GT(nodes, 100u);
    }
  }
  move_count = 0;
}

TEST_F(SearchGuard, NodeCounterDoesNotWrapAt32Bits) {
  SetRoot("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5");
  const u64 start = 0xFFFFFFFFull - 10;
  nodes = start;
  iteration_depth = 3;
  Search(-INFINITE_SCORE, INFINITE_SCORE, 4 * ONE_PLY, 1, 0);
  EXPECT_GT(nodes, 0xFFFFFFFFull);
  EXPECT_GT(nodes - start, 100u);
}

}  // namespace
