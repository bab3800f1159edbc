#include "search/iterate.h"

#include <time.h>

#include "base/settings.h"
#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/input_hook.h"
#include "search/multipv.h"
#include "search/output.h"
#include "search/root.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/think.h"
#include "search/tt.h"

const i32 root_margin_table[16] = {150, 150, 150, 150, 150, 150, 150, 120, 80, 65, 50, 45, 40, 35, 30, 25};
const i32 root_index_margin[8] = {24, 16, 12, 10, 8, 6, 4, 0};

void WaitWhilePondering() {
  while (!stop_search && (pondering || ponder_search)) {
    if (InputAvailable()) {
      CheckInput();
    } else {
      const timespec pause = {0, FINISHED_WAIT_SLEEP_US * 1000L};
      nanosleep(&pause, nullptr);
    }
  }
}

void SetEvalWindow(i32 iteration) {
  const i32 bal = thread_board.Material[root_side] - thread_board.Material[ChangeSide(root_side)];
  root_material_balance = bal;
  const i32 s = root_scores[0];
  i32 c = s / 5;
  if (c < -150) c = -150;
  if (c > 150) c = 150;
  lazy_eval_lower = (s < bal ? s : bal) + c - 10 * iteration - 200;
  lazy_eval_upper = (s > bal ? s : bal) + c + 10 * iteration + 200;
}

i32 SearchRootReply(i32 alpha, i32 beta, i32 depth) {
  const i32 index = beta <= alpha + 1 ? root_move_index : 0;
  if (mate_in > 0) {
    const i32 lo = 2 * mate_in - INFINITE_SCORE, hi = 2 * mate_in - INFINITE_SCORE + 1;
    if (alpha < lo) alpha = lo;
    if (beta > hi) beta = hi;
    if (alpha >= beta) return alpha;
  }
  const i32 nodeType = beta == alpha + 1 ? -1 : 0;
  if (depth < ONE_PLY) return Quiesce(alpha, beta, 0, nodeType);
  if (depth < ROOT_REDUCED_TEST_DEPTH || nodeType == 0) return Search(alpha, beta, depth, 1, nodeType);

  const i32 m = root_margin_table[depth / 4 < 15 ? depth / 4 : 15] + root_index_margin[index < 7 ? index : 7];
  const i32 reduced = depth - ((depth / 6) & ~3) - 12;
  const i32 v = Search(alpha + m, beta + m, reduced, 1, -1);
  if (stop_search) return 0;
  if (v >= beta + m) return v;
  return Search(alpha, beta, depth, 1, -1);
}

// A report of the root loop, throttled by the printers; bound is that of
// root_scores[0] as it now stands.
static void Report(i32 bound) {
  root_score_bound = bound;
  if (uci_mode)
    PrintUciInfo(0, bound, 1);
  else
    PrintThinking(0);
}

i32 MakeRootMove(i32 i, i32 d) {
  MakeSearchMove(move_list[i].move, 1);
  search_stack[1].InCheck = root_checks[i];
  search_stack[0].Flags = root_checks[i] ? 1 : 0;
  return d * 4 + 2 + (root_checks[i] ? 4 : 0);
}

// Root move i goes to the front with score r; the others keep their order.
static void MoveToFront(i32 i, i32 r) {
  RootEntryToFront(i);
  root_scores[0] = r;
}


// Re-search of the front root move after it failed high with *r: open upward
// at once from mateResearch on, else first a window above *r and only when
// that fails high too, open upward. Reports the exact result in root_scores[0];
// false when the search was stopped.
static bool ResearchFailHigh(i32* r, i32 d, i32 depth, i32 mateResearch, i32 window) {
  if (*r >= mateResearch) {
    *r = -SearchRootReply(-INFINITE_SCORE, -*r, depth);
    if (stop_search) return false;
  } else {
    const i32 r2 = -SearchRootReply(-*r - window, -*r, depth);
    if (stop_search) return false;
    if (r2 >= *r + window) {
      root_scores[0] = r2;
      SetEvalWindow(d);
      Report(BOUND_LOWER);
      *r = -SearchRootReply(-INFINITE_SCORE, -r2, depth);
      if (stop_search) return false;
    } else {
      *r = r2;
    }
  }
  root_scores[0] = *r;
  SetEvalWindow(d);
  Report(BOUND_EXACT);
  return true;
}

void AspirationWindow(i32 best, i32 delta, i32 failLows, i32* lo, i32* hi) {
  *lo = best - delta > -INFINITE_SCORE ? best - delta : -INFINITE_SCORE;
  if (failLows >= 2 || best - delta < -MATE_THRESHOLD) *lo = -INFINITE_SCORE;
  if (failLows == 0)
    *hi = best + delta < INFINITE_SCORE ? best + delta : INFINITE_SCORE;
  else
    *hi = best < INFINITE_SCORE ? best : INFINITE_SCORE;
}

// Search of the first root move with the aspiration window; false when the
// search was stopped. A stopped search's value is never used.
static bool SearchFirstMove(i32 d, i32 depth, i32 delta, i32 failLows, i32* repeat, i32* nextDelta) {
  const i32 best = root_scores[0];
  i32 lo, hi;
  AspirationWindow(best, delta, failLows, &lo, &hi);
  i32 r = -SearchRootReply(-hi, -lo, depth);
  if (stop_search) return false;
  if (r >= hi) {
    root_scores[0] = r;
    SetEvalWindow(d);
    Report(BOUND_LOWER);
    if (!ResearchFailHigh(&r, d, depth, FIRST_MOVE_MATE_RESEARCH, FIRST_MOVE_RESEARCH_WINDOW)) return false;
  } else if (r <= lo) {
    root_scores[0] = r;
    SetEvalWindow(d);
    *repeat = 1;
    *nextDelta = delta * 2;
    Report(BOUND_UPPER);
  } else {
    root_scores[0] = r;
    SetEvalWindow(d);
    Report(BOUND_EXACT);
  }
  return true;
}

// Null-window test of root move i against best; a move that beats it goes to
// the front and is searched again. False when the search was stopped.
static bool SearchOtherMove(i32 i, i32 d, i32 depth, i32* best) {
  i32 r = -SearchRootReply(-(*best + 1), -*best, depth);
  if (stop_search) return false;
  root_scores[i] = r;
  if (r <= *best) {
    if (i == move_count - 1 && uci_mode) PrintUciNps();
    return true;
  }
  MoveToFront(i, r);
  Report(BOUND_LOWER);
  if (!ResearchFailHigh(&r, d, depth, OTHER_MOVE_MATE_RESEARCH, OTHER_MOVE_RESEARCH_WINDOW)) return false;
  *best = r;
  return true;
}

// Set while a ponder search waits for its hit. Once the hit has come, the
// limits are taken anew from the clock of that moment (the input handler may
// have done so already; doing it again gives the same limits).
static i32 awaiting_ponder_hit;

static void TakeLimitsAfterPonderHit() {
  if (awaiting_ponder_hit && !pondering && !ponder_search) {
    awaiting_ponder_hit = 0;
    SetTimeLimits();
  }
}

// One pass over the root moves; false when the search was stopped.
static bool RootPass(i32 d, i32 delta, i32 failLows, i32* repeat, i32* nextDelta) {
  i32 best = root_scores[0];
  root_move_index = 0;
  SetEvalWindow(d);
  for (i32 i = 0; i < move_count; i++) {
    root_move_index = i;
    TakeLimitsAfterPonderHit();
    if (i == 0) {
      past_first_root_move = 0;
      if (uci_mode && nodes > 200000) PrintUciInfo(0, BOUND_EXACT, 0);
    } else {
      past_first_root_move = 1;
    }
    const i32 depth = MakeRootMove(i, d);
    const bool completed = i == 0 ? SearchFirstMove(d, depth, delta, failLows, repeat, nextDelta)
                                  : SearchOtherMove(i, d, depth, &best);
    UnmakeSearchMove();
    if (!completed) return false;
    if (i == 0) {
      best = root_scores[0];
      if (move_count > 2) SortRootEntries(1);  // the alternatives, by how close they came
    }
  }
  return true;
}

u32 AcceptBookMove(u32 m) {
  if (m == 0) return 0;
  const i32 lastRank = thread_board.SideToMove == WHITE ? 7 : 0;
  if (MovePiece(m) == PAWN && RankOf(MoveTo(m)) == lastRank && MovePromotion(m) == PIECE_NONE)
    m |= u32(QUEEN) << 18;
  return IsLegalMove(m) ? m : 0;
}

// Pondering on a position where the search has nothing to do: pondering can
// only end without a hit (a hit while waiting overrides this).
static void MarkPonderMiss() {
  if (pondering) {
    ponder_miss = 1;
    ponder_reply = 0;
  }
}

void NoSearchSelectiveDepth() { sel_depth = 0; }

void StartSearchCounters(i32 maxDepth) {
  info_countdown = INFO_NPS_NODE_SPAN / poll_interval;
  hash_generation++;
  hash_used = 0;
  tb_hits = 0;
  root_side = thread_board.SideToMove;
  root_game_ply = game_ply;
  search_kind = maxDepth;
  poll_countdown = poll_interval;
  past_first_root_move = 0;
  nodes = 0;
  move_count = 0;
  book_move_played = 0;
  root_score_bound = BOUND_EXACT;
}

i32 IterativeDeepening(i32 maxDepth, i32 useBook) {
  // Several lines are a UCI request; their printers speak UCI only.
  if (multi_pv > 1 && uci_mode) return SearchMultiPv(maxDepth);
  last_best_move = 0;
  if (!own_book) useBook = 0;

  PrepareOrderingTables(target_time);
  StartSearchCounters(maxDepth);
  awaiting_ponder_hit = (pondering && !ponder_move_search) || ponder_search;

  if (book_loaded && useBook && search_moves_count == 0 && time_left != INFINITE_TIME_LEFT) {
    const u32 m = AcceptBookMove(ChooseBookMove());
    if (m != 0) {
      MarkPonderMiss();
      move_list[0].move = m;
      move_list[0].score = 0;
      move_count = 2;
      root_scores[0] = 0;
      book_move_played = 1;
      iteration_depth = 1;
      moves_out_of_book = 0;
      WaitWhilePondering();
      return 0;
    }
  }

  search_stack[0].Flags = 0;
  i32 startDepth = 0;
  if (PrepareRootMoves(&startDepth)) return 1;
  if (maxDepth != TIMED_SEARCH_KIND) startDepth = 0;

  root_move_count = move_count;
  if (move_count < 2 && !(search_moves_count == 1 && move_count == 1)) {
    NoSearchSelectiveDepth();
    MarkPonderMiss();
    WaitWhilePondering();
    moves_out_of_book++;
    return 0;
  }

  for (i32 d = startDepth; d < maxDepth; d++) {
    iteration_depth = d;
    sel_depth = d + 1;
    if (d > LAST_ITERATION) {
      WaitWhilePondering();
      break;
    }
    if (d > 3) poll_countdown = -1;
    nodes++;
    i32 delta = ASPIRATION_DELTA;
    i32 failLows = 0;
    bool stopped = false;
    for (;;) {
      i32 repeat = 0, nextDelta = delta;
      if (!RootPass(d, delta, failLows, &repeat, &nextDelta)) {
        stopped = true;
        break;
      }
      if (!repeat || stop_search) break;
      delta = nextDelta;
      failLows++;
    }
    if (stopped || stop_search) break;

    StoreHash(d * 4 + 6, move_list[0].move, root_scores[0], root_score_bound, 0, 0);
    const i32 s = root_scores[0];
    if (mate_in == 0 && (s > 32701 - d || s < -(32701 - d))) {
      WaitWhilePondering();
      break;
    }
    // A mate search ends as soon as a mate within the asked number of moves is
    // proven (under the mate bounds the root score of a mate in N is 32700 - 2N).
    if (mate_in > 0 && s >= 32700 - 2 * mate_in) {
      WaitWhilePondering();
      break;
    }
  }
  moves_out_of_book++;
  return 0;
}
