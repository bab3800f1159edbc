// Reader of PGN game files for the development tools: plays every game
// through (a new game each, FEN tags honoured) with its Standard Algebraic
// Notation moves resolved against the legal moves.
#pragma once
#include "board/types.h"

// Games read at most per run, and the progress report interval.
inline constexpr i32 PGN_MAX_GAMES = 10100;
inline constexpr i32 PGN_REPORT_GAMES = 100;
// Longest move token accepted (characters).
inline constexpr i32 SAN_TOKEN_MAX = 14;

// Tuning score collected while reading (no game adds to it yet).
extern i32 pgn_hits;

// Plays through the games of the file. Returns 1 when the file was read, 0
// when it could not be opened ("Error opening file %s..." is printed). A move
// token longer than SAN_TOKEN_MAX ends the process with code 2. Moves that
// would not fit into the game history end the game's moves.
i32 EvaluatePgnFile(const char* path);

// The legal move that the SAN token means in the position on the board, or 0
// (unknown or ambiguous: *ambiguous tells which; the last match is returned
// for an ambiguous token).
u32 ResolveSanMove(const char* token, i32* ambiguous);
