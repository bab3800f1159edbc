// Settings with values a table cannot take, and options without a value,
// driven through pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/text.h"
#include "tests/protocol_util.h"
#include "tests/test_util.h"

using namespace protocol_test;

namespace {

bool IsLegalAfterE2e4(const std::string& text) {
  InitBoardTestTables();
  SetPositionFromFen(START_FEN);
  make_move(MoveFromText("e2e4"), 1);
  return text.size() >= 4 && IsMoveText(text.c_str()) && IsLegalMove(MoveFromText(text.c_str()));
}

// After the option the engine answers "isready" at once and finds a legal move.
void ExpectStillPlays(E2eEngine& e, const std::string& option) {
  e.Send("position startpos moves e2e4");
  e.Send("go depth 2");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << option << "\n" << e.Transcript();
  EXPECT_TRUE(IsLegalAfterE2e4(BestMoveOf(lines.back()))) << option << ": " << lines.back();
}

// One engine per option, so that the slow cases (tables of 2 GB, cleared
// under the sanitizers) run side by side instead of one after the other.
constexpr int kLargeTableMs = 240000;

class HardeningOptionValues : public ::testing::TestWithParam<const char*> {};

TEST_P(HardeningOptionValues, OutOfAllRangeKeepTheEngineWorking) {
  const std::vector<std::string> values = {"0", "-1", "-2147483648", "2147483647", "99999999999", "-99999999999",
                                           "2048", "4096", "1", "abc"};
  const std::string option = GetParam();
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const std::string& value : values) {
    const std::string line = "setoption name " + option + " value " + value;
    e.Send(line);
    // A table of 2 GB is allocated and cleared before "readyok": that takes
    // tens of seconds under the sanitizers on a loaded machine.
    e.Send("isready");
    std::vector<std::string> lines = LinesUntil(e, "readyok", kLargeTableMs);
    ASSERT_TRUE(EndsWithPrefix(lines, "readyok")) << line << "\n" << e.Transcript();
    EXPECT_EQ(lines.size(), 1u) << line;
    ExpectStillPlays(e, line);
    ASSERT_TRUE(e.Running()) << line;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(HardeningOptions, HardeningOptionValues,
                         ::testing::Values("Hash", "PawnHash", "NalimovCache", "MultiPV", "Aggressivity",
                                           "Defensivity"));

TEST(HardeningOptions, IniSizesOutOfRangeKeepTheEngineWorking) {
  E2eEngine e;
  e.WriteFile("Vornalith.ini",
              "TranspositionSizeMb = 0\nPawnHashSizeMb = -5\nEGTBCacheSizeMb = 99999999999\n"
              "TranspositionSize = 64\nPawnHashSize = -1\nEGTBHashSize = 4000000000\n");
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  ExpectStillPlays(e, "ini");
}

// A "value" without a value sets nothing: no stale text of an earlier line
// is taken for it (the earlier line leaves its token offsets behind).
TEST(HardeningOptions, OptionsWithoutAValueChangeNothing) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const char* line :
       {"setoption name OpeningsBook value", "setoption name OpeningsBook value ", "setoption name NalimovPath value ",
        "setoption name NalimovPath value", "setoption name Hash value ", "setoption name MultiPV value   ",
        "setoption name Aggressivity value", "setoption name OwnBook value ", "setoption name", "setoption name ",
        "setoption"}) {
    e.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7 f1e1 b7b5");
    EXPECT_TRUE(Sync(e).empty());
    e.Send(line);
    EXPECT_TRUE(Sync(e).empty()) << "'" << line << "'";
  }
  // Aggressivity is still the default.
  e.Send("uci");
  std::vector<std::string> lines = LinesUntil(e, "uciok");
  EXPECT_EQ(CountPrefix(lines, "option name Aggressivity type spin min 0 max 300 default 100"), 1);
  ExpectStillPlays(e, "no values");
}

}  // namespace
