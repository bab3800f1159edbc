// King shelter: a penalty index for the cover of each king and its value,
// weighted by the engine's personality settings.
#pragma once
#include "base/settings.h"
#include "board/types.h"

// Shelter value of the white (black) king: 0 or negative, negative bad for the
// king's colour. Sets shelter_penalty of the colour in thread_eval_info. The
// value is weighted in percent by the settings cowardice_half for the king of
// root_side and aggressivity_half for the other king.
i32 EvaluateKingShelterWhite();
i32 EvaluateKingShelterBlack();

// Highest shelter penalty index: shelter_table and shelter_mult_table have 64
// entries, so every stored penalty lies in 0..SHELTER_PENALTY_MAX.
inline constexpr i32 SHELTER_PENALTY_MAX = 63;

// Base penalty by the square of a white king (a black king on s reads 63 - s).
extern const i32 king_shelter_base[64];
// Shelter value by penalty index.
extern const i32 shelter_table[64];
