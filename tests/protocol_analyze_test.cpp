// The xboard analysis mode, driven through pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

// Copies the start-board print with one rank line replaced; index 0 is rank 8, so
// StartBoardWith(6, ...) rewrites rank 2.
std::vector<std::string> StartBoardWith(int rankIndex, const std::string& rank) {
  std::vector<std::string> board = kStartBoard;
  board[rankIndex] = rank;
  return board;
}

class Analyze : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp skips the test body, so no test talks to an engine that never
    // reached the end of its start-up output.
    ASSERT_TRUE(StartEngine(e));
    e.Send("xboard");
    e.Send("new");
  }
  // Leaves the analysis and returns everything printed up to the barrier.
  std::vector<std::string> Exit() {
    // Leaving first matters: Sync's readyok shows that every earlier line was handled only while
    // no search runs.
    e.Send("exit");
    return Sync(e);
  }
  E2eEngine e;
};

TEST_F(Analyze, MoveDuringTheSearchIsPlayedAndTheAnalysisGoesOn) {
  e.Send("analyze");
  // Waiting for the status line this asks for makes sure the two moves below reach a running
  // search.
  e.Send(".");
  std::vector<std::string> lines = LinesUntil(e, "stat01: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "stat01: ")) << e.Transcript();
  e.Send("e2e4");
  e.Send("e7e5");
  lines = Exit();
  EXPECT_EQ(CountPrefix(lines, "move "), 0) << "analysis prints no move lines";
  // Rows run from rank 8 down, with stars marking black men, so rows 1, 3, 4 and 6 are ranks 7, 5,
  // 4 and 2 after e4 e5.
  std::vector<std::string> board = kStartBoard;
  board[1] = "*P*P*P*P .*P*P*P";
  board[3] = " . . . .*P . . .";
  board[4] = " . . . . P . . .";
  board[6] = " P P P P . P P P";
  EXPECT_EQ(Board(e), board);
}

TEST_F(Analyze, UndoAndNewDuringTheSearch) {
  e.Send("analyze");
  e.Send("e2e4");
  e.Send("d7d5");
  // Takes back only d7d5, so the board below still holds e2e4.
  e.Send("undo");
  Exit();
  std::vector<std::string> board = StartBoardWith(6, " P P P P . P P P");
  board[4] = " . . . . P . . .";
  EXPECT_EQ(Board(e), board);

  e.Send("analyze");
  e.Send("new");
  Exit();
  EXPECT_EQ(Board(e), kStartBoard);
}

TEST_F(Analyze, IllegalMoveKeepsThePosition) {
  e.Send("analyze");
  e.Send("e2e5");
  std::vector<std::string> lines = LinesUntil(e, "Illegal move: ");
  // The report names the refused move text as it was sent.
  ASSERT_TRUE(EndsWithPrefix(lines, "Illegal move: e2e5")) << e.Transcript();
  Exit();
  EXPECT_EQ(Board(e), kStartBoard);
}

TEST_F(Analyze, PromptAfterASearchThatEndedByItself) {
  // Black's only move is a5a4: there is nothing to search, the loop waits.
  e.Send("loadfen 7k/R7/8/p7/8/8/8/6RK b - - 0 1");
  e.Send("analyze");
  e.Send(".");
  std::vector<std::string> lines = LinesUntil(e, "stat01: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "stat01: ")) << e.Transcript();
  EXPECT_EQ(lines.back(), "stat01: 0 0 0 0 0");
  e.Send("a5a4");  // played at the prompt, then white's position is analysed
  lines = Exit();
  EXPECT_EQ(CountPrefix(lines, "move "), 0);
  std::vector<std::string> board = Board(e);
  // The size is checked first so that board[4], rank 4, can be read; a black pawn on a4 shows that
  // a5a4 was played.
  ASSERT_EQ(board.size(), 8u);
  EXPECT_EQ(board[4], "*P . . . . . . .");
}

TEST_F(Analyze, MatedPositionWaitsAtThePromptAndEndOfInputLeaves) {
  e.Send("loadfen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  e.Send("analyze");
  // In this position white is mated, so analyze prints the result instead of searching.
  std::vector<std::string> lines = LinesUntil(e, "0-1 {Black mates}");
  ASSERT_TRUE(EndsWithPrefix(lines, "0-1 {Black mates}")) << e.Transcript();
  e.Send(".");
  lines = LinesUntil(e, "stat01: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "stat01: 0 0 0 0 0"));
  e.Send("e");  // not "exit": the prompt compares whole words
  e.Send(".");
  lines = LinesUntil(e, "stat01: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "stat01: 0 0 0 0 0"));
  // Closing standard input while the engine waits at the prompt ends the process with status 0.
  e.CloseInput();
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST_F(Analyze, EndOfInputDuringTheSearchEndsTheProcess) {
  e.Send("analyze");
  e.Send(".");
  ASSERT_TRUE(EndsWithPrefix(LinesUntil(e, "stat01: "), "stat01: "));
  e.CloseInput();
  EXPECT_EQ(e.WaitExit(), 0);
}

}  // namespace
