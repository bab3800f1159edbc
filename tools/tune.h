// Tuning of the named evaluation weights against a game collection.
#pragma once
#include "board/types.h"

inline constexpr const char* TUNE_LOG_FILE = "tune.log";

// Set by ComputeTuningScore: its game file could be read.
extern i32 tuning_file_read;

// Rebuilds the tables derived from the weights, clears the search tables,
// reads the game file and returns the score collected (pgn_hits).
i32 ComputeTuningScore(const char* path);

// Tries a few random steps of *weight, keeps the best value and returns the
// best score; successes are appended to "tune.log". Stops trying as soon as
// the game file cannot be read.
i32 TuneWeight(i32* weight, const char* name, i32 bestScore);
