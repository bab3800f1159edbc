// The several-line root search called directly: the whole root list ends best
// first with every legal move once, a strong move found late rises into the
// reported lines, fewer moves than lines, stops, game ends and the dispatch
// from iterative deepening.
#include <algorithm>
#include <set>

#include "search/iterate.h"
#include "search/multipv.h"
#include "search/root.h"
#include "tests/root_fixture.h"

namespace {

class MultiPvSearch : public RootFixture {};

std::vector<u32> LegalMoves() {
  GenerateLegalMoves(0);
  std::vector<u32> moves;
  for (i32 i = 0; i < move_count; i++) moves.push_back(move_list[i].move);
  move_count = 0;
  return moves;
}

// The root list after a search holds each legal move exactly once.
void ExpectRootListIsTheLegalMoves(const std::vector<u32>& legal, const std::string& what) {
  std::vector<u32> root;
  for (i32 i = 0; i < move_count; i++) root.push_back(move_list[i].move);
  std::sort(root.begin(), root.end());
  std::vector<u32> expected = legal;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(root, expected) << what;
}

struct LinesRun {
  i32 result;
  std::string output;
};

LinesRun SearchLines(const std::string& fen, i32 lines, i32 maxDepth) {
  ResetRootTestState();
  RootSetFen(fen);
  uci_mode = 1;
  multi_pv = lines;
  LinesRun run;
  run.output = RootCapture([&] { run.result = SearchMultiPv(maxDepth); });
  return run;
}

const std::vector<std::string>& Fens() {
  static const std::vector<std::string> fens = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 7 12",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/1P6/8/8/8/8/8/4K2R w K - 0 1",
  };
  return fens;
}

TEST_F(MultiPvSearch, RootListEndsBestFirstWithEveryLegalMoveOnce) {
  for (const std::string& fen : Fens()) {
    for (i32 lines : {2, 3, 5}) {
      const std::string what = fen + " lines " + std::to_string(lines);
      ResetRootTestState();
      RootSetFen(fen);
      const std::vector<u32> legal = LegalMoves();
      const u64 key = thread_board.HashKey;
      const LinesRun run = SearchLines(fen, lines, 5);
      ASSERT_EQ(run.result, 0) << what;
      EXPECT_EQ(thread_board.HashKey, key) << what;
      EXPECT_EQ(game_ply, root_game_ply) << what;
      EXPECT_EQ(iteration_depth, 4) << what;
      ExpectRootListIsTheLegalMoves(legal, what);
      // Each move is placed by its score as it is searched, so a finished
      // iteration leaves the whole list ordered.
      for (i32 i = 1; i < move_count; i++) EXPECT_GE(root_scores[i - 1], root_scores[i]) << what << " index " << i;
    }
  }
}

TEST_F(MultiPvSearch, RepeatsItsNodeCountsAndLines) {
  for (const std::string& fen : Fens()) {
    SearchLines(fen, 3, 5);
    const u64 firstNodes = nodes;
    std::vector<u32> moves;
    std::vector<i32> scores;
    for (i32 i = 0; i < 3; i++) {
      moves.push_back(move_list[i].move);
      scores.push_back(root_scores[i]);
    }
    SearchLines(fen, 3, 5);
    EXPECT_EQ(nodes, firstNodes) << fen;
    for (i32 i = 0; i < 3; i++) {
      EXPECT_EQ(move_list[i].move, moves[i]) << fen;
      EXPECT_EQ(root_scores[i], scores[i]) << fen;
    }
  }
}

// A quiet mate stands behind the captures in the root order, outside the two
// reported lines; its test against the worst line fails high, and the re-search
// lifts it to the front.
TEST_F(MultiPvSearch, LateMoveThatBeatsTheReportedLinesRisesToTheTop) {
  const std::string fen = "6k1/5ppp/8/1p6/p7/2N1B3/5PPP/3R2K1 w - - 0 1";
  ResetRootTestState();
  RootSetFen(fen);
  i32 startDepth = 0;
  ASSERT_EQ(PrepareRootMoves(&startDepth), 0);
  const u32 mate = MoveFromText("d1d8");
  i32 index = -1;
  for (i32 i = 0; i < move_count; i++)
    if (move_list[i].move == mate) index = i;
  ASSERT_GE(index, 2) << "the mate must start outside the reported lines";

  const LinesRun run = SearchLines(fen, 2, 2);
  ASSERT_EQ(run.result, 0);
  EXPECT_EQ(MoveText(move_list[0].move), "d1d8");
  EXPECT_EQ(root_scores[0], INFINITE_SCORE - 1);
  EXPECT_LT(root_scores[1], MATE_THRESHOLD);
}

TEST_F(MultiPvSearch, MoreLinesThanMovesScoresEveryMove) {
  // Two king moves out of check.
  const std::string fen = "2r3k1/pp3ppp/2n1b3/3p4/3P2q1/2PB1N2/PP3P2/R1BQ1RK1 w - - 0 18";
  const LinesRun run = SearchLines(fen, 3, 6);
  ASSERT_EQ(run.result, 0);
  ASSERT_EQ(move_count, 2);
  std::set<std::string> moves = {MoveText(move_list[0].move), MoveText(move_list[1].move)};
  EXPECT_EQ(moves, (std::set<std::string>{"g1h1", "g1h2"}));
  EXPECT_GE(root_scores[0], root_scores[1]);
  // No line beyond the two moves is ever printed.
  EXPECT_EQ(run.output.find("info multipv 3"), std::string::npos) << run.output;
}

TEST_F(MultiPvSearch, ForcedMovesAndEndedGamesAreNotSearched) {
  struct Case {
    const char* fen;
    i32 maxDepth;
    i32 result;
  };
  const Case cases[] = {
      {"7k/8/8/8/8/8/1r6/K6r w - - 0 1", 6, 0},                              // one legal move
      {"6rk/8/8/8/8/8/6PP/6RK w - - 0 1", 1, 0},                             // no iteration below depth 2
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 6, 1},                             // stalemate
      {"rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 6, 1},  // mated
  };
  for (const Case& c : cases) {
    const LinesRun run = SearchLines(c.fen, 3, c.maxDepth);
    EXPECT_EQ(run.result, c.result) << c.fen;
    EXPECT_EQ(nodes, 0u) << c.fen;
    EXPECT_EQ(run.output, "") << c.fen;
  }
}

TEST_F(MultiPvSearch, StopsKeepALegalBestMove) {
  for (const std::string& fen : Fens()) {
    for (i32 limit : {1, 300, 5000}) {
      ResetRootTestState();
      RootSetFen(fen);
      const u64 key = thread_board.HashKey;
      uci_mode = 1;
      multi_pv = 3;
      node_limit = limit;
      poll_interval = 1;
      i32 result = -1;
      RootCapture([&] { result = SearchMultiPv(TIMED_SEARCH_KIND); });
      ASSERT_EQ(result, 0) << fen;
      EXPECT_TRUE(stop_search) << fen;
      EXPECT_TRUE(IsLegalMove(move_list[0].move)) << fen << " limit " << limit;
      EXPECT_EQ(thread_board.HashKey, key) << fen;
      EXPECT_EQ(game_ply, root_game_ply) << fen;
    }
  }
}

// Iterative deepening hands a UCI search for several lines to the MultiPV
// search; outside UCI the single-line search runs with its thinking lines.
TEST_F(MultiPvSearch, IterativeDeepeningDispatchesUciRequests) {
  const std::string fen = Fens()[1];
  SearchLines(fen, 3, 5);
  const u64 direct = nodes;
  const u32 best = move_list[0].move;

  ResetRootTestState();
  RootSetFen(fen);
  uci_mode = 1;
  multi_pv = 3;
  RootCapture([] { EXPECT_EQ(IterativeDeepening(5, 1), 0); });
  EXPECT_EQ(nodes, direct);
  EXPECT_EQ(move_list[0].move, best);

  ResetRootTestState();
  RootSetFen(fen);
  uci_mode = 0;
  post = 1;
  multi_pv = 3;
  const std::string out = RootCapture([] { EXPECT_EQ(IterativeDeepening(5, 1), 0); });
  EXPECT_EQ(out.find("info"), std::string::npos) << out;
  const u64 xboardNodes = nodes;

  ResetRootTestState();
  RootSetFen(fen);
  multi_pv = 1;
  RootCapture([] { EXPECT_EQ(IterativeDeepening(5, 1), 0); });
  EXPECT_EQ(nodes, xboardNodes);
}

}  // namespace
