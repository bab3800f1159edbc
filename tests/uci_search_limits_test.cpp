// Searches over UCI that keep their time limits and report honest scores:
// answers in time where the quiescence search explodes, repetitions of
// positions from before the root, bounds on the final line, and the time plan
// of a game that an interface sends as a FEN with its moves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

using Clock = std::chrono::steady_clock;

// What a search may take beyond its limit: the last poll's nodes, the pipe
// and a busy machine. The faults this guards against took seconds.
constexpr int kAnswerMarginMs = 900;

class UciLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartEngine(e));
    e.Send("uci");
    ASSERT_TRUE(e.ReadUntil("uciok"));
  }

  // Sends position and go; the lines up to bestmove and the milliseconds
  // from the go line to the bestmove line.
  std::vector<std::string> Go(const std::string& position, const std::string& go, long* ms = nullptr) {
    e.Send(position);
    EXPECT_TRUE(Sync(e).empty()) << position;
    const Clock::time_point start = Clock::now();
    e.Send(go);
    std::vector<std::string> lines = LinesUntil(e, "bestmove");
    if (ms) *ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    EXPECT_TRUE(EndsWithPrefix(lines, "bestmove")) << go << "\n" << e.Transcript();
    return lines;
  }

  E2eEngine e;
};

// The centipawn score of an info line; false for a mate score or none.
bool CentipawnScore(const std::string& line, int* cp) {
  const size_t at = line.find(" score cp ");
  if (at == std::string::npos) return false;
  *cp = std::atoi(line.c_str() + at + 10);
  return true;
}

// The bound word of an info line: "upperbound", "lowerbound" or "".
std::string BoundWord(const std::string& line) {
  if (line.find(" upperbound ") != std::string::npos) return "upperbound";
  if (line.find(" lowerbound ") != std::string::npos) return "lowerbound";
  return "";
}

// Positions whose quiescence search runs to millions of nodes: a queen
// ending full of checks, and sixteen pawns about to promote, where the root's
// first iteration calls the quiescence search directly.
const char* const kQueenChecks = "position fen k7/2Q5/1p1P4/8/4K1p1/8/3q2P1/8 w - - 11 51 moves e4f5";
const char* const kPromotions = "position fen 8/PPPPPPPP/8/8/8/8/pppppppp/K6k w - - 0 1";

TEST_F(UciLimits, MoveTimeHoldsWhereTheQuiescenceSearchExplodes) {
  for (const char* position : {kQueenChecks, kPromotions}) {
    long ms = 0;
    std::vector<std::string> lines = Go(position, "go movetime 100", &ms);
    EXPECT_LT(ms, 100 + kAnswerMarginMs) << position;
    EXPECT_NE(BestMoveOf(lines.back()), "0000") << position;
  }
  // A clock of a second: the engine must not lose on time.
  long ms = 0;
  Go(kPromotions, "go wtime 1000 btime 1000", &ms);
  EXPECT_LT(ms, 1000) << e.Transcript();
}

TEST_F(UciLimits, StopEndsAnInfiniteSearchInsideTheQuiescenceSearch) {
  e.Send(kPromotions);
  e.Send("go infinite");
  std::vector<std::string> early = LinesUntil(e, "bestmove", 300);
  ASSERT_EQ(CountPrefix(early, "bestmove"), 0) << e.Transcript();
  const Clock::time_point start = Clock::now();
  e.Send("stop");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  EXPECT_LT(ms, kAnswerMarginMs);
}

// Black is lost: White's queen and rook against a rook. Black's king and
// rook went back and forth once before the root, so Black could repeat the
// position after 1... Re8 once more, but White need not allow a third time.
TEST_F(UciLimits, APositionSeenOnceBeforeTheRootIsNoDraw) {
  const std::string viaMoves = "position fen 5rk1/5ppp/8/8/8/8/5PPP/R2Q2K1 b - - 0 1 moves f8e8 d1d2 g8h8 d2d1";
  const std::string plain = "position fen 4r2k/5ppp/8/8/8/8/5PPP/R2Q2K1 b - - 4 3";
  int scores[2] = {0, 0};
  const std::string positions[2] = {viaMoves, plain};
  for (int i = 0; i < 2; i++) {
    e.Send("ucinewgame");
    std::vector<std::string> lines = Go(positions[i], "go depth 9");
    ASSERT_GE(lines.size(), 2u);
    ASSERT_TRUE(CentipawnScore(lines[lines.size() - 2], &scores[i])) << lines[lines.size() - 2];
  }
  EXPECT_LT(scores[1], -500);
  EXPECT_LT(scores[0], -500) << "the history before the root made the position a draw";
  EXPECT_NEAR(scores[0], scores[1], 100);
}

// Stopped in the middle of a fail-low re-search, the final line carries the
// bound of the score it shows, and no line shows a mate that is not there.
TEST_F(UciLimits, FinalLineOfAStoppedIterationKeepsItsBound) {
  const std::string position = "position fen 4r2k/5ppp/8/8/8/8/5PPP/R2Q2K1 b - - 4 3";
  int boundsSeen = 0;
  for (const char* go : {"go nodes 350000", "go nodes 420000"}) {
    e.Send("ucinewgame");
    std::vector<std::string> lines = Go(position, go);
    std::vector<std::string> reports;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find(" score mate "), std::string::npos) << line;
      if (StartsWith(line, "info depth ") && line.find(" pv ") != std::string::npos) reports.push_back(line);
    }
    ASSERT_GE(reports.size(), 2u) << e.Transcript();
    const std::string& last = reports[reports.size() - 2];
    const std::string& final = reports.back();
    int lastScore = 0, finalScore = 0;
    if (!CentipawnScore(last, &lastScore) || !CentipawnScore(final, &finalScore) || lastScore != finalScore) continue;
    if (BoundWord(last).empty()) continue;
    boundsSeen++;
    EXPECT_EQ(BoundWord(final), BoundWord(last)) << go << "\n" << last << "\n" << final;
  }
  EXPECT_GT(boundsSeen, 0) << "no search stopped on a bound: the test checked nothing";
}

// An interface that starts the game from a FEN sends that FEN with all moves
// so far before every search. The last score survives, so a side standing
// worse gets no stretched search for a score "drop" from 0; a new game from
// the same FEN resets it and does get the stretch.
TEST_F(UciLimits, GameFromAFenKeepsItsScoreForTheTimePlan) {
  const std::string fen = "position fen r1bqkb1r/pppp1ppp/2n2n2/4p3/4P3/2N5/PPPP1PPP/R1BQKB1R w KQkq - 0 1";
  const std::string go = "go wtime 6000 btime 6000";
  e.Send("ucinewgame");
  std::vector<std::string> first = Go(fen, go);
  const std::string& answer = first.back();
  const size_t ponder = answer.find(" ponder ");
  ASSERT_NE(ponder, std::string::npos) << answer;
  const std::string continued = fen + " moves " + BestMoveOf(answer) + " " + answer.substr(ponder + 8);
  long continuedMs = 0, restartedMs = 0;
  Go(continued, go, &continuedMs);
  Go(fen, go, &restartedMs);
  EXPECT_LT(2 * continuedMs, restartedMs) << "continued " << continuedMs << " ms, restarted " << restartedMs
                                          << " ms\n"
                                          << e.Transcript();
}

}  // namespace
