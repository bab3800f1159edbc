// The move-ordering memories that the generators read: the two history
// tables, check replies and capture statistics. The search writes them; their
// update rules are in search/tables.h.
#pragma once
#include "board/types.h"

// + 1 per search, 0 after clearing. Stamps the transposition table's entries
// and the capture statistics, which the ordering of captures reads.
extern u16 hash_generation;

// history_table[selector][class][From + 64 * To][side]; values 0 .. 32700.
inline constexpr i32 HISTORY_MAX = 32700;
extern i32 history_table[2][4][4096][2];
inline constexpr i32 history_class[8] = {0, 0, 0, 1, 0, 2, 1, 3};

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

// Capture statistics count within one search: an entry stamped by another
// generation starts afresh (count and sum 0) under the stamp of generation.
inline void RefreshCaptureStamp(i32 index, i32 generation) {
  const i32 stamp = CaptureStampOf(generation);
  if (CaptureStampOf(capture_stamp[index]) == stamp) return;
  capture_count[index] = 0;
  capture_sum[index] = 0;
  capture_stamp[index] = stamp;
}
