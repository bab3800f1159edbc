// Shared set-up of the evaluation tests: start-up tables, the compiled weights
// with their material table, a pawn hash and an evaluation cache of the
// engine's default sizes, and small helpers to set and mirror positions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/text.h"
#include "eval/eval_cache.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"
#include "eval/pawn_hash.h"
#include "eval/pst.h"
#include "eval/shelter.h"
#include "eval/values_file.h"
#include "eval/weights.h"
#include "tests/saved_globals.h"
#include "tests/test_util.h"

inline constexpr u32 EVAL_TEST_PAWN_HASH_ENTRIES = 262144;

inline std::vector<PawnHashEntry>& EvalTestPawnHash() {
  static std::vector<PawnHashEntry> table(EVAL_TEST_PAWN_HASH_ENTRIES + 2);
  return table;
}
inline std::vector<EvalCacheEntry>& EvalTestCache() {
  static std::vector<EvalCacheEntry> table(EVAL_CACHE_DEFAULT_ENTRIES + 2);
  return table;
}

inline void ClearEvalTestTables() {
  for (PawnHashEntry& e : EvalTestPawnHash()) e = PawnHashEntry{};
  for (EvalCacheEntry& e : EvalTestCache()) e = EvalCacheEntry{};
  thread_eval_info.pawn_entry = PawnHashEntry{};
}

// Compiled weights and a material table built as without values.txt.
inline void InitEvalTestState() {
  static bool tables = false;
  if (!tables) {
    InitBoardTestTables();
    InitKnightDistance();
    InitKnightStopsPawn();
    tables = true;
  }
  ResetEvalWeights();
  ExpandPieceSquareTables();
  std::vector<i32> block(MATERIAL_BLOCK_SIZE, 0), diff0(MATERIAL_BLOCK_SIZE, 0), diff1(MATERIAL_BLOCK_SIZE, 0);
  std::vector<i32> correction(MATERIAL_PAWN_INDEX_SIZE, 0), timeScale(MATERIAL_PAWN_INDEX_SIZE, 256);
  BuildMaterialTable(block.data(), diff0.data(), diff1.data(), correction.data(), timeScale.data());
  pawn_hash = EvalTestPawnHash().data();
  pawn_hash_entries = EVAL_TEST_PAWN_HASH_ENTRIES;
  eval_cache = EvalTestCache().data();
  eval_cache_entries = EVAL_CACHE_DEFAULT_ENTRIES;
  aggressivity_half = 50;
  cowardice_half = 50;
  lazy_eval_lower = -INFINITE_SCORE;
  lazy_eval_upper = INFINITE_SCORE;
  ClearEvalTestTables();
}

// The engine's own tables come back when the suite ends, so that code which
// frees or reallocates them never sees test memory.
class EvalFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SaveEvalGlobals(suite_saved_);
    InitEvalTestState();
  }
  void SetUp() override {
    ClearEvalTestTables();
    lazy_eval_lower = -INFINITE_SCORE;
    lazy_eval_upper = INFINITE_SCORE;
  }
  static void TearDownTestSuite() {
    ResetEvalWeights();
    suite_saved_.Restore();
  }

  static inline SavedGlobals suite_saved_;
};

// Sets the position and makes its side to move the root side, as "evl" does.
inline void EvalSetFen(const std::string& fen) {
  SetPositionFromFen(fen.c_str());
  root_side = thread_board.SideToMove;
}

// Full evaluation from the side to move's view, score cell pre-set as the lazy gate does.
inline i32 EvalFull() {
  i32 v = -INFINITE_SCORE;
  Evaluate(&v, INFINITE_SCORE);
  return v;
}

inline i32 EvalFull(const std::string& fen) {
  EvalSetFen(fen);
  return EvalFull();
}

// Middlegame positions of many kinds: openings, castled and uncastled kings,
// attacks, pins, outposts, open files, bishops of both kinds, imbalances.
inline const std::vector<std::string>& EvalMiddlegameFens() {
  static const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 8",
      "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 2 9",
      "rnbq1rk1/ppp1ppbp/3p1np1/8/2PPP3/2N2N2/PP2BPPP/R1BQK2R b KQ - 1 6",
      "r1bqr1k1/pp3pbp/2np1np1/2p1p3/2P1P3/2NP1NP1/PP3PBP/R1BQ1RK1 w - - 0 10",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 6 12",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r1b2rk1/2q1bppp/p2ppn2/1p6/3NP3/1BN5/PPP1QPPP/R4RK1 b - - 1 12",
      "3r1rk1/p4ppp/1pq1pn2/2b5/2P5/1P2BN2/P3QPPP/3R1RK1 w - - 0 17",
      "r3k2r/pbpnqpp1/1p2p2p/3p4/2PP4/P1Q1PN2/1P1N1PPP/R3KB1R w KQkq - 0 12",
      "2r2rk1/1bqnbppp/pp1ppn2/8/2PNP3/1PN1B3/P3BPPP/2RQ1RK1 w - - 2 13",
      "r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 3 7",
      "4r1k1/pp3ppp/2p5/3pN3/3P1n2/2P2Q1P/PP3qP1/R4R1K w - - 0 24",
      "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
      "2kr3r/ppp2ppp/2n1b3/2bqp3/8/2P1BN2/PP1NQPPP/R3KB1R w KQ - 2 11",
      "r4rk1/pp1qbppp/2n1p3/3pPb2/3P4/P1N2N2/1P2BPPP/R2Q1RK1 b - - 4 13",
      "6k1/pp3pp1/2p1r2p/3q4/3P4/1Q3N1P/PP3PP1/4R1K1 w - - 0 28",
      "r1bqkb1r/1p3ppp/p1nppn2/8/3NP3/2N1B3/PPP1BPPP/R2QK2R w KQkq - 0 8",
      "rn1qkbnr/pp2pppp/2p5/5b2/3PN3/8/PPP2PPP/R1BQKBNR w KQkq - 1 5",
      // Imbalances and promoted pieces (three knights: outside the material table).
      "r1b2rk1/pp3ppp/2n5/3q4/3P4/2NB1N2/PP3PPP/R2QR1K1 b - - 0 14",
      "2rq2k1/5ppp/4p3/1N1N4/3N4/8/5PPP/6K1 w - - 0 30",
      "1r1q2k1/5ppp/8/3B4/8/1BB5/5PPP/3R2K1 b - - 0 30",
      "6k1/3p1p2/2p1p3/1N1N1B2/8/8/5PPP/6K1 w - - 0 1",
  };
  return fens;
}
