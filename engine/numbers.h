// Numbers given with commands: read with saturation and capped to the range
// each setting can carry through the engine's arithmetic, so that no value a
// command can give overflows anywhere.
#pragma once
#include "board/types.h"
#include "search/game_state.h"
#include "search/state.h"

// Leading decimal number of text (blanks, an optional sign, digits; 0 when
// there is none), capped to [lo, hi].
i64 CappedNumber(const char* text, i64 lo, i64 hi);
// The same as an i32; a number beyond 32 bits saturates, so that an absurd
// value stays absurd.
inline i32 TokenInt(const char* token, i64 lo = INT32_MIN, i64 hi = INT32_MAX) { return i32(CappedNumber(token, lo, hi)); }

// Ranges of the command arguments.
inline constexpr i64 MAX_CLOCK_CENTISECONDS = INFINITE_TIME_LEFT - 1;  // below the "infinite" clock value
inline constexpr i64 MAX_COMMAND_SECONDS = MAX_CLOCK_CENTISECONDS / 100;  // "st", "level" increments
inline constexpr i64 MAX_COMMAND_MILLISECONDS = MAX_CLOCK_CENTISECONDS * 10;  // UCI times
inline constexpr i64 MAX_MOVES_TO_GO = 100000;            // moves of a time control
inline constexpr i64 MAX_DEPTH_ARGUMENT = NO_DEPTH_LIMIT;  // the "no depth limit" value
inline constexpr i64 MAX_MATE_MOVES = 500;                // beyond any mate the search can find
inline constexpr i64 MAX_NODE_LIMIT = INT32_MAX;
inline constexpr i64 MAX_PERFT_ARGUMENT = INT32_MAX;      // perft itself refuses what it cannot count
