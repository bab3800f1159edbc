// Extension rules as a table of cases, the gain estimate of captures and
// promotions, and the singular test of the hash move.
#include <vector>

#include "board/makemove.h"
#include "search_fixture.h"

using namespace search_test;

namespace {

struct ExtensionCase {
  const char* name;
  const char* fen;
  const char* premove;  // played first, to give the move something to answer; "" none
  const char* move;
  i32 extAllowed, threat, singleReply, score, pvFlag, margin;
  i32 expected, expectedFlags, expectedDeferred, expectedChildInCheck;
};

const ExtensionCase kExtensions[] = {
    {"quiet move without flags", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "", "g1f3",
     1, 0, 0, 0, 0, 0, -4, 0, 0, 0},
    {"safe check at a principal-variation node", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a8",
     1, 0, 0, 0, 1, 0, 0, FLAG_CHECK, 0, 1},
    {"the same check with the smaller amounts", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a8",
     0, 0, 0, 0, 1, 0, -2, FLAG_CHECK, 0, 1},
    {"safe check off the principal variation", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "", "a1a8",
     1, 0, 0, 0, 0, 0, 0, FLAG_CHECK, 0, 1},
    {"check by a man that hangs: deferred", "6k1/8/8/8/8/8/8/4K2R w - - 0 1", "", "h1h8",
     1, 0, 0, 0, 0, 0, -4, FLAG_CHECK, 4, 1},
    {"checking recapture, capped", "3k4/8/2b5/3N4/8/8/8/3RK3 b - - 0 1", "c6d5", "d1d5",
     1, 0, 0, 1, 1, 0, 0, FLAG_CHECK | FLAG_RECAPTURE, 0, 1},
    {"pawn takes the last piece: pawn ending", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "", "e4d5",
     1, 0, 0, 1, 1, 0, 0, FLAG_PAWN_ENDING | FLAG_PASSED_PUSH, 0, 0},
    {"pawn takes the last piece with check", "8/8/2k5/3n4/4P3/8/8/4K3 w - - 0 1", "", "e4d5",
     1, 0, 0, 1, 1, 0, 4, FLAG_PAWN_ENDING | FLAG_PASSED_PUSH | FLAG_CHECK | FLAG_ATTACK, 0, 1},
    {"rook takes the last knight, pawns remain", "4k3/8/8/3n4/8/8/4P3/3RK3 w - - 0 1", "", "d1d5",
     1, 0, 0, 1, 1, 0, -4, 0, 0, 0},
    {"single reply at a principal-variation node", "4k3/8/8/8/8/8/8/K7 w - - 0 1", "", "a1b1",
     1, 0, 1, 0, 1, 0, 0, 0, 0, 0},
    {"knight fork of king and rook", "r3k3/8/8/1N6/8/8/8/4K3 w - - 0 1", "", "b5c7",
     1, 0, 0, 0, 0, 0, 0, FLAG_CHECK | FLAG_ATTACK, 0, 1},
    {"passed pawn to the seventh at a principal-variation node", "4k3/8/1P6/8/8/8/8/4K3 w - - 0 1", "", "b6b7",
     1, 0, 0, 0, 1, 0, 0, FLAG_PASSED_PUSH | FLAG_ATTACK, 0, 0},
    {"threat flag, but the rook goes where a pawn takes it", "4k3/8/3p4/8/8/8/8/2R1K3 w - - 0 1", "", "c1c5",
     1, 1, 0, 0, 0, 0, -4, FLAG_THREAT, 3, 0},
    {"the same with the smaller amounts", "4k3/8/3p4/8/8/8/8/2R1K3 w - - 0 1", "", "c1c5",
     0, 1, 0, 0, 0, 0, -4, FLAG_THREAT, 1, 0},
};

class SearchExtension : public SearchFixture, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(SearchExtension, DepthChangeFlagsAndDeferral) {
  const ExtensionCase& c = GetParam();
  SetRoot(c.fen);
  if (c.premove[0] != 0) make_move(MoveFromText(c.premove), 1);
  const u32 move = MoveFromText(c.move);
  ply = 2;
  search_stack[1].Flags = 0;
  search_stack[3].InCheck = 7;  // must be overwritten
  const u64 threatened[2] = {0, 0};
  i32 deferred = 0;
  const i32 r = ComputeExtension(c.extAllowed, c.threat, 16, c.singleReply, move, c.score, c.pvFlag, &deferred,
                                 threatened, c.margin);
  EXPECT_EQ(r, c.expected) << c.name;
  EXPECT_EQ(search_stack[2].Flags, c.expectedFlags) << c.name;
  EXPECT_EQ(deferred, c.expectedDeferred) << c.name;
  EXPECT_EQ(search_stack[3].InCheck, c.expectedChildInCheck) << c.name;
  ply = 0;
}

INSTANTIATE_TEST_SUITE_P(SearchExtensionRules, SearchExtension, ::testing::ValuesIn(kExtensions));

class SearchSingular : public SearchFixture {};

class SearchGain : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    saved_tables_.Save(pst_opening, pst_endgame);
    // Without piece-square values only the material and pawn terms remain.
    std::fill(pst_opening, pst_opening + PST_SIZE, i16(0));
    std::fill(pst_endgame, pst_endgame + PST_SIZE, i16(0));
  }
  void TearDown() override {
    saved_tables_.Restore();
    SearchFixture::TearDown();
  }

 private:
  SavedGlobals saved_tables_;
};

TEST_F(SearchGain, EstimatesOfCapturesAndQueenMoves) {
  // A queen move without capture: 160, and 25 more against little material.
  SetRoot("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(EstimateMoveGain(MoveFromText("d1d4")), 185);
  SetRoot("r3k2r/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(EstimateMoveGain(MoveFromText("d1d4")), 160);
  // Outside the material table (three knights): 300 + imbalance_base + 120,
  // 25 against little material, 50 for the passed pawn on the fifth rank.
  SetRoot("4k3/8/8/3n4/4P3/8/8/NNN1K3 w - - 0 1");
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  EXPECT_EQ(EstimateMoveGain(MoveFromText("e4d5")), 300 + eval_weights.imbalance_base + 120 + 25 + 50);
  // Inside the table the change of the signature's imbalance counts (the
  // table holds BLACK's view; here BLACK takes), 25 against little material,
  // 200 for the capturing pawn that is passed on e3; the captured pawn was
  // not passed (d4 stood in its way).
  SetRoot("4k3/8/8/8/3p4/4P3/8/4K3 b - - 0 1");
  const i32 I = thread_board.MaterialIndex;
  ASSERT_NE(I, MATERIAL_INDEX_NONE);
  const i32 expected =
      100 - material_table[I].Value + material_table[I - material_digit_weight[PAWN][WHITE]].Value + 25 + passer_push_gain[5];
  EXPECT_EQ(EstimateMoveGain(MoveFromText("d4e3")), expected);
}

TEST_F(SearchSingular, SingularWhenOnlyTheHashMoveHolds) {
  // Only the rook can take the queen: every other move stays far below.
  SetRoot("4k3/8/8/3q4/8/8/8/3RK3 w - - 0 1");
  iteration_depth = 6;
  ply = 1;
  search_stack[2].InCheck = 5;
  move_count = 40;
  const u32 hashMove = MoveFromText("d1d5");
  EXPECT_EQ(IsMoveSingular(400, 32, hashMove, 1), 1);
  EXPECT_EQ(move_count, 40);
  EXPECT_EQ(search_stack[2].InCheck, 5);
  EXPECT_EQ(excluded_search, 0);
  // A knight can take it as well: not singular.
  ResetSearchTestState();
  SetRoot("4k3/8/8/3q4/5N2/8/8/3RK3 w - - 0 1");
  iteration_depth = 6;
  ply = 1;
  EXPECT_EQ(IsMoveSingular(400, 32, hashMove, 1), 0);
  EXPECT_EQ(excluded_search, 0);
  ply = 0;
}

}  // namespace
