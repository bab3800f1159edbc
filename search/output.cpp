/*
 * Prints search progress: the xboard thinking line, UCI "info" lines with score, bound, nodes,
 * time, hash use, speed and tablebase hits, and MultiPV blocks. Each printer applies its own node
 * throttle, then prints the principal variation through PrintPv. PrintPv plays the root move and
 * walks ProbeHashMove from there, accepting each table move only after PvMoveFits checks it
 * against the board, and takes everything back afterwards. Scores go through XboardScore or
 * UciScoreText, and timing through SearchElapsed and SearchNps. The UCI printers reset
 * info_countdown after they print.
 */
#include "search/output.h"

#include <cstdio>

#include "base/clock.h"
#include "base/settings.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "search/state.h"
#include "search/tt.h"

u64 last_info_nodes = 0;

// The trailing space lets the next field follow directly; an exact bound prints nothing.
static const char* BoundWord(i32 bound) {
  if (bound == BOUND_UPPER) return "upperbound ";
  if (bound == BOUND_LOWER) return "lowerbound ";
  return "";
}

// Example: 32699 prints as 32766 and -32699 as -32766; scores inside the threshold pass unchanged.
i32 XboardScore(i32 score) {
  if (score > MATE_THRESHOLD) return score + 67;
  if (score < -MATE_THRESHOLD) return score - 67;
  return score;
}

// The half-moves to mate are halved: 32699 gives "mate 1", 32695 gives "mate 3", and -32698 gives
// "mate -1". The trailing space lets BoundWord follow.
char* UciScoreText(char* buffer, i32 score) {
  if (score > MATE_THRESHOLD)
    std::snprintf(buffer, 24, "mate %d ", (32701 - score) >> 1);
  else if (score < -MATE_THRESHOLD)
    std::snprintf(buffer, 24, "mate -%d ", (score + 32701) >> 1);
  else
    std::snprintf(buffer, 24, "cp %d ", score);
  return buffer;
}

i32 SearchElapsed() { return ElapsedCentiseconds() - start_time; }

// Elapsed time is in centiseconds, hence the factor 100: 50000 nodes in 25 centiseconds gives
// 200000.
i64 SearchNps(i32 elapsed) { return elapsed >= 1 ? i64(nodes) * 100 / elapsed : 0; }

// Per mille of the table written in this search; the smallest table's buckets
// reach past its counted entries, so the count can pass the size: at most 1000.
i32 HashFull() {
  // No table means nothing was used, and this guard also avoids a division by zero.
  if (tt_entries == 0) return 0;
  const i64 perMille = i64(hash_used) * 1000 / i64(tt_entries);
  return perMille > 1000 ? 1000 : i32(perMille);
}

// The countdown counts polls, not nodes, so the node span is divided by the poll interval.
static void ResetInfoCountdown() { info_countdown = INFO_NPS_NODE_SPAN / poll_interval; }

// A table move is played only when it fits the board: a man of the side to move
// of the stored type on its from-square, and on its to-square nothing of its
// own and what the move says it captures. A key collision then cannot corrupt
// the position.
static bool PvMoveFits(u32 move) {
  const ThreadBoard& b = thread_board;
  const i32 side = b.SideToMove;
  const i32 from = MoveFrom(move), to = MoveTo(move);
  if (from == to || MovePiece(move) == PIECE_NONE) return false;
  if (b.PieceOn[from] != u32(MovePiece(move)) || !(b.ColourPieces[side] & SquareBit(from))) return false;
  if (b.ColourPieces[side] & SquareBit(to)) return false;
  const i32 captured = MoveCaptured(move);
  // A move that claims to capture a king cannot come from a legal position, so it is refused.
  if (captured == KING) return false;
  if (b.PieceOn[to] != PIECE_NONE) return b.PieceOn[to] == u32(captured);
  // An empty to-square fits only a quiet move, or a pawn taking a pawn, where the taken pawn
  // stands beside the to-square.
  return captured == PIECE_NONE || (MovePiece(move) == PAWN && captured == PAWN);
}

void PrintPv(i32 rootIndex) {
  char text[8];
  const u32 rootMove = move_list[rootIndex].move;
  std::printf(" %s", MoveToText(text, rootMove));
  if (rootMove == 0) return;

  // During the search the root move being searched is on the board.
  u32 takenBack = 0;
  // Only the one move at ply 1 is taken back, so the line starts from the root position; that move
  // is replayed at the end.
  if (game_ply > root_game_ply) {
    takenBack = game_history[game_ply - 1].Move;
    unmake_move();
  }
  make_move(rootMove, 1);
  i32 made = 1;
  // Without a table there is nothing to probe, so the line ends after the root move.
  if (tt_entries != 0) {
    for (i32 k = 0; k < PV_HASH_MOVES; k++) {
      const u32 move = ProbeHashMove();
      if (move == 0 || !PvMoveFits(move)) break;
      // Only the reply directly after the best root move becomes the ponder move.
      if (rootIndex == 0 && game_ply == root_game_ply + 1) ponder_move = move;
      make_move(move, 1);
      made++;
      std::printf(" %s", MoveToText(text, move));
    }
  }
  while (made-- > 0) unmake_move();
  if (takenBack != 0) make_move(takenBack, 1);
}

void PrintThinking(i32 force) {
  if (!post) return;
  // A count of zero always prints, so a line still appears before any node has been searched.
  if (!force && nodes > 0 && nodes <= THINKING_LINE_MIN_NODES) return;
  std::printf("%d %d %d %llu", iteration_depth + 1, XboardScore(root_scores[0]), SearchElapsed(),
              (unsigned long long)nodes);
  PrintPv(0);
  std::printf("\n");
  std::fflush(stdout);
}

void PrintUciInfo(i32 force, i32 bound, i32 withPv) {
  // The subtraction is done in u32, so when a new search counts from below last_info_nodes the
  // difference wraps to a large value and the line prints.
  if (!force && nodes != 0 && u32(u32(nodes) - u32(last_info_nodes)) <= UCI_INFO_MIN_STEP) return;
  i32 s = root_scores[0];
  // A mate search shows 0 until it has the mate in exactly the asked moves.
  if (mate_in != 0 && ((32701 - s) >> 1) != mate_in) s = 0;
  last_info_nodes = nodes;
  const i32 elapsed = SearchElapsed();
  char score[24];
  // The elapsed time is multiplied by 10 because UCI wants milliseconds, not centiseconds.
  std::printf("info depth %d seldepth %d score %s%snodes %llu time %d hashfull %d nps %lld tbhits %llu",
              iteration_depth + 1, sel_depth, UciScoreText(score, s), BoundWord(bound),
              (unsigned long long)nodes, elapsed * 10, HashFull(), (long long)SearchNps(elapsed),
              (unsigned long long)tb_hits);
  if (withPv) {
    std::printf(" pv");
    PrintPv(0);
  } else {
    char text[8];
    std::printf(" currmove %s currmovenumber %d", MoveToText(text, move_list[root_move_index].move),
                root_move_index + 1);
  }
  std::printf("\n");
  ResetInfoCountdown();
  std::fflush(stdout);
}

void PrintUciNps() {
  // Even when the line is skipped, the countdown is reset, so the next attempt waits another full
  // span.
  if (nodes != 0 && nodes < UCI_NPS_MIN_NODES) {
    ResetInfoCountdown();
    return;
  }
  const i32 elapsed = SearchElapsed();
  std::printf("info nps %lld nodes %llu tbhits %llu hashfull %d\n", (long long)SearchNps(elapsed),
              (unsigned long long)nodes, (unsigned long long)tb_hits, HashFull());
  ResetInfoCountdown();
  std::fflush(stdout);
}

void PrintUciMultiPv(i32 line, i32 bound) {
  if (nodes != 0 && nodes <= UCI_MULTIPV_MIN_NODES) return;
  // When fewer root moves exist than requested lines, only those moves are printed.
  const i32 lines = multi_pv < move_count ? multi_pv : move_count;
  const i32 elapsed = SearchElapsed();
  char score[24], text[8];
  for (i32 i = 0; i < lines; i++) {
    std::printf("info multipv %d depth %d seldepth %d score %s%s", i + 1, iteration_depth + 1, sel_depth,
                UciScoreText(score, root_scores[i]), i == line ? BoundWord(bound) : "");
    std::printf("nodes %llu time %d hashfull %d nps %lld tbhits %llu currmove %s currmovenumber %d pv",
                (unsigned long long)nodes, elapsed * 10, HashFull(), (long long)SearchNps(elapsed),
                (unsigned long long)tb_hits, MoveToText(text, move_list[root_move_index].move),
                root_move_index + 1);
    PrintPv(i);
    std::printf("\n");
  }
  ResetInfoCountdown();
  std::fflush(stdout);
}
