// Lines that arrive while the engine searches, driven through pipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

class SearchInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartEngine(e));
    e.Send("xboard");
    e.Send("new");
    // easy turns pondering off, so after its move the engine waits instead of thinking on.
    e.Send("easy");
    e.Send("sd 60");  // no clock: the search runs until a line ends it
  }
  // Starts the engine's own search on white's side and waits until it runs.
  void StartSearch() {
    e.Send("go");
    // The engine plays white from the start position; the status line shows that its search is
    // under way.
    e.Send(".");
    std::vector<std::string> lines = LinesUntil(e, "stat01: ");
    ASSERT_TRUE(EndsWithPrefix(lines, "stat01: ")) << e.Transcript();
  }
  E2eEngine e;
};

TEST_F(SearchInput, StatusLineDescribesTheRunningSearch) {
  StartSearch();
  e.Send(".");
  std::vector<std::string> lines = LinesUntil(e, "stat01: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "stat01: "));
  // "stat01: time nodes depth movesleft 20 move"
  const std::string line = lines.back();
  unsigned long long time = 0, nodes = 0;
  int depth = 0, left = 0, total = 0;
  // Eight bytes with %7s leave room for the terminator.
  char move[8] = {0};
  ASSERT_EQ(std::sscanf(line.c_str(), "stat01: %llu %llu %d %d %d %7s", &time, &nodes, &depth, &left, &total, move), 6)
      << line;
  // White has 20 legal moves at the start, so the total is 20 and the moves left lie between 1 and
  // 20.
  EXPECT_EQ(total, 20) << line;
  EXPECT_TRUE(std::strlen(move) == 4 && move[0] >= 'a' && move[0] <= 'h' && move[1] >= '1' && move[1] <= '8' &&
              move[2] >= 'a' && move[2] <= 'h' && move[3] >= '1' && move[3] <= '8')
      << line;
  EXPECT_GE(left, 1);
  EXPECT_LE(left, 20);
  // Ends the search so that the test does not leave it running; the engine answers with a move.
  e.Send("?");
  EXPECT_TRUE(EndsWithPrefix(LinesUntil(e, "move "), "move "));
}

TEST_F(SearchInput, LinesThatEndTheSearchMakeTheEngineMove) {
  for (const char* line : {"?", "time 5000", "post", "nopost", "result 1-0"}) {
    SCOPED_TRACE(line);
    // Each round starts over: new resets the depth limit, so sd 60 is sent again and only the line
    // under test can end the search.
    e.Send("new");
    e.Send("easy");
    e.Send("sd 60");
    StartSearch();
    e.Send(line);
    EXPECT_TRUE(EndsWithPrefix(LinesUntil(e, "move "), "move ")) << e.Transcript();
  }
}

TEST_F(SearchInput, NewDuringTheSearchEndsTheTurnWithoutAMove) {
  // Without go, the engine answers e2e4 as black by searching.
  e.Send("e2e4");
  e.Send(".");
  ASSERT_TRUE(EndsWithPrefix(LinesUntil(e, "stat01: "), "stat01: "));
  e.Send("new");
  std::vector<std::string> lines = Sync(e);
  EXPECT_EQ(CountPrefix(lines, "move "), 0);
  EXPECT_EQ(Board(e), kStartBoard);
}

TEST_F(SearchInput, ForceStopsTheSearchAndLaterMovesAreNotAnswered) {
  StartSearch();
  e.Send("force");
  // Reads past any move line that the stopped search prints; the result is not checked.
  LinesUntil(e, "move ");
  e.Send("e7e5");
  EXPECT_EQ(CountPrefix(Sync(e), "move "), 0);
}

TEST_F(SearchInput, UpperCaseQuitIsDroppedLowerCaseQuitEnds) {
  StartSearch();
  e.Send("QUIT");
  // isready is answered during the search, which shows that the QUIT line was read and dropped.
  e.Send("isready");
  ASSERT_TRUE(e.ReadUntil("readyok"));
  EXPECT_TRUE(e.Running());
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST_F(SearchInput, IllegalMoveWhilePonderingIsReported) {
  e.Send("hard");
  // Pondering is on with 3 seconds on the clock; after its reply the engine prints a Hint and
  // ponders on it.
  e.Send("time 300");
  e.Send("e2e4");
  ASSERT_TRUE(EndsWithPrefix(LinesUntil(e, "Hint: "), "Hint: ")) << e.Transcript();
  e.Send("a7a2");
  std::vector<std::string> lines = LinesUntil(e, "Illegal move: ");
  EXPECT_TRUE(EndsWithPrefix(lines, "Illegal move: a7a2")) << e.Transcript();
  // Pondering has ended; the engine waits for a legal move.
  e.Send("easy");
  // easy stops the pondering; Sync then shows that no move line was printed.
  EXPECT_EQ(CountPrefix(Sync(e), "move "), 0);
}

}  // namespace
