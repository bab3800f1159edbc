// Quiescence search on hand positions: stand pat, captures only, evasions,
// mates, and the two rules that let it try quiet checks.
#include "search_fixture.h"

using namespace search_test;

namespace {

class SearchQuiesce : public SearchFixture {
 protected:
  static i32 StaticScore() { return EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE); }
};

TEST_F(SearchQuiesce, QuietPositionStandsPat) {
  SetRoot("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  const i32 e = StaticScore();
  EXPECT_EQ(Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0), e);
  EXPECT_EQ(search_stack[0].BestMove, 0u);
  // At or above beta the stand-pat value itself comes back (fail-soft).
  EXPECT_EQ(Quiesce(e - 100, e - 50, 0, 1), e);
  EXPECT_EQ(move_count, 0);
}

TEST_F(SearchQuiesce, TakesWhatIsFreeAndOnlyCaptures) {
  // The rook wins the queen.
  SetRoot("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  const i32 e = StaticScore();
  const i32 v = Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0);
  EXPECT_GT(v, e + 600);
  EXPECT_EQ(MoveText(search_stack[0].BestMove), "d1d5");
  // A quiet pawn fork wins a piece, but the quiescence search does not see it.
  ResetSearchTestState();
  SetRoot("4k3/8/8/2n1b3/8/2PP4/8/4K3 w - - 0 1");
  EXPECT_EQ(Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0), StaticScore());
  // ... while the node search finds it.
  ResetSearchTestState();
  SetRoot("4k3/8/8/2n1b3/8/2PP4/8/4K3 w - - 0 1");
  const DriverResult r = SearchUntilMate(3);
  EXPECT_EQ(MoveText(r.move), "d3d4");
}

TEST_F(SearchQuiesce, MatedInCheckWithoutEvasion) {
  SetRoot("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  ply = 3;
  search_stack[3].InCheck = 1;
  EXPECT_EQ(Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0), 3 - INFINITE_SCORE);
}

// In check the evasions are searched instead of standing pat; the single
// evasion here takes the checking rook.
TEST_F(SearchQuiesce, InCheckSearchesTheEvasions) {
  SetRoot("6k1/5ppp/8/8/8/8/5PPP/1R2r1K1 w - - 0 1");
  ASSERT_EQ(search_stack[0].InCheck, 1);
  const i32 v = Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0);
  EXPECT_EQ(MoveText(search_stack[0].BestMove), "b1e1");
  EXPECT_GT(v, 300);
  EXPECT_EQ(move_count, 0);
}

struct QuietCheckCase {
  i32 ply;
  i32 iterationDepth;
  i32 flagsTwoAbove;  // Flags of ply - 2
  bool findsMate;
};

// Back-rank mate by a quiet rook move: quiet checks come from the evaluation
// test once an iteration has run, or from the every-other-ply rule.
TEST_F(SearchQuiesce, QuietChecksByTheTwoRules) {
  const QuietCheckCase cases[] = {
      {0, 0, 0, false},                 // first iteration at the root: none
      {0, 1, 0, true},                  // evaluation test
      {2, 0, 0, true},                  // every other ply: two plies up generated none
      {2, 0, FLAG_QUIET_CHECKS, false}, // two plies up already did
  };
  for (const QuietCheckCase& c : cases) {
    ResetSearchTestState();
    SetRoot("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
    ply = c.ply;
    iteration_depth = c.iterationDepth;
    search_stack[c.ply].InCheck = 0;
    if (c.ply >= 2) search_stack[c.ply - 2].Flags = c.flagsTwoAbove;
    const i32 v = Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0);
    if (c.findsMate) {
      EXPECT_EQ(v, INFINITE_SCORE - c.ply - 1) << c.ply << " " << c.iterationDepth;
      EXPECT_EQ(MoveText(search_stack[c.ply].BestMove), "a1a8");
    } else {
      EXPECT_LT(v, MATE_THRESHOLD) << c.ply << " " << c.iterationDepth;
    }
    ply = 0;
  }
}

// A table entry cuts off a null-window node whatever its depth; at a
// principal-variation node it only supplies the move.
TEST_F(SearchQuiesce, TableEntryCutsOffOnlyOffThePrincipalVariation) {
  SetRoot("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  const i32 e = StaticScore();
  StoreHash(0, 0, e + 300, HASH_LOWER, 0, 0);
  EXPECT_EQ(Quiesce(e + 100, e + 101, 0, 1), e + 300);
  EXPECT_EQ(Quiesce(-INFINITE_SCORE, INFINITE_SCORE, 0, 0), e);
}

}  // namespace
