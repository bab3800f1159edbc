// The lazy gate, the evaluation cache and the fifty-move factor.
#include <gtest/gtest.h>

#include "eval_fixture.h"

// Both fixtures share EvalFixture's suite-wide tables; the two names only group the cache tests
// and the lazy-gate tests.
class EvalCache : public EvalFixture {};
class EvalLazy : public EvalFixture {};

// A value Evaluate never leaves in the running score; a lookup answered from
// the cache does not touch it.
static constexpr i32 UNTOUCHED = 123456;

TEST_F(EvalCache, HitEqualsFreshEvaluationAndRestoresTheRecord) {
  for (const std::string& fen : EvalMiddlegameFens()) {
    EvalSetFen(fen);
    i32 fresh = EvalFull();
    EvalInfo expected = thread_eval_info;
    // This lazy call and the full evaluation before it leave the position in the cache, so the
    // next call must be a hit.
    ASSERT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), fresh) << fen;

    thread_eval_info.score = UNTOUCHED;
    thread_eval_info.threatened[WHITE] = thread_eval_info.threatened[BLACK] = 0;
    thread_eval_info.attacked_by[WHITE] = thread_eval_info.attacked_by[BLACK] = 0;
    thread_eval_info.material_score = thread_eval_info.scale_trace = -1;
    // A hit leaves the running score UNTOUCHED, yet the threat, attack, material and scale fields
    // wiped above must come back as the fresh evaluation left them.
    EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), fresh) << fen;
    EXPECT_EQ(thread_eval_info.score, UNTOUCHED) << fen << ": not answered from the cache";
    for (i32 c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(thread_eval_info.threatened[c], expected.threatened[c]) << fen;
      EXPECT_EQ(thread_eval_info.attacked_by[c], expected.attacked_by[c]) << fen;
    }
    EXPECT_EQ(thread_eval_info.material_score, expected.material_score) << fen;
    EXPECT_EQ(thread_eval_info.scale_trace, expected.scale_trace) << fen;
  }
}

TEST_F(EvalCache, OtherSideToMoveIsAnsweredFromTheSwapScore) {
  i32 checked = 0;
  for (const std::string& fen : EvalMiddlegameFens()) {
    EvalSetFen(fen);
    EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
    // Only records marked swap_side_valid answer the flipped side from the cache. The value is
    // compared with a full evaluation only when both sides' attack_tempo are equal, and at least 5
    // positions must qualify so the test cannot pass with nothing checked.
    if (!thread_eval_info.swap_side_valid) continue;
    EvalInfo first = thread_eval_info;
    thread_board.SideToMove ^= 1;
    thread_eval_info.score = UNTOUCHED;
    i32 cached = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_EQ(thread_eval_info.score, UNTOUCHED) << fen;
    if (first.attack_tempo[WHITE] == first.attack_tempo[BLACK]) {
      EXPECT_EQ(cached, EvalFull()) << fen;
      checked++;
    }
  }
  EXPECT_GE(checked, 5);
}

TEST_F(EvalCache, CastlingRightsArePartOfTheKey) {
  EvalSetFen("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w KQkq - 0 1");
  EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  EvalSetFen("r3k2r/pppq1ppp/2n2n2/3pp3/3PP3/2N2N2/PPPQ1PPP/R3K2R w - - 0 1");
  thread_eval_info.score = UNTOUCHED;
  // The pieces are the same and only the castling rights are gone, so the lookup must miss and
  // evaluate anew.
  i32 v = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  EXPECT_NE(thread_eval_info.score, UNTOUCHED);
  EXPECT_EQ(v, EvalFull());
}

// A lead far above the window -150 .. 150.
TEST_F(EvalLazy, EarlyAnswerNeedsWinningMaterial) {
  lazy_eval_lower = -150;
  lazy_eval_upper = 150;
  struct Case {
    const char* fen;
    bool early;
  };
  const Case cases[] = {
      {"4k3/pp6/8/8/8/8/PP6/3QK3 w - - 0 1", true},           // queen and two pawns against two pawns
      {"4k3/p7/8/8/8/8/PP6/3RK3 w - - 0 1", false},           // two pawns and a rook: 5 units
      {"4k3/8/8/8/8/8/P7/3BK3 w - - 0 1", false},             // one pawn and a minor: 3 units
      {"3rk3/pp6/8/8/8/8/PP6/1Q1QK3 w - - 0 1", true},        // more than enough
  };
  for (const Case& c : cases) {
    EvalSetFen(c.fen);
    // The early answer is the plain material difference, here from white's view since white moves.
    // It marks the record not cacheable, while the full path leaves it cacheable.
    i32 balance = thread_board.Material[WHITE] - thread_board.Material[BLACK];
    i32 v = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
    if (c.early) {
      EXPECT_EQ(v, balance) << c.fen;
      EXPECT_EQ(thread_eval_info.cacheable, 0) << c.fen;
    } else {
      EXPECT_EQ(thread_eval_info.cacheable, 1) << c.fen;
      EXPECT_EQ(v, EvalFull()) << c.fen;
    }
  }
}

TEST_F(EvalLazy, BehindSideIsAnsweredToo) {
  lazy_eval_lower = -150;
  lazy_eval_upper = 150;
  EvalSetFen("4k3/pp6/8/8/8/8/PP6/3QK3 b - - 0 1");
  root_side = WHITE;  // the window is turned to black's view: -150 .. 150
  // -900 is black's view of white's lead of a queen.
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), -900);
  EXPECT_EQ(thread_eval_info.cacheable, 0);
}

TEST_F(EvalLazy, EnemyPawnOnItsSeventhLowersTheBalance) {
  EvalSetFen("4k3/p7/8/8/8/8/1p4PP/3QK3 w - - 0 1");  // black pawn on b2, its seventh rank
  ASSERT_EQ(thread_board.Material[WHITE] - thread_board.Material[BLACK], 900);
  lazy_eval_lower = -150;
  lazy_eval_upper = 150;
  // The black pawn on b2 takes 100 off the lazy estimate: 900 becomes 800.
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), 800);
  EXPECT_EQ(thread_eval_info.cacheable, 0);
  // 800 is no longer above the window: the full value is needed.
  lazy_eval_upper = 850;
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), EvalFull());
  EXPECT_EQ(thread_eval_info.cacheable, 1);
}

TEST_F(EvalLazy, EarlyAnswerIsNotCached) {
  lazy_eval_lower = -150;
  lazy_eval_upper = 150;
  EvalSetFen("4k3/pp6/8/8/8/8/PP6/3QK3 w - - 0 1");
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), 900);
  // A full window forces a real lookup. A touched score shows the early answer was never stored.
  lazy_eval_lower = -INFINITE_SCORE;
  lazy_eval_upper = INFINITE_SCORE;
  thread_eval_info.score = UNTOUCHED;
  EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  EXPECT_NE(thread_eval_info.score, UNTOUCHED);
}

TEST_F(EvalLazy, FiftyMoveFactor) {
  lazy_eval_lower = -150;
  lazy_eval_upper = 150;
  struct Case {
    i32 fifty;
    i32 expected;  // of the early answer 1000
  };
  // Factor 256 up to 8 half-moves, 192 at 40, 72 at 100, never below 0.
  const Case cases[] = {{0, 1000}, {8, 1000}, {9, 992}, {40, 750}, {100, 281}, {136, 0}, {137, 0}, {250, 0}};
  // Past 8 half-moves the factor is 256 - 2 × (fifty - 8), clamped at 0. At 9 it is 254, so 1000 ×
  // 254 / 256 = 992, and at 136 it reaches 0.
  for (const Case& c : cases) {
    EvalSetFen("4k3/pp6/8/8/8/8/PP6/1R1RK3 w - - 0 1");
    thread_board.FiftyCounter = c.fifty;
    thread_eval_info.scale_trace = SCALE_TRACE_START;
    EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), c.expected) << c.fifty;
    // Even starting from SCALE_TRACE_START, the early answer must leave scale_trace non-negative.
    EXPECT_GE(thread_eval_info.scale_trace, 0) << c.fifty;
  }
}

TEST_F(EvalLazy, FiftyMoveFactorScalesAFullEvaluation) {
  EvalSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  i32 fresh = EvalFull();
  i32 trace = thread_eval_info.scale_trace;
  // The position's own counter of 4 is not above 8, so EvalFull was unscaled. At 40, both the
  // value and the trace take 192/256.
  thread_board.FiftyCounter = 40;
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), fresh * 192 / 256);
  EXPECT_EQ(thread_eval_info.scale_trace, trace * 192 / 256);
}

// Weights from values.txt are not range-tested: a score beyond the 16-bit slot
// is not stored wrapped, it is computed again.
TEST_F(EvalCache, ScoreBeyondTheSlotIsNotCached) {
  for (i32& x : eval_weights.rook_open_file) x = 20000;
  EvalSetFen("4k3/8/8/8/8/8/8/R3K2R w - - 0 1");
  i32 first = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  // This confirms the weights really push the score past what a 16-bit slot holds.
  ASSERT_GT(first, 32767);
  thread_eval_info.score = UNTOUCHED;
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), first);
  EXPECT_NE(thread_eval_info.score, UNTOUCHED);
  // The weights are shared globals, so they are put back for the rest of the suite.
  ResetEvalWeights();
}
