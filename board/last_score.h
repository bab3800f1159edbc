// Root score of the last finished search and the colour it was found for.
// Belongs to the engine's turn; kept in this small file until that module
// defines it, because setting up a position resets it.
#pragma once
#include "board/types.h"

extern i32 last_score;
extern i32 last_score_side;
