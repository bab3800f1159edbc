/*
 * Defines the last root score and its colour, both zero at start-up.
 */
#include "board/last_score.h"

i32 last_score = 0;
i32 last_score_side = 0;
