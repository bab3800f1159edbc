/*
 * Generates the replies to a check for the side to move in move_list, each scored by
 * MoveOrderScore. It finds the checkers by looking outward from the own king, then adds king
 * steps, and stops there when there are two checkers. With one checker it adds piece moves and
 * pawn pushes onto target, en passant of a checking pawn, and pawn captures of the checker. Any
 * man that IsPinned reports is skipped.
 */
#include "board/gen_evasions.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/ordering.h"
#include "board/pins.h"

namespace {

inline void AddEvasion(i32 from, i32 to, i32 piece, i32 captured, i32 promotion) {
  u32 move = MakeMove(from, to, piece, captured, promotion);
  ScoredMove& entry = move_list[move_count++];
  entry.move = move;
  entry.score = MoveOrderScore(move);
}

inline void AddPawnEvasion(i32 from, i32 to, i32 captured, bool promotes) {
  if (promotes) {
    AddEvasion(from, to, PAWN, captured, QUEEN);
    AddEvasion(from, to, PAWN, captured, ROOK);
    AddEvasion(from, to, PAWN, captured, BISHOP);
    AddEvasion(from, to, PAWN, captured, KNIGHT);
  } else {
    AddEvasion(from, to, PAWN, captured, PIECE_NONE);
  }
}

inline bool IsSlider(i32 type) { return (type & 4) != 0; }

}  // namespace

void GenerateEvasions() {
  const i32 side = thread_board.SideToMove;
  const i32 enemy = ChangeSide(side);
  const i32 k = thread_board.KingSq[side];
  const u64 own = thread_board.ColourPieces[side];
  const u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  const u64 empty = ~occupied;

  const u64 enemyQueens = thread_board.PieceBB[QUEEN][enemy];
  u64 checkers = (pawn_attacks[side][k] & thread_board.PieceBB[PAWN][enemy]) |
                 (knight_attacks[k] & thread_board.PieceBB[KNIGHT][enemy]) |
                 (RookAttacks(k) & (thread_board.PieceBB[ROOK][enemy] | enemyQueens)) |
                 (BishopAttacks(k) & (thread_board.PieceBB[BISHOP][enemy] | enemyQueens)) |
                 (king_attacks[k] & thread_board.PieceBB[KING][enemy]);
  if (!checkers) return;  // not in check: nothing to evade

  // Directions of checking sliders, from the checker toward the king.
  const i32 high = HighestBitIndex(checkers);
  // With one checker, high equals low. With two, the highest and lowest bits name each of them.
  const i32 low = LowestBitIndex(checkers);
  const i32 highDir = IsSlider(i32(thread_board.PieceOn[high])) ? direction_table[k][high] : 0;
  const i32 lowDir = IsSlider(i32(thread_board.PieceOn[low])) ? direction_table[k][low] : 0;

  // King moves to unattacked squares that do not lie behind it on a checking line.
  u64 kingDests = king_attacks[k] & ~own;
  while (kingDests) {
    i32 t = PopLowestBit(&kingDests);
    if (IsSquareAttacked(enemy, t)) continue;
    // The king still blocks the checking line on the board, so IsSquareAttacked does not see the
    // square behind it, and a step in the checker's own direction is dropped. Example: a rook on
    // a1 checks a king on e1, so the direction is +1. The step from e1 to f1 is also +1, so f1 is
    // refused.
    i32 step = direction_table[t][k];
    if (step == highDir || step == lowDir) continue;
    AddEvasion(k, t, KING, i32(thread_board.PieceOn[t]), PIECE_NONE);
  }
  if (high != low) return;  // double check: only the king can move

  const i32 checker = high;
  const i32 checkerType = i32(thread_board.PieceOn[checker]);
  // For a slider, target is the between_table squares from the checker to the king. For a pawn or
  // knight it is only the checker's square, which can only be taken.
  const u64 target = IsSlider(checkerType) ? between_table[checker][k] : SquareBit(checker);

  auto pieceMoves = [&](i32 type, auto attacksOf) {
    for (u64 set = thread_board.PieceBB[type][side]; set;) {
      i32 from = PopLowestBit(&set);
      u64 dests = attacksOf(from) & target;
      // A pinned man is left out, whatever squares it reaches.
      if (!dests || IsPinned(from)) continue;
      while (dests) {
        i32 to = PopLowestBit(&dests);
        AddEvasion(from, to, type, i32(thread_board.PieceOn[to]), PIECE_NONE);
      }
    }
  };
  pieceMoves(KNIGHT, [](i32 sq) { return knight_attacks[sq]; });
  pieceMoves(BISHOP, [](i32 sq) { return BishopAttacks(sq); });
  pieceMoves(ROOK, [](i32 sq) { return RookAttacks(sq); });
  pieceMoves(QUEEN, [](i32 sq) { return QueenAttacks(sq); });

  const bool white = side == WHITE;
  const i32 forward = white ? 8 : -8;
  const u64 pawns = thread_board.PieceBB[PAWN][side];
  const u64 fourthRank = white ? 0x00000000FF000000ULL : 0x000000FF00000000ULL;
  const u64 lastRank = white ? 0xFF00000000000000ULL : 0x00000000000000FFULL;

  // Interposing double pushes, then single pushes (promotions on the last rank).
  const u64 aheadOne = white ? pawns << 8 : pawns >> 8;
  const u64 aheadTwo = white ? pawns << 16 : pawns >> 16;
  // aheadTwo marks the squares two ahead of each pawn, and fourthRank limits them to double-step
  // landings. The square passed over is tested below.
  u64 doubles = target & empty & fourthRank & aheadTwo;
  while (doubles) {
    i32 to = PopLowestBit(&doubles);
    i32 from = to - 2 * forward;
    if ((empty & SquareBit(to - forward)) && !IsPinned(from)) AddEvasion(from, to, PAWN, PIECE_NONE, PIECE_NONE);
  }
  u64 singles = target & empty & aheadOne;
  while (singles) {
    i32 to = PopLowestBit(&singles);
    i32 from = to - forward;
    // When to is on the last rank, four promotions are added in the order Q, R, B, N.
    if (!IsPinned(from)) AddPawnEvasion(from, to, PIECE_NONE, (lastRank & SquareBit(to)) != 0);
  }

  // En passant capture of a checking pawn that has just made its double step.
  if (checkerType == PAWN && RankOf(checker) == (white ? 4 : 3) && game_ply > 0) {
    u32 last = game_history[game_ply - 1].Move;
    i32 lastFrom = MoveFrom(last);
    if (MovePiece(last) == PAWN && MoveTo(last) == checker && RankOf(lastFrom) == (white ? 6 : 1)) {
      i32 to = checker + forward;
      if (FileOf(checker) != 0 && (pawns & SquareBit(checker - 1)) && !IsPinned(checker - 1))
        AddEvasion(checker - 1, to, PAWN, PIECE_NONE, PIECE_NONE);
      if (FileOf(checker) != 7 && (pawns & SquareBit(checker + 1)) && !IsPinned(checker + 1))
        AddEvasion(checker + 1, to, PAWN, PIECE_NONE, PIECE_NONE);
    }
  }

  // Pawn captures of the checker.
  u64 capturers = pawn_attacks[enemy][checker] & pawns;
  // pawn_attacks taken from the enemy's side at the checker gives the squares from which own pawns
  // attack it.
  while (capturers) {
    i32 from = PopLowestBit(&capturers);
    if (!IsPinned(from)) AddPawnEvasion(from, checker, checkerType, (lastRank & SquareBit(checker)) != 0);
  }
}
