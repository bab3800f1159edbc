// The opening book as the rest of the engine sees it.
#pragma once
#include <cstdio>
#include "board/types.h"

inline constexpr const char* DEFAULT_BOOK_NAME = "Book.vnl";

extern i32 book_loaded;   // an opening book is open
extern FILE* book_file;   // the open book, null when none
extern i32 book_learned;  // the current game has been learned into the book

// Opens the book at path (closing an open one first) and reads its header;
// reports a book that cannot be opened or has an unsupported version.
void OpenBook(const char* path);
void CloseBook();

// The book move for the position on the board, 0 when there is none.
Move ChooseBookMove();

// Prints the book moves of the position on the board.
void ListBookMoves();

// Learns the result of the game into the book (1 win, 0 loss, 2 draw).
void LearnBookFromGame(i32 result);
