/*
 * Builds exact legal move lists. Captures, promotion pushes and quiet moves are generated
 * pseudo-legally, then each is made and taken back on the board, and only moves that leave the
 * mover's king unattacked are compacted to the front. IsLegalMove builds its list in the scratch
 * area and then restores move_count.
 */
#include "board/legal.h"

#include "board/attacks.h"
#include "board/board.h"
#include "board/gen_captures.h"
#include "board/gen_quiet.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/search_stack.h"

// Ply slot of the search stack used while the legal list is built.
inline constexpr i32 LEGAL_LIST_PLY = 160;

void GenerateLegalMoves(i32 startIndex) {
  move_count = startIndex;
  const i32 savedPly = ply;
  ply = LEGAL_LIST_PLY;
  const i32 side = thread_board.SideToMove;
  const i32 inCheck = IsSquareAttacked(ChangeSide(side), thread_board.KingSq[side]);
  search_stack[LEGAL_LIST_PLY].InCheck = inCheck;

  // Every candidate is tried on the board, which needs one free history entry.
  if (game_ply >= GAME_HISTORY_SIZE) {
    // On this early exit the list is empty, with move_count left at startIndex.
    ply = savedPly;
    return;
  }

  GenerateCaptures(thread_board.ColourPieces[ChangeSide(side)]);
  GeneratePromotionPushes();
  GenerateQuietMoves(1);

  const i32 end = move_count;
  i32 kept = startIndex;
  for (i32 i = startIndex; i < end; i++) {
    const u32 move = move_list[i].move;
    const i32 from = MoveFrom(move), to = MoveTo(move);
    // Castling out of check is dropped without trying it, because the test after the move only
    // looks at the king's arrival square.
    if (MovePiece(move) == KING && (to - from == 2 || from - to == 2) && inCheck) continue;
    make_move(move, 1);
    // After make_move, SideToMove is the opponent, so this asks whether the opponent attacks the
    // mover's king.
    const bool legal = !IsSquareAttacked(thread_board.SideToMove, thread_board.KingSq[side]);
    unmake_move();
    if (legal) move_list[kept++] = move_list[i];
  }
  move_count = kept;
  ply = savedPly;
}

i32 IsLegalMove(u32 move) {
  const i32 savedCount = move_count;
  GenerateLegalMoves(SCRATCH_LIST_START);
  i32 found = 0;
  for (i32 i = SCRATCH_LIST_START; i < move_count; i++) {
    if (move_list[i].move == move && MoveCaptured(move) != KING) {
      found = 1;
      break;
    }
  }
  move_count = savedCount;
  return found;
}
