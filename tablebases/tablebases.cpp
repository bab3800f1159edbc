/*
 * Defines the two tablebase globals the header declares.
 */
#include "tablebases/tablebases.h"

i32 egtb_pieces;
i32 egtb_memory;
