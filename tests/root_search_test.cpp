// Iterative deepening through the node search: mates with their scores, legal
// best moves, node counts that repeat, and stops that never change the move.
#include <algorithm>

#include "book/learn_file.h"
#include "search/iterate.h"
#include "search/root.h"
#include "tests/root_fixture.h"

namespace {

class RootSearch : public RootFixture {};

// Positions of many kinds for searches to a fixed depth.
const std::vector<std::string>& SearchFens() {
  static const std::vector<std::string> fens = {
      START_FEN,
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 6 12",
      "6k1/pp3pp1/2p1r2p/3q4/3P4/1Q3N1P/PP3PP1/4R1K1 w - - 0 28",
      "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
      "3k4/8/8/8/8/8/3r4/R2K4 w - - 0 1",
      "4k3/1P6/8/8/8/8/8/4K2R w K - 0 1",
  };
  return fens;
}

struct SearchResult {
  u32 move;
  i32 score;
  u64 nodes;
};

SearchResult SearchToDepth(const std::string& fen, i32 depth) {
  ResetRootTestState();
  RootSetFen(fen);
  const i32 over = IterativeDeepening(depth, 1);
  EXPECT_EQ(over, 0) << fen;
  return SearchResult{move_list[0].move, root_scores[0], nodes};
}

TEST_F(RootSearch, NodeCountsRepeatAtAFixedDepth) {
  std::vector<SearchResult> first;
  for (const std::string& fen : SearchFens()) first.push_back(SearchToDepth(fen, 4));
  for (size_t i = 0; i < SearchFens().size(); i++) {
    const SearchResult again = SearchToDepth(SearchFens()[i], 4);
    EXPECT_EQ(again.nodes, first[i].nodes) << SearchFens()[i];
    EXPECT_EQ(again.move, first[i].move) << SearchFens()[i];
    EXPECT_EQ(again.score, first[i].score) << SearchFens()[i];
    EXPECT_GT(again.nodes, 0u);
  }
}

TEST_F(RootSearch, BestMoveIsLegalAtEveryDepthAndNodeLimit) {
  for (const std::string& fen : SearchFens()) {
    for (i32 depth = 1; depth <= 4; depth++) {
      const SearchResult r = SearchToDepth(fen, depth);
      EXPECT_TRUE(IsLegalMove(r.move)) << fen << " depth " << depth;
      EXPECT_EQ(iteration_depth, depth - 1) << fen;
      EXPECT_EQ(game_ply, root_game_ply) << fen;
    }
    for (i32 limit : {1, 300, 5000}) {
      ResetRootTestState();
      RootSetFen(fen);
      const u64 key = thread_board.HashKey;
      node_limit = limit;
      poll_interval = 1;
      ASSERT_EQ(IterativeDeepening(TIMED_SEARCH_KIND, 1), 0);
      EXPECT_TRUE(IsLegalMove(move_list[0].move)) << fen << " limit " << limit;
      EXPECT_EQ(thread_board.HashKey, key);
    }
  }
}

struct MateCase {
  const char* fen;
  i32 moves;           // mate in this many moves
  std::vector<std::string> first;  // the first moves that mate so fast, or none given
};

TEST_F(RootSearch, MatesAreFoundWithTheirScores) {
  const MateCase cases[] = {
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, {"a1a8"}},
      {"k7/8/2K5/8/8/8/8/7R w - - 0 1", 2, {"c6b6", "c6c7"}},
      {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, {}},
  };
  for (const MateCase& c : cases) {
    ResetRootTestState();
    RootSetFen(c.fen);
    ASSERT_EQ(IterativeDeepening(max_depth, 1), 0) << c.fen;
    EXPECT_EQ(root_scores[0], 32701 - 2 * c.moves) << c.fen;
    // Without a mate search, the search ends once the mate lies within reach.
    EXPECT_EQ(iteration_depth, 2 * c.moves + 1) << c.fen;
    EXPECT_TRUE(IsLegalMove(move_list[0].move));
    if (!c.first.empty()) {
      EXPECT_NE(std::find(c.first.begin(), c.first.end(), MoveText(move_list[0].move)), c.first.end()) << c.fen;
    }
  }
}

TEST_F(RootSearch, MateSearchBoundsTheReplies) {
  // Asked for a mate in two where one exists: found, and the search ends as
  // soon as the mate is proven instead of running on to the depth limit.
  RootSetFen("k7/8/2K5/8/8/8/8/7R w - - 0 1");
  mate_in = 2;
  ASSERT_EQ(IterativeDeepening(7, 1), 0);
  // The bounded reply search may return its bound: either score reads as mate in two.
  EXPECT_EQ((32701 - root_scores[0]) >> 1, 2);
  EXPECT_LT(iteration_depth, 6);
  const std::string best = MoveText(move_list[0].move);
  EXPECT_TRUE(best == "c6b6" || best == "c6c7") << best;
}

TEST_F(RootSearch, SingleLegalMoveIsNotSearched) {
  RootSetFen("k7/8/K7/8/7p/8/7P/1R6 b - - 0 1");  // only h4-h3
  GenerateLegalMoves(SAVED_ROOT_START);
  ASSERT_EQ(move_count - SAVED_ROOT_START, 1);
  move_count = 0;
  ASSERT_EQ(IterativeDeepening(max_depth, 1), 0);
  EXPECT_EQ(move_count, 1);
  EXPECT_EQ(nodes, 0u);
  EXPECT_EQ(iteration_depth, ROOT_NO_HASH_ITERATION);
  EXPECT_EQ(sel_depth, 0);
}

// A one-move searchmoves list is searched like any other root list; a longer
// list that leaves a single legal move is not searched at all.
TEST_F(RootSearch, SearchMovesWithOneAllowedMove) {
  struct Case {
    std::vector<const char*> listed;
    bool searched;
  };
  const Case cases[] = {{{"e2e4"}, true}, {{"e2e4", "e2e5"}, false}, {{"g1f3", "g1g3"}, false}};
  for (const Case& c : cases) {
    ResetRootTestState();
    RootSetFen(START_FEN);
    search_moves_count = 0;
    for (const char* text : c.listed) search_moves[search_moves_count++] = MoveFromText(text);
    ASSERT_EQ(IterativeDeepening(4, 1), 0) << c.listed[0];
    EXPECT_EQ(move_count, 1) << c.listed[0];
    EXPECT_EQ(MoveText(move_list[0].move), c.listed[0]);
    if (c.searched) {
      EXPECT_GT(nodes, 0u) << c.listed[0];
      EXPECT_EQ(iteration_depth, 3) << c.listed[0];
    } else {
      EXPECT_EQ(nodes, 0u) << c.listed[0];
      EXPECT_EQ(iteration_depth, ROOT_NO_HASH_ITERATION) << c.listed[0];
    }
  }
}

// Root entries that would let the timed search start past its last iteration:
// a tablebase value (no move) and a very deep exact result. The search still
// runs (here until its node limit).
TEST_F(RootSearch, RootEntryNeverEndsTheSearchBeforeAnIteration) {
  struct Case {
    i32 depth;
    const char* move;
    i32 score;
  };
  const Case cases[] = {{HASH_TABLEBASE_DEPTH, "", 32500}, {600, "d2d4", 80}};
  for (const Case& c : cases) {
    ResetRootTestState();
    RootSetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
    StoreHash(c.depth, *c.move ? MoveFromText(c.move) : 0, c.score, HASH_EXACT, 0, 0);
    node_limit = 3000;
    poll_interval = 100;
    ASSERT_EQ(IterativeDeepening(TIMED_SEARCH_KIND, 1), 0);
    EXPECT_GT(nodes, 100u) << c.depth;
    EXPECT_LE(iteration_depth, LAST_ITERATION) << c.depth;
    EXPECT_TRUE(IsLegalMove(move_list[0].move));
  }
}

// A depth limit beyond the last iteration: the search ends at the limit and
// leaves the depth that the rest of the engine (learning) is built for.
TEST_F(RootSearch, ADepthBeyondTheLastIterationEndsAtTheLimit) {
  RootSetFen("8/8/8/4k3/8/8/8/K7 w - - 0 1");
  ASSERT_EQ(IterativeDeepening(150, 0), 0);
  EXPECT_EQ(iteration_depth, DEEPEST_ITERATION_DEPTH);
  EXPECT_TRUE(IsLearnedValue(LearnedDepth(iteration_depth), root_scores[0]));
}

TEST_F(RootSearch, GameOverReturnsOne) {
  RootSetFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  i32 over = 0;
  const std::string out = RootCapture([&] { over = IterativeDeepening(max_depth, 1); });
  EXPECT_EQ(over, 1);
  EXPECT_EQ(out, "0-1 {Black mates}\n");
}

// A position where the side to move is lost whatever it plays: a stopped
// search returns 0, which would beat every real score. No node limit may bring
// such a value into the result or a move to the front that did not earn it.
TEST_F(RootSearch, StoppedSearchNeverChangesTheMove) {
  const char* fen = "6k1/5pp1/7p/8/3q4/7P/5PP1/R5K1 w - - 0 1";
  ResetRootTestState();
  RootSetFen(fen);
  ASSERT_EQ(IterativeDeepening(1, 1), 0);
  const u64 firstIterationNodes = nodes;
  ResetRootTestState();
  RootSetFen(fen);
  ASSERT_EQ(IterativeDeepening(5, 1), 0);
  ASSERT_LT(root_scores[0], -300);
  const u64 fullNodes = nodes;
  // Every limit past the first iteration stops the search somewhere later.
  for (u64 limit = firstIterationNodes + 1; limit < fullNodes; limit += fullNodes / 97 + 1) {
    ResetRootTestState();
    RootSetFen(fen);
    node_limit = i32(limit);
    poll_interval = 1;
    ASSERT_EQ(IterativeDeepening(5, 1), 0);
    EXPECT_LT(root_scores[0], -300) << "limit " << limit;
    EXPECT_TRUE(IsLegalMove(move_list[0].move));
  }
}

// A book move is taken only when it is legal; a pawn move to the last rank
// becomes a queen promotion.
TEST_F(RootSearch, BookMovesMustBeLegal) {
  RootSetFen("4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1");
  EXPECT_EQ(MoveText(AcceptBookMove(MakeMove(Sq("a2"), Sq("a4"), PAWN))), "a2a4");
  EXPECT_EQ(MoveText(AcceptBookMove(MakeMove(Sq("b7"), Sq("b8"), PAWN))), "b7b8q");
  EXPECT_EQ(AcceptBookMove(MakeMove(Sq("a2"), Sq("a5"), PAWN)), 0u);
  EXPECT_EQ(AcceptBookMove(MakeMove(Sq("d2"), Sq("d4"), PAWN)), 0u);  // no pawn there
  EXPECT_EQ(AcceptBookMove(MakeMove(Sq("e1"), Sq("e3"), KING)), 0u);
  EXPECT_EQ(AcceptBookMove(0), 0u);
}

TEST_F(RootSearch, EvalWindowFollowsScoreMaterialAndIteration) {
  RootSetFen("4k3/8/8/8/8/8/3P4/3QK3 w - - 0 1");
  root_scores[0] = 1000;
  SetEvalWindow(3);
  EXPECT_EQ(root_material_balance, 1000);
  EXPECT_EQ(lazy_eval_lower, 1000 + 150 - 30 - 200);
  EXPECT_EQ(lazy_eval_upper, 1000 + 150 + 30 + 200);
  root_scores[0] = -40;
  SetEvalWindow(0);
  EXPECT_EQ(lazy_eval_lower, -40 - 8 - 200);
  EXPECT_EQ(lazy_eval_upper, 1000 - 8 + 200);
}

}  // namespace
