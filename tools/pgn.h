// Reader of PGN game files for the development tools: plays every game
// through (a new game each, FEN tags honoured), resolves its Standard
// Algebraic Notation moves against the legal moves and, after captures, writes
// evaluation statistics rows (pgneval) or counts tuning hits (tuning passes).
#pragma once
#include <cstdio>

#include "board/types.h"

// Progress report interval; the reader stops at the first report after more
// than PGN_STOP_GAMES games (that is after 10100 games).
inline constexpr i32 PGN_REPORT_GAMES = 100;
inline constexpr i32 PGN_STOP_GAMES = 10000;
// Longest move token accepted (characters); a longer one ends the process.
inline constexpr i32 SAN_TOKEN_MAX = 14;
// Characters of a tag name and a tag value kept; the rest is skipped.
inline constexpr i32 PGN_TAG_NAME_MAX = 32;
inline constexpr i32 PGN_TAG_VALUE_MAX = 511;
// The game file of "pgneval".
inline constexpr const char* PGNEVAL_FILE = "c:\\work\\source.pgn";
// Statistics rows are appended here.
inline constexpr const char* PGN_STATS_FILE = "c:\\work\\my_eval.csv";
// Rows come only from this game ply on (the game's first position is ply 0).
inline constexpr i32 PGN_STATS_FIRST_PLY = 12;

// pgn_result values.
enum : i32 { PGN_RESULT_NONE = 0, PGN_RESULT_WHITE = 1, PGN_RESULT_BLACK = 2, PGN_RESULT_DRAW = 3 };

extern i32 pgn_ply_count;  // PlyCount tag of the current game, 0 without one
extern i32 pgn_result;     // PGN_RESULT_* of the current game
extern i32 pgn_error;      // a move of the current game was not understood: the rest is skipped
extern char san_token[SAN_TOKEN_MAX + 2];
// Tuning score: qualifying positions whose static score has the sign of the
// game's outcome for the side to move (won > 0, lost < 0, drawn = 0).
extern i32 pgn_hits;
// Qualifying positions met by the last run (rows written or positions scored).
extern i32 pgn_positions;
// Set by the tuner: qualifying positions count hits and write no rows.
extern i32 pgn_tuning_pass;

// Plays through the games of the file. Returns 1 when the file was read, 0
// when it could not be opened ("Error opening file %s..." is printed).
i32 EvaluatePgnFile(const char* path);

// Resolves san_token in the position on the board, may append a statistics
// row (or count a hit), and plays the move.
void PgnPlayMove();

// The legal move that the SAN token means in the position on the board, or 0
// when none does; *ambiguous is set when several do (the last is returned).
u32 ResolveSanMove(const char* token, i32* ambiguous);
