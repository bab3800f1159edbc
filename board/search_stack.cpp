/*
 * Defines the search ply, starting at the root, and the zero-filled stack.
 */
#include "board/search_stack.h"

i32 ply = 0;
SearchStackEntry search_stack[SEARCH_STACK_SIZE];
