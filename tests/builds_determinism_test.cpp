// Every build searches alike: the same positions searched to a fixed depth give
// the same node count and best move on every run and in every build (x64, and
// the 32-bit builds when they are built), compared with the x64 build within
// the test. For two positions the x64 figures are also written down here, so
// that a build with other instrumentation (the sanitizer build) is held to them.
#include <string>
#include <vector>

#include "tests/e2e_harness.h"
#include "tests/protocol_util.h"

namespace {

using protocol_test::BestMoveOf;
using protocol_test::StartsWith;

struct FixedSearch {
  const char* position;  // the rest of a "position" command
  int depth;
};

// Each takes well under a second in a release build. Before each the
// transposition table is cleared and a new game started, so that every
// search starts from the same tables whatever ran before.
const FixedSearch kSearches[] = {
    {"startpos", 9},
    {"fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7},
    {"fen r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 7},
    {"fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 11},
    {"fen 8/8/1p6/p1k5/P1P5/1K6/8/8 w - - 0 1", 14},
};
constexpr int kSearchCount = int(sizeof kSearches / sizeof kSearches[0]);

struct Figures {
  std::string nodes;  // of the last "info depth" line
  std::string best;
};

// x64 figures of the first two searches. They change with any change of the
// search or the evaluation; the failure message gives the new ones.
const Figures kX64Figures[] = {
    {"63080", "d2d4"},
    {"85278", "d5e6"},
};

std::string NodesOf(const std::string& line) {
  const std::string key = " nodes ";
  const size_t at = line.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return line.substr(from, line.find(' ', from) - from);
}

// Runs every fixed search in one engine process; empty on failure.
std::vector<Figures> RunSearches(const E2eBuild& build) {
  E2eEngine e;
  std::vector<Figures> out;
  if (!e.Start(build.path)) {
    ADD_FAILURE() << build.name << ": the engine did not start";
    return {};
  }
  e.Send("uci");
  if (!e.ReadUntil("uciok")) {
    ADD_FAILURE() << build.name << ": no uciok";
    return {};
  }
  for (const FixedSearch& s : kSearches) {
    e.Send("setoption name Clear Hash");
    e.Send("ucinewgame");
    e.Send(std::string("position ") + s.position);
    e.Send("go depth " + std::to_string(s.depth));
    std::vector<std::string> lines;
    if (!e.ReadUntil("bestmove", &lines)) {
      ADD_FAILURE() << build.name << ": no bestmove for " << s.position << "\n" << e.Transcript();
      return {};
    }
    Figures f;
    f.best = BestMoveOf(lines.back());
    for (const std::string& line : lines)
      if (StartsWith(line, "info depth ")) f.nodes = NodesOf(line);
    EXPECT_NE(f.nodes, "") << build.name << ": no info line for " << s.position;
    out.push_back(f);
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0) << build.name;
  return out;
}

const std::vector<Figures>& X64Run() {
  static const std::vector<Figures> figures = RunSearches(E2eBuilds().front());
  return figures;
}

void ExpectSameFigures(const std::vector<Figures>& actual, const std::vector<Figures>& reference,
                       const std::string& what) {
  ASSERT_EQ(actual.size(), reference.size()) << what;
  for (size_t i = 0; i < actual.size(); i++) {
    EXPECT_EQ(actual[i].nodes, reference[i].nodes) << what << ": " << kSearches[i].position;
    EXPECT_EQ(actual[i].best, reference[i].best) << what << ": " << kSearches[i].position;
  }
}

TEST(BuildsDeterminism, X64RepeatsItsFigures) {
  ASSERT_EQ(int(X64Run().size()), kSearchCount);
  ExpectSameFigures(RunSearches(E2eBuilds().front()), X64Run(), "second x64 run");
}

TEST(BuildsDeterminism, EveryBuildSearchesLikeX64) {
  ASSERT_EQ(int(X64Run().size()), kSearchCount);
  for (const E2eBuild& build : E2eBuilds()) {
    if (build.name == "x64") continue;
    ExpectSameFigures(RunSearches(build), X64Run(), build.name);
  }
}

TEST(BuildsDeterminism, X64FiguresOfReferencePositions) {
  ASSERT_EQ(int(X64Run().size()), kSearchCount);
  for (size_t i = 0; i < sizeof kX64Figures / sizeof kX64Figures[0]; i++) {
    EXPECT_EQ(X64Run()[i].nodes, kX64Figures[i].nodes) << kSearches[i].position;
    EXPECT_EQ(X64Run()[i].best, kX64Figures[i].best) << kSearches[i].position;
  }
}

}  // namespace
