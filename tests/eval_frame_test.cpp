// The frame of the static evaluation: scaling, phases, colour symmetry, the
// pawn hash, the score with the other side to move and the pawn-ending rules.
#include <gtest/gtest.h>

#include "eval_fixture.h"

class EvalFrame : public EvalFixture {};

TEST_F(EvalFrame, ScaleScoreTruncatesAndTracesTheFactor) {
  thread_eval_info.scale_trace = SCALE_TRACE_START;
  EXPECT_EQ(ScaleScore(-300, 128), -150);
  EXPECT_EQ(thread_eval_info.scale_trace, 3150);
  EXPECT_EQ(ScaleScore(-7, 128), -3);  // toward zero, not toward minus infinity
  EXPECT_EQ(thread_eval_info.scale_trace, 1575);
}

TEST_F(EvalFrame, StartPositionIsTheTempoAlone) {
  i32 v = EvalFull("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const EvalInfo& ei = thread_eval_info;
  EXPECT_EQ(ei.current_phase, 0);
  EXPECT_EQ(ei.white_phase, 0);
  EXPECT_EQ(ei.black_phase, 0);
  EXPECT_EQ(ei.ending[WHITE], 0);
  EXPECT_EQ(ei.ending[BLACK], 0);
  EXPECT_EQ(ei.material_score, 0);
  EXPECT_EQ(ei.scale_trace, SCALE_TRACE_START);
  EXPECT_EQ(v, 9 + ei.attack_tempo[WHITE]);
  EXPECT_EQ(ei.score, -v);  // BLACK's view
}

TEST_F(EvalFrame, MirroredPositionScoresTheSameForTheMover) {
  for (const std::string& fen : EvalMiddlegameFens()) {
    std::string mirrored = MirrorFen(fen);
    i32 v = EvalFull(fen);
    EvalInfo a = thread_eval_info;
    i32 w = EvalFull(mirrored);
    const EvalInfo& b = thread_eval_info;
    EXPECT_EQ(v, w) << fen << " vs " << mirrored;
    EXPECT_EQ(a.material_score, -b.material_score) << fen;
    for (i32 c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(a.danger[c], b.danger[ChangeSide(c)]) << fen;
      EXPECT_EQ(a.king_attackers[c], b.king_attackers[ChangeSide(c)]) << fen;
      EXPECT_EQ(a.loose_men[c], b.loose_men[ChangeSide(c)]) << fen;
      EXPECT_EQ(PopCount(a.attacked_by[c]), PopCount(b.attacked_by[ChangeSide(c)])) << fen;
    }
  }
}

TEST_F(EvalFrame, PawnHashOnAndOffAgree) {
  const auto& fens = EvalMiddlegameFens();
  std::vector<i32> withHash, withoutHash;
  // Twice over the list: the second pass reads the structures back from the table.
  for (i32 pass = 0; pass < 2; pass++)
    for (const std::string& fen : fens) withHash.push_back(EvalFull(fen));
  pawn_hash_entries = 0;
  for (i32 pass = 0; pass < 2; pass++)
    for (const std::string& fen : fens) withoutHash.push_back(EvalFull(fen));
  pawn_hash_entries = EVAL_TEST_PAWN_HASH_ENTRIES;
  EXPECT_EQ(withHash, withoutHash);
}

// With swap_side_valid and equal attack tempi, swap_side_base - result is the
// score with only the side to move changed.
TEST_F(EvalFrame, SwapSideBaseGivesTheOtherMoversScore) {
  i32 checked = 0;
  for (const std::string& fen : EvalMiddlegameFens()) {
    i32 v = EvalFull(fen);
    EvalInfo a = thread_eval_info;
    if (!a.swap_side_valid || a.attack_tempo[WHITE] != a.attack_tempo[BLACK]) continue;
    thread_board.SideToMove ^= 1;
    i32 w = EvalFull();
    EXPECT_EQ(a.swap_side_base - v, w) << fen;
    checked++;
  }
  EXPECT_GE(checked, 5);
}

TEST_F(EvalFrame, LoadMaterialInfoMatchesTheEvaluation) {
  for (const std::string& fen : EvalMiddlegameFens()) {
    EvalFull(fen);
    EvalInfo a = thread_eval_info;
    thread_eval_info.current_phase = thread_eval_info.white_phase = thread_eval_info.black_phase = -5;
    LoadMaterialInfo();
    EXPECT_EQ(thread_eval_info.current_phase, a.current_phase) << fen;
    EXPECT_EQ(thread_eval_info.white_phase, a.white_phase) << fen;
    EXPECT_EQ(thread_eval_info.black_phase, a.black_phase) << fen;
    EXPECT_EQ(thread_eval_info.ending[WHITE] != 0, a.ending[WHITE] != 0) << fen;
    EXPECT_EQ(thread_eval_info.ending[BLACK] != 0, a.ending[BLACK] != 0) << fen;
  }
}

TEST_F(EvalFrame, GamePhaseFromPieceCounts) {
  // White: queen, two rooks, three knights (outside the material table): 4 + 4 + 3 = 11 units.
  EvalSetFen("r3k3/pppppppp/8/8/8/8/PPPPPPPP/NNNQKR1R w - - 0 1");
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  ComputeGamePhase();
  EXPECT_EQ(thread_eval_info.white_phase, (1 * 256 + 6) / 12);
  EXPECT_EQ(thread_eval_info.black_phase, (10 * 256 + 6) / 12);
  EXPECT_EQ(thread_eval_info.current_phase, (11 * 256 + 12) / 24);
}

TEST_F(EvalFrame, PawnEachWithSmallEstimateIsDrawn) {
  EXPECT_EQ(EvalFull("8/4k3/4p3/8/8/4P3/4K3/8 w - - 0 1"), 0);
  EXPECT_EQ(EvalFull("8/4k3/4p3/8/8/4P3/4K3/8 b - - 0 1"), 0);
}

// White's king stands between the black king and every black pawn; with black
// to move the black king is one file closer in time and the rule lets go.
TEST_F(EvalFrame, PawnEndingKingCutoff) {
  const char* fen = "8/6pp/1k6/8/2K5/8/7P/8 w - - 0 1";
  i32 tempo = 8 - ((256 - 1) >> 6);
  EvalFull(fen);
  ASSERT_EQ(thread_eval_info.current_phase, 256);
  EXPECT_EQ(thread_eval_info.swap_side_valid, 0);
  i32 whiteToMove = thread_eval_info.score + tempo;
  EvalSetFen(fen);
  thread_board.SideToMove = BLACK;
  EvalFull();
  i32 blackToMove = thread_eval_info.score - tempo;
  EXPECT_EQ(blackToMove - whiteToMove, eval_weights.pawn_ending_king_cutoff);
}

// Pawns on the edge files attack nothing across the board's edge.
TEST_F(EvalFrame, PawnAttackSetsDoNotWrap) {
  EvalFull("4k3/p6p/8/7P/P7/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(thread_eval_info.white_pawn_attacks, SquareBit(Sq("b5")) | SquareBit(Sq("g6")));
  EXPECT_EQ(thread_eval_info.black_pawn_attacks, SquareBit(Sq("b6")) | SquareBit(Sq("g6")));
}
