/*
 * Builds capture and promotion moves for the side to move in move_list at move_count, each scored
 * by CaptureOrderScore, and re-admits a stored move with score 0 after checking it against the
 * board. GenerateCaptureMoves walks pawns, en passant, knights, bishops, rooks, queens and then
 * the king. AddCapture can drop moves that fail ExchangeIsNotLosing. The push generators share
 * ForEachPromotionPush, which yields each seventh-rank pawn whose square ahead is empty.
 * Everything is read from thread_board and game_history, and the board is not changed.
 */
#include "board/gen_captures.h"

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/exchange.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/ordering.h"

namespace {

// Appends a capture; with filter set only when the exchange test passes.
inline void AddCapture(bool filter, i32 from, i32 to, i32 piece, i32 captured, i32 promotion) {
  // ExchangeIsNotLosing returns 0 for every promotion other than a queen, so with filter set the
  // N, R and B capture-promotions are always dropped.
  if (filter && !ExchangeIsNotLosing(to, from, piece, captured, promotion)) return;
  u32 move = MakeMove(from, to, piece, captured, promotion);
  // Nothing here checks the size of move_list, so the caller must leave room past move_count.
  ScoredMove& entry = move_list[move_count++];
  entry.move = move;
  entry.score = CaptureOrderScore(move);
}

inline void AddPieceCaptures(bool filter, i32 from, i32 piece, u64 dests) {
  while (dests) {
    i32 to = PopLowestBit(&dests);
    // Only dests decides which squares are taken, and the man standing there is recorded as
    // captured, so callers pass targets holding enemy men.
    AddCapture(filter, from, to, piece, i32(thread_board.PieceOn[to]), PIECE_NONE);
  }
}

inline void AddPawnCaptures(bool filter, i32 side, i32 from, u64 targets) {
  u64 dests = pawn_attacks[side][from] & targets;
  // RankOf counts from 0, so rank 6 is White's seventh rank and rank 1 is Black's, and the capture
  // lands on the last rank. Example: a white pawn on g7, square 54, is on rank 6.
  bool promotes = side == WHITE ? RankOf(from) == 6 : RankOf(from) == 1;
  while (dests) {
    i32 to = PopLowestBit(&dests);
    i32 captured = i32(thread_board.PieceOn[to]);
    if (promotes) {
      // Capture-promotions come in the order Q, N, R, B, while the push generators use Q, R, N, B.
      AddCapture(filter, from, to, PAWN, captured, QUEEN);
      AddCapture(filter, from, to, PAWN, captured, KNIGHT);
      AddCapture(filter, from, to, PAWN, captured, ROOK);
      AddCapture(filter, from, to, PAWN, captured, BISHOP);
    } else {
      AddCapture(filter, from, to, PAWN, captured, PIECE_NONE);
    }
  }
}

void GenerateCaptureMoves(u64 targets, bool filter) {
  const i32 side = thread_board.SideToMove;
  const u64 pawns = thread_board.PieceBB[PAWN][side];

  // Pawns: white from a1 upward, black from h8 downward.
  if (side == WHITE) {
    for (u64 set = pawns; set;) AddPawnCaptures(filter, side, PopLowestBit(&set), targets);
  } else {
    for (u64 set = pawns; set;) {
      i32 sq = HighestBitIndex(set);
      set ^= SquareBit(sq);
      AddPawnCaptures(filter, side, sq, targets);
    }
  }

  // En passant after an enemy double push, whatever the targets.
  if (game_ply > 0) {
    // The previous move decides en passant. Example with White to move: a black pawn going from d7
    // to d5 gives lastFrom 51 = lastTo 35 + 16, so to is 43 (d6), and white pawns on 34 or 36 may
    // take.
    u32 last = game_history[game_ply - 1].Move;
    i32 lastFrom = MoveFrom(last), lastTo = MoveTo(last);
    bool doublePush = MovePiece(last) == PAWN &&
                      (side == WHITE ? lastFrom == lastTo + 16 : lastFrom + 16 == lastTo);
    if (doublePush) {
      i32 s = lastTo;
      i32 to = side == WHITE ? s + 8 : s - 8;
      // The file tests keep s - 1 and s + 1 on the same rank. captured is PIECE_NONE because the
      // taken pawn does not stand on to, so the exchange test counts no gain.
      if (FileOf(s) != 0 && (pawns & SquareBit(s - 1))) AddCapture(filter, s - 1, to, PAWN, PIECE_NONE, PIECE_NONE);
      if (FileOf(s) != 7 && (pawns & SquareBit(s + 1))) AddCapture(filter, s + 1, to, PAWN, PIECE_NONE, PIECE_NONE);
    }
  }

  for (u64 set = thread_board.PieceBB[KNIGHT][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceCaptures(filter, sq, KNIGHT, knight_attacks[sq] & targets);
  }
  for (u64 set = thread_board.PieceBB[BISHOP][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceCaptures(filter, sq, BISHOP, BishopAttacks(sq) & targets);
  }
  for (u64 set = thread_board.PieceBB[ROOK][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceCaptures(filter, sq, ROOK, RookAttacks(sq) & targets);
  }
  for (u64 set = thread_board.PieceBB[QUEEN][side]; set;) {
    i32 sq = PopLowestBit(&set);
    AddPieceCaptures(filter, sq, QUEEN, QueenAttacks(sq) & targets);
  }
  const i32 king = thread_board.KingSq[side];
  AddPieceCaptures(filter, king, KING, king_attacks[king] & targets);
}

// Pawns of the side to move on their seventh rank with the square ahead
// empty, from the highest square down.
template <typename Emit>
inline void ForEachPromotionPush(Emit emit) {
  const i32 side = thread_board.SideToMove;
  const u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  const u64 seventh = side == WHITE ? 0x00FF000000000000ULL : 0x000000000000FF00ULL;
  u64 pawns = thread_board.PieceBB[PAWN][side] & seventh;
  while (pawns) {
    // Squares go from highest to lowest, so White's pawns run from h7 down to a7 and Black's from
    // h2 down to a2.
    i32 from = HighestBitIndex(pawns);
    pawns ^= SquareBit(from);
    i32 to = side == WHITE ? from + 8 : from - 8;
    if (!(occupied & SquareBit(to))) emit(from, to);
  }
}

inline void AddScored(u32 move) {
  ScoredMove& entry = move_list[move_count++];
  entry.move = move;
  entry.score = CaptureOrderScore(move);
}

}  // namespace

void GenerateCaptures(u64 targets) { GenerateCaptureMoves(targets, false); }

void GenerateGoodCaptures(u64 targets) { GenerateCaptureMoves(targets, true); }

void GeneratePromotionPushes() {
  ForEachPromotionPush([](i32 from, i32 to) {
    AddScored(MakeMove(from, to, PAWN, PIECE_NONE, QUEEN));
    AddScored(MakeMove(from, to, PAWN, PIECE_NONE, ROOK));
    AddScored(MakeMove(from, to, PAWN, PIECE_NONE, KNIGHT));
    AddScored(MakeMove(from, to, PAWN, PIECE_NONE, BISHOP));
  });
}

void GenerateQuiescencePromotions() {
  // Checking knight promotions would fail the exchange test, which refuses
  // every underpromotion, so only queen promotions are considered.
  ForEachPromotionPush([](i32 from, i32 to) {
    if (ExchangeIsNotLosing(to, from, PAWN, PIECE_NONE, QUEEN)) AddScored(MakeMove(from, to, PAWN, PIECE_NONE, QUEEN));
  });
}

void GenerateSelectivePromotionPushes() {
  const u64 enemyKing = thread_board.PieceBB[KING][ChangeSide(thread_board.SideToMove)];
  ForEachPromotionPush([enemyKing](i32 from, i32 to) {
    AddScored(MakeMove(from, to, PAWN, PIECE_NONE, QUEEN));
    // A knight on to that attacks the enemy king gives check. The rook and bishop promotions are
    // not generated.
    if (knight_attacks[to] & enemyKing) AddScored(MakeMove(from, to, PAWN, PIECE_NONE, KNIGHT));
  });
}

void AddMoveIfValid(u32 move) {
  const i32 side = thread_board.SideToMove;
  const i32 enemy = ChangeSide(side);
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  // Castling is recognised by a two-square king step from square 4 or 60.
  const i32 kingStart = side == WHITE ? 4 : 60;

  if (MovePiece(move) == KING && from == kingStart && (to == from + 2 || to == from - 2)) {
    // Castling: judged by the rights and the squares alone.
    bool kingSide = to == from + 2;
    // Bits 1 and 2 are White's king-side and queen-side rights, and bits 4 and 8 are Black's, as
    // in GenerateQuietMoves.
    i32 flag = side == WHITE ? (kingSide ? 1 : 2) : (kingSide ? 4 : 8);
    if (!(thread_board.CastlingFlags & flag)) return;
    u64 mustBeEmpty = kingSide ? SquareBit(from + 1) | SquareBit(from + 2)
                               : SquareBit(from - 1) | SquareBit(from - 2) | SquareBit(from - 3);
    if (occupied & mustBeEmpty) return;
    i32 step = kingSide ? 1 : -1;
    // Only the square crossed and the king's target are tested for attack. The king's own square
    // is not.
    if (IsSquareAttacked(enemy, from + step) || IsSquareAttacked(enemy, from + 2 * step)) return;
  } else {
    // Otherwise the move's piece and captured type must match the board, so a stored quiet move
    // needs an empty to, and a capture needs the same victim still there.
    if (i32(thread_board.PieceOn[from]) != MovePiece(move)) return;
    if (i32(thread_board.PieceOn[to]) != MoveCaptured(move)) return;
    if (!(thread_board.ColourPieces[side] & SquareBit(from))) return;
    if (thread_board.ColourPieces[side] & SquareBit(to)) return;
    // Once from is masked off, the between_table squares must hold no men, so a slider's path is
    // still open.
    if (between_table[from][to] & ~SquareBit(from) & occupied) return;
  }
  ScoredMove& entry = move_list[move_count++];
  entry.move = move;
  entry.score = 0;
}
