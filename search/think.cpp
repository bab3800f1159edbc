#include "search/think.h"

#include <algorithm>
#include <cstdio>

#include "base/clock.h"
#include "base/settings.h"
#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "book/book.h"
#include "book/learning.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"
#include "search/input_hook.h"
#include "search/iterate.h"
#include "search/output.h"
#include "search/position_learning.h"
#include "search/state.h"
#include "search/tt.h"

TimeAllocation AllocateTime(const ClockInput& clock) {
  TimeAllocation out{};
  const i64 usable = i64(clock.TimeLeft) * 95 / 100 - 1;
  const i64 inc = clock.Increment;
  if (clock.MoveTime != 0) {
    out.TargetTime = out.MaxTime = clock.MoveTime;
  } else {
    const i32 moveNumber = clock.GamePly / 2 + 1;
    i64 alloc, cap;
    if (clock.MovesToGo != 0) {
      i64 n;
      if (clock.UciMode) {
        n = clock.MovesToGo;
      } else {
        // The moves left in the control that the current move lies in.
        i64 m = clock.MovesToGo;
        if (m < moveNumber) m = m * ((moveNumber - 1) / m + 1);
        n = m - moveNumber + 1;
      }
      if (n > MAX_MOVES_AHEAD) n = MAX_MOVES_AHEAD;
      // A control already over (only with a negative count) spreads nothing.
      if (n < 1) n = 1;
      alloc = (usable - inc + inc * n) / n;
      cap = 7 * alloc;
    } else {
      alloc = (inc * (MAX_MOVES_AHEAD - 1) + usable) / MAX_MOVES_AHEAD;
      if (clock.TimeScale >= 0) {
        const i64 h = alloc >> 1;
        alloc = h + ((h * clock.TimeScale) >> 8);
      }
      cap = 7 * alloc < (usable >> 1) ? 7 * alloc : (usable >> 1);
    }
    if (clock.MovesOutOfBook < 2) alloc += alloc / 5;
    // The floor never takes more than a tenth of the usable clock: a long
    // sudden-death game must not run its clock down on the floor alone.
    const i64 floor = std::min<i64>(MIN_ALLOCATION, std::max<i64>(usable / 10, 0));
    if (alloc < floor) alloc = floor;
    i64 hard = cap;
    if (7 * alloc < hard) hard = 7 * alloc;
    if ((usable >> 1) < hard) hard = usable >> 1;
    i64 target = alloc * 3 / 4;
    if (target < 1) target = 1;
    out.MaxTime = i32(hard);
    out.TargetTime = i32(target);
  }
  out.PollInterval = out.TargetTime >= POLL_LONG_FROM ? POLL_LONG
                     : out.TargetTime >= POLL_MEDIUM_FROM ? POLL_MEDIUM
                                                          : POLL_SHORT;
  return out;
}

void SetTimeLimits() {
  if (time_left == -1) {
    target_time = max_time = UNLIMITED_TIME;
    poll_interval = POLL_LONG;
    return;
  }
  ClockInput clock;
  clock.TimeLeft = time_left;
  clock.Increment = my_increment;
  clock.MovesToGo = moves_to_go;
  clock.MoveTime = move_time;
  clock.GamePly = game_ply;
  clock.UciMode = uci_mode;
  clock.MovesOutOfBook = moves_out_of_book;
  clock.TimeScale =
      thread_board.MaterialIndex != MATERIAL_INDEX_NONE ? material_table[thread_board.MaterialIndex].TimeScale : -1;
  const TimeAllocation a = AllocateTime(clock);
  target_time = a.TargetTime;
  max_time = a.MaxTime;
  poll_interval = a.PollInterval;
}

i32 ShouldResign() {
  if (resign_times <= 0) return 1;
  i32 count = 0;
  for (i32 k = 0; k < RECENT_SLOTS; k++) {
    const i32 slot = RECENT_SLOTS - 1 - k;
    const i32 index = game_ply - 2 * k;
    if (index < 0) break;
    const u64 key = k == 0 ? thread_board.HashKey : game_history[index].HashKey;
    if (recent_keys[slot] != key || recent_scores[slot] >= -resign_value) break;
    if (++count >= resign_times) return 1;
  }
  return 0;
}

void ClearScoreHistory() {
  for (i32 i = 0; i < RECENT_SLOTS - 1; i++) {
    recent_keys[i] = 0;
    recent_scores[i] = 100;
    recent_book_moves[i] = 1;
  }
}

// Shifts the histories and records the move just played in slot 9.
static void RecordEngineMove(i32 score, i32 singleMove) {
  const i32 previous = recent_scores[RECENT_SLOTS - 1];
  for (i32 i = 0; i < RECENT_SLOTS - 1; i++) {
    recent_keys[i] = recent_keys[i + 1];
    recent_scores[i] = recent_scores[i + 1];
    recent_book_moves[i] = recent_book_moves[i + 1];
  }
  recent_keys[RECENT_SLOTS - 1] = thread_board.HashKey;
  recent_scores[RECENT_SLOTS - 1] = singleMove ? previous : score;
  recent_book_moves[RECENT_SLOTS - 1] = book_move_played;
}

void PrintBestMove(u32 best, i32 withPonder) {
  char text[8];
  std::printf("bestmove %s", MoveToText(text, best));
  if (withPonder && ponder_move != 0 && IsLegalMove(ponder_move))
    std::printf(" ponder %s", MoveToText(text, ponder_move));
  std::printf("\n");
  std::fflush(stdout);
}

// Start of a pass: the side to move is the engine's; clock and flags fresh.
static void StartPass() {
  engine_side = thread_board.SideToMove;
  start_time = ElapsedCentiseconds();
  stop_search = 0;
  ponder_reply = 0;
  new_game_requested = 0;
  SetTimeLimits();
}

static i32 RunSearch() { return IterativeDeepening(time_left != -1 ? TIMED_SEARCH_KIND : max_depth, 1); }

static void PrintFinalLine(i32 score) {
  if (!uci_mode) {
    std::printf("%d %d %d %llu", iteration_depth + 1, XboardScore(score), SearchElapsed(), (unsigned long long)nodes);
    PrintPv(0);
    std::printf("\n");
  } else if (multi_pv < 2) {
    PrintUciInfo(1, root_score_bound, 1);  // a stopped pass may end on a bound
  }
  std::fflush(stdout);
}

static void LearnBookFromScore(i32 score) {
  if (use_book_learning && book_file != nullptr && !book_move_played && !book_learned &&
      (score > book_learning_bound || score < -book_learning_bound))
    LearnBookFromGame(score >= 0 ? 1 : 0);
}

// What the turn does after a pass.
enum PassOutcome { PASS_END, PASS_AGAIN };

// After the engine's move: finds the move to ponder on and makes it, or plays
// the reply that arrived meanwhile. PASS_AGAIN runs the next pass.
static PassOutcome StartPondering() {
  GenerateLegalMoves(SAVED_ROOT_START);
  saved_root_end = move_count;
  move_count = 0;
  predicted_move = ProbeHashMove();
  if (predicted_move != 0 && !IsLegalMove(predicted_move)) predicted_move = 0;
  pondering = 1;
  ponder_miss = 0;

  if (predicted_move == 0) {
    // A short search (stopped by Search after 100 cs) finds a move to ponder on.
    ponder_move_search = 1;
    const i32 savedPost = post;
    post = 0;
    start_time = ElapsedCentiseconds();
    stop_search = 0;
    ponder_reply = 0;
    const i32 over = IterativeDeepening(TIMED_SEARCH_KIND, 1);
    post = savedPost;
    if (over || new_game_requested) return PASS_END;
    if (ponder_move_search || ponder_miss) {
      ponder_move_search = 0;
      if (!ponder_miss || ponder_reply == 0) return PASS_END;
      make_move(ponder_reply, 1);
      pondering = 0;
      return force_mode ? PASS_END : PASS_AGAIN;
    }
    predicted_move = move_list[0].move;
    if (predicted_move == 0) return PASS_END;
  }
  char text[8];
  std::printf("Hint: %s\n", MoveToText4(text, predicted_move));
  std::fflush(stdout);
  make_move(predicted_move, 1);
  return PASS_AGAIN;
}

// One pass: the search and everything up to the move output.
static PassOutcome RunPass() {
  StartPass();
  const bool ponderPass = pondering != 0;
  if (RunSearch()) {
    if (ponderPass && pondering) {
      // The predicted move ends the game; it was never played: take it back
      // and wait for the opponent's real move.
      unmake_move();
    } else if (uci_mode) {
      PrintBestMove(0, 0);
    }
    return PASS_END;
  }
  const i32 s = root_scores[0];

  if (pondering) {
    // A ponder search that ended without a hit.
    if (!ponder_miss) return PASS_END;
    pondering = 0;
    unmake_move();
    if (ponder_reply == 0) return PASS_END;
    make_move(ponder_reply, 1);
    return force_mode ? PASS_END : PASS_AGAIN;
  }

  last_score = s;
  last_score_side = root_side;
  if (!book_move_played) PrintFinalLine(s);

  if (new_game_requested) {
    if (uci_mode) PrintBestMove(move_list[0].move, 0);
    return PASS_END;
  }
  LearnBookFromScore(s);

  if (ponder_search) {
    if (!uci_mode) {
      // A "go ponder" outside UCI: the move is neither played nor printed.
      if (use_learning) LearnAfterSearch();
      std::fflush(stdout);
      return PASS_END;
    }
    // UCI: "bestmove" must wait for "ponderhit" or "stop"; the search is over.
    stop_search = 0;
    WaitWhilePondering();
    ponder_search = 0;
  }

  const u32 best = move_list[0].move;
  if (best == 0) {
    if (uci_mode) PrintBestMove(0, 0);
    return PASS_END;
  }
  make_move(best, 1);
  RecordEngineMove(s, move_count == 1);

  if (uci_mode) {
    last_best_move = best;
    PrintBestMove(best, 1);
  } else {
    if (ShouldResign()) std::printf("resign\n");
    char text[8];
    std::printf("move %s\n", MoveToText(text, best));
  }
  if (use_learning) LearnAfterSearch();
  std::fflush(stdout);

  // Pondering on the opponent's time is the xboard and console way; a UCI
  // interface asks for it with "go ponder".
  if (ponder && !uci_mode) return StartPondering();
  return PASS_END;
}

void ThinkAndMove() {
  ponder_move = 0;
  ponder_move_search = 0;
  while (RunPass() == PASS_AGAIN) {
  }
  pondering = 0;
  if (new_game_requested) NewGame();
}
