// A new game from the start position, the xboard board editor and the board
// print for people.
#pragma once
#include "board/types.h"

// Start position, game history emptied, depth/time/mate limits and force mode
// reset; outside UCI and fritz mode also the history table, killers, last
// score and book-learning state.
void NewGame();

// The game in progress is abandoned ("reset", "ucinewgame"): when book
// learning is on, a book is open, the game is not learned yet, the engine's
// side (root_side) is not to move and a move was played, the last move is
// taken back and the game is learned into the book as a draw. withDrawScore:
// only when the last search scored exactly 0.
void LearnAbandonedGame(i32 withDrawScore);

// Clears the history table and killers; last score, moves out of book and the
// book-learning state start afresh, and the queue of position learning is
// emptied. The position is not touched.
void ResetGameMemory();

// Reads piece placements character by character from standard input up to
// ".", then derives the castling flags and starts a new game history.
void EditBoard();

// Eight rank lines, black men marked with "*".
void PrintBoard();

// The 8 low bits of value as "0"/"1", bit 0 first, no line end.
void PrintByteBits(i32 value);

// 1 when the position (on the board, with its history) is drawn by the fifty
// move rule, a third occurrence or insufficient material.
i32 IsGameDrawn();
