// Fifty-move and repetition draws inside the search, and the table of key
// changes made by one reversible piece move.
#include "search/draw.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/bitboards.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/text.h"
#include "search/state.h"

ReversibleMoveBucket* reversible_move_table = nullptr;

static constexpr i32 REVERSIBLE_BUCKET_MASK = REVERSIBLE_BUCKETS - 1;

int ReserveReversibleMoveTable() {
  ReleaseReversibleMoveTable();
  reversible_move_table =
      static_cast<ReversibleMoveBucket*>(std::malloc(sizeof(ReversibleMoveBucket) * REVERSIBLE_BUCKETS));
  return reversible_move_table != nullptr;
}

void ReleaseReversibleMoveTable() {
  std::free(reversible_move_table);
  reversible_move_table = nullptr;
}

static void InsertReversibleMove(u64 key, u16 move) {
  const i32 bucket = i32(key & REVERSIBLE_BUCKET_MASK);
  ReversibleMoveBucket& b = reversible_move_table[bucket];
  for (i32 slot = 0; slot < 4; ++slot) {
    if (b.Move[slot] == 0 || b.Key[slot] == key) {
      b.Key[slot] = key;
      b.Move[slot] = move;
      return;
    }
  }
  char text[3][8];
  std::printf("[%d: %s, prev: %s, %s]", bucket, MoveToDebugText(text[0], move), MoveToDebugText(text[1], b.Move[0]),
              MoveToDebugText(text[2], b.Move[1]));
  std::fflush(stdout);
}

// Both colours, white first: the key change of type moving between s and t.
static void InsertPieceMove(i32 type, i32 s, i32 t) {
  const u16 move = u16(s | t << 6 | type << 12);
  for (i32 colour = WHITE; colour <= BLACK; ++colour)
    InsertReversibleMove(zobrist_piece[colour][type][s] ^ zobrist_piece[colour][type][t], move);
}

void BuildReversibleMoveTable() {
  if (!reversible_move_table && !ReserveReversibleMoveTable()) return;
  std::memset(reversible_move_table, 0, sizeof(ReversibleMoveBucket) * REVERSIBLE_BUCKETS);
  for (i32 s = 0; s < 64; ++s) {
    u64 targets = king_attacks[s];
    while (targets) InsertPieceMove(KING, s, PopLowestBit(&targets));
    targets = knight_attacks[s];
    while (targets) InsertPieceMove(KNIGHT, s, PopLowestBit(&targets));
    targets = bishop_rays[s];
    while (targets) {
      const i32 t = PopLowestBit(&targets);
      InsertPieceMove(BISHOP, s, t);
      InsertPieceMove(QUEEN, s, t);
    }
    targets = rook_rays[s];
    while (targets) {
      const i32 t = PopLowestBit(&targets);
      InsertPieceMove(ROOK, s, t);
      InsertPieceMove(QUEEN, s, t);
    }
  }
}

static inline int IsReversible(u32 move) {
  return move != 0 && MovePiece(move) != PAWN && MoveCaptured(move) == PIECE_NONE &&
         MovePromotion(move) == PIECE_NONE;
}

// Can the side to move make the one piece move whose key change is diff, with
// its path clear? The stored move is tried as stored, then reversed.
static int CanPlayKeyChange(u64 diff) {
  if (!reversible_move_table) return 0;
  const ReversibleMoveBucket& b = reversible_move_table[diff & REVERSIBLE_BUCKET_MASK];
  if (b.Move[0] == 0) return 0;
  i32 slot = 0;
  while (slot < 4 && b.Key[slot] != diff) ++slot;
  if (slot == 4 || b.Move[slot] == 0) return 0;
  const u32 stored = b.Move[slot];
  const i32 type = MovePiece(stored);
  const u64 own = thread_board.ColourPieces[thread_board.SideToMove];
  const u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  const i32 ends[2][2] = {{MoveFrom(stored), MoveTo(stored)}, {MoveTo(stored), MoveFrom(stored)}};
  for (const auto& e : ends) {
    const i32 from = e[0], to = e[1];
    if (i32(thread_board.PieceOn[from]) == type && (own & SquareBit(from)) && thread_board.PieceOn[to] == PIECE_NONE)
      return (between_table[from][to] & ~SquareBit(from) & occupied) ? 0 : 1;
  }
  return 0;
}

// Whether the position before move index occurred before, through reversible
// moves only (same side to move, four, six, ... plies earlier).
static int OccursEarlier(i32 index) {
  const u64 key = game_history[index].HashKey;
  for (i32 j = index; j >= 2; j -= 2) {
    if (!IsReversible(game_history[j - 1].Move) || !IsReversible(game_history[j - 2].Move)) return 0;
    if (game_history[j - 2].HashKey == key) return 1;
  }
  return 0;
}

// Coming back to the position before move index is a draw when that position
// lies inside the searched line; one from before the root (the root included)
// is a draw only when it had occurred before as well, since the opponent can
// still avoid a third occurrence there.
static int RepetitionIsDraw(i32 index) { return index > root_game_ply || OccursEarlier(index); }

int IsDrawPosition(i32 checkUpcoming) {
  if (thread_board.FiftyCounter >= 100) return 1;
  const i32 plies = game_ply < GAME_HISTORY_SIZE ? game_ply : GAME_HISTORY_SIZE;
  if (plies < 3) return 0;
  const u64 now = thread_board.HashKey;
  u64 acc = game_history[plies - 1].HashKey ^ now;  // key change of the last move
  i32 k = plies - 3;
  for (;;) {
    if (checkUpcoming) {
      // Add the change of move k, made by the side not to move.
      acc ^= game_history[k].HashKey ^ game_history[k + 1].HashKey;
      if (acc == 0 && CanPlayKeyChange(now ^ game_history[k].HashKey) && RepetitionIsDraw(k)) return 1;
    }
    if (k - 1 < 0 || !IsReversible(game_history[k - 1].Move)) return 0;
    if (game_history[k - 1].HashKey == now) return RepetitionIsDraw(k - 1);
    k -= 2;
    if (k < 0 || !IsReversible(game_history[k].Move)) return 0;
  }
}
