/*
 * Sets the start values of the engine's settings in two stages: StartUp calls the first before
 * building its tables and the second just before reading the ini file, which may then override
 * them.
 */
#include "engine/settings.h"

#include <cstring>

static const char DEFAULT_TB_PATH[] = "c:\\tablebases\\";

void SetFirstSettingDefaults() {
  own_book = 1;
  multi_pv = 1;
  std::strcpy(tb_path, DEFAULT_TB_PATH);
  use_learning = 0;
  use_learning_data = 0;
  log_learning_into_file = 0;
  pondering_enabled = 1;
  use_egtb = 1;
}

void SetSecondSettingDefaults() {
  eval_cache_entries = 524288;
  egtb_cache_bytes = 1048576;
  tt_entries = 524288;
  pawn_hash_entries = 262144;
  aggressivity = 100;
  cowardice = 100;
  resign_value = 800;
  resign_times = 3;
  // The halves are derived from the percentages, so any later change of aggressivity or cowardice
  // must set them again, as UciSetOption does.
  aggressivity_half = aggressivity / 2;
  cowardice_half = cowardice / 2;
  book_learning_mode = BOOK_LEARNING_KILL;
  use_book_learning = 1;
  use_book_weights = 1;
  book_learning_bound = 400;
  variety_of_play = 10;
}
