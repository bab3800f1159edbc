/*
 * Takes the engine from process start to its command loop and out again. StartUp runs a fixed
 * sequence: signals and first defaults, bitbases, banner, board and evaluation tables, then second
 * defaults, the ini file, table allocation, book, settings dump, learning file and tablebases,
 * ending with a new game. RunInputLoop then takes complete lines from the shared input buffer and
 * hands each to ExecuteCommand until input ends. FreeAllAndExit undoes StartUp's allocations and
 * file openings before the process ends.
 */
#include "engine/startup.h"

#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "board/bitboards.h"
#include "board/keys.h"
#include "board/text.h"
#include "book/book.h"
#include "book/learning.h"
#include "engine/dispatch.h"
#include "engine/ini.h"
#include "engine/input.h"
#include "engine/newgame.h"
#include "engine/platform.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "eval/bitbases.h"
#include "eval/pst.h"
#include "eval/values_file.h"
#include "search/draw.h"
#include "search/game_state.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/think.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

static const char* OnOff(i32 flag) { return flag ? "on" : "off"; }

// Byte counts are multiplied as i64 so that no entry count overflows them: the default 524288
// entries of 20 bytes print as 10485760 bytes.
void PrintSettings() {
  std::printf("Transposition size is %d entries (%lld bytes)\n", i32(tt_entries),
              (long long)(i64(tt_entries) * TT_ENTRY_BYTES));
  std::printf("Pawn hash size is %d entries (%lld bytes)\n", i32(pawn_hash_entries),
              (long long)(i64(pawn_hash_entries) * PawnHashEntryBytes()));
  std::printf("EGTBHashSize = %d bytes\n", i32(egtb_cache_bytes));
  std::printf("Aggressivity = %d (%d)%%\nCowardice = %d (%d)%%\n", aggressivity, aggressivity_half, cowardice,
              cowardice_half);
  std::printf("ResignValue = %d\nResignTimes = %d\n", resign_value, resign_times);
  std::printf("UseEGTB = %s\n", OnOff(use_egtb));
  std::printf("EGTB path = \"%s\"\n", tb_path);
  std::printf("UseBookWeights = %s\n", OnOff(use_book_weights));
  std::printf("UseBookLearning = %s\n", OnOff(use_book_learning));
  std::printf("BookLearningMode = %s\n", book_learning_mode == BOOK_LEARNING_DISCOVER ? "DISCOVER" : "KILL");
  std::printf("VarietyOfPlay = %d\nBookLearningBound = %d\n", variety_of_play, book_learning_bound);
  std::printf("UseLearning = %s\n", OnOff(use_learning));
  std::printf("UseLearningData = %s\n", OnOff(use_learning_data));
  std::printf("LogLearningIntoFile = %s\n", OnOff(log_learning_into_file));
  std::printf("Pondering = %s\n\n", OnOff(pondering_enabled));
  std::fflush(stdout);
}

void StartUp() {
  SetUpSignals();
  // Settings and state that take their start values before anything else.
  SetFirstSettingDefaults();
  // The input buffer is emptied before any reader can take from it.
  ClearInputBuffer();
  // While this is non-zero, LearnAbandonedGame returns without learning.
  book_learned = 1;
  ponder = 1;
  uci_mode = 0;
  fritz_mode = 0;
  learn_log_lines = 0;
  learn_pending_count = 0;
  my_increment = 0;
  moves_to_go = 0;
  node_limit = 0;
  ResetSearchState();
  InitBitbases();

  std::printf("%s\n", BANNER);
  std::fflush(stdout);

  AllocateTokenBuffers();
  InitZobristKeys();
  InitBitMasks();
  InitAttackTables();
  ExpandPieceSquareTables();
  ClearScoreHistory();
  InitKnightDistance();
  InitKnightStopsPawn();
  LoadEvalParameters();
  ClearCaptureStatistics();

  // The second defaults come before the ini file so that the file can override them, and table
  // allocation comes after it so that the sizes the file sets are the ones allocated.
  SetSecondSettingDefaults();
  ReadIniFile();
  AllocateTables();
  BuildReversibleMoveTable();
  std::srand(unsigned(GetTime()));
  // The default book is opened only when no book is loaded by this point.
  if (!book_loaded) OpenBook(DEFAULT_BOOK_NAME);
  PrintSettings();
  if (use_learning || use_learning_data) OpenLearningFile(LEARNING_FILE_NAME);
  post = 1;
  // -1 stands for no clock given, the same value UciGo sets before reading a new clock.
  time_left = -1;

  if (!use_egtb) {
    egtb_pieces = 0;
  } else {
    egtb_pieces = InitTablebases(tb_path);
    if (egtb_pieces == 0)
      std::printf("No EGTB files found\n");
    else
      std::printf("%d piece EGTB files found\n", egtb_pieces);
    // Bytes are rounded up to kilobytes: 1025 bytes print as 2kb.
    if (egtb_memory != 0) std::printf("%dkb of RAM used for TB indices and decompression tables\n", (egtb_memory + 1023) / 1024);
    std::fflush(stdout);
    // The cache is allocated only when some tables were found.
    if (egtb_pieces != 0) AllocateTablebaseCache();
  }
  NewGame();
}

void RunInputLoop() {
  command_loop_running = 1;
  for (;;) {
    command_line[0] = 0;
    bool ended = false;
    // One read may bring only part of a line, so reading repeats until a complete line is there or
    // the input ends.
    while (!TakeInputLine(command_line)) {
      if (ReadInput() == 0) {
        ended = true;
        break;
      }
    }
    // Nothing more can come: end as a quit command does. A last line without a
    // line feed is not taken.
    if (ended) FreeAllAndExit(0);
    ExecuteCommand();
  }
}

void FreeAllAndExit(i32 exitCode) {
  FreeTables();
  FreeTablebaseCache();
  if (book_loaded) CloseBook();
  // Closed under the same condition under which StartUp opened it.
  if (use_learning || use_learning_data) CloseLearningFile();
  FreeTokenBuffers();
  std::exit(exitCode);
}
