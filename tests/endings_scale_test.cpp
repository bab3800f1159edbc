// Endgame scaling of the blended score and the drawish scale of three-pawn
// endings. Each case sets every factor to 256 except the ones it looks for.
#include <gtest/gtest.h>

#include "endings_fixture.h"

namespace {

class EndingsScale : public EndingsFixture {
 protected:
  void SetUp() override {
    EndingsFixture::SetUp();
    NeutralEndgameScales();
  }
};

// The position's record with the pawn entry of its structure, ready for a
// single scaling step.
void PrepareRecord(const std::string& fen) {
  EvalFull(fen);
  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  thread_eval_info.scale_trace = SCALE_TRACE_START;
  thread_eval_info.swap_side_base = 0;
}

// Rook and pawn against rook with the defending king in front of a b-pawn and
// the pawn's own king far away: the knight-file and the unsupported factors.
TEST_F(EndingsScale, RookPawnAgainstRook) {
  eval_weights.scale_rook_pawn_knight_file = 192;
  eval_weights.scale_rook_pawn_unsupported = 160;
  const std::string fen = "8/8/1k6/1P6/8/8/8/R3K2r w - - 0 1";
  PrepareRecord(fen);
  EXPECT_EQ(ScaleEndgame(-1000), -1000 * 192 / 256 * 160 / 256);
  EXPECT_EQ(thread_eval_info.scale_trace, SCALE_TRACE_START * 192 / 256 * 160 / 256);
  PrepareRecord(MirrorFen(fen));
  EXPECT_EQ(ScaleEndgame(1000), 1000 * 192 / 256 * 160 / 256);
  // The pawn's king next to it: only the file factor.
  PrepareRecord("8/1k6/8/1PK5/8/8/8/R6r w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -1000 * 192 / 256);
  // A rook pawn with the defender in front.
  eval_weights.scale_rook_pawn_rook_file = 64;
  PrepareRecord("8/k7/8/P7/8/8/8/R3K2r w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -1000 * 64 / 256 * 160 / 256);
}

// Two pawns against one, kings only: scaled when neither pawn of the two wins
// on its own, on the a/b files; not on the g/h files.
TEST_F(EndingsScale, TwoAgainstOnePawnsOnly) {
  eval_weights.scale_two_against_one_pawns_only = 64;
  PrepareRecord("8/8/5k2/pp6/8/1K6/1P6/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(1000), 250);
  EXPECT_EQ(thread_eval_info.swap_side_valid, 0);
  PrepareRecord("8/8/2k5/6pp/8/6K1/6P1/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(1000), 1000);
}

TEST_F(EndingsScale, OppositeBishops) {
  eval_weights.scale_opposite_bishops_pawn_gap = 64;
  eval_weights.scale_opposite_bishops = 96;
  // Four pawns against one: the gap factor.
  PrepareRecord("8/4k2p/3b4/8/1P1P1P2/3BK3/P7/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -250);
  // Three against two.
  PrepareRecord("8/4k2p/3b2p1/8/1P1P4/3BK3/P7/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -375);
  // Bishops of one colour: nothing.
  PrepareRecord("8/4k2p/4b3/8/1P1P1P2/3BK3/P7/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -1000);
}

// Rooks and opposite bishops with a pawn gap: the positional part shrinks,
// the material part keeps its own factor.
TEST_F(EndingsScale, OppositeBishopsWithRooksKeepMaterial) {
  eval_weights.scale_opposite_bishops_positional = 128;
  eval_weights.scale_opposite_bishops_rooks_material = 192;
  PrepareRecord("r7/4k2p/3b4/8/1P1P1P2/3BK3/P7/R7 w - - 0 1");
  const i32 material = thread_eval_info.material_score;
  EXPECT_EQ(ScaleEndgame(-1000), (-1000 - material) * 128 / 256 + material * 192 / 256);
  EXPECT_EQ(thread_eval_info.scale_trace, SCALE_TRACE_START * 192 / 256);
}

TEST_F(EndingsScale, RookAndMinorAgainstRookWithoutPawns) {
  eval_weights.scale_rook_bishop_vs_rook_edge = 64;
  eval_weights.scale_rook_bishop_vs_rook = 200;
  eval_weights.scale_rook_knight_vs_rook_edge = 32;
  // Defending king h4 cut off on the edge by the rook on g6.
  PrepareRecord("r7/8/6R1/8/7k/8/8/4KB2 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -250);
  PrepareRecord("r7/8/5R2/8/7k/8/8/4KB2 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -1000 * 200 / 256);
  PrepareRecord("r7/8/6R1/8/7k/8/8/4KN2 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -125);
}

// Rook against rook without pawns: the pawnless factor and the rook factor.
TEST_F(EndingsScale, RookAgainstRookBothFactors) {
  eval_weights.scale_pawnless_equal = 128;
  eval_weights.scale_rook_vs_rook = 64;
  PrepareRecord("8/8/3k4/3r4/8/3K4/3R4/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1000), -125);
  EXPECT_EQ(ScaleEndgame(1000), 125);
}

TEST_F(EndingsScale, LeaderWithoutPawnsByMaterial) {
  eval_weights.scale_rook_vs_bishop = 100;
  eval_weights.scale_rook_vs_knight = 50;
  eval_weights.scale_minor_vs_minor = 25;
  PrepareRecord("8/8/3k4/3b4/8/3K4/3R4/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1024), -400);
  PrepareRecord("8/8/3k4/3n4/8/3K4/3R4/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1024), -200);
  // The trailing side's pawns do not matter; the leader's do.
  PrepareRecord("8/8/3k4/3np3/8/3K4/3R4/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1024), -200);
  PrepareRecord("8/8/3k4/3n4/8/3K4/3RP3/8 w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-1024), -1024);
}

// Every pawn of the leading side in front of the defending king.
TEST_F(EndingsScale, PawnsBeforeTheDefendingKing) {
  eval_weights.scale_pawns_before_king = 64;
  PrepareRecord("8/8/3k4/8/2PP4/8/8/3K2b1 w - - 0 1");  // king d6, pawns c4 d4 below it
  EXPECT_EQ(ScaleEndgame(-1000), -250);
  PrepareRecord("8/8/3k4/8/P2P4/8/8/3K2b1 w - - 0 1");  // a4 is outside the span
  EXPECT_EQ(ScaleEndgame(-1000), -1000);
}

// The no-win flag of the leading colour gives 0 (before the tempo); a score of
// exactly 0 is left alone.
TEST_F(EndingsScale, NoWinAndZero) {
  const std::string fen = "8/8/3k4/3p4/8/3K4/3N4/8 w - - 0 1";  // knight against pawn
  PrepareRecord(fen);
  ASSERT_EQ(thread_eval_info.no_win[WHITE], 1);
  thread_eval_info.swap_side_base = 77;
  EXPECT_EQ(ScaleEndgame(-300), 0);
  EXPECT_EQ(thread_eval_info.swap_side_base, 0);
  PrepareRecord(fen);
  EXPECT_GT(ScaleEndgame(300), 0);
  // Through the whole evaluation: at most the tempo for the knight side.
  const i32 v = EvalFull(fen);
  EXPECT_GE(v, 5);
  EXPECT_LE(v, 9);
}

// One pawn and equal pieces: arithmetic shift, so -7 * 128 >> 8 = -4.
TEST_F(EndingsScale, OnePawnScalesWithArithmeticShift) {
  eval_weights.scale_lone_pawn = 128;
  eval_weights.scale_lone_pawn_king_in_front = 64;
  PrepareRecord("8/8/8/7k/8/8/3P4/3K1n1N w - - 0 1");
  EXPECT_EQ(ScaleEndgame(-7), -4);
  EXPECT_EQ(thread_eval_info.scale_trace, SCALE_TRACE_START);
  // The mirror, with the pawn side leading in BLACK's favour: 7 * 128 >> 8 = 3.
  PrepareRecord(MirrorFen("8/8/8/7k/8/8/3P4/3K1n1N w - - 0 1"));
  EXPECT_EQ(ScaleEndgame(7), 3);
  PrepareRecord("8/8/3k4/8/8/8/3P4/3K1n1N w - - 0 1");  // defender in front
  EXPECT_EQ(ScaleEndgame(-1000), -250);
}

// Drawish scale: which row applies. Factor i * 32 for row i makes the row visible.
class EndingsDrawish : public EndingsScale {
 protected:
  void SetUp() override {
    EndingsScale::SetUp();
    for (i32 i = 0; i < 7; i++) eval_weights.drawish_scale[i] = 32 * (i + 1);
  }
  static i32 Row(const std::string& fen) {
    PrepareRecord(fen);
    const i32 r = ScaleDrawishEnding(256);
    return r == 256 ? -1 : r / 32 - 1;
  }
};

TEST_F(EndingsDrawish, Rows) {
  // A rook each, the defending king in front of both pawns: row 0.
  EXPECT_EQ(Row("r7/8/5k2/5p2/4PP2/8/8/R3K3 w - - 0 1"), 0);
  // ... and not in front of them: unchanged.
  EXPECT_EQ(Row("r7/8/8/5p2/4PP2/1k6/8/R3K3 w - - 0 1"), -1);
  // Rook and bishop each: the defender's bishop rows; the king next to its pawn.
  EXPECT_EQ(Row("r7/8/2b2k2/5p2/4PP2/8/3B4/R3K3 w - - 0 1"), 4);
  // ... the king in front but not next to its pawn.
  EXPECT_EQ(Row("r7/5k2/2b5/5p2/4PP2/8/3B4/R3K3 w - - 0 1"), 5);
  // ... the king away from the pawns: they get through.
  EXPECT_EQ(Row("r7/8/2b5/5p2/4PP2/8/3B4/R3K2k w - - 0 1"), 6);
  // Rook and knight each: the rows without a bishop.
  EXPECT_EQ(Row("r7/8/2n2k2/5p2/4PP2/8/3N4/R3K3 w - - 0 1"), 1);
  EXPECT_EQ(Row("r7/5k2/2n5/5p2/4PP2/8/3N4/R3K3 w - - 0 1"), 2);
  // A passer, or unequal pieces: unchanged.
  EXPECT_EQ(Row("r7/8/5k2/8/4PP2/8/p7/R3K3 w - - 0 1"), -1);
  EXPECT_EQ(Row("r7/8/5k2/5p2/4PP2/8/8/R2BK3 w - - 0 1"), -1);
  // Two rooks each: more than 9 units among "one piece each", unchanged.
  EXPECT_EQ(Row("rr6/8/5k2/5p2/4PP2/8/8/RR2K3 w - - 0 1"), -1);
}

TEST_F(EndingsDrawish, DefaultFactorsHalveRoundingDown) {
  ResetEvalWeights();
  PrepareRecord("r7/8/5k2/5p2/4PP2/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(ScaleDrawishEnding(-7), -4);
  EXPECT_EQ(ScaleDrawishEnding(7), 3);
  EXPECT_EQ(ScaleDrawishEnding(-300), -150);
}

}  // namespace
