// Colour-relative square helpers shared by the passed-pawn, race, recogniser and
// endgame-scaling code. "Ahead" is toward the colour's promotion rank.
#pragma once
#include "board/bitboards.h"
#include "board/board.h"
#include "eval/bitbases.h"

inline i32 AbsDiff(i32 a, i32 b) { return a > b ? a - b : b - a; }

// King distance: the larger of the file and rank differences.
inline i32 KingDistance(i32 a, i32 b) {
  i32 df = AbsDiff(FileOf(a), FileOf(b)), dr = AbsDiff(RankOf(a), RankOf(b));
  return df > dr ? df : dr;
}

// Rank counted from the colour's own first rank (0..7).
inline i32 RelativeRank(i32 colour, i32 sq) { return colour == WHITE ? RankOf(sq) : 7 - RankOf(sq); }
inline i32 ForwardStep(i32 colour) { return colour == WHITE ? 8 : -8; }
// Promotion square of a pawn of colour on sq's file.
inline i32 PromotionSquare(i32 colour, i32 sq) { return colour == WHITE ? 56 + FileOf(sq) : FileOf(sq); }

inline u64 FileSquares(i32 sq) { return file_squares_above[sq] | file_squares_below[sq] | SquareBit(sq); }
inline u64 FileAhead(i32 colour, i32 sq) { return colour == WHITE ? file_squares_above[sq] : file_squares_below[sq]; }
inline u64 FileBehind(i32 colour, i32 sq) { return colour == WHITE ? file_squares_below[sq] : file_squares_above[sq]; }
// The square's own file and its neighbours (two files on the edge).
inline u64 ThreeFiles(i32 sq) { return FileSquares(sq) | adjacent_files[sq]; }
// Three files on every rank above / below the square's rank.
inline u64 SpanAbove(i32 sq) { return ThreeFiles(sq) & ranks_above[sq]; }
inline u64 SpanBelow(i32 sq) { return ThreeFiles(sq) & ranks_below[sq]; }

// Index into a by-square table that is given for BLACK (WHITE reads 63 - sq).
inline i32 BlackTableIndex(i32 colour, i32 sq) { return colour == BLACK ? sq : 63 - sq; }

// Squares attacked by the colour's pawns.
inline u64 PawnAttackSet(i32 colour) {
  constexpr u64 FILE_A = 0x0101010101010101ull, FILE_H = 0x8080808080808080ull;
  u64 p = thread_board.PieceBB[PAWN][colour];
  if (colour == WHITE) return ((p & ~FILE_A) << 7) | ((p & ~FILE_H) << 9);
  return ((p & ~FILE_A) >> 9) | ((p & ~FILE_H) >> 7);
}

inline u64 AllPawns() { return thread_board.PieceBB[PAWN][WHITE] | thread_board.PieceBB[PAWN][BLACK]; }
inline u64 AllMen() { return thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK]; }

// Every pawn of colour has a man of either colour directly in front of it.
inline bool AllPawnsBlocked(i32 colour) {
  u64 pawns = thread_board.PieceBB[PAWN][colour];
  u64 fronts = colour == WHITE ? pawns << 8 : pawns >> 8;
  return (fronts & ~AllMen()) == 0;
}

// Every pawn of colour has a pawn of either colour directly in front of it (a
// pawn stopped by a king or a piece does not count).
inline bool AllPawnsBlockedByPawns(i32 colour) {
  u64 pawns = thread_board.PieceBB[PAWN][colour];
  u64 fronts = colour == WHITE ? pawns << 8 : pawns >> 8;
  return (fronts & ~AllPawns()) == 0;
}

// Pawn bitbase probes from the side of a pawn of colour: a BLACK pawn is looked
// up with every square turned (63 - s); the side-to-move argument is 0 when the
// pawn's colour is to move. exact is cleared when the result depends on the mover.
inline i32 PawnSideToMove(i32 colour) { return thread_board.SideToMove == colour ? 0 : 1; }
inline i32 PawnSideSquare(i32 colour, i32 sq) { return colour == WHITE ? sq : 63 - sq; }

inline int ProbePawnRun(i32 colour, i32 pawn, i32 ownKing, i32 otherKing, int* exact) {
  return ProbePawnBitbaseA(PawnSideToMove(colour), PawnSideSquare(colour, pawn), PawnSideSquare(colour, ownKing),
                           PawnSideSquare(colour, otherKing), exact);
}
inline int ProbeKpk(i32 colour, i32 pawn, i32 ownKing, i32 otherKing, int* exact) {
  return ProbePawnBitbaseB(PawnSideToMove(colour), PawnSideSquare(colour, pawn), PawnSideSquare(colour, ownKing),
                           PawnSideSquare(colour, otherKing), exact);
}
inline int ProbeFileRule(i32 colour, i32 pawn, i32 ownKing, i32 otherKing, int* exact) {
  return ProbePawnBitbaseFileRule(PawnSideToMove(colour), PawnSideSquare(colour, pawn),
                                  PawnSideSquare(colour, ownKing), PawnSideSquare(colour, otherKing), exact);
}
