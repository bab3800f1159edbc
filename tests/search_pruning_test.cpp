// Futility margins and late-move reductions as tables of cases, the threat
// found by the null move, and the quiescence answer to a harmless quiet check.
#include "board/makemove.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

struct MarginCase {
  i32 depth, own, other;
  i32 expected;
};

TEST(SearchPruning, FutilityMarginByDepthAndMaterial) {
  const MarginCase cases[] = {
      {4, 31, 31, 31},    // material beyond the tables: the base alone, 81 * 100 >> 8
      {7, 31, 31, 31},    // quarter plies round down to the same depth step
      {4, 0, 0, -25},     // bare kings: 31 - (528 * 16 >> 8) - (16 * 381 >> 8)
      {8, 0, 3, 92},      // 126 - (119 * 18 >> 8) - (18 * 381 >> 8)
      {16, 9, 5, 770},    // 785 - (160 * 19 >> 8) - (19 * 58 >> 8)
      {0, 5, 5, 0},       // depth 0 has no margin at all
  };
  for (const MarginCase& c : cases)
    EXPECT_EQ(FutilityMargin(c.depth, c.own, c.other), c.expected) << c.depth << " " << c.own << " " << c.other;
}

struct ReductionCase {
  const char* name;
  i32 count, nodeType, givesCheck, best, eval, childEval;
  i32 expected;
};

TEST(SearchPruning, LateMoveReductionTable) {
  // best = childEval gives k = 0 (adjustment 4) unless said otherwise.
  const ReductionCase cases[] = {
      {"first qualifying move", 1, 1, 0, 0, 0, 0, 0},
      {"null window 1, second move", 2, 1, 0, 0, 0, 0, 4},
      {"null window 1, fourth move", 4, 1, 0, 0, 0, 0, 8},
      {"null window 1, fifth move", 5, 1, 0, 0, 0, 0, 8},
      {"null window 1, 25th move", 25, 1, 0, 0, 0, 0, 12},
      {"null window 1, 39th move", 39, 1, 0, 0, 0, 0, 12},
      {"null window 1, 40th move", 40, 1, 0, 0, 0, 0, 16},
      {"null window 1, a check is not spared", 5, 1, 1, 0, 0, 0, 8},
      {"principal variation, count 2", 2, 0, 0, 0, 0, 0, 0},
      {"principal variation, count 3", 3, 0, 0, 0, 0, 0, 0},
      {"principal variation, count 4", 4, 0, 0, 0, 0, 0, 4},
      {"principal variation, check spared", 12, 0, 1, 0, 0, 0, 0},
      {"null window -1, count 2", 2, -1, 0, 0, 0, 0, 4},
      {"null window -1, count 14", 14, -1, 0, 0, 0, 0, 4},
      {"null window -1, count 15", 15, -1, 0, 0, 0, 0, 8},
      {"null window -1, count 15 with check", 15, -1, 1, 0, 0, 0, 4},
      {"move far above best (k = -20)", 5, 0, 0, 0, 500, 500, 16},
      {"move far below best (k = 20)", 2, 0, 0, 0, -500, -500, 4},
      {"k truncates toward zero: -24 / 25 is 0", 3, 0, 0, 0, 24, 24, 0},
      {"k = -1 (adjustment 3)", 3, 0, 0, 0, 25, 25, 4},
      {"child 100 above the node: never reduced", 40, 1, 0, 100, 0, 100, 0},
      {"child 99 above the node", 40, 1, 0, 99, 0, 99, 16},
  };
  for (const ReductionCase& c : cases)
    EXPECT_EQ(LateMoveReduction(c.count, c.nodeType, c.givesCheck, c.best, c.eval, c.childEval), c.expected)
        << c.name;
}

class SearchNullMove : public SearchFixture {};

// A null move answered by a mate in one marks the node as threatened, and the
// mark travels with the node's table entry.
TEST_F(SearchNullMove, MateInOneAfterPassingSetsTheThreatBit) {
  struct Case {
    const char* fen;
    bool threat;
  } cases[] = {
      {"4r1k1/5ppp/8/8/8/8/6PP/4R2K w - - 0 1", true},   // passing allows Rxe1 mate
      {"4r1k1/5ppp/8/8/8/7P/6P1/4R2K w - - 0 1", false},  // the king has h2
  };
  for (const Case& c : cases) {
    ResetSearchTestState();
    SetRoot(c.fen);
    iteration_depth = 4;
    const i32 eval = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
    // Far enough below the static score that the opponent does not simply
    // stand pat after the pass.
    Search(eval - 50, eval - 49, 20, 1, 1);
    const HashEntry* e = FindHashEntry(ComputePositionKey(), thread_board.SideToMove);
    ASSERT_NE(e, nullptr) << c.fen;
    EXPECT_EQ(HashEntryThreat(*e) != 0, c.threat) << c.fen;
    EXPECT_EQ(move_count, 0);
  }
}

class SearchQuietCheckReply : public SearchFixture {};

// Below a quiet check given by the every-other-ply rule, a king that can step
// aside makes the check harmless: the node answers beta at once. A capture
// that checks, or a check given by the other rule, is searched as usual.
TEST_F(SearchQuietCheckReply, HarmlessCheckAnswersBeta) {
  struct Case {
    const char* fen;
    const char* check;
    i32 flagsAbove;  // Flags of the checking node
    bool harmless;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", FLAG_QUIET_CHECKS, true},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", 0, false},
      {"n3k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", FLAG_QUIET_CHECKS, false},
  };
  for (const Case& c : cases) {
    ResetSearchTestState();
    SetRoot(c.fen);
    make_move(MoveFromText(c.check), 1);
    ply = 3;
    iteration_depth = 4;
    search_stack[2].Flags = c.flagsAbove;
    search_stack[3].InCheck = 1;
    move_count = 10;
    const i32 v = Quiesce(-100, 100, 0, 1);
    if (c.harmless) {
      EXPECT_EQ(v, 100) << c.fen;
      EXPECT_EQ(nodes, 1u) << c.fen;
    } else {
      EXPECT_LT(v, 100) << c.fen;
      EXPECT_GT(nodes, 1u) << c.fen;
    }
    EXPECT_EQ(move_count, 10);
    unmake_move();
    ply = 0;
  }
}

}  // namespace
