// Shared helpers of the board tests: a from-scratch rebuild of the position
// record and a small independent move generator used as oracle.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/text.h"
#include "tests/test_util.h"

// Kept in a namespace of their own so that helpers of other test files with
// the same names never meet these.
namespace board_test {

inline u64 Squares(std::initializer_list<const char*> names) {
  u64 set = 0;
  for (const char* n : names) set |= SquareBit(Sq(n));
  return set;
}

inline bool SameBoard(const ThreadBoard& a, const ThreadBoard& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Field-by-field description of the first difference, for failure messages.
inline std::string BoardDifference(const ThreadBoard& a, const ThreadBoard& b) {
  std::string out;
  auto check = [&](const char* name, const void* x, const void* y, size_t n) {
    if (std::memcmp(x, y, n) != 0) out += std::string(name) + " ";
  };
#define VORN_FIELD(f) check(#f, &a.f, &b.f, sizeof a.f)
  VORN_FIELD(HeavyUnits); VORN_FIELD(MinorCount); VORN_FIELD(PieceTotal); VORN_FIELD(CastlingFlags);
  VORN_FIELD(PstOpeningSum); VORN_FIELD(PstEndgameSum); VORN_FIELD(MaterialIndex); VORN_FIELD(FiftyCounter);
  VORN_FIELD(SideToMove); VORN_FIELD(ColourPieces); VORN_FIELD(PieceBB); VORN_FIELD(RankOccupancy);
  VORN_FIELD(FileOccupancy); VORN_FIELD(DiagOccupancy); VORN_FIELD(AntiDiagOccupancy); VORN_FIELD(KingSq);
  VORN_FIELD(OrthoSliders); VORN_FIELD(DiagSliders); VORN_FIELD(PieceCount); VORN_FIELD(PieceOn);
  VORN_FIELD(HashKey); VORN_FIELD(PawnKey); VORN_FIELD(Material); VORN_FIELD(PieceMaterial);
#undef VORN_FIELD
  return out;
}

// Rebuilds the record with ClearBoard/AddPiece from the men on the board and
// keeps the fields that set-up does not derive (side, rights, counter). The
// signature is only comparable when it was derived from the counts the same way.
inline ThreadBoard RebuiltBoard() {
  const ThreadBoard saved = thread_board;
  ClearBoard();
  for (i32 sq = 0; sq < 64; sq++) {
    const i32 t = i32(saved.PieceOn[sq]);
    if (t != PIECE_NONE) AddPiece(sq, (saved.ColourPieces[BLACK] & SquareBit(sq)) ? BLACK : WHITE, t);
  }
  thread_board.SideToMove = saved.SideToMove;
  thread_board.CastlingFlags = saved.CastlingFlags;
  thread_board.FiftyCounter = saved.FiftyCounter;
  ThreadBoard rebuilt = thread_board;
  thread_board = saved;
  return rebuilt;
}

// --- An independent, simple pseudo-legal generator for oracle tests ---

inline u64 SlowSliderAttacks(i32 sq, u64 occupied, bool diagonal) {
  static const i32 ortho[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static const i32 diag[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  u64 set = 0;
  for (const auto& d : diagonal ? diag : ortho) {
    for (i32 f = FileOf(sq) + d[0], r = RankOf(sq) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
      set |= SquareBit(r * 8 + f);
      if (occupied & SquareBit(r * 8 + f)) break;
    }
  }
  return set;
}

inline bool OracleAttacked(i32 by, i32 sq) {
  const ThreadBoard& b = thread_board;
  const u64 occ = b.ColourPieces[WHITE] | b.ColourPieces[BLACK];
  if (pawn_attacks[by ^ 1][sq] & b.PieceBB[PAWN][by]) return true;
  if (knight_attacks[sq] & b.PieceBB[KNIGHT][by]) return true;
  if (king_attacks[sq] & b.PieceBB[KING][by]) return true;
  if (SlowSliderAttacks(sq, occ, false) & (b.PieceBB[ROOK][by] | b.PieceBB[QUEEN][by])) return true;
  if (SlowSliderAttacks(sq, occ, true) & (b.PieceBB[BISHOP][by] | b.PieceBB[QUEEN][by])) return true;
  return false;
}

// Pseudo-legal moves of the side to move (king captures left out); castling
// only through empty, unattacked squares and out of no check.
inline std::vector<Move> OracleMoves() {
  const ThreadBoard& b = thread_board;
  const i32 s = b.SideToMove, o = s ^ 1;
  const u64 own = b.ColourPieces[s], enemy = b.ColourPieces[o], occ = own | enemy;
  std::vector<Move> moves;
  auto add = [&](i32 from, i32 to, i32 promo = PIECE_NONE) {
    const i32 cap = i32(b.PieceOn[to]);
    if (cap == KING) return;
    moves.push_back(MakeMove(from, to, i32(b.PieceOn[from]), cap, promo));
  };
  auto addPawn = [&](i32 from, i32 to) {
    if (RankOf(to) == 0 || RankOf(to) == 7)
      for (i32 pr : {QUEEN, ROOK, BISHOP, KNIGHT}) add(from, to, pr);
    else
      add(from, to);
  };
  for (i32 from = 0; from < 64; from++) {
    if (!(own & SquareBit(from))) continue;
    const i32 t = i32(b.PieceOn[from]);
    u64 targets = 0;
    if (t == PAWN) {
      const i32 step = s == WHITE ? 8 : -8;
      const i32 one = from + step;
      if (!(occ & SquareBit(one))) {
        addPawn(from, one);
        const i32 startRank = s == WHITE ? 1 : 6;
        if (RankOf(from) == startRank && !(occ & SquareBit(one + step))) add(from, one + step);
      }
      u64 caps = pawn_attacks[s][from] & enemy;
      while (caps) addPawn(from, PopLowestBit(&caps));
      if (game_ply > 0) {
        const Move last = game_history[game_ply - 1].Move;
        const i32 lf = MoveFrom(last), lt = MoveTo(last);
        if (MovePiece(last) == PAWN && (lf - lt == 16 || lt - lf == 16) && RankOf(lt) == RankOf(from) &&
            (FileOf(lt) - FileOf(from) == 1 || FileOf(from) - FileOf(lt) == 1))
          moves.push_back(MakeMove(from, lt + step, PAWN));
      }
      continue;
    }
    if (t == KNIGHT) targets = knight_attacks[from];
    if (t == KING) targets = king_attacks[from];
    if (t == ROOK || t == QUEEN) targets |= SlowSliderAttacks(from, occ, false);
    if (t == BISHOP || t == QUEEN) targets |= SlowSliderAttacks(from, occ, true);
    targets &= ~own;
    while (targets) add(from, PopLowestBit(&targets));
  }
  const i32 home = s == WHITE ? 4 : 60;
  const i32 flags = b.CastlingFlags >> (2 * s);
  if (b.KingSq[s] == home && !OracleAttacked(o, home)) {
    if ((flags & 1) && !(occ & (SquareBit(home + 1) | SquareBit(home + 2))) && !OracleAttacked(o, home + 1) &&
        !OracleAttacked(o, home + 2))
      moves.push_back(MakeMove(home, home + 2, KING));
    if ((flags & 2) && !(occ & (SquareBit(home - 1) | SquareBit(home - 2) | SquareBit(home - 3))) &&
        !OracleAttacked(o, home - 1) && !OracleAttacked(o, home - 2))
      moves.push_back(MakeMove(home, home - 2, KING));
  }
  return moves;
}

inline u64 OraclePerft(i32 depth) {
  u64 n = 0;
  for (Move m : OracleMoves()) {
    make_move(m, 1);
    const i32 mover = thread_board.SideToMove ^ 1;
    if (!OracleAttacked(thread_board.SideToMove, thread_board.KingSq[mover])) n += depth <= 1 ? 1 : OraclePerft(depth - 1);
    unmake_move();
  }
  return n;
}

}  // namespace board_test

using namespace board_test;
