// Absolute pins against the king of the side to move.
#pragma once
#include "board/types.h"

// 1 when square lies between the own king and an enemy slider of the kind
// that moves along that line with nothing else in between.
int IsPinned(i32 square);

// 1 when the man on the move's from-square is pinned and the move leaves the
// pin line. King moves give 0; en passant's double uncovering is not seen.
int MoveBreaksPin(Move move);
