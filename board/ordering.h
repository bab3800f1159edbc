// Ordering scores of captures, promotions and evasions.
#pragma once
#include "board/types.h"

extern const i32 order_value[8];
extern const i32 capture_success_bonus[17];

inline constexpr i32 EVASION_CAPTURE_LIFT = 536870912;  // 2^29

// Score of a capture or promotion (100901 for quiet moves and en passant).
// May restart the capture statistics of the move for the current search.
i32 CaptureOrderScore(u32 move);
// Score of a move in an evasion list.
i32 MoveOrderScore(u32 move);
