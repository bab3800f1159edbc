// Drawish endings with three pawns, no passer and equal piece material: the
// side with more pawns often cannot convert.
#pragma once
#include "board/types.h"

// The score (BLACK's view) scaled toward zero, or unchanged. Scaling rounds
// toward minus infinity (arithmetic shift).
i32 ScaleDrawishEnding(i32 score);
