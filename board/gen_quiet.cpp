/*
 * Appends the quiet moves of the side to move to move_list, each scored from history_table by
 * table, piece class, from-to pair and side. The order is castling, knights, bishops, pawn pushes,
 * rooks, queens and then the king. Pawns on the side's last two ranks are left to the promotion
 * generators.
 */
#include "board/gen_quiet.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/movelist.h"
#include "board/ordering_tables.h"

namespace {

inline void AddQuiet(i32 table, i32 side, i32 from, i32 to, i32 piece) {
  ScoredMove& entry = move_list[move_count++];
  entry.move = MakeMove(from, to, piece);
  // from + 64 * to indexes all 4096 square pairs, and table is 0 or 1.
  entry.score = history_table[table][history_class[piece]][from + 64 * to][side];
}

inline void AddPieceMoves(i32 table, i32 side, i32 from, i32 piece, u64 dests) {
  while (dests) AddQuiet(table, side, from, PopLowestBit(&dests), piece);
}

inline void AddPawnPushes(i32 table, i32 side, i32 from, u64 empty) {
  const i32 forward = side == WHITE ? 8 : -8;
  const i32 secondRank = side == WHITE ? 1 : 6;
  i32 to = from + forward;
  // The caller guarantees the first square is empty, so only a double step tests its second
  // square.
  AddQuiet(table, side, from, to, PAWN);
  if (RankOf(from) == secondRank && (empty & SquareBit(to + forward))) AddQuiet(table, side, from, to + forward, PAWN);
}

}  // namespace

void GenerateQuietMoves(i32 historySelector) {
  const i32 table = historySelector & 1;
  const i32 side = thread_board.SideToMove;
  const i32 enemy = ChangeSide(side);
  const u64 empty = ~(thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK]);
  const i32 base = side == WHITE ? 0 : 56;  // rank of the side's king start, as a square offset

  // Castling: the rights stand for king and rook; the king's own square is not tested.
  if ((thread_board.CastlingFlags & (side == WHITE ? 1 : 4)) && (empty & SquareBit(base + 5)) &&
      (empty & SquareBit(base + 6)) && !IsSquareAttacked(enemy, base + 5) && !IsSquareAttacked(enemy, base + 6))
    AddQuiet(table, side, base + 4, base + 6, KING);
  // Queen-side castling also needs base + 1 empty, but only base + 3 and base + 2 are tested for
  // attack, the squares the king crosses and lands on.
  if ((thread_board.CastlingFlags & (side == WHITE ? 2 : 8)) && (empty & SquareBit(base + 3)) &&
      (empty & SquareBit(base + 2)) && (empty & SquareBit(base + 1)) && !IsSquareAttacked(enemy, base + 3) &&
      !IsSquareAttacked(enemy, base + 2))
    AddQuiet(table, side, base + 4, base + 2, KING);

  for (u64 set = thread_board.PieceBB[KNIGHT][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceMoves(table, side, sq, KNIGHT, knight_attacks[sq] & empty);
  }
  for (u64 set = thread_board.PieceBB[BISHOP][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceMoves(table, side, sq, BISHOP, BishopAttacks(sq) & empty);
  }

  // Pawn pushes below the seventh rank; white from a1 upward, black from h8 downward.
  if (side == WHITE) {
    // empty >> 8 keeps only pawns whose square above is empty, and the mask drops the seventh and
    // eighth ranks, where pushes promote.
    u64 pushers = thread_board.PieceBB[PAWN][WHITE] & ~0xFFFF000000000000ULL & (empty >> 8);
    while (pushers) AddPawnPushes(table, side, PopLowestBit(&pushers), empty);
  } else {
    // Black mirrors this with empty << 8 and drops its own second and first ranks.
    u64 pushers = thread_board.PieceBB[PAWN][BLACK] & ~0x000000000000FFFFULL & (empty << 8);
    while (pushers) {
      i32 sq = HighestBitIndex(pushers);
      pushers ^= SquareBit(sq);
      AddPawnPushes(table, side, sq, empty);
    }
  }

  for (u64 set = thread_board.PieceBB[ROOK][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceMoves(table, side, sq, ROOK, RookAttacks(sq) & empty);
  }
  for (u64 set = thread_board.PieceBB[QUEEN][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceMoves(table, side, sq, QUEEN, QueenAttacks(sq) & empty);
  }
  const i32 king = thread_board.KingSq[side];
  AddPieceMoves(table, side, king, KING, king_attacks[king] & empty);
}
