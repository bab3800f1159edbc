/*
 * Defines the shared move list, empty at start, with no saved root moves.
 */
#include "board/movelist.h"

ScoredMove move_list[MOVE_LIST_SIZE];
i32 move_count = 0;
i32 saved_root_end = SAVED_ROOT_START;
