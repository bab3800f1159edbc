// Shared set-up of the ending tests: the evaluation test state plus the
// bitbases, and helpers to run single steps of the evaluation on a position.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/search_stack.h"
#include "eval/bitbases.h"
#include "eval/drawish.h"
#include "eval/ending_squares.h"
#include "eval/passed.h"
#include "eval/pawns.h"
#include "eval/races.h"
#include "eval/recognisers.h"
#include "eval_fixture.h"

// The evaluation test state plus the bitbases; the engine's own tables come
// back when the suite ends, as for the evaluation tests.
class EndingsFixture : public EvalFixture {
 protected:
  static void SetUpTestSuite() {
    EvalFixture::SetUpTestSuite();
    InitBitbases();
  }
  static void TearDownTestSuite() {
    EvalFixture::TearDownTestSuite();
    thread_eval_info.pawn_entry = PawnHashEntry{};
  }
  void SetUp() override {
    EvalFixture::SetUp();
    ply = 0;
  }
  void TearDown() override {
    ply = 0;
    ResetEvalWeights();
  }
};

// The passed-pawn step alone: the record cleared as Evaluate clears it, the
// pawn structure filled in, then EvaluatePassedPawns from a running score of 0.
struct PasserTerms {
  i32 score;
  i32 side_opening[2];
  i32 side_endgame[2];
  i32 swap_side_valid;
};

// Sets the position and clears the evaluation record as Evaluate does first.
inline void EvalSetFenFresh(const std::string& fen) {
  EvalSetFen(fen);
  EvalInfo& ei = thread_eval_info;
  std::memset(&ei.score, 0, offsetof(EvalInfo, scale_trace) + sizeof(ei.scale_trace) - offsetof(EvalInfo, score));
  ei.scale_trace = SCALE_TRACE_START;
  ei.swap_side_valid = 1;
  ei.cacheable = 1;
}

inline PasserTerms RunPassedPawns(const std::string& fen) {
  EvalSetFenFresh(fen);
  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  PasserTerms t{};
  t.score = EvaluatePassedPawns(0, t.side_opening, t.side_endgame);
  t.swap_side_valid = thread_eval_info.swap_side_valid;
  return t;
}

// The endgame scaling chain alone on v (BLACK's view), after a full evaluation
// of the position has filled the record; the trace and base start afresh.
inline i32 RunScaleEndgame(const std::string& fen, i32 v) {
  EvalFull(fen);
  thread_eval_info.scale_trace = SCALE_TRACE_START;
  thread_eval_info.swap_side_base = 0;
  return ScaleEndgame(v);
}

// Every factor of the endgame scaling and the drawish scale set to 256, so a
// test can give the one factor it looks for a telling value.
inline void NeutralEndgameScales() {
  EvalWeights& w = eval_weights;
  for (i32* f : {&w.scale_lone_pawn_king_in_front, &w.scale_lone_pawn, &w.scale_pawn_pieces_winning,
                 &w.scale_pawn_pieces, &w.scale_pawn_pieces_bishop_winning, &w.scale_pawn_pieces_bishop,
                 &w.scale_pawns_before_king, &w.scale_rook_pawn_centre, &w.scale_rook_pawn_knight_file,
                 &w.scale_rook_pawn_rook_file, &w.scale_rook_pawn_unsupported, &w.scale_two_against_one,
                 &w.scale_two_against_one_passer, &w.scale_two_against_one_pawns_only, &w.scale_opposite_bishops,
                 &w.scale_opposite_bishops_pawn_gap, &w.scale_opposite_bishops_positional,
                 &w.scale_opposite_bishops_rooks_material, &w.scale_pawnless_equal, &w.scale_two_minors_vs_knight,
                 &w.scale_bishops_vs_knight, &w.scale_two_minors_vs_bishop, &w.scale_minor_vs_minor,
                 &w.scale_rook_vs_knight, &w.scale_rook_vs_bishop, &w.scale_two_minors_vs_two_minors,
                 &w.scale_rook_minor_vs_two_minors, &w.scale_rook_knight_vs_rook_edge, &w.scale_rook_knight_vs_rook,
                 &w.scale_rook_bishop_vs_rook_edge, &w.scale_rook_bishop_vs_rook, &w.scale_two_minors_vs_rook,
                 &w.scale_rook_vs_rook, &w.scale_queen_minor_vs_queen})
    *f = 256;
  for (i32& f : w.drawish_scale) f = 256;
}
