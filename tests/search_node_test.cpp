// Node search: mates found at increasing depths, repeatable node counts,
// mate-distance bounds, material exits, stops by flag, node limit and clock.
#include "base/clock.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "eval/material_table.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

struct MateCase {
  const char* fen;
  i32 mateIn;          // moves of the side to move
  const char* first;   // the only mating first move (checked with Stockfish)
};

const MateCase kMates[] = {
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 1, "a1a8"},
    {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1", 2, "d5f6"},
    {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 2, "g2g1"},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 3, "f8c5"},
    {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 3, "b1g6"},
};

class SearchMate : public SearchFixture, public ::testing::WithParamInterface<MateCase> {};

TEST_P(SearchMate, FindsTheMateWithItsDistance) {
  const MateCase& c = GetParam();
  SetRoot(c.fen);
  const u64 key = thread_board.HashKey;
  const i32 gamePly = game_ply;
  const DriverResult r = SearchUntilMate(2 * c.mateIn + 2);
  EXPECT_EQ(r.score, INFINITE_SCORE - (2 * c.mateIn - 1)) << c.fen;
  EXPECT_EQ(MoveText(r.move), c.first) << c.fen;
  // The board, the game and the list are as before the search.
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, gamePly);
  EXPECT_EQ(move_count, 0);
  EXPECT_EQ(ply, 0);
}

INSTANTIATE_TEST_SUITE_P(SearchMates, SearchMate, ::testing::ValuesIn(kMates));

class SearchNode : public SearchFixture {};

TEST_F(SearchNode, CheckmateAndStalemateAtTheNode) {
  SetRoot("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  ply = 3;
  search_stack[3].InCheck = 1;
  EXPECT_EQ(Search(-INFINITE_SCORE, INFINITE_SCORE, 8, 1, 0), 3 - INFINITE_SCORE);
  ply = 0;
  SetRoot("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(Search(-INFINITE_SCORE, INFINITE_SCORE, 8, 1, 0), 0);
}

TEST_F(SearchNode, FixedDepthSearchIsRepeatable) {
  const char* fen = "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5";
  u64 counts[2];
  i32 scores[2];
  u32 moves[2];
  for (int run = 0; run < 2; run++) {
    ResetSearchTestState();
    SetRoot(fen);
    DriverResult r{};
    for (i32 d = 1; d <= 6; d++) {
      iteration_depth = d - 1;
      r.score = Search(-INFINITE_SCORE, INFINITE_SCORE, d * ONE_PLY + 2, 1, 0);
      r.move = search_stack[0].BestMove;
    }
    counts[run] = nodes;
    scores[run] = r.score;
    moves[run] = r.move;
  }
  EXPECT_GT(counts[0], 1000u);
  EXPECT_EQ(counts[0], counts[1]);
  EXPECT_EQ(scores[0], scores[1]);
  EXPECT_EQ(moves[0], moves[1]);
  EXPECT_TRUE(IsLegalMove(moves[0])) << MoveText(moves[0]);
}

// A search that finds a queen to win has it first; a capture that loses the
// queen to a pawn is not chosen.
TEST_F(SearchNode, WinsHangingMaterialAndAvoidsLosingIt) {
  SetRoot("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  DriverResult r = SearchUntilMate(4);
  EXPECT_EQ(MoveText(r.move), "d1d5");
  EXPECT_GT(r.score, 300);
  ResetSearchTestState();
  SetRoot("4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1");
  r = SearchUntilMate(4);
  EXPECT_NE(MoveText(r.move), "d1d6");
  EXPECT_GT(r.score, 500);
}

struct MateBoundCase {
  i32 ply;
  i32 inCheck;
  i32 alpha, beta;
  i32 expected;
};

TEST_F(SearchNode, MateDistanceBoundsAnswerAtOnce) {
  const MateBoundCase cases[] = {
      {3, 0, -INFINITE_SCORE, -32695, -32695},  // no mate before ply 5
      {3, 1, -INFINITE_SCORE, -32697, -32697},  // in check: mated at ply 3 at the soonest
      {3, 0, 32696, INFINITE_SCORE, 32696},     // no mate can beat alpha
  };
  for (const MateBoundCase& c : cases) {
    ResetSearchTestState();
    SetRoot("r1bqkbnr/pppppppp/2n5/8/8/2N5/PPPPPPPP/R1BQKBNR w KQkq - 2 2");
    ply = c.ply;
    search_stack[c.ply].InCheck = c.inCheck;
    EXPECT_EQ(Search(c.alpha, c.beta, 40, 1, 1), c.expected) << c.ply << " " << c.inCheck;
    EXPECT_EQ(nodes, 1u);
  }
}

// Both colours flagged as unable to win: a draw at once below 600 centipawns
// of material in all, a real search from 600 on.
TEST_F(SearchNode, MaterialExitWhenNeitherSideCanWin) {
  struct Case {
    const char* fen;
    i32 material;
  } cases[] = {{"8/8/4k3/8/8/3NK3/8/8 w - - 0 1", 300},
               {"8/8/4k3/3p1p2/8/3NK3/8/8 w - - 0 1", 500},
               {"8/8/4k3/3n4/8/3NK3/8/8 w - - 0 1", 600}};
  for (const Case& c : cases) {
    ResetSearchTestState();
    SetRoot(c.fen);
    ASSERT_EQ(thread_board.Material[WHITE] + thread_board.Material[BLACK], c.material);
    MaterialEntry& e = material_table[thread_board.MaterialIndex];
    const MaterialEntry saved = e;
    e.FlagsWhite |= MATERIAL_FLAG_NO_WIN;
    e.FlagsBlack |= MATERIAL_FLAG_NO_WIN;
    iteration_depth = 3;
    const i32 v = Search(-100, 100, 16, 1, 0);
    e = saved;
    if (c.material < 600) {
      EXPECT_EQ(v, 0) << c.fen;
      EXPECT_EQ(nodes, 1u) << c.fen;
    } else {
      EXPECT_GT(nodes, 1u) << c.fen;
    }
  }
}

// The side that cannot win needs no more than a draw: alpha >= 0 ends the
// node, unless the enemy king sits in a corner without a flight square.
TEST_F(SearchNode, MaterialExitOfTheSideThatCannotWin) {
  struct Case {
    const char* fen;
    bool exits;
  } cases[] = {
      {"8/8/8/4k3/8/8/1n6/K7 b - - 0 1", true},
      {"7n/8/8/8/8/1k6/8/KB6 b - - 0 1", false},  // a2, b2 covered by the king, b1 held by its own bishop
  };
  for (const Case& c : cases) {
    ResetSearchTestState();
    SetRoot(c.fen);
    MaterialEntry& e = material_table[thread_board.MaterialIndex];
    const MaterialEntry saved = e;
    e.FlagsBlack |= MATERIAL_FLAG_NO_WIN;
    e.FlagsWhite &= u8(~MATERIAL_FLAG_NO_WIN);
    iteration_depth = 3;
    const i32 v = Search(0, 50, 16, 1, 1);
    e = saved;
    if (c.exits) {
      EXPECT_EQ(v, 0) << c.fen;
      EXPECT_EQ(nodes, 1u) << c.fen;
    } else {
      EXPECT_GT(nodes, 1u) << c.fen;
    }
  }
}

TEST_F(SearchNode, StoppedSearchReturnsZeroAndStoresNothing) {
  SetRoot("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5");
  const std::vector<HashEntry> before = TestHashTable();
  stop_search = 1;
  EXPECT_EQ(Search(-INFINITE_SCORE, INFINITE_SCORE, 24, 1, 0), 0);
  EXPECT_EQ(Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0), 0);
  EXPECT_EQ(nodes, 0u);
  EXPECT_EQ(std::memcmp(before.data(), TestHashTable().data(), before.size() * sizeof(HashEntry)), 0);
}

TEST_F(SearchNode, NodeLimitStopsAtThePollAfterIt) {
  SetRoot("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5");
  const u64 key = thread_board.HashKey;
  node_limit = 1000;
  poll_interval = 100;
  poll_countdown = 100;
  iteration_depth = 8;
  Search(-INFINITE_SCORE, INFINITE_SCORE, 9 * ONE_PLY, 1, 0);
  EXPECT_EQ(stop_search, 1);
  EXPECT_GE(nodes, 1000u);
  // Quiescence nodes only count the poll down; the next node of the main
  // search polls, so the overshoot stays within about one interval.
  EXPECT_LT(nodes, 1000u + 2 * 100u);
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(ply, 0);
}

// The clock test of the timed search: the limit is the planned time,
// stretched by the score's drop or rise, capped by the hard limit.
TEST_F(SearchNode, TimeCheckStretchesThePlannedTime) {
  struct Case {
    i32 elapsed;          // centiseconds already spent
    i32 lastScore;        // previous search, same side
    i32 rootScore;        // root_scores[0]
    i32 movesOutOfBook;
    i32 pastFirst;
    bool stops;
  } cases[] = {
      {450, 30, -40, 3, 0, false},  // drop 70: 7 * 100 capped to 500
      {450, 30, -40, 0, 0, true},   // drop 70 while in book: 400
      {230, 30, 9, 3, 0, false},    // drop 21: 250
      {280, 30, 9, 3, 0, true},
      {170, 100, 130, 3, 0, false}, // rise at 100: 200
      {130, 130, 160, 3, 0, true},  // rise at 130: 100
      {150, 30, 30, 3, 1, false},   // an alternative root move: up to 5/3 of 100
      {60, 30, 30, 3, 0, false},
  };
  for (const Case& c : cases) {
    ResetSearchTestState();
    SetRoot("r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5");
    search_kind = TIMED_SEARCH_KIND;
    target_time = 100;
    max_time = 500;
    last_score = c.lastScore;
    last_score_side = WHITE;
    root_side = WHITE;
    root_scores[0] = c.rootScore;
    moves_out_of_book = c.movesOutOfBook;
    past_first_root_move = c.pastFirst;
    start_time = ElapsedCentiseconds() - c.elapsed;
    poll_countdown = 0;
    iteration_depth = 1;
    Search(-INFINITE_SCORE, INFINITE_SCORE, 8, 1, 0);
    EXPECT_EQ(stop_search == 1, c.stops) << c.elapsed << " " << c.lastScore << " " << c.rootScore;
  }
}

}  // namespace
