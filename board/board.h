// The one position record and its set-up from nothing.
#pragma once
#include "board/types.h"

// Centipawns added to Material (never for the king), indexed by piece type.
inline constexpr i32 piece_value[8] = {0, 10000, 300, 100, 0, 500, 300, 900};
// Units summed in PieceMaterial: knight 3, bishop 3, rook 5, queen 9.
inline constexpr i32 piece_units[8] = {0, 200, 3, 0, 0, 5, 3, 9};

// Material signature: a mixed-radix number over the counts of men, base 3
// for the non-pawn counts (0..2), base 9 for the pawn counts (0..8).
inline constexpr i32 MATERIAL_INDEX_NONE = 531441;
// Digit weight of one man, indexed [type][colour]; kings do not count.
inline constexpr i32 material_digit_weight[8][2] = {
    {0, 0}, {0, 0}, {729, 2187}, {6561, 59049}, {0, 0}, {9, 27}, {81, 243}, {1, 3}};

// Fields in this order; every redundant form is kept in step by AddPiece,
// make_move and unmake_move.
struct ThreadBoard {
  i32 HeavyUnits[2];          // rooks + 2 * queens
  i32 MinorCount[2];          // knights + bishops
  i32 PieceTotal;             // all men, kings and pawns included
  i32 CastlingFlags;          // 1 K, 2 Q, 4 k, 8 q
  i16 PstOpeningSum;          // black men added, white men subtracted
  i16 PstEndgameSum;
  i32 MaterialIndex;          // signature or MATERIAL_INDEX_NONE
  i32 FiftyCounter;           // half-moves since the last capture or pawn move
  i32 SideToMove;
  u64 ColourPieces[2];
  u64 PieceBB[8][2];          // [type][colour]
  u32 RankOccupancy[8];       // [rank], bit = file
  u32 FileOccupancy[8];       // [file], bit = rank
  u32 DiagOccupancy[16];      // [file + rank], bit = rank
  u32 AntiDiagOccupancy[16];  // [file - rank + 7], bit = rank
  i32 KingSq[2];
  u64 OrthoSliders;           // rooks and queens of both colours
  u64 DiagSliders;            // bishops and queens of both colours
  i32 PieceCount[8][2];       // kept for knights, pawns, rooks, bishops, queens
  u32 PieceOn[64];            // piece type per square, PIECE_NONE when empty
  u64 HashKey;                // piece keys of all men
  u64 PawnKey;                // piece keys of the pawns
  i32 Material[2];            // piece_value of the colour's men except the king
  i32 PieceMaterial[2];       // piece_units of knights, bishops, rooks, queens
};

extern ThreadBoard thread_board;

// Piece-square tables, index type * 128 + colour * 64 + square; both colour
// halves hold the owner's view. Zero until the evaluation fills them.
inline constexpr i32 PST_SIZE = 8 * 2 * 64;
extern i16 pst_opening[PST_SIZE];
extern i16 pst_endgame[PST_SIZE];
inline constexpr i32 PstIndex(i32 type, i32 colour, i32 sq) { return type * 128 + colour * 64 + sq; }

// Empties the record; SideToMove, CastlingFlags and KingSq are left as they are.
void ClearBoard();
// Puts a man of colour and type (1..7, not 4) on an empty square.
void AddPiece(i32 sq, i32 colour, i32 type);
