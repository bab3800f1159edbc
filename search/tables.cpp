// Update rules of the search stack and the move-ordering memories.
#include "search/tables.h"

#include <cstring>

#include "board/board.h"
#include "board/makemove.h"

// Each weight is a fraction in 1/1024 picked by HistoryWeightIndex (depth / 4, clamped to 15).
// Depth 8 quarter plies gives index 2, so 119/1024, about 12 percent.
const i32 history_bonus_weight[16] = {0, 57, 119, 155, 181, 200, 217, 230, 242, 253, 262, 271, 278, 286, 292, 298};
const i32 history_malus_weight[16] = {0, 57, 119, 155, 181, 200, 217, 230, 242, 253, 262, 271, 278, 286, 292, 298};

// A capture's statistics are halved once it has been searched this often.
static constexpr i32 CAPTURE_COUNT_LIMIT = 64;

void ClearKillers() {
  for (SearchStackEntry& e : search_stack) {
    e.Killer1[WHITE] = e.Killer1[BLACK] = 0;
    e.Killer2[WHITE] = e.Killer2[BLACK] = 0;
  }
}

void ShiftKillers() {
  // After our move and the reply, two plies deeper in the last search is now.
  for (i32 p = 0; p < SEARCH_STACK_SIZE - 4; ++p) {  // the last four keep theirs
    for (i32 s = 0; s < 2; ++s) {
      search_stack[p].Killer1[s] = search_stack[p + 2].Killer1[s];
      search_stack[p].Killer2[s] = search_stack[p + 2].Killer2[s];
    }
  }
}

void ClearHistory() { std::memset(history_table, 0, sizeof(history_table)); }

void AgeHistory() {
  i32* h = &history_table[0][0][0][0];
  const size_t n = sizeof(history_table) / sizeof(i32);
  // Dividing by 256 leaves only a trace of the earlier searches; an entry of 5000 becomes 19.
  for (size_t i = 0; i < n; ++i) h[i] >>= 8;
}

void ClearCheckReplies() { std::memset(check_reply_table, 0, sizeof(check_reply_table)); }

void ClearCaptureStatistics() {
  std::memset(capture_stamp, 0, sizeof(capture_stamp));
  std::memset(capture_sum, 0, sizeof(capture_sum));
  std::memset(capture_count, 0, sizeof(capture_count));
}

// Below this target time (centiseconds) the history starts afresh each search.
static constexpr i32 HISTORY_CLEAR_TARGET_TIME = 70;

void PrepareOrderingTables(i32 targetTime) {
  if (targetTime <= HISTORY_CLEAR_TARGET_TIME)
    ClearHistory();
  else
    AgeHistory();
  ShiftKillers();
}

i32* HistoryEntry(i32 selector, Move move, i32 side) {
  // from + 64 * to gives 0 to 4095. Masking selector and side to one bit means any value picks one
  // of the two halves.
  return &history_table[selector & 1][history_class[MovePiece(move)]][MoveFrom(move) + 64 * MoveTo(move)][side & 1];
}

void HistoryBonus(i32 selector, Move move, i32 side, i32 depth) {
  // The entry moves toward HISTORY_MAX by weight/1024 of the remaining gap. Multiplication binds
  // before the shift, so an entry 1000 below the maximum gains 1000 * 119 >> 10 = 116 at index 2.
  i32* h = HistoryEntry(selector, move, side);
  *h += (HISTORY_MAX - *h) * history_bonus_weight[HistoryWeightIndex(depth)] >> 10;
}

void HistoryMalus(i32 selector, Move move, i32 side, i32 depth) {
  // The entry shrinks toward 0 by the same fraction of itself. At index 15 an entry of 1024 loses
  // 1024 * 298 >> 10 = 298.
  i32* h = HistoryEntry(selector, move, side);
  *h -= *h * history_malus_weight[HistoryWeightIndex(depth)] >> 10;
}

void UpdateKillers(i32 p, i32 side, Move move) {
  if (p < 0 || p >= SEARCH_STACK_SIZE) return;
  SearchStackEntry& e = search_stack[p];
  side &= 1;
  // Returning here keeps Killer1 and Killer2 from ever holding the same move after an update.
  if (e.Killer1[side] == move) return;
  e.Killer2[side] = e.Killer1[side];
  e.Killer1[side] = move;
}

void UpdateCheckReply(Move move) {
  // game_history[game_ply - 1] must exist; at game_ply 0 there is no previous move to answer.
  if (game_ply <= 0 || game_ply > GAME_HISTORY_SIZE) return;
  const i32 side = thread_board.SideToMove & 1;
  const i32 checkTo = MoveTo(game_history[game_ply - 1].Move);
  // The reply is keyed by the checking move's destination square and the checked king's square,
  // per side.
  check_reply_table[checkTo][thread_board.KingSq[side] & 63][side] = move;
}

void UpdateCaptureStatistics(Move move, i32 side, i32 success, i32 generation) {
  const i32 i = CaptureStatIndex(move, side);
  RefreshCaptureStamp(i, generation);
  i32 n = capture_count[i] + 1;
  if (success) capture_sum[i] += 1;
  // Past 64 searches both count and sum are halved, keeping their ratio while older results weigh
  // less. For example, n = 65 with sum 40 becomes 32 and 20.
  if (n > CAPTURE_COUNT_LIMIT) {
    capture_count[i] = n >> 1;
    capture_sum[i] >>= 1;
  } else {
    capture_count[i] = n;
  }
}
