// The UCI "go" command with each of its limits, driven through pipes: every
// "go" is answered by exactly one "bestmove" line, at the right moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

// How long a search that must wait for "stop" is watched for a premature answer.
constexpr int kQuietMs = 500;

const char* const kMateInOne = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";
const char* const kMateInTwo = "position fen k7/8/2K5/8/8/8/8/7R w - - 0 1";
const char* const kWhiteIsMated = "position fen rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";

class UciGo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartEngine(e));
    e.Send("uci");
    ASSERT_TRUE(e.ReadUntil("uciok"));
  }

  // Sends a go line and returns the lines up to its bestmove.
  std::vector<std::string> Go(const std::string& go, const char* position = "position startpos") {
    e.Send(position);
    e.Send(go);
    std::vector<std::string> lines = LinesUntil(e, "bestmove");
    EXPECT_TRUE(EndsWithPrefix(lines, "bestmove")) << go << "\n" << e.Transcript();
    return lines;
  }

  // No bestmove arrives for a while (the search must wait for a command).
  void ExpectNoAnswerYet() {
    std::vector<std::string> lines = LinesUntil(e, "bestmove", kQuietMs);
    EXPECT_EQ(CountPrefix(lines, "bestmove"), 0) << e.Transcript();
  }

  // Nothing more was answered: the next lines up to readyok hold no bestmove.
  void ExpectNoSecondAnswer() { EXPECT_EQ(CountPrefix(Sync(e), "bestmove"), 0) << e.Transcript(); }

  E2eEngine e;
};

TEST_F(UciGo, DepthLimitEndsWithOneBestmoveAndTheFinalInfoLine) {
  std::vector<std::string> lines = Go("go depth 3");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth 3 ")) << lines[lines.size() - 2];
  EXPECT_EQ(BestMoveOf(lines.back()).size(), 4u);
  ExpectNoSecondAnswer();
}

// With one legal move nothing is searched: the final line shows the depth
// preset for a root without a hash move and no selective depth, not the
// selective depth of the deep search before it.
TEST_F(UciGo, OneLegalMoveShowsThePresetDepthAndNoSelectiveDepth) {
  Go("go depth 9");
  e.Send("ucinewgame");
  const std::vector<std::string> lines = Go("go depth 9", "position fen 1r5k/8/8/8/8/8/8/K7 w - - 0 1");
  ASSERT_EQ(lines.size(), 2u) << e.Transcript();
  EXPECT_TRUE(StartsWith(lines[0], "info depth 11 seldepth 0 score cp ")) << lines[0];
  EXPECT_NE(lines[0].find(" nodes 0 "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1], "bestmove a1a2");
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, ClockArgumentsGiveATimedSearch) {
  for (const char* go : {"go wtime 2000 btime 2000 winc 100 binc 100", "go btime 1500 wtime 1500 movestogo 5",
                         "go wtime 0 btime 0", "go wtime -10 btime -10", "go wtime 1 btime 1 winc -5 binc -5"}) {
    SCOPED_TRACE(go);
    Go(go);
    ExpectNoSecondAnswer();
  }
}

TEST_F(UciGo, MovetimeWorksWithoutAClock) { Go("go movetime 300"); }

TEST_F(UciGo, LimitsAfterATimedGoObeyTheirOwnLimit) {
  // A clock of ten hours: this search is stopped by hand.
  e.Send("position startpos");
  e.Send("go wtime 36000000 btime 36000000");
  ExpectNoAnswerYet();
  e.Send("stop");
  ASSERT_TRUE(e.ReadUntil("bestmove"));
  // Each of these would run on the old clock if it were kept.
  Go("go movetime 200");
  std::vector<std::string> lines = Go("go depth 1");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth 1 ")) << lines[lines.size() - 2];
  Go("go nodes 1000");
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, MateSearchEndsWithTheMate) {
  std::vector<std::string> lines = Go("go mate 1", kMateInOne);
  EXPECT_EQ(BestMoveOf(lines.back()), "h5f7");
  lines = Go("go mate 2", kMateInTwo);
  const std::string best = BestMoveOf(lines.back());
  EXPECT_TRUE(best == "c6b6" || best == "c6c7") << best;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[lines.size() - 2].find(" score mate 2 "), std::string::npos) << lines[lines.size() - 2];
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, MateSearchWithAClockStopsOnceTheMateIsProven) {
  // Ten hours on the clock: only the proven mate can end this search in time.
  std::vector<std::string> lines = Go("go wtime 36000000 btime 36000000 mate 2", kMateInTwo);
  const std::string best = BestMoveOf(lines.back());
  EXPECT_TRUE(best == "c6b6" || best == "c6c7") << best;
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, InfiniteAnswersOnlyAfterStopEvenWhenTheMateIsFound) {
  e.Send(kMateInOne);
  e.Send("go infinite");
  ExpectNoAnswerYet();
  // isready is answered at once while the search runs or waits.
  e.Send("isready");
  std::vector<std::string> lines = LinesUntil(e, "readyok");
  ASSERT_TRUE(EndsWithPrefix(lines, "readyok"));
  EXPECT_EQ(CountPrefix(lines, "bestmove"), 0);
  e.Send("stop");
  lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove"));
  EXPECT_EQ(BestMoveOf(lines.back()), "h5f7");
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, IsreadyDuringASearchIsAnsweredAndTheSearchGoesOn) {
  e.Send("position startpos");
  e.Send("go infinite");
  e.Send("isready");
  ASSERT_TRUE(e.ReadUntil("readyok"));
  e.Send(".");  // a status line does not stop it either
  ExpectNoAnswerYet();
  e.Send("stop");
  ASSERT_TRUE(e.ReadUntil("bestmove"));
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, PonderThenPonderhitThenStop) {
  e.Send("position startpos moves e2e4");
  e.Send("go ponder wtime 2000 btime 2000");
  ExpectNoAnswerYet();
  e.Send("ponderhit");
  ASSERT_TRUE(e.ReadUntil("bestmove"));
  e.Send("stop");  // after the answer: no effect
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, PonderSearchThatEndsByItselfAnswersOnPonderhitOrStop) {
  for (const char* release : {"ponderhit", "stop"}) {
    SCOPED_TRACE(release);
    e.Send("position startpos moves e2e4");
    e.Send("go ponder depth 2");
    ExpectNoAnswerYet();
    e.Send(release);
    std::vector<std::string> lines = LinesUntil(e, "bestmove");
    ASSERT_TRUE(EndsWithPrefix(lines, "bestmove"));
    EXPECT_NE(BestMoveOf(lines.back()), "0000");
    ExpectNoSecondAnswer();
  }
}

TEST_F(UciGo, NoLegalMoveAnswersTheNullMove) {
  std::vector<std::string> lines = Go("go depth 3", kWhiteIsMated);
  EXPECT_EQ(lines.back(), "bestmove 0000");
  ExpectNoSecondAnswer();
  // An endless search still waits for stop.
  e.Send(kWhiteIsMated);
  e.Send("go infinite");
  ExpectNoAnswerYet();
  e.Send("stop");
  lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove"));
  EXPECT_EQ(lines.back(), "bestmove 0000");
  ExpectNoSecondAnswer();
}

TEST_F(UciGo, SearchmovesRestrictTheRootMoves) {
  EXPECT_EQ(BestMoveOf(Go("go depth 2 searchmoves a2a3").back()), "a2a3");
  EXPECT_EQ(BestMoveOf(Go("go depth 2 searchmoves e2e5 h2h3").back()), "h2h3");
  EXPECT_EQ(Go("go depth 2 searchmoves e2e5").back(), "bestmove 0000");
}

TEST_F(UciGo, QuitDuringASearchEndsTheProcess) {
  e.Send("position startpos");
  e.Send("go infinite");
  e.Send("isready");
  ASSERT_TRUE(e.ReadUntil("readyok"));
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
  EXPECT_EQ(e.Transcript().find("bestmove"), std::string::npos);
}

TEST_F(UciGo, EndOfInputEndsAnEndlessSearch) {
  e.Send("position startpos");
  e.Send("go infinite");
  e.Send("isready");
  ASSERT_TRUE(e.ReadUntil("readyok"));
  e.CloseInput();
  EXPECT_EQ(e.WaitExit(), 0);
}

}  // namespace
