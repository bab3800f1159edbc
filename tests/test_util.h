// Set-up shared by the unit tests: the start-up tables of the board, squares
// by name, the start position, moves as text and colour-mirrored positions.
#pragma once
#include <string>

#include "board/types.h"

inline constexpr const char* START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Zobrist keys, bit masks and attack tables; built on the first call only.
void InitBoardTestTables();

// Square of a name such as "e4".
inline i32 Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }

// Coordinate text of a move ("e2e4", "e7e8q").
std::string MoveText(Move m);

// FEN of a board given as 64 letters from a1 to h8 ('.' empty, "PNBRQK" white,
// "pnbrqk" black) with side to move, no castling, no en passant.
std::string BoardToFen(const std::string& board, i32 sideToMove);

// The same position with colours swapped and the board flipped top to bottom.
std::string MirrorFen(const std::string& fen);
