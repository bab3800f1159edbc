// The rules that write the move-ordering memories that outlive a node:
// killers (inside the search stack, board/search_stack.h), the two history
// tables, check replies and capture statistics (board/ordering_tables.h).
#pragma once
#include "board/ordering_tables.h"
#include "board/search_stack.h"
#include "board/types.h"

// Bonus and malus weights by min(depth / 4, 15).
extern const i32 history_bonus_weight[16];
extern const i32 history_malus_weight[16];

// Weight index for a depth in quarter plies, clamped to 0..15.
inline constexpr i32 HistoryWeightIndex(i32 depth) {
  return depth < 0 ? 0 : (depth / 4 > 15 ? 15 : depth / 4);
}

void ClearKillers();
void ShiftKillers();
void ClearHistory();
void AgeHistory();  // every entry >> 8
void ClearCheckReplies();
void ClearCaptureStatistics();

// Start-of-search ageing: history cleared when targetTime <= 70 cs, else aged;
// then the killers are shifted two plies.
void PrepareOrderingTables(i32 targetTime);

// history_table entry of a move for the given selector and side.
i32* HistoryEntry(i32 selector, Move move, i32 side);
void HistoryBonus(i32 selector, Move move, i32 side, i32 depth);
void HistoryMalus(i32 selector, Move move, i32 side, i32 depth);

// Killer update at ply p for side: Killer2 = Killer1, Killer1 = move, unless
// Killer1 already is move. Plies outside the stack are ignored.
void UpdateKillers(i32 p, i32 side, Move move);

// Remembers move as the reply to the last move of the game (a check) for the
// side to move. Nothing when game_ply is 0.
void UpdateCheckReply(Move move);

// One search of a capture (made by side) and whether it raised the score;
// generation is the current hash_generation (taken as signed 16 bits).
void UpdateCaptureStatistics(Move move, i32 side, i32 success, i32 generation);
