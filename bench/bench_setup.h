// Start-up tables of the benchmark programs: the compiled weights (no
// values.txt is read), the default table sizes, no book and no tablebases.
#pragma once
#include <vector>

#include "board/bitboards.h"
#include "board/keys.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "eval/bitbases.h"
#include "eval/material_table.h"
#include "eval/pst.h"
#include "eval/values_file.h"
#include "search/draw.h"
#include "tablebases/tablebases.h"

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
}
