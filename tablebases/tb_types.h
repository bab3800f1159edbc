// Types shared by the tablebase probe and the index functions.
#pragma once
#include "board/types.h"

// The squares (a1 = 0 .. h8 = 63, board coordinates) of one colour's men:
// slots 0-2 pawns, 3-5 knights, 6-8 bishops, 9-11 rooks, 12-14 queens, 15 the
// king. Men of one kind fill their slots from the first, lowest square first;
// slots of men the position lacks are not set and not read.
struct TbSquareList {
  u32 Sq[16];
};

inline constexpr i32 TB_SLOT_PAWN = 0;
inline constexpr i32 TB_SLOT_KNIGHT = 3;
inline constexpr i32 TB_SLOT_BISHOP = 6;
inline constexpr i32 TB_SLOT_ROOK = 9;
inline constexpr i32 TB_SLOT_QUEEN = 12;
inline constexpr i32 TB_SLOT_KING = 15;

// Index of a position in one table side's file. first is the list of the side
// named first in the table's name, second the other; epSquare is the square a
// pawn just passed over with a double step, or NO_EP_SQUARE; flip 1 means the
// first-named side is BLACK on the board (squares are mirrored by ranks).
using IndexFn = u64 (*)(const TbSquareList* first, const TbSquareList* second, u32 epSquare, i32 flip);

inline constexpr u32 NO_EP_SQUARE = 127;
inline constexpr i32 TB_NO_VALUE = 32767;  // no table, no block or no value in the entry
