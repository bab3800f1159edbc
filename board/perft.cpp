#include "board/perft.h"

#include <cinttypes>
#include <cstdio>
#include <ctime>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/gen_captures.h"
#include "board/gen_quiet.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"

u64 perft_nodes = 0;

namespace {

// Most moves one man can have in a position (a queen in the centre of an
// empty board); a pawn has at most 12 (two capture-promotions and a push
// promotion, four each).
constexpr i32 MAX_MOVES_PER_MAN = 27;
// Castling and en passant on top of the men's moves.
constexpr i32 EXTRA_MOVES = 4;

i64 MonotonicMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return i64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void PerftLevel(i32 depth) {
  const i32 start = move_count;
  const i32 side = thread_board.SideToMove;
  GenerateCaptures(thread_board.ColourPieces[ChangeSide(side)]);
  GeneratePromotionPushes();
  for (i32 i = start; i < move_count; i++) {
    if (MoveCaptured(move_list[i].move) == KING) {  // the side that just moved left its king en prise
      move_count = start;
      return;
    }
  }
  GenerateQuietMoves(1);
  const bool inCheck = IsSquareAttacked(ChangeSide(side), thread_board.KingSq[side]) != 0;

  const i32 end = move_count;
  for (i32 i = start; i < end; i++) {
    const u32 move = move_list[i].move;
    const i32 from = MoveFrom(move), to = MoveTo(move);
    if (inCheck && MovePiece(move) == KING && (to - from == 2 || from - to == 2)) continue;
    make_move(move, 1);
    if (depth == 1) {
      if (!IsSquareAttacked(thread_board.SideToMove, thread_board.KingSq[side])) perft_nodes++;
    } else {
      PerftLevel(depth - 1);
    }
    unmake_move();
  }
  move_count = start;
}

}  // namespace

i32 MaxPerftDepth() {
  i32 men = PopCount(thread_board.ColourPieces[WHITE]);
  i32 blackMen = PopCount(thread_board.ColourPieces[BLACK]);
  if (blackMen > men) men = blackMen;
  const i32 perLevel = men * MAX_MOVES_PER_MAN + EXTRA_MOVES;  // men never grow in number
  i32 byList = (MOVE_LIST_SIZE - move_count) / perLevel;
  i32 byHistory = GAME_HISTORY_SIZE - game_ply;
  i32 limit = byList < byHistory ? byList : byHistory;
  return limit < 0 ? 0 : limit;
}

void Perft(i32 depth) {
  if (depth < 1 || depth > MaxPerftDepth()) return;
  PerftLevel(depth);
}

void PerftCommand(i32 depth) {
  move_count = 0;
  const i32 limit = MaxPerftDepth();
  if (depth < 1 || depth > limit) {
    printf("perft depth must be between 1 and %d\n", limit);
    fflush(stdout);
    return;
  }
  // Start timing at a tick of the clock.
  const i64 before = MonotonicMilliseconds();
  i64 t0;
  do t0 = MonotonicMilliseconds();
  while (t0 == before);
  perft_nodes = 0;
  Perft(depth);
  const i64 t1 = MonotonicMilliseconds();
  const float seconds = float(t1 - t0) / 1000.0f;
  printf("total moves = %" PRIu64 " time = %.2f\n", perft_nodes, double(seconds));
  fflush(stdout);
}

void PrintMoveList(i32 start, i32 end) {
  char text[16];
  for (i32 i = start; i < end; i++) printf("%s (%d); ", MoveToDebugText(text, move_list[i].move), move_list[i].score);
  printf("\n");
  fflush(stdout);
}
