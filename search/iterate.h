// One search of the position on the board: a book move when allowed, else the
// root list and iterative deepening with aspiration windows at the root. The
// result lies in move_list[0] (best move), root_scores[0], move_count,
// iteration_depth, nodes and book_move_played.
#pragma once
#include "board/types.h"

// Iterations stop at this one at the latest.
inline constexpr i32 LAST_ITERATION = 98;
// iteration_depth after a search that ran into that limit: the loop takes
// the next iteration's number before it sees the limit.
inline constexpr i32 DEEPEST_ITERATION_DEPTH = LAST_ITERATION + 1;
// Aspiration window of the first root move, widened by doubling on a fail low.
inline constexpr i32 ASPIRATION_DELTA = 20;
// Windows of the re-searches after a fail high: first move, other moves.
inline constexpr i32 FIRST_MOVE_RESEARCH_WINDOW = 120;
inline constexpr i32 OTHER_MOVE_RESEARCH_WINDOW = 20;
// From these scores on a fail high is re-searched with the window open upward.
inline constexpr i32 FIRST_MOVE_MATE_RESEARCH = 32580;
inline constexpr i32 OTHER_MOVE_MATE_RESEARCH = 32680;
// Depth (quarter plies) from which null-window root replies get the reduced test.
inline constexpr i32 ROOT_REDUCED_TEST_DEPTH = 20;
// Microseconds the finished-search wait sleeps when no input waits.
inline constexpr i32 FINISHED_WAIT_SLEEP_US = 1000;

// Margins of the reduced test, by min(depth / 4, 15) and min(root index, 7).
extern const i32 root_margin_table[16];
extern const i32 root_index_margin[8];

// 1 when the side to move has no (allowed) move and the game is over (the
// result line has been printed), else 0. maxDepth 999 is the timed search;
// useBook 1 allows a book move.
i32 IterativeDeepening(i32 maxDepth, i32 useBook);

// Aspiration window of the first root move (root side's view) around best,
// the score of the pass before, after failLows fail lows in this iteration:
// best +- ASPIRATION_DELTA at first, then best - delta .. best. After the
// second fail low in a row, or when best - delta would pass the mate
// threshold, the lower side is open, so that a falling score is never walked
// down step by step into scores that read as mates.
void AspirationWindow(i32 best, i32 delta, i32 failLows, i32* lo, i32* hi);

// Lazy-evaluation window around root_scores[0] and the material balance of
// the position on the board, widening with the iteration.
void SetEvalWindow(i32 iteration);

// Search of the position after a root move (on the board, ply 1) for the
// replying side: window and result in its view, depth in quarter plies.
i32 SearchRootReply(i32 alpha, i32 beta, i32 depth);

// Start of a search: a new table generation, cleared node, hit and table-use
// counts, the root side and ply, the poll and info countdowns, an empty list.
void StartSearchCounters(i32 maxDepth);
// The selective depth of a search that runs no iteration (a single root
// move): nothing was searched. iteration_depth keeps the root's preset.
void NoSearchSelectiveDepth();

// Root move i is made with its check flags (ply 0 to 1; UnmakeSearchMove
// takes it back); returns its depth in quarter plies for iteration d.
i32 MakeRootMove(i32 i, i32 d);

// The book move as played: a pawn move to the last rank becomes a queen
// promotion; 0 when the move is not legal in the position on the board.
u32 AcceptBookMove(u32 bookMove);

// While a ponder search (xboard or UCI) has nothing left to do, hands input to
// CheckInput until a line stops the search or ends the pondering.
void WaitWhilePondering();
