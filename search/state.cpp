/*
 * Defines the search globals declared in search/state.h with their start-up values. It also
 * provides the reset that returns the per-search state to those values; ResetSearchState does not
 * touch the time limits or the poll interval.
 */
#include "search/state.h"

#include "board/movelist.h"
#include "search/output.h"
#include "search/tables.h"

i32 start_time = 0;
i32 target_time = 0;
i32 max_time = 0;
// Starts at the longest interval, POLL_LONG in think.h. SetTimeLimits replaces it at the start of
// each pass.
i32 poll_interval = 50000;
i32 stop_search = 0;
i32 new_game_requested = 0;
i32 pondering = 0;
i32 ponder_move_search = 0;
i32 ponder_miss = 0;
u32 ponder_reply = 0;
u32 predicted_move = 0;
u32 ponder_move = 0;
i32 ponder_search = 0;
u32 last_best_move = 0;
i32 moves_out_of_book = 0;

u64 recent_keys[RECENT_SLOTS] = {};
i32 recent_scores[RECENT_SLOTS] = {};
i32 recent_book_moves[RECENT_SLOTS] = {};

i32 iteration_depth = 0;
i32 sel_depth = 0;
u64 nodes = 0;
i32 root_game_ply = 0;
i32 search_kind = 0;
i32 root_move_count = 0;
i32 root_move_index = 0;
i32 past_first_root_move = 0;
i32 root_scores[ROOT_MOVES_SIZE] = {};
i32 root_score_bound = BOUND_EXACT;
i32 root_checks[ROOT_MOVES_SIZE] = {};
i32 root_material_balance = 0;
u64 tb_hits = 0;
// Starts at the same 50000 as poll_interval, so the first check comes after as many nodes as a
// long poll.
i32 poll_countdown = 50000;
i32 info_countdown = 0;
i32 book_move_played = 0;
u32 recapture_move = 0;

u32 search_moves[SEARCH_MOVES_SIZE] = {};
i32 search_moves_count = 0;
i32 undo_requested = 0;
i32 exit_analyze = 0;

i32 excluded_search = 0;

void ResetSearchState() {
  stop_search = 0;
  pondering = ponder_search = ponder_move_search = 0;
  last_best_move = 0;
  moves_out_of_book = 0;
  nodes = 0;
  tb_hits = 0;
  sel_depth = 0;
  iteration_depth = 0;
  excluded_search = 0;
  past_first_root_move = 0;
  recapture_move = 0;
  root_move_index = 0;
  // move_count and ply belong to the move list and the search stack. Zeroing them leaves an empty
  // move list with the search at the root.
  move_count = 0;
  ply = 0;
}
