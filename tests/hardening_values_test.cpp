// values.txt with extreme numbers: every weight read is clamped, so that the
// evaluation and the search work without overflow (the sanitizer build aborts
// on one) over positions that reach every part of the evaluation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "eval/values_file.h"
#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

// A values.txt whose line i holds value(i).
template <typename F>
std::string ValuesFile(F value) {
  std::string text;
  for (int i = 0; i < VALUES_FILE_LINES; i++) text += value(i) + "\n";
  return text;
}

std::vector<std::string> Patterns() {
  const std::string max = std::to_string(INT32_MAX), min = std::to_string(INT32_MIN);
  std::vector<std::string> patterns;
  patterns.push_back(ValuesFile([&](int) { return max; }));
  patterns.push_back(ValuesFile([&](int) { return min; }));
  patterns.push_back(ValuesFile([&](int i) { return i % 2 ? max : min; }));
  patterns.push_back(ValuesFile([&](int i) { return i % 3 ? min : max; }));
  patterns.push_back(ValuesFile([](int) { return std::string("99999999999999999999999"); }));
  patterns.push_back(ValuesFile([](int) { return std::string("2000"); }));
  // Pseudo-random values over the whole 32-bit range.
  uint32_t x = 12345;
  patterns.push_back(ValuesFile([&](int) {
    x = x * 1664525u + 1013904223u;
    return std::to_string(int32_t(x));
  }));
  return patterns;
}

// Openings, middle games and the endings that the scales and recognisers treat.
const char* const kPositions[] = {
    "startpos",
    "fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "fen 8/5p2/3k4/8/2B5/8/4KP2/3b4 w - - 0 1",
    "fen 8/8/8/8/3k4/8/3p4/R3K3 w - - 0 1",
    "fen 8/5pk1/6p1/8/8/6P1/5PK1/8 w - - 0 1",
    "fen 8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "fen 4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1",
    "fen 8/8/8/4k3/8/8/8/KBN5 w - - 0 1",
    "fen 3rk3/8/8/8/8/8/4P3/3RK2B w - - 0 1",
    "fen 4k3/2q5/8/8/8/8/3PPP2/2BRK1N1 w - - 0 1",
    "fen 2r3k1/pp3ppp/8/8/8/8/PP3PPP/2R3K1 w - - 0 1",
    "fen 6k1/5ppp/8/8/8/8/1n3PPP/1B4K1 w - - 0 1",
    "fen 4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1",
};

TEST(HardeningValues, ExtremeValuesFileKeepsTheEngineWorking) {
  for (const std::string& file : Patterns()) {
    SCOPED_TRACE(file.substr(0, file.find('\n')));
    E2eEngine e;
    e.WriteFile("values.txt", file);
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    ASSERT_TRUE(e.ReadUntil(kStartupEnd));
    e.Send("uci");
    ASSERT_TRUE(e.ReadUntil("uciok"));
    for (const char* position : kPositions) {
      SCOPED_TRACE(position);
      e.Send(std::string("position ") + position);
      e.Send("evl");
      e.Send("go depth 4");
      const std::vector<std::string> lines = LinesUntil(e, "bestmove");
      ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
      EXPECT_NE(BestMoveOf(lines.back()), "0000");
    }
    e.Send("reload");
    Sync(e);
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

}  // namespace
