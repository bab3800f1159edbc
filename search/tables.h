// Per-ply search stack and the move-ordering memories that outlive a node:
// killers (inside the stack), the two history tables, check replies and
// capture statistics, with the rules that write them.
#pragma once
#include "board/types.h"

inline constexpr i32 SEARCH_STACK_SIZE = 196;

// Bits of SearchStackEntry::Flags (about the move being searched from this ply).
enum : i32 {
  FLAG_CHECK = 1,          // the move gives check
  FLAG_THREAT = 2,         // the threat flag extended the hash move
  FLAG_RECAPTURE = 4,      // recapture (not flagged twice in a row)
  FLAG_PASSED_PUSH = 8,    // passed-pawn push
  FLAG_QUIET_CHECKS = 16,  // quiescence generated quiet checks here
  FLAG_ATTACK = 32,        // attacks a threatened man or two winnable men
  FLAG_REDUCED = 64,       // searched with a late-move reduction
  FLAG_PAWN_ENDING = 128,  // captures the last piece into a pawn ending
};

struct SearchStackEntry {
  i32 Flags;
  i32 InCheck;
  u32 Killer1[2];  // by side: last quiet move that cut off here
  u32 Killer2[2];  // by side: the Killer1 before it
  u32 BestMove;
};

// Ply of the node being searched: 0 at the root.
extern i32 ply;
extern SearchStackEntry search_stack[SEARCH_STACK_SIZE];

// history_table[selector][class][From + 64 * To][side]; values 0 .. 32700.
inline constexpr i32 HISTORY_MAX = 32700;
extern i32 history_table[2][4][4096][2];
inline constexpr i32 history_class[8] = {0, 0, 0, 1, 0, 2, 1, 3};
// Bonus and malus weights by min(depth / 4, 15).
extern const i32 history_bonus_weight[16];
extern const i32 history_malus_weight[16];

// check_reply_table[to of the checking move][king square][side in check].
extern u32 check_reply_table[64][64][2];

// Capture statistics, one common index (see CaptureStatIndex).
inline constexpr i32 CAPTURE_STAT_SIZE = 1 << 19;
extern i32 capture_stamp[CAPTURE_STAT_SIZE];
extern i32 capture_sum[CAPTURE_STAT_SIZE];
extern i32 capture_count[CAPTURE_STAT_SIZE];

// Captured << 3 | Piece | To << 6 | From << 12 | side << 18; side = capturing colour.
inline constexpr i32 CaptureStatIndex(Move move, i32 side) {
  return i32(MoveCaptured(move) << 3 | MovePiece(move) | MoveTo(move) << 6 | MoveFrom(move) << 12 |
             (side & 1) << 18);
}

// A stamp holds hash_generation as a signed 16-bit value; compare stamps
// through this too.
inline constexpr i32 CaptureStampOf(i32 generation) { return i16(generation); }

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
