// Start-up, the input loop and the exit of the process.
#pragma once
#include "board/types.h"

inline constexpr const char* BANNER = "Vornalith v1.70 [r2089/21.07.2014]";

// Every start-up step up to the input loop: settings, banner, tables,
// Vornalith.ini, allocation, book, settings dump, learning file, tablebases,
// new game.
void StartUp();

// Reads lines and hands each to ExecuteCommand; never returns. The end of
// standard input ends the process as a quit command does.
[[noreturn]] void RunInputLoop();

// Prints the settings in force and flushes.
void PrintSettings();

// Frees the tables, closes the book and the learning file, frees the token
// buffers and ends the process with exitCode. Prints nothing.
[[noreturn]] void FreeAllAndExit(i32 exitCode);
