// Test helpers for the attack, pin, exchange and draw tests: table set-up, a
// self-contained move enumerator, brute-force attack oracles and a
// deterministic set of positions reached by random play.
#pragma once
#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/text.h"
#include "tests/test_util.h"

namespace attacks_test {

// Builds the test tables before every parse, so a test can start any position with this one call.
inline void SetFen(const char* fen) {
  InitBoardTestTables();
  SetPositionFromFen(fen);
}

inline Move TextMove(const char* text) { return MoveFromText(text); }

// Any square outside white's set reads as BLACK, empty ones too, so callers test Occupied first.
inline i32 ColourOn(i32 sq) { return (thread_board.ColourPieces[WHITE] & SquareBit(sq)) ? WHITE : BLACK; }
inline bool Occupied(i32 sq) {
  return ((thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK]) & SquareBit(sq)) != 0;
}

inline std::string PositionText() {
  WritePositionText(0);
  return position_text;
}

// Walks the board square by square: does a man of colour c attack sq?
inline bool BruteAttacked(i32 c, i32 sq) {
  const i32 f = FileOf(sq), r = RankOf(sq);
  // manAt answers false for coordinates off the board, so the pawn, knight and king probes below
  // need no bounds checks of their own.
  auto manAt = [&](i32 ff, i32 rr, i32 type) {
    if (ff < 0 || ff > 7 || rr < 0 || rr > 7) return false;
    i32 s = ff + 8 * rr;
    return Occupied(s) && ColourOn(s) == c && i32(thread_board.PieceOn[s]) == type;
  };
  // A white pawn attacks from one rank below the target and a black pawn from one rank above: for
  // white and e4 (file 4, rank 3) the probes are d3 and f3.
  const i32 pawnRank = c == WHITE ? r - 1 : r + 1;
  if (manAt(f - 1, pawnRank, PAWN) || manAt(f + 1, pawnRank, PAWN)) return true;
  static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (auto& k : knight)
    if (manAt(f + k[0], r + k[1], KNIGHT)) return true;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr)
      if ((df || dr) && manAt(f + df, r + dr, KING)) return true;
  static const int steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  // The first four steps are ranks and files (rook or queen), the last four diagonals (bishop or
  // queen). Each ray ends at the first occupied square, whoever stands there.
  for (int i = 0; i < 8; ++i) {
    const bool ortho = i < 4;
    for (int ff = f + steps[i][0], rr = r + steps[i][1]; ff >= 0 && ff < 8 && rr >= 0 && rr < 8;
         ff += steps[i][0], rr += steps[i][1]) {
      i32 s = ff + 8 * rr;
      if (!Occupied(s)) continue;
      i32 t = i32(thread_board.PieceOn[s]);
      if (ColourOn(s) == c && (t == QUEEN || t == (ortho ? ROOK : BISHOP))) return true;
      break;
    }
  }
  return false;
}

// The king of the side to move is tested against the other colour, s ^ 1.
inline bool SideToMoveInCheck() {
  const i32 s = thread_board.SideToMove;
  return BruteAttacked(s ^ 1, thread_board.KingSq[s]);
}

// Pseudo-legal moves of the side to move (castling only through unattacked,
// empty squares; en passant from the last double step in the history).
inline std::vector<Move> PseudoMoves() {
  std::vector<Move> moves;
  const i32 s = thread_board.SideToMove, o = s ^ 1;
  const u64 own = thread_board.ColourPieces[s], enemy = thread_board.ColourPieces[o];
  const u64 occ = own | enemy;
  auto add = [&](i32 from, i32 to, i32 piece) {
    // A move onto the enemy king is dropped, so the list never holds a king capture.
    i32 captured = (enemy & SquareBit(to)) ? i32(thread_board.PieceOn[to]) : PIECE_NONE;
    if (captured == KING) return;
    // A pawn reaching either end rank gives four moves, one per promotion piece, for pushes and
    // captures alike.
    if (piece == PAWN && (RankOf(to) == 0 || RankOf(to) == 7)) {
      for (i32 p : {QUEEN, ROOK, BISHOP, KNIGHT}) moves.push_back(MakeMove(from, to, PAWN, captured, p));
    } else {
      moves.push_back(MakeMove(from, to, piece, captured));
    }
  };
  for (i32 from = 0; from < 64; ++from) {
    if (!(own & SquareBit(from))) continue;
    const i32 piece = i32(thread_board.PieceOn[from]);
    const i32 f = FileOf(from), r = RankOf(from);
    if (piece == PAWN) {
      const i32 dir = s == WHITE ? 8 : -8;
      const i32 one = from + dir;
      if (one >= 0 && one < 64 && !(occ & SquareBit(one))) {
        add(from, one, PAWN);
        const i32 two = one + dir;
        // The double step is tried only after the single step square proved empty, and only from
        // rank 1 for white or rank 6 for black, so two always lies on the board.
        if ((s == WHITE ? r == 1 : r == 6) && !(occ & SquareBit(two))) add(from, two, PAWN);
      }
      for (int df : {-1, 1}) {
        i32 ff = f + df, rr = r + (s == WHITE ? 1 : -1);
        if (ff < 0 || ff > 7 || rr < 0 || rr > 7) continue;
        i32 to = ff + 8 * rr;
        if (enemy & SquareBit(to)) add(from, to, PAWN);
      }
      continue;
    }
    // The king uses all eight of these steps; sliders skip the half that does not suit them.
    const i32 dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    const i32 knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    if (piece == KNIGHT || piece == KING) {
      for (int i = 0; i < 8; ++i) {
        i32 ff = f + (piece == KNIGHT ? knight[i][0] : dirs[i][0]);
        i32 rr = r + (piece == KNIGHT ? knight[i][1] : dirs[i][1]);
        if (ff < 0 || ff > 7 || rr < 0 || rr > 7) continue;
        i32 to = ff + 8 * rr;
        if (!(own & SquareBit(to))) add(from, to, piece);
      }
      continue;
    }
    for (int i = 0; i < 8; ++i) {
      const bool ortho = i < 4;
      if (ortho && piece == BISHOP) continue;
      if (!ortho && piece == ROOK) continue;
      for (i32 ff = f + dirs[i][0], rr = r + dirs[i][1]; ff >= 0 && ff < 8 && rr >= 0 && rr < 8;
           ff += dirs[i][0], rr += dirs[i][1]) {
        i32 to = ff + 8 * rr;
        // A ray stops before the mover's own man, and just after an enemy man, which is added as a
        // capture.
        if (own & SquareBit(to)) break;
        add(from, to, piece);
        if (enemy & SquareBit(to)) break;
      }
    }
  }
  // En passant after a double step.
  if (game_ply > 0) {
    // En passant is read from the last move in the history, not from the board. A double step
    // moves 16 squares and the target is the midpoint: e2e4 (12 to 28) gives 20, e3. The capturing
    // pawn must stand beside the pushed pawn on its rank.
    const Move last = game_history[game_ply - 1].Move;
    const i32 lf = MoveFrom(last), lt = MoveTo(last);
    if (last && MovePiece(last) == PAWN && (lf - lt == 16 || lt - lf == 16) &&
        (thread_board.PieceBB[PAWN][o] & SquareBit(lt))) {
      const i32 target = (lf + lt) / 2;
      for (int df : {-1, 1}) {
        i32 ff = FileOf(lt) + df;
        if (ff < 0 || ff > 7) continue;
        i32 from = ff + 8 * RankOf(lt);
        if ((thread_board.PieceBB[PAWN][s] & SquareBit(from)) && !(occ & SquareBit(target)))
          moves.push_back(MakeMove(from, target, PAWN));
      }
    }
  }
  // Castling.
  const i32 base = s == WHITE ? 0 : 56;
  // Castling bits are 1 and 2 for white's king and queen side, 4 and 8 for black's. The king must
  // be on its home square and not attacked. The squares it crosses must be empty and unattacked;
  // on the queen side the b-file square must only be empty.
  const i32 kingRight = s == WHITE ? 1 : 4, queenRight = s == WHITE ? 2 : 8;
  if (thread_board.KingSq[s] == base + 4 && !BruteAttacked(o, base + 4)) {
    if ((thread_board.CastlingFlags & kingRight) && !Occupied(base + 5) && !Occupied(base + 6) &&
        !BruteAttacked(o, base + 5) && !BruteAttacked(o, base + 6))
      moves.push_back(MakeMove(base + 4, base + 6, KING));
    if ((thread_board.CastlingFlags & queenRight) && !Occupied(base + 3) && !Occupied(base + 2) &&
        !Occupied(base + 1) && !BruteAttacked(o, base + 3) && !BruteAttacked(o, base + 2))
      moves.push_back(MakeMove(base + 4, base + 2, KING));
  }
  return moves;
}

// Does the move leave the mover's own king attacked?
inline bool LeavesKingAttacked(Move m) {
  // After make_move the side to move has flipped, so the mover is recovered with ^ 1. unmake_move
  // restores the board before the answer is returned.
  make_move(m, 1);
  const i32 mover = thread_board.SideToMove ^ 1;
  const bool attacked = BruteAttacked(mover ^ 1, thread_board.KingSq[mover]);
  unmake_move();
  return attacked;
}

// Keeps each pseudo-legal move that does not leave the mover's king attacked. An empty result
// means mate or stalemate.
inline std::vector<Move> LegalMoves() {
  std::vector<Move> legal;
  for (Move m : PseudoMoves())
    if (!LeavesKingAttacked(m)) legal.push_back(m);
  return legal;
}

// Starting positions with pins, promotions, en passant and castling.
inline const std::vector<std::string>& CorpusFens() {
  // The list is built once on the first call and shared by every later caller.
  static const std::vector<std::string> fens = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "4k3/1P6/8/2Pp4/8/8/6p1/R3K2R w KQ d6 0 1",
      "3r4/8/8/K1pP3q/8/8/8/7k w - c6 0 1",
      "8/5k2/8/8/2N5/1Q6/8/4K3 w - - 0 1",
      "4k3/8/8/8/4B3/8/8/4QK2 w - - 0 1",
      "4k3/8/8/q7/8/8/3B4/4K3 w - - 0 1",
      "8/1b6/8/8/4R3/8/6K1/7k w - - 0 1",
      "r1b1k2r/ppq2ppp/2n1pn2/3p4/1bPP4/2N1PN2/PP1B1PPP/R2QKB1R w KQkq - 0 1",
  };
  return fens;
}

// Deterministic linear congruential generator for the random walks.
struct Lcg {
  u64 state;
  u32 Next() {
    // Each call advances the 64-bit state, and the top 31 bits of the new state (bits 33 to 63)
    // are returned.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return u32(state >> 33);
  }
};

// Calls visit() at every position of a few random games from each corpus
// position; the board is back at the corpus position when visit runs again.
template <class Visit>
void ForEachCorpusPosition(i32 plies, i32 gamesPerStart, Visit visit) {
  // A fixed seed makes every run visit the same positions. The generator is not reset between
  // games, so the games from one start differ.
  Lcg rng{12345};
  for (const std::string& fen : CorpusFens()) {
    for (i32 g = 0; g < gamesPerStart; ++g) {
      // Each game starts again from the FEN, and its moves are never unmade. With 40 plies and 3
      // games, visit runs up to 3 × 41 times per corpus position, fewer when a game ends early.
      SetFen(fen.c_str());
      visit();
      for (i32 p = 0; p < plies; ++p) {
        std::vector<Move> legal = LegalMoves();
        if (legal.empty()) break;
        make_move(legal[rng.Next() % legal.size()], 1);
        visit();
      }
    }
  }
}

}  // namespace attacks_test
