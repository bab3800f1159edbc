// MultiPV through the engine's UCI input: the "info multipv" blocks of every
// iteration (indexes in order, distinct legal first moves, the last block best
// first and exact, its first line the best move), fewer moves than lines, and
// MultiPV 1 as the single-line search.
#include <algorithm>
#include <set>
#include <sstream>

#include "board/legal.h"
#include "tests/board_test_util.h"
#include "tests/protocol_util.h"

namespace {

using protocol_test::BestMoveOf;
using protocol_test::LinesUntil;
using protocol_test::StartEngine;
using protocol_test::StartsWith;

// Rich middlegame: a depth-6 search passes the node count from which the
// lines are printed.
const char* const kRichFen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Two king moves out of check.
const char* const kTwoMovesFen = "2r3k1/pp3ppp/2n1b3/3p4/3P2q1/2PB1N2/PP3P2/R1BQ1RK1 w - - 0 18";

struct PvLine {
  int index = 0;
  int depth = 0;
  long long score = 0;  // mates mapped beyond every centipawn score
  std::string bound;    // "", "lowerbound" or "upperbound"
  std::string nodes;
  std::string first;    // first move of the PV
};

bool ParsePvLine(const std::string& line, PvLine* out) {
  std::istringstream in(line);
  std::string word, kind;
  in >> word;
  if (word != "info") return false;
  in >> word >> out->index;
  if (word != "multipv") return false;
  in >> word >> out->depth;
  if (word != "depth") return false;
  in >> word >> word >> word >> kind;  // seldepth N score
  long long value = 0;
  in >> value;
  if (kind == "mate")
    out->score = value > 0 ? 1000000 - value : -1000000 - value;
  else if (kind == "cp")
    out->score = value;
  else
    return false;
  in >> word;
  if (word == "lowerbound" || word == "upperbound") {
    out->bound = word;
    in >> word;
  }
  if (word != "nodes") return false;
  in >> out->nodes;
  while (in >> word && word != "pv") {
  }
  return bool(in >> out->first);
}

bool IsLegalIn(const std::string& fen, const std::string& text) {
  InitBoardTestTables();
  SetPositionFromFen(fen.c_str());
  if (!IsMoveText(text.c_str())) return false;
  return IsLegalMove(MoveFromText(text.c_str())) != 0;
}

struct Search {
  std::vector<std::string> lines;  // everything up to and including "bestmove"
  std::string best;
};

// Starts the engine, sets MultiPV when lines > 0 and searches fen to depth.
Search RunSearch(const std::string& fen, int lines, int depth) {
  E2eEngine e;
  Search s;
  EXPECT_TRUE(StartEngine(e));
  e.Send("uci");
  EXPECT_TRUE(e.ReadUntil("uciok"));
  if (lines > 0) e.Send("setoption name MultiPV value " + std::to_string(lines));
  e.Send("position fen " + fen);
  e.Send("go depth " + std::to_string(depth));
  s.lines = LinesUntil(e, "bestmove");
  EXPECT_TRUE(!s.lines.empty() && StartsWith(s.lines.back(), "bestmove")) << e.Transcript();
  if (!s.lines.empty() && StartsWith(s.lines.back(), "bestmove")) s.best = BestMoveOf(s.lines.back());
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
  return s;
}

// The "info multipv" lines cut into blocks of `count` lines each, every block
// one report of all lines; fails the test where a block is broken.
std::vector<std::vector<PvLine>> Blocks(const Search& s, const std::string& fen, int count) {
  std::vector<std::vector<PvLine>> blocks;
  for (const std::string& line : s.lines) {
    EXPECT_FALSE(StartsWith(line, "info depth")) << line;
    if (!StartsWith(line, "info multipv")) continue;
    PvLine pv;
    EXPECT_TRUE(ParsePvLine(line, &pv)) << line;
    if (pv.index == 1) blocks.emplace_back();
    if (blocks.empty()) {
      ADD_FAILURE() << "a block begins with " << line;
      continue;
    }
    blocks.back().push_back(pv);
    EXPECT_EQ(pv.index, int(blocks.back().size())) << line;
    EXPECT_TRUE(IsLegalIn(fen, pv.first)) << line;
  }
  for (const std::vector<PvLine>& block : blocks) {
    EXPECT_EQ(int(block.size()), count);
    std::set<std::string> firsts;
    for (const PvLine& pv : block) {
      firsts.insert(pv.first);
      EXPECT_EQ(pv.depth, block[0].depth);
      EXPECT_EQ(pv.nodes, block[0].nodes);
    }
    EXPECT_EQ(int(firsts.size()), int(block.size())) << "first moves repeat at depth " << block[0].depth;
  }
  return blocks;
}

// Depths only grow, every iteration from the first printed one on reports, and
// the last report is the final depth, exact and best first, led by the move played.
void ExpectIterationsReported(const Search& s, const std::vector<std::vector<PvLine>>& blocks, int depth) {
  ASSERT_FALSE(blocks.empty());
  std::set<int> depths;
  for (size_t b = 1; b < blocks.size(); b++) EXPECT_GE(blocks[b][0].depth, blocks[b - 1][0].depth);
  for (const auto& block : blocks) depths.insert(block[0].depth);
  for (int d = blocks.front()[0].depth; d <= depth; d++) EXPECT_TRUE(depths.count(d)) << "no report of depth " << d;
  const std::vector<PvLine>& last = blocks.back();
  EXPECT_EQ(last[0].depth, depth);
  for (size_t i = 0; i < last.size(); i++) {
    EXPECT_EQ(last[i].bound, "") << "line " << i + 1;
    if (i > 0) {
      EXPECT_GE(last[i - 1].score, last[i].score) << "line " << i + 1;
    }
  }
  EXPECT_EQ(last[0].first, s.best);
}

TEST(MultiPvUci, ThreeLinesReportedInOrderEveryIteration) {
  const Search s = RunSearch(kRichFen, 3, 6);
  const auto blocks = Blocks(s, kRichFen, 3);
  ExpectIterationsReported(s, blocks, 6);
}

TEST(MultiPvUci, FewerLegalMovesThanLinesReportsEachMove) {
  const Search s = RunSearch(kTwoMovesFen, 3, 10);
  const auto blocks = Blocks(s, kTwoMovesFen, 2);
  ExpectIterationsReported(s, blocks, 10);
  for (const auto& block : blocks) {
    std::set<std::string> firsts;
    for (const PvLine& pv : block) firsts.insert(pv.first);
    EXPECT_EQ(firsts, (std::set<std::string>{"g1h1", "g1h2"}));
  }
}

// Nodes of the last "info depth" line.
std::string FinalNodes(const Search& s) {
  for (auto it = s.lines.rbegin(); it != s.lines.rend(); ++it) {
    if (!StartsWith(*it, "info depth")) continue;
    const size_t at = it->find(" nodes ");
    return at == std::string::npos ? "" : it->substr(at + 7, it->find(' ', at + 7) - at - 7);
  }
  return "";
}

TEST(MultiPvUci, OneLineIsTheSingleLineSearch) {
  const Search plain = RunSearch(kRichFen, 0, 6);
  const Search one = RunSearch(kRichFen, 1, 6);
  for (const Search* s : {&plain, &one})
    for (const std::string& line : s->lines) EXPECT_FALSE(StartsWith(line, "info multipv")) << line;
  ASSERT_NE(FinalNodes(plain), "");
  EXPECT_EQ(FinalNodes(one), FinalNodes(plain));
  EXPECT_EQ(one.best, plain.best);
  EXPECT_EQ(one.lines.size(), plain.lines.size());
}

// After a search for several lines, MultiPV 1 brings the single-line search
// back, with its final "info depth" line.
TEST(MultiPvUci, BackToOneLine) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  e.Send("setoption name MultiPV value 4");
  e.Send("position fen " + std::string(kRichFen));
  e.Send("go depth 6");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(protocol_test::EndsWithPrefix(lines, "bestmove"));
  EXPECT_GT(protocol_test::CountPrefix(lines, "info multipv 4 "), 0);
  e.Send("setoption name MultiPV value 1");
  e.Send("go depth 6");
  lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(protocol_test::EndsWithPrefix(lines, "bestmove"));
  EXPECT_EQ(protocol_test::CountPrefix(lines, "info multipv"), 0);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[lines.size() - 2], "info depth 6 ")) << lines[lines.size() - 2];
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

}  // namespace
