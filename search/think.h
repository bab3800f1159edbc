// The engine's turn: time allocation, the search, the final line, book
// learning, playing and printing the move, the result histories, resignation,
// position learning and pondering on the opponent's time.
#pragma once
#include "board/types.h"

// Limits without a clock.
inline constexpr i32 UNLIMITED_TIME = 9999999;
// Time a search may use at least (centiseconds) and the most moves ahead a
// control is spread over.
inline constexpr i32 MIN_ALLOCATION = 5;
inline constexpr i32 MAX_MOVES_AHEAD = 30;
// Node counts between two input and time checks, and the targets (cs) from
// which the longer ones apply.
inline constexpr i32 POLL_SHORT = 5000;
inline constexpr i32 POLL_MEDIUM = 20000;
inline constexpr i32 POLL_LONG = 50000;
inline constexpr i32 POLL_MEDIUM_FROM = 101;
inline constexpr i32 POLL_LONG_FROM = 301;

// What the time allocation reads (all times in centiseconds). timeScale is the
// material-table factor in 1/256, or -1 when the position has no entry.
struct ClockInput {
  i32 TimeLeft;
  i32 Increment;
  i32 MovesToGo;
  i32 MoveTime;
  i32 GamePly;
  i32 UciMode;
  i32 MovesOutOfBook;
  i32 TimeScale;
};

struct TimeAllocation {
  i32 TargetTime;
  i32 MaxTime;
  i32 PollInterval;
};

// The planned and the hard limit of a move and the poll interval for a clock
// (TimeLeft not -1).
TimeAllocation AllocateTime(const ClockInput& clock);

// Sets target_time, max_time and poll_interval from the clock that holds now:
// the engine's own clock, or no limits when time_left is -1. Called at the
// start of each pass of the turn and again on a ponder hit, so that a search
// that goes on after the hit is limited by the clock of that moment.
void SetTimeLimits();

// 1 when the last resign_times engine moves of this game (after the move just
// played) all scored below -resign_value.
i32 ShouldResign();

// Slots 0 to 8 of the result histories: key 0, score 100, book flag 1.
void ClearScoreHistory();

// The engine moves in the current position (its side must be to move).
void ThinkAndMove();

// "bestmove"; with withPonder (the move has been played) the expected reply
// follows when it is legal after the move.
void PrintBestMove(u32 best, i32 withPonder);
