// The probe of the search: material lookup, index and entry conversion.
#pragma once
#include "board/types.h"

// The value of an entry of table id, side to move side (0 first-named side),
// or TB_NO_VALUE.
i32 ReadTableEntry(i32 id, i32 side, u64 index);
// The value of a stored byte entry.
i32 ByteEntryValue(i32 e);
// The search score of an entry value (not TB_NO_VALUE).
i32 TablebaseScore(i32 value);
// The en-passant square of the current position, or NO_EP_SQUARE.
u32 TablebaseEpSquare();
