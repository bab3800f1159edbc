#include "board/gen_checks.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/exchange.h"
#include "board/movelist.h"
#include "board/ordering_tables.h"

namespace {

struct CheckContext {
  i32 table;
  i32 side;
  i32 enemyKing;
  u64 occupied;
  u64 empty;
  u64 orthoOwn;  // own rooks and queens
  u64 diagOwn;   // own bishops and queens
};

inline void AddCheck(const CheckContext& c, i32 from, i32 to, i32 piece) {
  ScoredMove& entry = move_list[move_count++];
  entry.move = MakeMove(from, to, piece);
  entry.score = history_table[c.table][history_class[piece]][from + 64 * to][c.side];
}

inline void AddSafeChecks(const CheckContext& c, i32 from, i32 piece, u64 dests) {
  while (dests) {
    i32 to = PopLowestBit(&dests);
    if (ExchangeIsNotLosing(to, from, piece, PIECE_NONE, PIECE_NONE)) AddCheck(c, from, to, piece);
  }
}

// The man on sq stands on a line of the enemy king (nothing between them)
// and the first man behind it, seen from the king, is an own slider of
// that line: moving it off the line uncovers check.
inline bool IsFrontMan(const CheckContext& c, i32 sq) {
  i32 dir = direction_table[sq][c.enemyKing];  // step from the king toward sq
  if (dir == 0) return false;
  u64 behind = SliderAttackInDirection(sq, dir) & c.occupied;
  bool orthogonal = dir == 1 || dir == -1 || dir == 8 || dir == -8;
  return (behind & (orthogonal ? c.orthoOwn : c.diagOwn)) != 0;
}

inline void AddPawnPush(const CheckContext& c, i32 from, i32 to) {
  if (ExchangeIsNotLosing(to, from, PAWN, PIECE_NONE, PIECE_NONE)) AddCheck(c, from, to, PAWN);
}

// Pushes of pawns that uncover a line of the enemy king.
inline void AddDiscoveringPushes(const CheckContext& c, u64 pawns) {
  const i32 forward = c.side == WHITE ? 8 : -8;
  const i32 secondRank = c.side == WHITE ? 1 : 6;
  while (pawns) {
    i32 from = PopLowestBit(&pawns);
    if (!IsFrontMan(c, from)) continue;
    i32 to = from + forward;
    if (!(c.empty & SquareBit(to))) continue;
    AddPawnPush(c, from, to);
    if (RankOf(from) == secondRank && (c.empty & SquareBit(to + forward))) AddPawnPush(c, from, to + forward);
  }
}

}  // namespace

void GenerateQuietChecks(i32 historySelector) {
  CheckContext c;
  c.table = historySelector & 1;
  c.side = thread_board.SideToMove;
  const i32 enemy = ChangeSide(c.side);
  const i32 k = thread_board.KingSq[enemy];
  c.enemyKing = k;
  c.occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  c.empty = ~c.occupied;
  const u64 own = thread_board.ColourPieces[c.side];
  c.orthoOwn = thread_board.OrthoSliders & own;
  c.diagOwn = thread_board.DiagSliders & own;

  const u64 D = BishopAttacks(k);
  const u64 O = RookAttacks(k);
  const u64 N = knight_attacks[k];

  if (thread_board.HeavyUnits[c.side] != 0) {
    for (u64 set = thread_board.PieceBB[QUEEN][c.side]; set;) {
      i32 sq = PopLowestBit(&set);
      u64 dests = QueenAttacks(sq) & c.empty;
      AddSafeChecks(c, sq, QUEEN, dests & D);
      AddSafeChecks(c, sq, QUEEN, dests & O);
    }
    for (u64 set = thread_board.PieceBB[ROOK][c.side]; set;) {
      i32 sq = PopLowestBit(&set);
      u64 dests = RookAttacks(sq) & c.empty;
      if (!((D & SquareBit(sq)) && IsFrontMan(c, sq))) dests &= O;
      AddSafeChecks(c, sq, ROOK, dests);
    }
  }

  if (thread_board.MinorCount[c.side] != 0) {
    for (u64 set = thread_board.PieceBB[BISHOP][c.side]; set;) {
      i32 sq = PopLowestBit(&set);
      u64 dests = BishopAttacks(sq) & c.empty;
      if (!((O & SquareBit(sq)) && IsFrontMan(c, sq))) dests &= D;
      AddSafeChecks(c, sq, BISHOP, dests);
    }
    for (u64 set = thread_board.PieceBB[KNIGHT][c.side]; set;) {
      i32 sq = PopLowestBit(&set);
      u64 dests = knight_attacks[sq] & c.empty;
      if (!(((D | O) & SquareBit(sq)) && IsFrontMan(c, sq))) dests &= N;
      AddSafeChecks(c, sq, KNIGHT, dests);
    }
  }

  const u64 pawns = thread_board.PieceBB[PAWN][c.side];
  if (pawns) {
    const bool white = c.side == WHITE;
    // Squares from which a pawn of the side attacks the enemy king.
    const u64 checkSquares = pawn_attacks[enemy][k] & c.empty;
    // Pawns whose push does not promote (the last two ranks of the side left out).
    const u64 pushable = white ? ~0xFFFF000000000000ULL : ~0x000000000000FFFFULL;

    // Direct checks by a single push.
    u64 single = white ? (checkSquares >> 8) & pawns : (checkSquares << 8) & pawns;
    while (single) {
      i32 from = PopLowestBit(&single);
      AddPawnPush(c, from, white ? from + 8 : from - 8);
    }
    // Direct checks by a double push against a king on the side's fifth rank.
    if (RankOf(k) == (white ? 4 : 3)) {
      u64 doubles = white ? ((checkSquares >> 8) & c.empty) >> 8 : ((checkSquares << 8) & c.empty) << 8;
      doubles &= pawns;
      while (doubles) {
        i32 from = PopLowestBit(&doubles);
        AddPawnPush(c, from, white ? from + 16 : from - 16);
      }
    }
    // Discovered checks along the king's rank, then its diagonals.
    if (thread_board.HeavyUnits[c.side] != 0) AddDiscoveringPushes(c, pawns & pushable & RankAttacks(k));
    AddDiscoveringPushes(c, pawns & pushable & D);
  }

  // King steps off a line that it shields from an own slider.
  const i32 ownKing = thread_board.KingSq[c.side];
  const u64 kingBit = SquareBit(ownKing);
  if (((O & kingBit) || (D & kingBit)) && IsFrontMan(c, ownKing)) {
    const i32 lineStep = direction_table[k][ownKing];
    const i32 lineAbs = lineStep < 0 ? -lineStep : lineStep;
    u64 dests = king_attacks[ownKing] & c.empty;
    while (dests) {
      i32 to = PopLowestBit(&dests);
      i32 step = direction_table[k][to];
      if ((step < 0 ? -step : step) != lineAbs) AddCheck(c, ownKing, to, KING);
    }
  }

  // Castling that checks with the rook.
  const i32 base = c.side == WHITE ? 0 : 56;
  const u64 kingMask = SquareBit(k);
  const u64 rankFromStart = RankAttacks(base + 4);
  if ((thread_board.CastlingFlags & (c.side == WHITE ? 1 : 4)) && (c.empty & SquareBit(base + 5)) &&
      (c.empty & SquareBit(base + 6)) && !IsSquareAttacked(enemy, base + 5) && !IsSquareAttacked(enemy, base + 6) &&
      ((FileAttacks(base + 5) | rankFromStart) & kingMask))
    AddCheck(c, base + 4, base + 6, KING);
  if ((thread_board.CastlingFlags & (c.side == WHITE ? 2 : 8)) && (c.empty & SquareBit(base + 3)) &&
      (c.empty & SquareBit(base + 2)) && (c.empty & SquareBit(base + 1)) && !IsSquareAttacked(enemy, base + 3) &&
      !IsSquareAttacked(enemy, base + 2) && ((FileAttacks(base + 3) | rankFromStart) & kingMask))
    AddCheck(c, base + 4, base + 2, KING);
}
