#include "board/ordering.h"

#include "board/board.h"
#include "board/exchange.h"
#include "board/makemove.h"
#include "board/ordering_tables.h"

const i32 order_value[8] = {0, 950, 300, 100, 0, 500, 300, 900};

// Ordering bonus of a capture that fails the exchange test, by its success
// rate in this search (0..256) >> 4.
const i32 capture_success_bonus[17] = {-128000, -64000, -32000, 0,     10000, 20000, 30000, 40000, 50000,
                                       50000,   50000,  50000,  50000, 50000, 50000, 50000, 50000};

i32 CaptureOrderScore(u32 move) {
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 piece = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  if (captured == PIECE_NONE && promotion == PIECE_NONE) return 100901;

  const i32 gain = 10 * order_value[captured] - order_value[piece];
  if (ExchangeIsNotLosing(to, from, piece, captured, promotion))
    return gain + (promotion != PIECE_NONE ? 108000 : 100000);

  // Losing by the exchange test: order by how often this capture has
  // succeeded in the current search.
  const i32 index = CaptureStatIndex(move, thread_board.SideToMove);
  RefreshCaptureStamp(index, hash_generation);
  i32 rate = 0;
  if (capture_count[index] > 8) {
    rate = capture_sum[index] * 256 / capture_count[index];
    if (rate < 0) rate = 0;
    if (rate > 256) rate = 256;  // the search keeps sum <= count; guard the table index anyway
  }
  if (promotion != PIECE_NONE && promotion != QUEEN) rate = 0;
  return gain + capture_success_bonus[rate >> 4];
}

i32 MoveOrderScore(u32 move) {
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 piece = MovePiece(move);
  const i32 side = thread_board.SideToMove;
  const bool enPassant = piece == PAWN && FileOf(from) != FileOf(to);
  if (MoveCaptured(move) != PIECE_NONE || MovePromotion(move) != PIECE_NONE || enPassant) {
    i32 s = CaptureOrderScore(move);
    return s > 0 ? s + EVASION_CAPTURE_LIFT : s;
  }

  i32 s;
  if (piece == KING) {
    s = history_table[1][0][from + 64 * to][side];
  } else if (ExchangeIsNotLosing(to, from, piece, PIECE_NONE, PIECE_NONE)) {
    s = history_table[1][history_class[piece]][from + 64 * to][side];
  } else {
    s = -order_value[piece] - 100000;
  }
  if (game_ply >= 1 &&
      move == check_reply_table[MoveTo(game_history[game_ply - 1].Move)][thread_board.KingSq[side]][side])
    s += 10000;
  return s;
}
