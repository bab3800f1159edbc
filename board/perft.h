// Move-generator counts and the console listing of a part of the move list.
#pragma once
#include "board/types.h"

extern u64 perft_nodes;

// Largest depth whose levels fit in move_list above move_count and in
// game_history above game_ply.
i32 MaxPerftDepth();
// Adds the number of legal move sequences of length depth to perft_nodes.
// A depth below 1 or above MaxPerftDepth() counts nothing.
void Perft(i32 depth);
// Console "perft <depth>": times Perft and prints the count, or refuses a
// depth out of range with a message.
void PerftCommand(i32 depth);
// Prints "%s (%d); " for each element of move_list[start .. end - 1], then a line feed.
void PrintMoveList(i32 start, i32 end);
