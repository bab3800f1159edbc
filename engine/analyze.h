// The xboard analysis mode: endless searches of the current position that
// take moves, a new game, a takeback and the end of the analysis.
#pragma once
#include "board/types.h"

// Set while AnalyzeLoop runs.
extern i32 analyzing;

// Runs the analysis until "exit" (or the end of input).
void AnalyzeLoop();
