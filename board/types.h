// Basic types shared by every subsystem: colours, squares, piece types, moves, scores.
#pragma once
#include "base/ints.h"

enum : i32 { WHITE = 0, BLACK = 1 };
inline constexpr i32 ChangeSide(i32 side) { return side ^ 1; }

// a1 = 0, b1 = 1 .. h8 = 63
using Square = i32;

// Bit 2 marks a slider; among sliders bit 0 an orthogonal, bit 1 a diagonal mover.
enum : i32 { PIECE_NONE = 0, KING = 1, KNIGHT = 2, PAWN = 3, ROOK = 5, BISHOP = 6, QUEEN = 7 };
inline constexpr char PIECE_LETTERS[] = ".KNP?RBQ";

// from 0-5, to 6-11, moving type 12-14, captured type 15-17, promotion type 18-20; 0 = no move
using Move = u32;
inline constexpr i32 MoveFrom(Move m) { return m & 63; }
inline constexpr i32 MoveTo(Move m) { return (m >> 6) & 63; }
inline constexpr i32 MovePiece(Move m) { return (m >> 12) & 7; }
inline constexpr i32 MoveCaptured(Move m) { return (m >> 15) & 7; }
inline constexpr i32 MovePromotion(Move m) { return (m >> 18) & 7; }
inline constexpr Move MakeMove(i32 from, i32 to, i32 piece, i32 captured = PIECE_NONE, i32 promotion = PIECE_NONE) {
  return Move(from | (to << 6) | (piece << 12) | (captured << 15) | (promotion << 18));
}

struct ScoredMove {
  Move move;
  i32 score;
};

inline constexpr i32 INFINITE_SCORE = 32700;
inline constexpr i32 MATE_THRESHOLD = 31000;
inline constexpr i32 ONE_PLY = 4;

inline constexpr u64 SquareBit(i32 sq) { return u64(1) << sq; }
inline constexpr i32 FileOf(i32 sq) { return sq & 7; }
inline constexpr i32 RankOf(i32 sq) { return sq >> 3; }
