// Console commands for people and developers: help, listings, the evaluation
// print, tablebase status, perft, and the entries into the development tools.
#pragma once
#include "board/types.h"

// Fixed game files of the tools.
inline constexpr const char* PGNEVAL_FILE = "c:\\work\\source.pgn";
inline constexpr const char* TUNING_FILE = "c:\\work\\chess\\vornalith\\release\\source.pgn";
// Rounds of "tunenew" over the named weights.
inline constexpr i32 TUNING_ROUNDS = 1000;

void HelpCommand();                      // "help": two pages with a pause
void EvaluationPrintCommand();           // "evl"
void BookMovesCommand();                 // "bkm"
void TablebaseStatusCommand();           // "egtbstat"
void CastlingFlagsCommand();             // "mvd"
void PerftConsoleCommand(i32 tokenCount);  // "perft [depth]"
void TuneCommand();                      // "tunenew"
