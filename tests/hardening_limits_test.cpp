// Numbers at and beyond every range: no overflow anywhere (the sanitizer build
// aborts on one), searches whose limit rounds to nothing still answer, the end
// of the input ends a search that nothing else would end, and hashfull never
// passes 1000.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

// Console and xboard lines with extreme numbers; each is followed by a
// search that "?" ends (a huge clock is a clock).
const char* const kConsoleNumbers[] = {
    "st 21474837",
    "st 99999999999999999999999",
    "st -21474837",
    "level 40 5 21474837",
    "level 40 5:00 21474837",
    "level 2147483647 5 2147483647",
    "level -2147483648 0 -2147483648",
    "level 99999999999999999999 5 99999999999999999999",
    "time 99999999999999999999",
    "time -99999999999999999999",
    "sd 4294967297",
    "sd -5",
    "perft 4294967297",
    "perft -1",
};

TEST(HardeningLimits, ConsoleNumbersAreCapped) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  for (const char* line : kConsoleNumbers) {
    SCOPED_TRACE(line);
    e.Send("new");
    e.Send(line);
    Sync(e);
    e.Send("sd 2");
    e.Send("go");
    e.Send("?");
    const std::vector<std::string> lines = LinesUntil(e, "move ");
    ASSERT_TRUE(EndsWithPrefix(lines, "move ")) << e.Transcript();
    ASSERT_TRUE(e.Running());
  }
}

// UCI go commands with extreme or degenerate numbers: each answers by itself.
const char* const kUciGoesThatEnd[] = {
    "go movetime 1",  "go movetime 5",          "go movetime 9",           "go movetime 0",
    "go movetime -5", "go depth 0",  "go depth -1",
    "go nodes 1",     "go wtime 0 btime 0",     "go wtime 9 btime 9",      "go wtime -100 btime -100",
    "go wtime 1000 btime 1000 winc 99999999999999999999 binc 99999999999999999999",
    "go wtime 1000 btime 1000 movestogo -5", "go mate 1 depth 2", "go depth 999 nodes 5000",
};

TEST(HardeningLimits, UciGoWithAnyNumbersAnswers) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const char* go : kUciGoesThatEnd) {
    SCOPED_TRACE(go);
    e.Send("position startpos moves e2e4");
    e.Send(go);
    const std::vector<std::string> lines = LinesUntil(e, "bestmove");
    ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
    EXPECT_NE(BestMoveOf(lines.back()), "0000");
  }
  // Searches of absurd length are stopped like any other.
  for (const char* go : {"go mate 1073741824", "go movetime 99999999999999999999",
                         "go wtime 99999999999999999999 btime 99999999999999999999 movestogo 99999999999999999999"}) {
    SCOPED_TRACE(go);
    e.Send(go);
    e.Send("isready");
    ASSERT_TRUE(e.ReadUntil("readyok"));
    e.Send("stop");
    const std::vector<std::string> lines = LinesUntil(e, "bestmove");
    EXPECT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  }
  EXPECT_TRUE(e.Running());
}

// Searches with no limit they can reach end at the end of the input, answer,
// and the engine exits.
TEST(HardeningLimits, EndOfInputEndsASearchWithoutReachableLimit) {
  const std::vector<std::vector<const char*>> inputs = {
      {"uci", "position startpos", "go nodes 0"},
      {"uci", "position startpos", "go winc 5"},
      {"uci", "position startpos", "go mate 0"},
      {"uci", "position startpos", "go depth 2147483647"},
      {"uci", "position startpos", "go mate 1073741824"},
      {"sd 100", "go"},
      {"go"},
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.back());
    E2eEngine e;
    ASSERT_TRUE(StartEngine(e));
    for (const char* line : input) e.Send(line);
    e.Send("isready");
    ASSERT_TRUE(e.ReadUntil("readyok"));  // the search runs
    e.CloseInput();
    EXPECT_EQ(e.WaitExit(), 0);
    const std::string& out = e.Transcript();
    EXPECT_TRUE(out.find("bestmove ") != std::string::npos || out.find("\nmove ") != std::string::npos) << out;
  }
}

// The smallest table's buckets hold more entries than it counts.
TEST(HardeningLimits, HashfullStaysWithinAThousand) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  e.Send("setoption name Hash value 0");
  e.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  e.Send("go depth 7");
  const std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  int highest = -1;
  for (const std::string& line : lines) {
    const size_t at = line.find(" hashfull ");
    if (at != std::string::npos) highest = std::max(highest, std::stoi(line.substr(at + 10)));
  }
  EXPECT_GE(highest, 900) << "the table fills";
  EXPECT_LE(highest, 1000);
}

}  // namespace
