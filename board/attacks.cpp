// Attack and check tests: table lookups on the rotated line occupancies.
#include "board/attacks.h"

#include "board/bitboards.h"
#include "board/makemove.h"

static inline u64 Occupied() { return thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK]; }

// A ±7 step runs along a line of constant file + rank, which DiagOccupancy indexes, and a ±9 step
// along constant file - rank. The set spans both directions from square, each up to its first
// blocker.
u64 LineAttacksForDirection(i32 square, i32 direction) {
  switch (direction) {
    case 1: case -1: return RankAttacks(square);
    case 8: case -8: return FileAttacks(square);
    case 7: case -7: return DiagAttacks(square);
    case 9: case -9: return AntiDiagAttacks(square);
    default: return 0;
  }
}

static inline i32 RayIndex(i32 direction) {
  switch (direction) {
    case -9: return RAY_SW;
    case -8: return RAY_S;
    case -7: return RAY_SE;
    case -1: return RAY_W;
    case 1: return RAY_E;
    case 7: return RAY_NW;
    case 8: return RAY_N;
    case 9: return RAY_NE;
    default: return -1;
  }
}

// Masking the two-way line set with the empty-board ray keeps only the side the step points to,
// e.g. from d1 with +8 the d-file squares up to the first occupied one.
u64 SliderAttackInDirection(i32 square, i32 direction) {
  i32 ray = RayIndex(direction);
  if (ray < 0) return 0;
  return LineAttacksForDirection(square, direction) & ray_table[ray][square];
}

u64 PieceAttacks(i32 square, i32 side, i32 pieceType) {
  switch (pieceType) {
    case KING: return king_attacks[square];
    case KNIGHT: return knight_attacks[square];
    case PAWN: return pawn_attacks[side ? BLACK : WHITE][square];
    case ROOK: return RookAttacks(square);
    case BISHOP: return BishopAttacks(square);
    case QUEEN: return QueenAttacks(square);
    default: return 0;
  }
}

int IsSquareAttacked(i32 byColour, i32 square) {
  const i32 c = byColour ? BLACK : WHITE;
  const ThreadBoard& b = thread_board;
  // A pawn of colour c attacks square exactly where a pawn of the other colour standing on square
  // would capture, hence row c ^ 1.
  if (b.PieceBB[PAWN][c] & pawn_attacks[c ^ 1][square]) return 1;
  if (b.PieceBB[KNIGHT][c] & knight_attacks[square]) return 1;
  if (b.PieceBB[KING][c] & king_attacks[square]) return 1;
  const u64 ortho = b.OrthoSliders & b.ColourPieces[c];
  // The empty-board ray test is a cheap filter: the occupancy lookup runs only when such a slider
  // shares a line with square.
  if ((ortho & rook_rays[square]) && (ortho & RookAttacks(square))) return 1;
  const u64 diag = b.DiagSliders & b.ColourPieces[c];
  if ((diag & bishop_rays[square]) && (diag & BishopAttacks(square))) return 1;
  return 0;
}

// Sliders of side that move along the line of direction.
static inline u64 LineSliders(i32 side, i32 direction) {
  const i32 d = direction < 0 ? -direction : direction;
  const u64 sliders = (d == 1 || d == 8) ? thread_board.OrthoSliders : thread_board.DiagSliders;
  return sliders & thread_board.ColourPieces[side];
}

int GivesDiscoveredCheck(Move move) {
  const i32 side = thread_board.SideToMove;
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 king = thread_board.KingSq[side ^ 1];
  const i32 d = direction_table[king][from];  // step from the from-square toward the king
  // Zero means from is on no line through the king.
  if (d == 0) return 0;
  const i32 along = direction_table[from][to];
  if (along == d || along == -d) return 0;  // stays on the line through the king
  // From is still occupied here, so the king side of this set stops at the king, and any own
  // slider in it is the first man on the far side.
  const u64 line = LineAttacksForDirection(from, d);
  if (!(line & SquareBit(king))) return 0;
  return (line & LineSliders(side, d)) ? 1 : 0;
}

int GivesCheck(Move move) {
  const i32 side = thread_board.SideToMove;
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 piece = MovePiece(move), promotion = MovePromotion(move);
  const u64 enemyKing = thread_board.PieceBB[KING][side ^ 1];

  if (piece == KING) {
    if (to - from != 2 && from - to != 2) return GivesDiscoveredCheck(move);
    // Castling: the rook lands beside the king's destination.
    const i32 rookSq = FileOf(to) == 2 ? to + 1 : to - 1;
    // A king landing on file 2 castled long, so the rook lands at to + 1; otherwise it lands at to
    // - 1.
    if (enemyKing & RookAttacks(rookSq)) return 1;
    // The rook also sees along the rank through the square the king leaves.
    const i32 other = thread_board.KingSq[side ^ 1];
    // The pre-move occupancy still has the king on from, so the rook's view along the rank is
    // checked by hand: king e1 to g1, rook on f1, enemy king on b1 with c1 and d1 empty gives
    // check.
    if (RankOf(other) == RankOf(from) && !(between_table[other][from] & ~SquareBit(other) & Occupied()))
      return 1;
    return 0;
  }

  if (promotion) {
    if (enemyKing & PieceAttacks(to, side, promotion)) return 1;
    // The new piece looks back through the square the pawn leaves.
    const i32 back = direction_table[from][to];
    // back is the step from to toward from. For g7xh8 it is -9, so the queen's reach from g7 over
    // f6, e5 and onward counts as seen from h8 through the emptied g7.
    if (enemyKing & PieceAttacks(from, side, promotion) & SliderAttackInDirection(from, back)) return 1;
    return GivesDiscoveredCheck(move);
  }

  if (enemyKing & PieceAttacks(to, side, piece)) return 1;
  if (piece == PAWN && MoveCaptured(move) == PIECE_NONE && FileOf(from) != FileOf(to)) {
    // En passant removes two men from their lines: play it to see.
    make_move(move, 1);
    // make_move has flipped SideToMove, so ^ 1 gives the side that just moved.
    const i32 mover = thread_board.SideToMove ^ 1;
    const int check = IsSquareAttacked(mover, thread_board.KingSq[mover ^ 1]);
    unmake_move();
    return check;
  }
  return GivesDiscoveredCheck(move);
}
