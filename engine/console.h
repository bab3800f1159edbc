// Console commands for people and developers: help, listings, the evaluation
// print, tablebase status, perft and the root move list. The development
// tools hang on engine/tool_commands.h.
#pragma once
#include "board/types.h"

void HelpCommand();                      // "help": two pages with a pause
void EvaluationPrintCommand();           // "evl"
void BookMovesCommand();                 // "bkm"
void TablebaseStatusCommand();           // "egtbstat"
void CastlingFlagsCommand();             // "mvd"
void PerftConsoleCommand(i32 tokenCount);  // "perft [depth]"
void MovesCommand();                     // "moves": the root list with its ordering scores
