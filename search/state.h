// Search state shared by the command layer, the engine's turn, the root search
// and the node search: clock and limits, pondering flags, root-search values,
// counters and the result histories. Plain globals that live for the whole run.
// Times are centiseconds, scores centipawns from the side to move's view unless
// said otherwise, moves are Move words (0 = none).
//
// Some of this state is defined next to the code that owns it and is only
// gathered here:
//  - search/game_state.h: force_mode, post, ponder, engine_side, time_left,
//    moves_to_go, my_increment, move_time, max_depth, mate_in, node_limit,
//    uci_mode, fritz_mode (the mode flags and limits the commands set);
//  - board/last_score.h: last_score, last_score_side;
//  - eval/evaluate.h: root_side, lazy_eval_lower, lazy_eval_upper;
//  - board/search_stack.h: ply, search_stack; board/movelist.h: move_list,
//    move_count, saved_root_end; search/tt.h: hash_used;
//    board/ordering_tables.h: hash_generation.
#pragma once
#include "board/last_score.h"
#include "board/types.h"
#include "search/game_state.h"

inline constexpr i32 ROOT_MOVES_SIZE = 256;   // root_scores / root_checks entries
inline constexpr i32 SEARCH_MOVES_SIZE = 512; // moves of a UCI "searchmoves" list
inline constexpr i32 RECENT_SLOTS = 10;       // result histories, slot 9 newest

// The maxDepth argument that marks the timed search (time checks in Search).
inline constexpr i32 TIMED_SEARCH_KIND = 999;
// time_left of a UCI "go infinite".
inline constexpr i32 INFINITE_TIME_LEFT = 999999999;

// ---- Set by the engine's turn for the search.
extern i32 start_time;          // cs at the start of the current pass (or of pondering)
extern i32 target_time;         // planned time of the move; Search stretches it
extern i32 max_time;            // hard limit of the move
extern i32 poll_interval;       // nodes between two input and time checks: 5000, 20000, 50000
extern i32 stop_search;         // the running search must stop; sticky until the root sees it
extern i32 new_game_requested;  // "new" arrived during the search
extern i32 pondering;           // the running search ponders on predicted_move
extern i32 ponder_move_search;  // the short search for a move to ponder on runs
extern i32 ponder_miss;         // pondering ended other than by a ponder hit
extern u32 ponder_reply;        // opponent's move that arrived while pondering
extern u32 predicted_move;      // the move pondered on
extern u32 ponder_move;         // expected reply to the best move (after "bestmove")
extern i32 ponder_search;       // a UCI "go ponder" runs: no time checks until "ponderhit"
extern u32 last_best_move;      // best move of the last UCI search
extern i32 moves_out_of_book;   // 0 after a book move, + 1 after every other search

// Result histories of the engine's moves (slot 9 newest, two plies apart).
extern u64 recent_keys[RECENT_SLOTS];       // HashKey right after the engine's move
extern i32 recent_scores[RECENT_SLOTS];     // root score of that search, engine's view
extern i32 recent_book_moves[RECENT_SLOTS]; // 1 when the move came from the book

// ---- Root search.
extern i32 iteration_depth;           // running iteration d; printed as d + 1
extern i32 sel_depth;                 // deepest ply reached; d + 1 at each iteration start
extern u64 nodes;                     // nodes of this search (64 bits: never wraps)
extern i32 root_game_ply;             // game_ply at the root
extern i32 search_kind;               // the maxDepth argument; TIMED_SEARCH_KIND = timed
extern i32 root_move_count;           // root moves after PrepareRootMoves
extern i32 root_move_index;           // root move being searched
extern i32 past_first_root_move;      // 1 while a root move other than the first is searched
extern i32 root_scores[ROOT_MOVES_SIZE];  // [0] best score (root side's view), others bounds
extern i32 root_score_bound;          // bound of root_scores[0]: BOUND_EXACT, _UPPER or _LOWER
extern i32 root_checks[ROOT_MOVES_SIZE];  // 1 when the root move gives check
extern i32 root_material_balance;     // material balance the lazy window was built from
extern u64 tb_hits;                   // tablebase hits of this search
extern i32 poll_countdown;            // nodes to the next input and time check
extern i32 info_countdown;            // polls to the next UCI "info nps" line
extern i32 book_move_played;          // 1 when this search returned a book move
extern u32 recapture_move;            // root move answering a capture; eases the time check

// ---- Commands.
extern u32 search_moves[SEARCH_MOVES_SIZE];  // UCI "searchmoves"
extern i32 search_moves_count;               // 0 = every move allowed
extern i32 undo_requested;                   // "undo" arrived during analysis
extern i32 exit_analyze;                     // "exit" arrived during analysis

// ---- Node search.
extern i32 excluded_search;  // 1 while the singular test runs

// State of the turn and the search that is not a setting, as at start-up: no
// stop request, no pondering, no last best move, no moves out of book; node,
// hit and depth counters, the root list, the move list and ply at zero.
void ResetSearchState();
