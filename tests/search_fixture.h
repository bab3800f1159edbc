// Shared set-up of the node and quiescence search tests: the evaluation state,
// a transposition table of their own, cleared ordering tables and search
// state, and a small deepening driver that calls Search from ply 0.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "search/draw.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"
#include "eval_fixture.h"
#include "saved_globals.h"

namespace search_test {

inline constexpr u32 TT_TEST_ENTRIES = 1u << 16;

inline std::vector<HashEntry>& TestHashTable() {
  static std::vector<HashEntry> table(TT_TEST_ENTRIES + 16);
  return table;
}

// Every table and counter the search reads, as at the start of a fresh search,
// with a table of the tests' own, no node limit, no clock and no tablebases.
// The values set here are the ones SearchFixture puts back afterwards.
inline void ResetSearchTestState() {
  ResetSearchState();
  ClearEvalTestTables();
  lazy_eval_lower = -INFINITE_SCORE;
  lazy_eval_upper = INFINITE_SCORE;
  std::vector<HashEntry>& table = TestHashTable();
  std::memset(table.data(), 0, table.size() * sizeof(HashEntry));
  hash_table = table.data();
  tt_entries = TT_TEST_ENTRIES;
  hash_generation = 1;
  hash_used = 0;
  std::memset(search_stack, 0, sizeof search_stack);
  ClearHistory();
  ClearCheckReplies();
  ClearCaptureStatistics();
  node_limit = 0;
  uci_mode = 0;
  search_kind = 0;
  poll_interval = 50000;
  poll_countdown = 50000;
  info_countdown = 0;
  egtb_pieces = 0;
  use_learning_data = 0;
}

// Sets the position with its side to move as the root side and the check
// state of ply 0.
inline void SetRoot(const char* fen) {
  SetPositionFromFen(fen);
  root_side = thread_board.SideToMove;
  root_game_ply = game_ply;
  const i32 s = thread_board.SideToMove;
  search_stack[0].InCheck = IsSquareAttacked(ChangeSide(s), thread_board.KingSq[s]) ? 1 : 0;
}

struct DriverResult {
  i32 score;
  u32 move;
  i32 plies;
};

// Deepens a full-window search from ply 0, one ply per iteration, until a
// mate score appears or maxPlies is reached.
inline DriverResult SearchUntilMate(i32 maxPlies) {
  DriverResult r{0, 0, 0};
  for (i32 d = 1; d <= maxPlies; d++) {
    iteration_depth = d - 1;
    ply = 0;
    r.score = Search(-INFINITE_SCORE, INFINITE_SCORE, d * ONE_PLY, 1, 0);
    r.move = search_stack[0].BestMove;
    r.plies = d;
    if (r.score > MATE_THRESHOLD || r.score < -MATE_THRESHOLD) break;
  }
  return r;
}

class SearchFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SaveEvalGlobals(suite_saved_);
    InitEvalTestState();
    BuildReversibleMoveTable();
  }
  static void TearDownTestSuite() {
    ResetEvalWeights();
    suite_saved_.Restore();
  }
  void SetUp() override {
    SaveSearchGlobals(saved_);
    ResetSearchTestState();
  }
  void TearDown() override {
    saved_.Restore();
    ply = 0;
    move_count = 0;
    stop_search = 0;
  }

 private:
  static inline SavedGlobals suite_saved_;
  SavedGlobals saved_;
};

}  // namespace search_test
