/*
 * Defines the game and mode globals declared in game_state.h; each starts at zero.
 */
#include "search/game_state.h"

i32 force_mode;
i32 post;
i32 ponder;
i32 engine_side;
i32 time_left;
i32 moves_to_go;
i32 my_increment;
i32 move_time;
i32 max_depth;
i32 mate_in;
i32 node_limit;
i32 uci_mode;
i32 fritz_mode;
i32 position_refused;
