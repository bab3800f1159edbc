// What the engine prints about a running search: the xboard/console thinking
// line and the UCI "info" lines, each with the principal variation walked
// through the transposition table. Every printer decides itself, from the node
// count, whether a line is due, and flushes after what it prints (PrintPv
// leaves the line end and the flush to its caller).
#pragma once
#include "board/types.h"

// Bound words of the UCI lines.
enum : i32 { BOUND_UPPER = 1, BOUND_LOWER = 2, BOUND_EXACT = 3 };

// Throttles: nodes a search runs before unforced lines appear, and the
// smallest step between two unforced "info depth" lines.
inline constexpr u64 THINKING_LINE_MIN_NODES = 100000;
inline constexpr u32 UCI_INFO_MIN_STEP = 30000;
inline constexpr u64 UCI_NPS_MIN_NODES = 200001;
inline constexpr u64 UCI_MULTIPV_MIN_NODES = 50000;
// Nodes that "info_countdown" spans: it counts polls, poll_interval nodes each.
inline constexpr i32 INFO_NPS_NODE_SPAN = 100000;
// Moves of a principal variation after the root move.
inline constexpr i32 PV_HASH_MOVES = 19;

// Node count when PrintUciInfo last printed; never reset between searches.
extern u64 last_info_nodes;

// Score as the xboard thinking line shows it: mates as sign(s) * (|s| + 67).
i32 XboardScore(i32 score);
// Writes the UCI score words ("cp 25 ", "mate 3 ", "mate -2 ") into buffer (24 chars).
char* UciScoreText(char* buffer, i32 score);

// Centiseconds since start_time.
i32 SearchElapsed();
// Nodes per second of this search, 0 before a centisecond has passed.
i64 SearchNps(i32 elapsed);
// Per mille of the transposition table taken this search.
i32 HashFull();

// " %s" per move: the root move rootIndex of move_list, then up to 19 moves of
// the transposition table. With rootIndex 0 the reply after the root move is
// recorded in ponder_move.
void PrintPv(i32 rootIndex);
// "depth score time nodes pv" when post is on (force 1 skips the node throttle).
void PrintThinking(i32 force);
// One "info depth" line; bound 1 upper, 2 lower, 3 exact; withPv 0 prints the
// move being searched instead of the PV.
void PrintUciInfo(i32 force, i32 bound, i32 withPv);
// One "info nps" line, once a search has run past the first 200000 nodes.
void PrintUciNps();
// One "info multipv" line per reported line; the bound word goes on line `line`.
void PrintUciMultiPv(i32 line, i32 bound);
