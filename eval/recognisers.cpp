// Endgame recognisers: the material step of the evaluation when a side has
// little material. Known results (bitbase wins, fortresses, stalemates and
// mates of a boxed king) end the evaluation at once; otherwise the no-win flags,
// the material balance, the phases and the mating terms are set and the
// evaluation goes on.
#include "eval/recognisers.h"

#include "board/attacks.h"
#include "board/search_stack.h"
#include "eval/ending_squares.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"
#include "eval/pst.h"
#include "eval/weights.h"

const i32 lone_king_edge_bonus[64] = {
    100, 96, 93, 90, 90, 93, 96, 100,  //
    96,  80, 70, 60, 60, 70, 80, 96,   //
    93,  70, 60, 50, 50, 60, 70, 93,   //
    90,  60, 50, 40, 40, 50, 60, 90,   //
    90,  60, 50, 40, 40, 50, 60, 90,   //
    93,  70, 60, 50, 50, 60, 70, 93,   //
    96,  80, 70, 60, 60, 70, 80, 96,   //
    100, 96, 93, 90, 90, 93, 96, 100};

i32 MatedScore() { return ply - INFINITE_SCORE; }

// Squares of the other king that box in a king on edge square k (empty off
// the edge): the opposition table holds them rotated half round.
u64 BoxingKingSquares(i32 k) {
  u64 rotated = edge_king_opposition[k], squares = 0;
  while (rotated) squares |= SquareBit(63 - PopLowestBit(&rotated));
  return squares;
}

namespace {

enum : i32 {
  A1 = 0, B1 = 1, C1 = 2, F1 = 5, G1 = 6, H1 = 7, B2 = 9, C2 = 10, F2 = 13, G2 = 14, H2 = 15,
  A2 = 8, C4 = 26, D4 = 27, E4 = 28, F4 = 29, D5 = 35, E5 = 36, F5 = 37,
  A7 = 48, B7 = 49, C7 = 50, F7 = 53, G7 = 54, H7 = 55, A8 = 56, B8 = 57, C8 = 58, F8 = 61, G8 = 62, H8 = 63,
};

// A recogniser's verdict, from the side to move's view.
struct Verdict {
  bool known;
  i32 score;
};
constexpr Verdict UNKNOWN{false, 0};
constexpr Verdict DRAW{true, 0};
inline Verdict Known(i32 v) { return Verdict{true, v}; }
// v is in colour's favour; the verdict is for the side to move.
inline Verdict KnownFor(i32 colour, i32 v) { return Known(thread_board.SideToMove == colour ? v : -v); }

inline bool Has(u64 set, i32 sq) { return (set >> sq) & 1; }
inline i32 Pawns(i32 colour) { return thread_board.PieceCount[PAWN][colour]; }
inline bool HasPieces(i32 colour) { return thread_board.PieceMaterial[colour] != 0; }

// King and pawn against king, or pawns against pawns where the lone pawn's
// file is held by the enemy king and an enemy passer runs home.
Verdict OnePawnEnding(i32 c) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  const i32 p = LowestBitIndex(b.PieceBB[PAWN][c]);
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  const i32 r = RelativeRank(c, p);

  if (b.Material[e] == 0 && !HasPieces(c)) {
    if (c == BLACK) ei.swap_side_valid = 0;  // BLACK's pawn: no score for the other mover
    if (!ProbeKpk(c, p, ownKing, enemyKing, &ei.swap_side_valid)) return DRAW;
    return KnownFor(c, (100 * r - 100) / 2 + eval_weights.unstoppable_passer);
  }

  if (HasPieces(WHITE) || HasPieces(BLACK) || Pawns(e) == 0) return UNKNOWN;
  if (!Has(FileAhead(c, p), enemyKing) || (passed_pawn_mask[c][p] & b.PieceBB[PAWN][e])) return UNKNOWN;
  // c's pawn is held; does one of e's pawns run home?
  i32 v = -100;
  bool wins = false;
  for (u64 pawns = b.PieceBB[PAWN][e]; pawns;) {
    const i32 q = PopLowestBit(&pawns);
    if ((passed_pawn_mask[e][q] & b.PieceBB[PAWN][c]) == 0 && (FileAhead(e, q) & b.ColourPieces[e]) == 0 &&
        ProbeFileRule(e, q, enemyKing, ownKing, &ei.swap_side_valid)) {
      v += 300 - 50 * (7 - RelativeRank(e, q));
      wins = true;
    }
    v += 100;
  }
  if (!wins) return UNKNOWN;
  return KnownFor(e, eval_weights.unstoppable_passer + v);
}

// Two connected pawns of c against the other bishop, the enemy king in front.
Verdict TwoPawnsAgainstBishop(i32 c) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  if (Pawns(c) != 2 || Pawns(e) != 0 || !b.PieceBB[BISHOP][c] || !b.PieceBB[BISHOP][e]) return UNKNOWN;
  const u64 ownColour = (b.PieceBB[BISHOP][c] & dark_squares) ? dark_squares : light_squares;
  if (b.PieceBB[BISHOP][e] & ownColour) return UNKNOWN;
  if ((b.PieceBB[PAWN][c] & ~ownColour) != 0) return UNKNOWN;

  // Work in BLACK's view (c's pawns move toward rank 1).
  auto view = [c](i32 sq) { return c == BLACK ? sq : sq ^ 56; };
  const u64 pawns = b.PieceBB[PAWN][c];
  const i32 p1 = view(c == BLACK ? LowestBitIndex(pawns) : HighestBitIndex(pawns));
  const i32 p2 = view(c == BLACK ? HighestBitIndex(pawns) : LowestBitIndex(pawns));
  const i32 defender = view(b.KingSq[e]);
  const i32 bishop = LowestBitIndex(b.PieceBB[BISHOP][e]);
  const bool drawnIfPlaced =
      b.SideToMove == e || (king_attacks[b.KingSq[c]] & b.PieceBB[BISHOP][e]) == 0;

  if ((FileOf(p1) == 0 && FileOf(p2) == 1 && p1 == p2 - 9 && defender == p2 - 8) ||
      (FileOf(p1) == 7 && FileOf(p2) == 6 && p1 == p2 - 7 && defender == p2 - 8)) {
    ei.swap_side_valid = 0;
    return drawnIfPlaced ? DRAW : UNKNOWN;
  }
  if (AbsDiff(FileOf(p1), FileOf(p2)) != 1 || (p1 != p2 - 9 && p1 != p2 - 7)) return UNKNOWN;
  auto covers = [&](i32 viewed) {
    const i32 sq = view(viewed);
    return sq == bishop || Has(BishopAttacks(bishop), sq);
  };
  if ((defender == p1 - 8 && covers(p2 - 8)) || (defender == p2 - 8 && covers(p1 - 8))) {
    ei.swap_side_valid = 0;
    return drawnIfPlaced ? DRAW : UNKNOWN;
  }
  return UNKNOWN;
}

// Bishop and pawn of c against a knight that catches the pawn.
Verdict BishopPawnAgainstKnight(i32 c) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  if (Pawns(c) != 1 || !b.PieceBB[BISHOP][c] || !b.PieceBB[KNIGHT][e]) return UNKNOWN;
  ei.swap_side_valid = 0;
  const i32 p = LowestBitIndex(b.PieceBB[PAWN][c]);
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  if (ProbeFileRule(c, p, ownKing, enemyKing, &ei.swap_side_valid)) return UNKNOWN;

  i32 t = p;
  if (b.SideToMove == c) {
    const i32 step = ForwardStep(c);
    const u64 occupied = AllMen();
    if (RelativeRank(c, p) == 1 && !Has(occupied, p + step) && !Has(occupied, p + 2 * step))
      t = p + 2 * step;
    else if (!Has(occupied, p + step))
      t = p + step;
  }
  const i32 knight = LowestBitIndex(b.PieceBB[KNIGHT][e]);
  if (RelativeRank(c, t) < 7) {
    const bool caught = c == BLACK ? Has(knight_stops_pawn[t][ownKing], knight)
                                   : Has(knight_stops_pawn[63 - t][63 - ownKing], 63 - knight);
    return caught ? DRAW : UNKNOWN;
  }
  const i32 bishop = LowestBitIndex(b.PieceBB[BISHOP][c]);
  if (Has(knight_attacks[knight], t) || (!Has(king_attacks[ownKing], t) && !Has(BishopAttacks(bishop), t)))
    return DRAW;
  return UNKNOWN;
}

// One pawn with bishops of opposite colours: the defender holds the file.
Verdict OppositeBishopsOnePawn(i32 c) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  ei.swap_side_valid = 0;
  const i32 p = LowestBitIndex(b.PieceBB[PAWN][c]);
  const i32 t = b.SideToMove == c ? p : p - ForwardStep(c);
  const i32 bishop = LowestBitIndex(b.PieceBB[BISHOP][e]);
  if (BishopAttacks(bishop) & FileAhead(c, t)) return DRAW;
  if (RelativeRank(c, t) < 5 && Has(FileAhead(c, t), b.KingSq[e])) return DRAW;
  return UNKNOWN;
}

Verdict OneMinorEach() {
  const ThreadBoard& b = thread_board;
  if (b.PieceMaterial[WHITE] != 3 || b.PieceMaterial[BLACK] != 3) return UNKNOWN;
  Verdict v = TwoPawnsAgainstBishop(BLACK);
  if (v.known) return v;
  v = TwoPawnsAgainstBishop(WHITE);
  if (v.known) return v;
  if (Pawns(WHITE) + Pawns(BLACK) != 1) return UNKNOWN;
  const i32 c = Pawns(WHITE) ? WHITE : BLACK;
  const u64 bishops = b.PieceBB[BISHOP][WHITE] | b.PieceBB[BISHOP][BLACK];
  if (b.PieceBB[BISHOP][WHITE] && b.PieceBB[BISHOP][BLACK]) {
    const bool opposite = PopCount(bishops & dark_squares) == 1;
    return opposite ? OppositeBishopsOnePawn(c) : UNKNOWN;
  }
  return BishopPawnAgainstKnight(c);
}

// A king on the edge boxed in by the enemy king in opposition, with nothing
// else of its side able to move: mate or stalemate when no flight square is
// free. Pawn captures count as moves, so a pawn that can take ends the test.
bool BoxedKingApplies(i32 x) {
  const ThreadBoard& b = thread_board;
  const bool immobile = b.Material[x] == 0 || (!HasPieces(x) && AllPawnsBlocked(x));
  return immobile && Has(BoxingKingSquares(b.KingSq[x]), b.KingSq[ChangeSide(x)]);
}

Verdict BoxedKingVerdict(i32 x) {
  const ThreadBoard& b = thread_board;
  const i32 o = ChangeSide(x);
  const i32 king = b.KingSq[x];
  u64 flights = king_attacks[king] & ~king_attacks[b.KingSq[o]] & ~b.ColourPieces[x];
  while (flights)
    if (!IsSquareAttacked(o, PopLowestBit(&flights))) return UNKNOWN;
  if (PawnAttackSet(x) & b.ColourPieces[o]) return UNKNOWN;
  if (IsSquareAttacked(o, king)) {
    thread_eval_info.cacheable = 0;  // a mate score belongs to this ply alone
    return Known(MatedScore());
  }
  return DRAW;
}

Verdict BoxedKing() {
  EvalInfo& ei = thread_eval_info;
  const i32 stm = thread_board.SideToMove;
  const bool white = BoxedKingApplies(WHITE);
  if (white) {
    ei.swap_side_valid = 0;
    if (stm == WHITE) return BoxedKingVerdict(WHITE);
  }
  if (BoxedKingApplies(BLACK)) {
    ei.swap_side_valid = 0;
    if (stm == BLACK) return BoxedKingVerdict(BLACK);
  }
  return UNKNOWN;
}

// Rook of rSide against pawns of the other colour. Sets *t (in BLACK's
// favour) or gives a verdict.
Verdict RookAgainstPawns(i32 rSide, i32* t) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 pc = ChangeSide(rSide);
  if (b.PieceMaterial[rSide] != 5 || b.PieceCount[ROOK][rSide] != 1 || Pawns(rSide) != 0) return UNKNOWN;
  if (HasPieces(pc) || Pawns(pc) == 0) return UNKNOWN;
  const i32 rook = LowestBitIndex(b.PieceBB[ROOK][rSide]);
  const i32 rookKing = b.KingSq[rSide], pawnKing = b.KingSq[pc];
  const i32 n = Pawns(pc);
  i32 holding = 0;
  bool free = false, winning = false;
  for (u64 pawns = b.PieceBB[PAWN][pc]; pawns && holding < 3;) {
    const i32 p = PopLowestBit(&pawns);
    if ((king_attacks[rookKing] & FileAhead(pc, p)) == 0) {
      free = true;
      if (ProbeFileRule(pc, p, pawnKing, rookKing, &ei.swap_side_valid)) winning = true;
    }
    const int held = pc == WHITE ? EvaluateKrkpWhitePawn(p, rook) : EvaluateKrkpBlackPawn(p, rook);
    if (held == 1) holding++;
  }
  // The rook-against-pawn tables answer for the side to move.
  ei.swap_side_valid = 0;
  const auto& es = eval_weights.ending_scale;
  const i32 sign = rSide == BLACK ? 1 : -1;
  if (holding == 0) {
    i32 v = n == 1 ? es[2] : winning ? 0 : free ? n * es[0] : n * es[1];
    *t = sign * v;
  } else if (holding == 1) {
    if (n == 1) return DRAW;
    const u64 pawns = b.PieceBB[PAWN][pc];
    const i32 rear = pc == WHITE ? LowestBitIndex(pawns) : HighestBitIndex(pawns);
    i32 v = es[7] - n * es[5] / 256 - RelativeRank(pc, rear) * es[6] / 256;
    if (AbsDiff(FileOf(rear), FileOf(pawnKing)) < 2) v -= es[8];
    return KnownFor(rSide, v);
  } else {
    *t = -sign * (holding == 2 ? es[3] : es[4]);
  }
  return UNKNOWN;
}

// Queen against a bishop or rook pawn on the seventh rank: the drawn zones of
// the queen side's king. Every row depends on where the kings stand, and most
// on the side to move.
Verdict QueenAgainstSeventhRankPawn() {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  i32 qSide;
  if (b.Material[WHITE] == 900 && b.PieceCount[QUEEN][WHITE] == 1 && b.Material[BLACK] == 100)
    qSide = WHITE;
  else if (b.Material[BLACK] == 900 && b.PieceCount[QUEEN][BLACK] == 1 && b.Material[WHITE] == 100)
    qSide = BLACK;
  else
    return UNKNOWN;
  const i32 pc = ChangeSide(qSide);
  const i32 pawn = LowestBitIndex(b.PieceBB[PAWN][pc]);
  const i32 pk = b.KingSq[pc], qk = b.KingSq[qSide];
  const i32 fK = FileOf(pk), rK = RankOf(pk), fQ = FileOf(qk), rQ = RankOf(qk);
  const bool pawnSideToMove = b.SideToMove == pc;
  const u64 queen = QueenAttacks(LowestBitIndex(b.PieceBB[QUEEN][qSide]));
  auto attacksBoth = [&](i32 s1, i32 s2) { return Has(queen, s1) && Has(queen, s2); };
  bool matched = true, draw = false;

  if (pc == BLACK) {
    if (pawn == H2 && fK >= 5 && rK <= 1)
      draw = pawnSideToMove ? (fQ < 4 || rQ > 3) : (fQ < 3 || rQ > 4);
    else if (pawn == A2 && fK <= 2 && rK <= 1)
      draw = pawnSideToMove ? (fQ > 3 || rQ > 3) : (fQ > 4 || rQ > 4);
    else if (pawn == F2 && pk == F1)
      draw = pawnSideToMove ? (fQ < 5 || rQ > 3 || qk == E4 || qk == F4) : (fQ < 3 || rQ > 4 || qk == D5);
    else if (pawn == F2 && fK >= 5 && rK <= 1)
      draw = (fQ < 4 || rQ > 3 || qk == E4) && !attacksBoth(G1, G2);
    else if (pawn == C2 && pk == C1)
      draw = pawnSideToMove ? ((fQ > 3 || rQ > 3 || qk == D4) && !attacksBoth(B1, B2))
                               : (fQ > 5 || rQ > 4 || qk == E5 || qk == F5);
    else if (pawn == C2 && fK <= 2 && rK <= 1)
      draw = fQ > 3 || rQ > 3 || qk == D4;
    else
      matched = false;
  } else {
    if (pawn == H7 && fK >= 5 && rK >= 6)
      draw = pawnSideToMove ? (fQ < 4 || rQ < 4) : (fQ < 3 || rQ < 3);
    else if (pawn == A7 && fK <= 2 && rK >= 6)
      draw = pawnSideToMove ? (fQ > 3 || rQ < 4) : (fQ > 4 || rQ < 3);
    else if (pawn == F7 && pk == F8)
      draw = pawnSideToMove ? ((fQ < 4 || rQ < 4 || qk == E5) && !attacksBoth(G8, G7))
                               : (fQ < 2 || rQ < 3 || qk == D4 || qk == C4);
    else if (pawn == F7 && fK >= 5 && rK >= 6)
      draw = fQ < 4 || rQ < 4 || qk == E5;
    else if (pawn == C7 && pk == C8)
      draw = pawnSideToMove ? ((fQ > 3 || rQ < 4 || qk == D5) && !attacksBoth(B8, B7))
                               : (fQ > 5 || rQ < 3 || qk == E4 || qk == F4);
    else if (pawn == C7 && fK <= 2 && rK >= 6)
      draw = fQ > 3 || rQ < 4 || qk == D5;
    else
      matched = false;
  }
  // The verdict with the other side to move may differ.
  if (matched) ei.swap_side_valid = 0;
  return draw ? DRAW : UNKNOWN;
}

// A bishop that does not cover the promotion corner of its rook pawns (or a
// lone bishop, or nothing) cannot win.
void BishopAndRookPawnNoWin(i32 x) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  if (Pawns(x) > 2 || b.PieceBB[ROOK][x] || b.PieceBB[QUEEN][x] || b.PieceBB[KNIGHT][x]) return;
  const u64 bishops = b.PieceBB[BISHOP][x];
  const u64 pawns = b.PieceBB[PAWN][x];
  if (pawns == 0) {
    if ((bishops & dark_squares) == 0 || (bishops & light_squares) == 0) ei.no_win[x] = 1;
    return;
  }
  constexpr u64 FILE_A = 0x0101010101010101ull, FILE_H = 0x8080808080808080ull;
  i32 corner;
  if ((pawns & ~FILE_A) == 0)
    corner = x == WHITE ? A8 : A1;
  else if ((pawns & ~FILE_H) == 0)
    corner = x == WHITE ? H8 : H1;
  else
    return;
  const u64 cornerColour = Has(dark_squares, corner) ? dark_squares : light_squares;
  if (bishops & cornerColour) return;
  const i32 o = ChangeSide(x);
  const i32 dOther = KingDistance(b.KingSq[o], corner), dOwn = KingDistance(b.KingSq[x], corner);
  if (dOther < 2) {
    ei.no_win[x] = 1;
    return;
  }
  // The race to the corner depends on the side to move.
  ei.swap_side_valid = 0;
  const i32 front = x == WHITE ? HighestBitIndex(pawns) : LowestBitIndex(pawns);
  if (dOther - (b.SideToMove == o ? 1 : 0) < dOwn - (b.SideToMove == x ? 1 : 0) &&
      !ProbeFileRule(x, front, b.KingSq[x], b.KingSq[o], &ei.swap_side_valid))
    ei.no_win[x] = 1;
}

// Both no-win flags, or the mover's flag with a non-negative score cell.
bool NoWinEnds(const i32* scoreIo) {
  EvalInfo& ei = thread_eval_info;
  if (ei.no_win[WHITE] && ei.no_win[BLACK]) return true;
  if (ei.no_win[thread_board.SideToMove] && *scoreIo >= 0) {
    ei.cacheable = 0;
    return true;
  }
  return false;
}

// Mating terms for the stronger colour x; returns them in x's favour. Sets
// *bishopKnight when x mates with bishop and knight.
i32 MatingTerms(i32 x, bool* bishopKnight) {
  const ThreadBoard& b = thread_board;
  const auto& w = eval_weights;
  const i32 o = ChangeSide(x);
  if (b.PieceMaterial[x] <= 4 || !ENDING(x)) return 0;
  i32 t = 0;
  if (Pawns(o) == 0 && b.PieceMaterial[x] - b.PieceMaterial[o] > 2) {
    t += w.ending_weight_1 + w.ending_weight_2;
    if ((b.PieceBB[ROOK][o] | b.PieceBB[QUEEN][o]) == 0) t += w.ending_weight_3;
    t -= KingDistance(b.KingSq[o], b.KingSq[x]) * w.ending_weight_4;
  }
  if (b.Material[o] == 0) {
    t += w.ending_weight_5;
    if (b.Material[x] == 600 && b.PieceCount[BISHOP][x] == 1 && b.PieceCount[KNIGHT][x] == 1) {
      *bishopKnight = true;
      const bool light = (b.PieceBB[BISHOP][x] & light_squares) != 0;
      const i32 c1 = light ? A8 : A1, c2 = light ? H1 : H8;
      const i32 d1 = KingDistance(b.KingSq[o], c1), d2 = KingDistance(b.KingSq[o], c2);
      t += w.ending_weight_6 - (d1 < d2 ? d1 : d2) * w.ending_weight_7;
    }
  }
  return t;
}

// A knight side with less material while pawns stand on both wings.
i32 KnightOnBothWings(i32 x) {
  const ThreadBoard& b = thread_board;
  const i32 o = ChangeSide(x);
  if (b.PieceMaterial[x] >= 9 || !b.PieceBB[KNIGHT][x]) return 0;
  i32 t = 0;
  if (b.PieceMaterial[x] < b.PieceMaterial[o])
    t += eval_weights.ending_weight_8 * (b.PieceMaterial[x] == 3 ? 2 : 1);
  if (b.HeavyUnits[x] < b.HeavyUnits[o]) t += eval_weights.ending_weight_8 >> 3;
  return t;  // against x
}

i32 RecognisedEnding(i32* scoreIo, i32* done, Verdict v) {
  *scoreIo = v.score;
  *done = 1;
  return thread_board.SideToMove == BLACK ? v.score : -v.score;
}

}  // namespace

i32 EvaluateEnding(i32* scoreIo, i32 bound, i32* done) {
  (void)bound;
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const MaterialEntry& entry = material_table[b.MaterialIndex];
  *done = 1;

  ei.no_win[WHITE] = entry.FlagsWhite & MATERIAL_FLAG_NO_WIN;
  ei.no_win[BLACK] = entry.FlagsBlack & MATERIAL_FLAG_NO_WIN;
  if (NoWinEnds(scoreIo)) return RecognisedEnding(scoreIo, done, DRAW);
  if (AllPawns() == 0 && b.PieceMaterial[WHITE] == b.PieceMaterial[BLACK])
    return RecognisedEnding(scoreIo, done, DRAW);

  Verdict v = UNKNOWN;
  if (Pawns(WHITE) == 1) v = OnePawnEnding(WHITE);
  if (!v.known && Pawns(BLACK) == 1) v = OnePawnEnding(BLACK);
  if (!v.known) v = OneMinorEach();
  if (!v.known) v = BoxedKing();
  i32 t = 0;
  if (!v.known) v = RookAgainstPawns(BLACK, &t);
  if (!v.known) v = RookAgainstPawns(WHITE, &t);
  if (!v.known) v = QueenAgainstSeventhRankPawn();
  if (v.known) return RecognisedEnding(scoreIo, done, v);

  BishopAndRookPawnNoWin(WHITE);
  BishopAndRookPawnNoWin(BLACK);
  if (NoWinEnds(scoreIo)) return RecognisedEnding(scoreIo, done, DRAW);

  // Material step, as for other positions.
  LoadMaterialInfo();
  if (b.MaterialIndex == MATERIAL_INDEX_NONE)
    ei.material_score = EvaluateMaterial();
  else
    ei.material_score = b.Material[BLACK] - b.Material[WHITE] + entry.Value;
  t += ei.material_score;

  bool bishopKnight = false;
  t += MatingTerms(BLACK, &bishopKnight);
  t -= MatingTerms(WHITE, &bishopKnight);
  if (!bishopKnight) {
    if (Pawns(WHITE) == 0 && b.PieceMaterial[BLACK] - b.PieceMaterial[WHITE] > 2)
      t += lone_king_edge_bonus[b.KingSq[WHITE]];
    else if (Pawns(BLACK) == 0 && b.PieceMaterial[WHITE] - b.PieceMaterial[BLACK] > 2)
      t -= lone_king_edge_bonus[b.KingSq[BLACK]];
  }

  ei.all_pawns = AllPawns();
  constexpr u64 FILES_A_TO_C = 0x0707070707070707ull, FILES_F_TO_H = 0xE0E0E0E0E0E0E0E0ull;
  if ((ei.all_pawns & FILES_A_TO_C) && (ei.all_pawns & FILES_F_TO_H)) {
    t += KnightOnBothWings(WHITE);
    t -= KnightOnBothWings(BLACK);
  }
  *done = 0;
  return t;
}
