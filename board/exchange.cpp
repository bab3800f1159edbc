// Static exchange tests. The board is never changed: a man that has taken part
// still blocks its lines, so the slider behind it is added explicitly.
#include "board/exchange.h"

#include "board/attacks.h"
#include "board/bitboards.h"

u64 AddXrayAttackers(u64 set, i32 square, i32 direction) {
  switch (direction) {
    case 1: case -1: case 8: case -8:
      return set | (SliderAttackInDirection(square, direction) & thread_board.OrthoSliders);
    case 7: case -7: case 9: case -9:
      return set | (SliderAttackInDirection(square, direction) & thread_board.DiagSliders);
    default:
      return set;
  }
}

// Cheapest man of side in the attacker set, in the order pawn, knight, bishop,
// rook, queen, king, lowest square first; -1 when there is none.
static inline i32 CheapestAttacker(u64 set, i32 side, i32* type) {
  static constexpr i32 order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  for (i32 t : order) {
    const u64 men = set & thread_board.PieceBB[t][side];
    if (men) {
      *type = t;
      return LowestBitIndex(men);
    }
  }
  return -1;
}

// The exchange from the cheap-defender shortcuts on, for mover m putting a man
// worth a on to, taking c, coming from from.
static int ExchangeFromShortcuts(i32 to, i32 from, i32 a, i32 c, i32 m) {
  const ThreadBoard& b = thread_board;
  const i32 o = m ^ 1;
  const i32 d = a - c;
  if (d >= 2 && (b.PieceBB[PAWN][o] & pawn_attacks[m][to])) return 0;
  if (d >= 4 && (b.PieceBB[KNIGHT][o] & knight_attacks[to])) return 0;
  const u64 diagLines = BishopAttacks(to);
  if (d >= 4 && (b.PieceBB[BISHOP][o] & diagLines)) return 0;
  const u64 orthoLines = RookAttacks(to);
  if (d >= 6 && (b.PieceBB[ROOK][o] & orthoLines)) return 0;
  if (a < 9 && c >= 1 && (b.PieceBB[PAWN][m] & pawn_attacks[o][to])) return 1;

  u64 x = (b.PieceBB[PAWN][o] & pawn_attacks[m][to]) | (b.PieceBB[PAWN][m] & pawn_attacks[o][to]) |
          ((b.PieceBB[KNIGHT][WHITE] | b.PieceBB[KNIGHT][BLACK]) & knight_attacks[to]) |
          (b.DiagSliders & diagLines) | (b.OrthoSliders & orthoLines) |
          ((b.PieceBB[KING][WHITE] | b.PieceBB[KING][BLACK]) & king_attacks[to]);
  x &= ~(SquareBit(from) | SquareBit(to));
  x = AddXrayAttackers(x, from, direction_table[from][to]);

  i32 balance = c - a;
  if (!x) return 1;
  for (;;) {
    i32 type = PIECE_NONE;
    i32 sq = CheapestAttacker(x, o, &type);
    if (sq < 0) return 1;
    x &= ~SquareBit(sq);
    if (type != KNIGHT && type != KING) x = AddXrayAttackers(x, sq, direction_table[sq][to]);
    balance += see_value[type];
    if (balance < 0) return 0;

    sq = CheapestAttacker(x, m, &type);
    if (sq < 0) return 0;
    if (type == KING && balance > 100) return 1;  // the opponent's king took into an attacked square
    x &= ~SquareBit(sq);
    if (type != KNIGHT && type != KING) x = AddXrayAttackers(x, sq, direction_table[sq][to]);
    balance -= see_value[type];
    if (balance >= 0) return 1;
  }
}

int ExchangeIsNotLosing(i32 to, i32 from, i32 piece, i32 captured, i32 promotion) {
  if (promotion != PIECE_NONE && promotion != QUEEN) return 0;  // underpromotions count as losing
  i32 a = see_value[piece & 7];
  i32 c = see_value[captured & 7];
  if (c >= a) return 1;
  if (promotion == QUEEN) {
    a = see_value[QUEEN];
    c = c + see_value[QUEEN] - see_value[PAWN];
  }
  return ExchangeFromShortcuts(to, from, a, c, thread_board.SideToMove);
}

int ExchangeOnSquareIsNotLosing(i32 to, i32 from) {
  const i32 m = (thread_board.ColourPieces[WHITE] & SquareBit(from)) ? WHITE : BLACK;
  const i32 a = see_value[thread_board.PieceOn[from] & 7];
  const i32 c = see_value[thread_board.PieceOn[to] & 7];
  if (c >= a) return 1;
  const i32 saved = thread_board.SideToMove;
  thread_board.SideToMove = m;
  const int result = ExchangeFromShortcuts(to, from, a, c, m);
  thread_board.SideToMove = saved;
  return result;
}

int CanWinMaterial(i32 threshold) {
  if (threshold > piece_value[QUEEN]) return 0;
  const i32 m = thread_board.SideToMove, o = m ^ 1;
  u64 targets = thread_board.ColourPieces[o];
  if (threshold > piece_value[PAWN]) targets &= ~thread_board.PieceBB[PAWN][o];
  u64 men = thread_board.ColourPieces[m];
  while (men) {
    const i32 sq = PopLowestBit(&men);
    const i32 type = i32(thread_board.PieceOn[sq] & 7);
    u64 hits = PieceAttacks(sq, m, type) & targets;
    while (hits) {
      const i32 target = PopLowestBit(&hits);
      const i32 targetType = i32(thread_board.PieceOn[target] & 7);
      const i32 tv = piece_value[targetType];
      if (tv < threshold) continue;
      if (tv >= piece_value[type] || ExchangeIsNotLosing(target, sq, type, targetType, PIECE_NONE)) return 1;
    }
  }
  return 0;
}
