// Shared set-up of the root-search tests: the evaluation state of the
// evaluation tests, a transposition table, the reversible-move table, the
// settings' defaults and a quiet, clock-less search state; helpers to capture
// what the engine prints.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/clock.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "book/book.h"
#include "engine/settings.h"
#include "search/draw.h"
#include "search/output.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"
#include "tests/eval_fixture.h"
#include "tests/saved_globals.h"

inline constexpr u32 ROOT_TEST_TT_ENTRIES = 1u << 18;

inline std::vector<HashEntry>& RootTestHashTable() {
  static std::vector<HashEntry> table(ROOT_TEST_TT_ENTRIES + 16);
  return table;
}

inline void ClearRootTestHash() {
  for (HashEntry& e : RootTestHashTable()) e = HashEntry{};
  hash_generation = 0;
  hash_used = 0;
}

// Every table the search learns into is emptied and the search state set to a
// clock-less, quiet xboard search without book, pondering or limits.
inline void ResetRootTestState() {
  ResetSearchState();
  ClearEvalTestTables();
  lazy_eval_lower = -INFINITE_SCORE;
  lazy_eval_upper = INFINITE_SCORE;
  ClearRootTestHash();
  hash_table = RootTestHashTable().data();
  tt_entries = ROOT_TEST_TT_ENTRIES;
  ClearKillers();
  ClearHistory();
  ClearCheckReplies();
  ClearCaptureStatistics();

  book_loaded = 0;
  book_file = nullptr;
  book_learned = 1;
  use_learning = 0;
  use_learning_data = 0;
  use_book_learning = 0;
  own_book = 1;
  multi_pv = 1;
  resign_value = 800;
  resign_times = 3;
  egtb_pieces = 0;

  post = 0;
  ponder = 0;
  force_mode = 0;
  uci_mode = 0;
  time_left = -1;
  my_increment = 0;
  moves_to_go = 0;
  move_time = 0;
  max_depth = 998;
  mate_in = 0;
  node_limit = 0;

  ponder_miss = 0;
  ponder_reply = 0;
  predicted_move = 0;
  ponder_move = 0;
  new_game_requested = 0;
  search_moves_count = 0;
  moves_out_of_book = 0;
  saved_root_end = SAVED_ROOT_START;
  target_time = max_time = 9999999;
  poll_interval = 50000;
  last_info_nodes = 0;
}

// Settings' defaults first: the evaluation tables then take their test sizes.
inline void InitRootTables() {
  SetFirstSettingDefaults();
  SetSecondSettingDefaults();
  InitEvalTestState();
  BuildReversibleMoveTable();
}

// Each test starts from ResetRootTestState; the values that and the test
// itself set are put back when the test ends, the settings' defaults and the
// evaluation tables when the suite ends.
class RootFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SaveSettings(suite_saved_);
    SaveEvalGlobals(suite_saved_);
    InitRootTables();
  }
  void SetUp() override {
    SaveSearchGlobals(saved_);
    ResetRootTestState();
  }
  void TearDown() override { saved_.Restore(); }
  static void TearDownTestSuite() {
    ResetEvalWeights();
    suite_saved_.Restore();
  }

 private:
  static inline SavedGlobals suite_saved_;
  SavedGlobals saved_;
};

// Sets the position; the side to move becomes the root side.
inline void RootSetFen(const std::string& fen) {
  SetPositionFromFen(fen.c_str());
  root_side = thread_board.SideToMove;
  root_game_ply = game_ply;
}

// Plays coordinate moves; each must be legal.
inline void RootPlay(const std::vector<std::string>& moves) {
  for (const std::string& text : moves) {
    const u32 m = MoveFromText(text.c_str());
    ASSERT_TRUE(IsLegalMove(m)) << text;
    make_move(m, 1);
  }
}

// Writes a transposition entry as it stands, bypassing the clamps of StoreHash.
inline void RootWriteRawEntry(u64 key, i32 side, i32 depth, u32 move, i32 score, i32 bound) {
  HashEntry& e = hash_table[HashIndex(key, side)];
  e.Key = key;
  e.Depth = i16(depth);
  e.Score = i16(score);
  e.Data = move | u32(bound) << HASH_BOUND_SHIFT | u32(side) << HASH_SIDE_SHIFT;
  e.Generation = hash_generation;
  e.Flags = 0;
}

// Runs f with standard output captured; returns what it printed.
template <class F>
std::string RootCapture(F f) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// Runs f with standard output captured while the centisecond clock does not
// move, start_time set `elapsed` centiseconds back, so that time and nps are
// known exactly. Returns the output.
template <class F>
std::string RootCaptureAtElapsed(i32 elapsed, F f) {
  for (;;) {
    const i32 before = ElapsedCentiseconds();
    start_time = before - elapsed;
    const u64 savedInfoNodes = last_info_nodes;
    const u32 savedPonder = ponder_move;
    std::string out = RootCapture(f);
    if (ElapsedCentiseconds() == before) return out;
    last_info_nodes = savedInfoNodes;
    ponder_move = savedPonder;
  }
}
