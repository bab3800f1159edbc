// Material with imbalance terms outside the material table.
#include <gtest/gtest.h>

#include "eval_fixture.h"

class EvalMaterial : public EvalFixture {};

TEST_F(EvalMaterial, WorkedExamples) {
  const EvalWeights& w = eval_weights;
  struct Case {
    const char* fen;
    i32 expected;
  };
  const Case cases[] = {
      // Same pieces, black a pawn down: the pawn difference alone.
      {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", -100},
      // Queen against two rooks, three pawns each: F = 60, then the black rooks' pawn bonus.
      {"3rr1k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", 1300 - 1200 - (60 - 2 * w.rook_pawn_count_bonus[6])},
      // Rook against bishop, three pawns each: D = 30 and the rook's pawn bonus.
      {"4b1k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 1", 600 - 800 - (30 + w.rook_pawn_count_bonus[6])},
      // Knight against a bare king: lone_minor_pawn_bonus[0], quartered without white pawns.
      {"6k1/8/8/8/8/8/8/4N1K1 w - - 0 1", -300 - (w.lone_minor_pawn_bonus[0] >> 2)},
      // Two knights and a rook against a rook and a bishop, two pawns each: A = 120,
      // less the bishop working with the black rook, cut to 4/5 for two white pawns.
      {"3rb1k1/6pp/8/8/8/8/6PP/2NNR1K1 w - - 0 1", 1000 - 1300 - (120 - w.rook_bishop_bonus) * 4 / 5},
  };
  for (const Case& c : cases) {
    EvalSetFen(c.fen);
    EXPECT_EQ(EvaluateMaterial(), c.expected) << c.fen;
  }
}

TEST_F(EvalMaterial, ColourMirrorNegates) {
  const char* fens[] = {
      "3rr1k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1",     "4b1k1/5ppp/8/8/8/8/5PPP/4R1K1 w - - 0 1",
      "2r1r1k1/pp3ppp/8/8/8/8/PP3PPP/1NBQ2K1 w - - 0 1", "6k1/pp6/8/8/8/8/P7/1B4K1 w - - 0 1",
      "1q4k1/pp6/8/8/8/8/PP6/NNN1R1K1 w - - 0 1",      "r2q2k1/pp6/8/8/8/8/P7/1NBQQ1K1 w - - 0 1",
      "2rq2k1/5ppp/4p3/1N1N4/3N4/8/5PPP/6K1 w - - 0 30",
  };
  for (const char* fen : fens) {
    EvalSetFen(fen);
    i32 v = EvaluateMaterial();
    EvalSetFen(MirrorFen(fen));
    EXPECT_EQ(EvaluateMaterial(), -v) << fen;
  }
}

// A signature outside the table is scored by these rules during the evaluation.
TEST_F(EvalMaterial, ThreeKnightsAreScoredOutsideTheTable) {
  EvalSetFen("2rq2k1/5ppp/4p3/1N1N4/3N4/8/5PPP/6K1 w - - 0 30");
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  i32 material = EvaluateMaterial();
  EvalFull();
  EXPECT_EQ(thread_eval_info.material_score, material);
}

// Pawn counts beyond eight (only possible from a set-up text) stay inside the tables.
TEST_F(EvalMaterial, PawnCountsBeyondTheTablesAreClamped) {
  EvalSetFen("6k1/8/8/8/8/P7/PPPPPPPP/1B4K1 w - - 0 1");
  ASSERT_EQ(thread_board.PieceCount[PAWN][WHITE], 9);
  EXPECT_EQ(EvaluateMaterial(), -1200 - eval_weights.lone_minor_pawn_bonus[8]);
}
