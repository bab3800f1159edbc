/*
 * Defines the input-end flag and InputArrived's countdown; starting at 1024, the first look comes
 * on the 1025th call.
 */
#include "search/input_hook.h"

i32 input_ended;
i32 input_look_countdown = INPUT_LOOK_NODES;
