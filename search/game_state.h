// Game and mode state that the console, xboard and UCI commands set and the
// engine's turn reads. Times are in centiseconds, depths in plies.
#pragma once
#include "board/types.h"

inline constexpr i32 NO_DEPTH_LIMIT = 998;

extern i32 force_mode;    // the engine does not answer moves with a search
extern i32 post;          // thinking lines are printed
extern i32 ponder;        // the engine ponders after its move in this game
extern i32 engine_side;   // colour the engine plays
extern i32 time_left;     // engine's clock; -1 no clock
extern i32 moves_to_go;   // moves to the next time control, 0 none
extern i32 my_increment;  // increment per move
extern i32 move_time;     // fixed time per move, 0 none
extern i32 max_depth;     // depth limit, NO_DEPTH_LIMIT none
extern i32 mate_in;       // mate search in moves, 0 none
extern i32 node_limit;    // node limit, 0 none
extern i32 uci_mode;      // UCI output and time rules
extern i32 fritz_mode;    // a new game keeps score, history and killers as in UCI mode
// The last position the interface set was refused (or its moves did not fit):
// the engine's turn answers no move until a position is accepted.
extern i32 position_refused;
