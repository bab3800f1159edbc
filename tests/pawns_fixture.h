// Shared set-up of the pawn-structure and king-shelter tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/text.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/pawn_hash.h"
#include "eval/pawns.h"
#include "eval/shelter.h"
#include "eval/weights.h"
#include "tests/saved_globals.h"
#include "tests/test_util.h"

// Fresh computation of the pawn entry of a position.
inline PawnHashEntry PawnEntryOf(const std::string& fen) {
  SetPositionFromFen(fen.c_str());
  PawnHashEntry entry;
  ComputePawnStructure(&entry);
  return entry;
}

// Restores the compiled weights around every test and the settings the shelter reads.
class PawnEvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBoardTestTables();
    ResetEvalWeights();
    saved_.Save(aggressivity_half, cowardice_half, root_side, pawn_hash, pawn_hash_entries);
    thread_eval_info.pawn_entry = PawnHashEntry{};
  }
  void TearDown() override {
    ResetEvalWeights();
    saved_.Restore();
    thread_eval_info.pawn_entry = PawnHashEntry{};
  }

  // Sets every weight of the pawn structure to zero, the chain table included.
  static void ZeroPawnWeights() {
    EvalWeights& w = eval_weights;
    for (i32 f = 0; f < 8; f++) {
      w.doubled_pawn_opening[f] = w.doubled_pawn_endgame[f] = 0;
      w.isolated_pawn_opening[f] = w.isolated_open_pawn_opening[f] = w.isolated_pawn_endgame[f] = 0;
      w.backward_pawn_opening[f] = w.backward_open_pawn_opening[f] = w.backward_pawn_endgame[f] = 0;
      w.storm_free_pawn[f] = w.storm_blocked_pawn[f] = w.storm_lever_pawn[f] = 0;
    }
    w.candidate_passer_opening_base = w.candidate_passer_opening_top = 0;
    w.candidate_passer_endgame_base = w.candidate_passer_endgame_top = 0;
    w.pawn_span_bonus = 0;
    w.pawn_breakthrough[0] = w.pawn_breakthrough[1] = 0;
    for (i32 sq = 0; sq < 64; sq++) chained_pawn_table[sq] = 0;
  }

 private:
  SavedGlobals saved_;
};
