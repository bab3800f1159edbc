// Tuning of the named evaluation weights against a game collection.
#pragma once
#include "board/types.h"

// The game file of "selftest" and "tunenew".
inline constexpr const char* TUNING_FILE = "c:\\work\\chess\\vornalith\\release\\source.pgn";
// Rounds of "tunenew" over the named weights.
inline constexpr i32 TUNING_ROUNDS = 1000;
inline constexpr const char* TUNE_LOG_FILE = "tune.log";
// Every value a trial gives a tuned weight stays within +-TUNE_WEIGHT_LIMIT:
// four tuned coefficients are multiplied together in the supported-passer
// term, and 200^4 still fits a 32-bit product (the defaults stay below 80).
inline constexpr i32 TUNE_WEIGHT_LIMIT = 200;

// Set by ComputeTuningScore: its game file could be read.
extern i32 tuning_file_read;

// Rebuilds the tables derived from the weights, clears the search tables,
// reads the game file without writing statistics rows and returns the score
// collected (pgn_hits).
i32 ComputeTuningScore(const char* path);

// After ComputeTuningScore: whether the run can steer a tuning (its file was
// read and held a qualifying position); prints why not otherwise.
bool TuningScoreUsable(const char* path);

// Tries a few random steps of *weight within the limit, keeps the value of the
// best score that beat bestScore (or the old value) and returns the best score;
// each improvement is appended to "tune.log". The derived tables are rebuilt
// for the kept value. A "quit" line waiting between two trials ends the process.
i32 TuneWeight(i32* weight, const char* name, i32 bestScore);

// Console "tunenew": TUNING_ROUNDS rounds of TuneWeight over every named
// weight against TUNING_FILE; nothing when that file gives no usable score.
void TuneCommand();
