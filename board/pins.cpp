// Absolute pins against the king of the side to move.
#include "board/pins.h"

#include "board/attacks.h"
#include "board/bitboards.h"

// The man on square is pinned when the line set of square toward the own king
// reaches the king on one side and an enemy slider of that line on the other.
static int PinnedOnLine(i32 square, i32 direction) {
  const i32 side = thread_board.SideToMove;
  const u64 line = LineAttacksForDirection(square, direction);
  if (!(line & thread_board.PieceBB[KING][side])) return 0;
  const i32 d = direction < 0 ? -direction : direction;
  const u64 sliders = (d == 1 || d == 8) ? thread_board.OrthoSliders : thread_board.DiagSliders;
  return (line & sliders & thread_board.ColourPieces[side ^ 1]) ? 1 : 0;
}

int IsPinned(i32 square) {
  const i32 king = thread_board.KingSq[thread_board.SideToMove];
  const i32 d = direction_table[king][square];
  if (d == 0) return 0;
  return PinnedOnLine(square, d);
}

int MoveBreaksPin(Move move) {
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 king = thread_board.KingSq[thread_board.SideToMove];
  const i32 d = direction_table[king][from];
  if (d == 0) return 0;
  const i32 along = direction_table[from][to];
  if (along == d || along == -d) return 0;
  return PinnedOnLine(from, d);
}
