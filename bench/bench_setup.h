// Start-up tables of the benchmark programs: the compiled weights (no
// values.txt is read), the default table sizes, no book and no tablebases;
// searches print nothing and have no clock. Also the positions of the search
// benchmarks and one search of a position from cleared tables.
#pragma once
#include <vector>

#include "board/bitboards.h"
#include "board/keys.h"
#include "board/ordering_tables.h"
#include "board/text.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "eval/bitbases.h"
#include "eval/material_table.h"
#include "eval/pst.h"
#include "eval/values_file.h"
#include "search/draw.h"
#include "search/game_state.h"
#include "search/iterate.h"
#include "search/state.h"
#include "tablebases/tablebases.h"

// From the opening to the endgame.
inline constexpr const char* kBenchPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 6 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NP3/1BN5/PPP1QPPP/R4RK1 b - - 1 12",
    "4r1k1/pp3ppp/2p5/3pN3/3P1n2/2P2Q1P/PP3qP1/R4R1K w - - 0 24",
    "6k1/pp3pp1/2p1r2p/3q4/3P4/1Q3N1P/PP3PP1/4R1K1 w - - 0 28",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "2r3k1/5pp1/p3p2p/1p1rP3/3R4/P4P2/1P4PP/3R2K1 b - - 0 30",
};

inline void BuildBenchTables() {
  SetFirstSettingDefaults();
  InitBitbases();
  InitZobristKeys();
  InitBitMasks();
  InitAttackTables();
  ExpandPieceSquareTables();
  InitKnightDistance();
  InitKnightStopsPawn();
  std::vector<i32> block(MATERIAL_BLOCK_SIZE), diff0(MATERIAL_BLOCK_SIZE), diff1(MATERIAL_BLOCK_SIZE),
      correction(MATERIAL_PAWN_INDEX_SIZE), timeScale(MATERIAL_PAWN_INDEX_SIZE);
  BuildMaterialTable(block.data(), diff0.data(), diff1.data(), correction.data(), timeScale.data());
  SetSecondSettingDefaults();
  AllocateTables();
  BuildReversibleMoveTable();
  egtb_pieces = 0;
  own_book = 0;
  post = 0;
  uci_mode = 0;
  time_left = -1;
  target_time = max_time = 9999999;
  poll_interval = 50000;
}

// Empty tables and the position of fen: a search from it does not depend on
// the searches before it.
inline void ClearTablesAndSetPosition(const char* fen) {
  ClearAllTables();
  hash_generation = 0;
  moves_out_of_book = 0;
  SetPositionFromFen(fen);
}

// A search of fen to depth plies from empty tables, without the book.
inline void SearchFromClearedTables(const char* fen, i32 depth) {
  ClearTablesAndSetPosition(fen);
  IterativeDeepening(depth, 0);
}
