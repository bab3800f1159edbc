#include "search/multipv.h"

#include "base/settings.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "eval/evaluate.h"
#include "search/iterate.h"
#include "search/output.h"
#include "search/root.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"

// Entry i rises past every entry above it that scores lower.
static void BubbleUp(i32 i) {
  for (i32 j = i; j > 0 && root_scores[j - 1] < root_scores[j]; j--) SwapRootEntries(j - 1, j);
}

// Search of root move i (on the board) in iteration d. A reported line gets
// its own window around its last score and is searched again on the open side
// when it fails; another move is tested against the worst reported line and
// searched upward when it beats it. False when the search was stopped (the
// stopped search's value is then never used).
static bool SearchRootMove(i32 i, i32 depth, i32* worst) {
  if (i < multi_pv) {
    const i32 s = root_scores[i];
    i32 r = -SearchRootReply(-s - MULTI_PV_WINDOW, -s + MULTI_PV_WINDOW, depth);
    if (stop_search) return false;
    if (r >= s + MULTI_PV_WINDOW) {
      PrintUciMultiPv(i, BOUND_LOWER);
      r = -SearchRootReply(-MULTI_PV_OPEN_BOUND, -r, depth);
      if (stop_search) return false;
    } else if (r <= s - MULTI_PV_WINDOW) {
      PrintUciMultiPv(i, BOUND_UPPER);
      r = -SearchRootReply(-r, MULTI_PV_OPEN_BOUND, depth);
      if (stop_search) return false;
    }
    root_scores[i] = r;
    if (r < *worst) *worst = r;
    return true;
  }
  i32 r = -SearchRootReply(-*worst - 1, -*worst, depth);
  if (stop_search) return false;
  if (r > *worst) {
    PrintUciMultiPv(i, BOUND_LOWER);
    r = -SearchRootReply(-MULTI_PV_OPEN_BOUND, -r, depth);
    if (stop_search) return false;
  }
  root_scores[i] = r;
  return true;
}

i32 SearchMultiPv(i32 maxDepth) {
  AgeHistory();
  ShiftKillers();
  StartSearchCounters(maxDepth);
  last_best_move = 0;
  search_stack[0].Flags = 0;

  // The start iteration the root's table entry would allow is not used here.
  i32 startDepth = 0;
  if (PrepareRootMoves(&startDepth)) return 1;
  root_move_count = move_count;
  if (move_count < 2 && !(search_moves_count == 1 && move_count == 1)) {
    NoSearchSelectiveDepth();
    return 0;
  }

  if (maxDepth <= 1) return 0;
  i32 d = 1;
  iteration_depth = d;
  sel_depth = d + 1;
  nodes++;
  for (;;) {
    SetEvalWindow(d);
    root_move_index = 0;
    i32 worst = MULTI_PV_OPEN_BOUND;
    for (i32 i = 0; i < move_count; i++) {
      root_move_index = i;
      past_first_root_move = 0;
      const i32 depth = MakeRootMove(i, d);
      const bool completed = SearchRootMove(i, depth, &worst);
      UnmakeSearchMove();
      if (!completed) return 0;
      BubbleUp(i);
      PrintUciMultiPv(i, BOUND_EXACT);
    }
    if (stop_search) return 0;
    d++;
    if (d >= maxDepth) return 0;
    iteration_depth = d;
    sel_depth = d + 1;
    if (d > LAST_ITERATION) {
      WaitWhilePondering();
      return 0;
    }
    if (d > 3) poll_countdown = -1;
    nodes++;
    SortRootEntries(multi_pv);  // the moves outside the reported lines, by their last bounds
  }
}
