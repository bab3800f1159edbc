// The two 32-bit book keys of a position. A book file only matches the key
// tables it was made with.
#pragma once
#include "board/types.h"

// XORed into key A when BLACK is to move.
inline constexpr u32 BOOK_BLACK_TO_MOVE = 0x07D3ADEB;

// [colour][piece type][square]; rows of types 0 and 4 are never read.
extern u32 book_key_a[2][8][64];
extern u32 book_key_b[2][8][64];

// Fills the key tables; later calls do nothing.
void InitBookKeys();

// Keys A and B of the men on the board, without the side-to-move term.
void BookKey(u32* keyA, u32* keyB);
