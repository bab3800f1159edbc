// Piece terms: back rank, rooks, pawn attack sets and mobility classes, knights,
// queens, bishops (placement, mobility, outposts, pins) and loose men.
// Every term is computed in favour of the piece's owner o against e and then
// added from BLACK's view.
#include "eval/pieces.h"

#include <array>

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/king_attack.h"
#include "eval/weights.h"

namespace {

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = 0x8080808080808080ull;
constexpr u64 RANK_1 = 0x00000000000000FFull;
constexpr u64 RANK_2 = 0x000000000000FF00ull;
constexpr u64 RANK_7 = 0x00FF000000000000ull;
constexpr u64 RANK_8 = 0xFF00000000000000ull;
constexpr u64 FILES_ABC = 0x0707070707070707ull;
constexpr u64 FILES_FGH = 0xE0E0E0E0E0E0E0E0ull;
constexpr u64 FILES_B_TO_G = ~(FILE_A | FILE_H);

// Table by black square from values given per own rank (1..8) and file a..h.
using SquareTable = std::array<i32, 64>;
// Builds a by-square table from black's view. Files e..h reuse the values of files d..a, so the
// table is mirrored left to right.
constexpr SquareTable OutpostTable(const i32 (&byOwnRank)[8][4]) {
  SquareTable t{};
  for (i32 sq = 0; sq < 64; sq++) {
    // Example: RankOf(sq) 3, file d gives ownRank 5, so the table reads row 4, column 3. For
    // KNIGHT_OUTPOST_ROWS that value is 25.
    i32 ownRank = 8 - RankOf(sq);  // black piece: rank 8 is its first rank
    i32 f = FileOf(sq);
    i32 quarter = f < 4 ? f : 7 - f;
    t[sq] = byOwnRank[ownRank - 1][quarter];
  }
  return t;
}
// Files a..d of own ranks 1..8 (files e..h mirror them).
constexpr i32 KNIGHT_OUTPOST_ROWS[8][4] = {{0, 0, 0, 0},  {0, 0, 0, 0},   {0, 0, 0, 8},   {0, 0, 15, 20},
                                           {0, 0, 15, 25}, {0, 0, 6, 10}, {0, 0, 0, 0}, {0, 0, 0, 0}};
constexpr i32 BISHOP_OUTPOST_ROWS[8][4] = {{0, 0, 0, 0}, {0, 0, 0, 0},  {0, 0, 0, 8},   {0, 0, 8, 10},
                                           {0, 0, 8, 13}, {0, 0, 3, 5}, {0, 0, 0, 0}, {0, 0, 0, 0}};

using ByteTable = std::array<u8, 64>;
// The entry is 0 on black's own ranks 4..6 and files c..f, and 1 everywhere else. LowMobility
// returns at once for a minor that stands on a 0 square.
constexpr ByteTable MinorTrapSquares() {
  ByteTable t{};
  for (i32 sq = 0; sq < 64; sq++) {
    i32 ownRank = 8 - RankOf(sq), f = FileOf(sq);
    t[sq] = (ownRank >= 4 && ownRank <= 6 && f >= 2 && f <= 5) ? 0 : 1;
  }
  return t;
}
constexpr ByteTable SquareIsDark() {
  ByteTable t{};
  // An even file + rank sum gives 1, so a1 (0, 0) counts as dark.
  for (i32 sq = 0; sq < 64; sq++) t[sq] = ((FileOf(sq) + RankOf(sq)) & 1) == 0;
  return t;
}


// Read-only view of the position, shared by the terms of one evaluation.
struct Frame {
  // EvaluatePieces fills every field before any term runs. Each term reads the fields from there
  // on, so none of them may be called before that setup.
  u64 occupied;
  u64 pawns[2];
  // Filled as whole files. Rook tests its rank attacks against this set to see whether it can
  // reach a file with no pawns.
  u64 pawnlessFileSquares;  // squares of files without pawns of either colour
  u64 pawnAttacks[2];
};
Frame frame;

// Index of the square tables given for black: a white piece reads 63 - square.
inline i32 Mirror(i32 o, i32 sq) { return o == BLACK ? sq : 63 - sq; }
// A square named for white, seen from o's side (same file, rank mirrored).
inline i32 Relative(i32 o, i32 whiteSq) { return o == WHITE ? whiteSq : whiteSq ^ 56; }
inline u64 Ahead(i32 o, i32 sq) { return o == WHITE ? ranks_above[sq] : ranks_below[sq]; }
// whiteRank counts from 0 on o's first rank. OwnRankMask(BLACK, 6) is RANK_1 << 8, which is
// black's seventh rank.
inline u64 OwnRankMask(i32 o, i32 whiteRank) { return RANK_1 << (8 * (o == WHITE ? whiteRank : 7 - whiteRank)); }

// x is a value in favour of o. It is added for BLACK and subtracted for WHITE, which keeps the
// running totals in BLACK's view.
inline void OnScore(i32 o, i32 x) { thread_eval_info.score += o == BLACK ? x : -x; }
inline void OnOpening(i32 o, i32 x) { thread_eval_info.opening_score += o == BLACK ? x : -x; }
inline void OnEndgame(i32 o, i32 x) { thread_eval_info.endgame_score += o == BLACK ? x : -x; }

// Clearing the lowest set bit leaves zero only when exactly one bit was set.
inline bool ExactlyOne(u64 set) { return set && !(set & (set - 1)); }

// Squares attacked by the pawns of colour, without wrapping around the a- and h-files.
u64 PawnAttackSet(i32 colour, u64 pawns) {
  // White: << 7 moves a pawn one file left and one rank up, << 9 one file right and one rank up.
  // Black: >> 7 goes right and down, >> 9 goes left and down. The source edge file is masked first
  // in each case.
  if (colour == WHITE) return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
  return ((pawns & ~FILE_H) >> 7) | ((pawns & ~FILE_A) >> 9);
}

void BackRank(i32 o) {
  i32 k = thread_board.KingSq[o];
  // Applies only to a king on its own first rank.
  if ((SquareBit(k) & OwnRankMask(o, 0)) == 0) return;
  u64 luft = king_attacks[k] & OwnRankMask(o, 1);
  // The penalty applies when every square next to the king on the second rank holds an own pawn.
  // Any other man on those squares still counts as luft.
  if ((luft & ~thread_board.PieceBB[PAWN][o]) == 0) OnScore(o, -eval_weights.back_rank_no_luft);
  i32 f = FileOf(k);
  i32 group = -1, i = 0;
  // A king on files a–c or f–h picks a rook_trap_masks group by colour and wing, indexed by the
  // king's distance from the edge file. A king on d or e gets no group and no trap test.
  if (f <= 2) {
    group = o == WHITE ? 0 : 2;
    i = f;
  } else if (f >= 5) {
    group = o == WHITE ? 1 : 3;
    i = 7 - f;
  }
  if (group >= 0 && (rook_trap_masks[group][i] & thread_board.PieceBB[ROOK][o])) OnScore(o, -eval_weights.rook_trapped_by_king);
}

// Pin of the man between sq and e's king along the lines of the pinner.
void Pin(i32 o, i32 sq, i32 pinner) {
  i32 e = ChangeSide(o);
  i32 ek = thread_board.KingSq[e];
  // A zero direction means sq and the enemy king share no line, so no pin is possible.
  i32 d = direction_table[sq][ek];
  if (d == 0) return;
  // A step of ±1 or ±8 is a rank or file line. A rook only pins on these and a bishop only on
  // diagonals; PIN_QUEEN takes both.
  bool orthogonal = d == 1 || d == -1 || d == 8 || d == -8;
  if (pinner == PIN_ROOK && !orthogonal) return;
  if (pinner == PIN_BISHOP && orthogonal) return;
  // Any own man between the two squares blocks the line. The pin counts only when exactly one
  // enemy man stands between. That man is added to threatened[e] and scored by the pinner and by
  // what PieceOn holds on its square.
  u64 between = between_table[sq][ek] & ~SquareBit(sq);
  if (between & thread_board.ColourPieces[o]) return;
  u64 pinned = between & thread_board.ColourPieces[e];
  if (!ExactlyOne(pinned)) return;
  thread_eval_info.threatened[e] |= pinned;
  i32 type = thread_board.PieceOn[LowestBitIndex(pinned)];
  OnOpening(o, eval_weights.pin_bonus_opening[pinner][type]);
  OnEndgame(o, eval_weights.pin_bonus_endgame[pinner][type]);
}

void Rook(i32 o, i32 sq) {
  EvalInfo& ei = thread_eval_info;
  i32 e = ChangeSide(o);
  i32 f = FileOf(sq);
  u64 own = thread_board.ColourPieces[o];
  u64 ra = RankAttacks(sq);

  if (ei.pawn_entry.WeakPawnFiles[e] & (1u << f)) OnScore(o, eval_weights.rook_on_weak_pawn_file);

  // Each side of the rook counts as blocked when it is the board edge or an occupied square.
  bool leftBlocked = f == 0 || (frame.occupied & SquareBit(sq - 1));
  bool rightBlocked = f == 7 || (frame.occupied & SquareBit(sq + 1));
  if (leftBlocked && rightBlocked) OnScore(o, -eval_weights.rook_boxed_in);

  u64 fileMask = FILE_A << f;
  if ((frame.pawns[WHITE] | frame.pawns[BLACK]) & fileMask) {
    if ((frame.pawns[o] & fileMask) == 0) OnScore(o, eval_weights.rook_half_open_file);
    // Only in ENDING(e): the rook pays when its rank attacks reach no square of a pawnless file.
    if (ENDING(e) && (ra & frame.pawnlessFileSquares) == 0) OnScore(o, -eval_weights.rook_no_open_file_reach);
  } else {
    OnScore(o, eval_weights.rook_open_file[f]);
  }

  i32 ek = thread_board.KingSq[e];
  u64 seventh = OwnRankMask(o, 6), eighth = OwnRankMask(o, 7);
  bool enemyKingOnFirst = (SquareBit(ek) & eighth) != 0;
  if (SquareBit(sq) & seventh) {
    // A rook on the seventh scores only when the enemy king is on its first rank or enemy pawns
    // stand on that seventh rank.
    if (enemyKingOnFirst || (thread_board.PieceBB[PAWN][e] & seventh)) {
      i32 t = eval_weights.rook_on_seventh;
      if (ra & (thread_board.PieceBB[ROOK][o] | thread_board.PieceBB[QUEEN][o])) t += eval_weights.rook_on_seventh_doubled;
      // The passer extra needs three things: the enemy king on its first rank, any own passer
      // file, and no enemy man on files b–g of the seventh.
      if (enemyKingOnFirst && ei.pawn_entry.PassedVector[o] &&
          (seventh & FILES_B_TO_G & thread_board.ColourPieces[e]) == 0)
        t += eval_weights.rook_on_seventh_passer;
      OnScore(o, t);
    }
  } else if (SquareBit(sq) & eighth) {
    // Needs two heavy units and the enemy king on its last two ranks.
    if (thread_board.HeavyUnits[o] >= 2 && (SquareBit(ek) & (eighth | seventh))) OnScore(o, eval_weights.rook_on_enemy_first_rank);
  }

  u64 a = ra | FileAttacks(sq);
  ei.attacked_by[o] |= a;
  ei.rook_attacks[o] |= a;
  u64 mob = a & ~own;
  // Attacked squares not holding own men, minus 7. Example: 10 squares gives +3 times each
  // mobility weight.
  i32 m = PopCount(mob) - 7;
  OnOpening(o, m * eval_weights.rook_mobility_opening);
  OnEndgame(o, m * eval_weights.rook_mobility_endgame);

  KingAttackOfPiece(o, sq, ROOK, mob);
  Pin(o, sq, PIN_ROOK);
}

void PawnSets() {
  EvalInfo& ei = thread_eval_info;
  ei.white_pawn_attacks = frame.pawnAttacks[WHITE];
  ei.black_pawn_attacks = frame.pawnAttacks[BLACK];
  // Runs after the pawn attack sets are stored and before they are merged into attacked_by.
  PawnAttackDanger();
  ei.attacked_by[WHITE] |= ei.white_pawn_attacks;
  ei.attacked_by[BLACK] |= ei.black_pawn_attacks;

  u64 wp = frame.pawns[WHITE], bp = frame.pawns[BLACK];
  // >> 8 brings the square above each white pawn onto the pawn. A white pawn counts as blocked
  // when its own pawn or any black man stands directly ahead; for black, << 8 does the same
  // downward.
  ei.blocked_pawns[WHITE] = wp & ((wp | thread_board.ColourPieces[BLACK]) >> 8);
  ei.blocked_pawns[BLACK] = bp & ((bp | thread_board.ColourPieces[WHITE]) << 8);

  for (i32 o = WHITE; o <= BLACK; o++) {
    if (thread_board.MinorCount[o] == 0) continue;
    i32 e = ChangeSide(o);
    // Filled only for a side with minors, since LowMobility is their only reader. Class 0 is enemy
    // pawn attacks plus ranks 1 and 8. Class 1 is ranks 2 and 7 and pawn squares. Class 2 is the
    // remaining own men. Class 3 is everything else.
    u64 c1 = frame.pawnAttacks[e] | RANK_1 | RANK_8;
    u64 c2 = (RANK_2 | RANK_7 | wp | bp) & ~c1;
    u64 c3 = thread_board.ColourPieces[o] & ~c1 & ~c2;
    ei.mobility_class[0][o] = c1;
    ei.mobility_class[1][o] = c2;
    ei.mobility_class[2][o] = c3;
    ei.mobility_class[3][o] = ~(c1 | c2 | c3);
  }
}

// Penalty of a knight or bishop that has few good squares.
void LowMobility(i32 o, i32 sq, u64 attacks, const i32* table, i32 tableSize) {
  if (!minor_trap_squares[Mirror(o, sq)]) return;
  const EvalInfo& ei = thread_eval_info;
  i32 e = ChangeSide(o);
  u64 ePawns = frame.pawns[e];
  u64 eAttacks = frame.pawnAttacks[e];
  // Enemy pawns guarded by enemy pawns and own blocked pawns do not count as good squares.
  u64 m = attacks & ~(ePawns & eAttacks) & ~ei.blocked_pawns[o];
  if (thread_board.PieceMaterial[e] == 0) {
    m &= ~eAttacks;
  } else if ((thread_board.PieceBB[ROOK][e] | thread_board.PieceBB[QUEEN][e] | thread_board.PieceBB[KNIGHT][e]) == 0) {
    u64 bishops = thread_board.PieceBB[BISHOP][e];
    if ((bishops & dark_squares) == 0) m &= ~(eAttacks & dark_squares);
    if ((bishops & light_squares) == 0) m &= ~(eAttacks & light_squares);
  }
  constexpr i32 FREE_ENOUGH = 18;
  // The classes weigh 4, 3, 2 and 1. Example: two class-3 squares plus one class-2 square gives
  // 11; two class-1 squares bring it to 15; one class-0 square makes it 16. Any partial sum of 18
  // or more means no penalty.
  i32 idx = 4 * PopCount(m & ei.mobility_class[3][o]) + 3 * PopCount(m & ei.mobility_class[2][o]);
  if (idx >= FREE_ENOUGH) return;
  idx += 2 * PopCount(m & ei.mobility_class[1][o]);
  if (idx >= FREE_ENOUGH) return;
  idx += PopCount(m & ei.mobility_class[0][o]);
  if (idx >= tableSize) idx = tableSize - 1;
  // The table value is scaled by minor_trap_factor in 64ths.
  OnScore(o, -((eval_weights.minor_trap_factor[sq] * table[idx]) >> 6));
}

void Knight(i32 o, i32 sq) {
  EvalInfo& ei = thread_eval_info;
  u64 n = knight_attacks[sq];
  ei.attacked_by[o] |= n;
  ei.knight_attacks[o] |= n;
  LowMobility(o, sq, n, eval_weights.knight_mobility_penalty, i32(std::size(eval_weights.knight_mobility_penalty)));
  OnScore(o, OutpostBonus(o, sq, KNIGHT));
  KingAttackOfPiece(o, sq, KNIGHT, n);
  // Adds a bonus for every blocked pawn of the enemy, whatever the knight's square.
  OnScore(o, PopCount(ei.blocked_pawns[ChangeSide(o)]) * eval_weights.knight_blocked_pawn_bonus);
}

void Queen(i32 o, i32 sq) {
  EvalInfo& ei = thread_eval_info;
  i32 e = ChangeSide(o);
  i32 ek = thread_board.KingSq[e];
  u64 own = thread_board.ColourPieces[o];
  u64 ra = RankAttacks(sq);
  u64 seventh = OwnRankMask(o, 6), eighth = OwnRankMask(o, 7);
  bool enemyKingOnFirst = (SquareBit(ek) & eighth) != 0;
  bool heavyOnRank = (ra & (thread_board.PieceBB[ROOK][o] | thread_board.PieceBB[QUEEN][o])) != 0;
  // A queen on the enemy's first rank with the enemy king on its last two ranks skips the
  // seventh-rank test.
  if ((SquareBit(sq) & eighth) && (SquareBit(ek) & (eighth | seventh))) {
    OnScore(o, eval_weights.queen_on_enemy_first_rank);
  } else if (SquareBit(sq) & seventh) {
    // On the seventh with the enemy king on its first rank, the queen needs only another own rook
    // or queen on that rank. Otherwise it also needs enemy pawns on the seventh.
    if (enemyKingOnFirst ? heavyOnRank : (heavyOnRank && (thread_board.PieceBB[PAWN][e] & seventh)))
      OnScore(o, eval_weights.queen_on_seventh);
  }

  u64 a = ra | FileAttacks(sq) | BishopAttacks(sq);
  ei.attacked_by[o] |= a;
  ei.queen_attacks[o] |= a;
  u64 mob = a & ~own;
  // Same scheme as the rook, centred on 13 squares.
  i32 m = PopCount(mob) - 13;
  OnOpening(o, m * eval_weights.queen_mobility_opening);
  OnEndgame(o, m * eval_weights.queen_mobility_endgame);

  KingAttackOfPiece(o, sq, QUEEN, mob);
  Pin(o, sq, PIN_QUEEN);
}

void Bishops(i32 o) {
  EvalInfo& ei = thread_eval_info;
  u64 bishops = thread_board.PieceBB[BISHOP][o];
  if (!bishops) return;
  i32 e = ChangeSide(o);
  u64 ownPawns = frame.pawns[o], ePawns = frame.pawns[e];

  // Bishop shut in on a2 / h2 (black: a7 / h7) by an enemy pawn; charged once.
  constexpr i32 A2 = 8, H2 = 15, B3 = 17, G3 = 22;
  // Relative turns a2, b3, h2 and g3 into a7, b6, h7 and g6 for black. The else makes the penalty
  // count once even with both bishops shut in.
  if ((bishops & SquareBit(Relative(o, A2))) && (ePawns & SquareBit(Relative(o, B3))))
    OnScore(o, -eval_weights.bishop_trapped);
  else if ((bishops & SquareBit(Relative(o, H2))) && (ePawns & SquareBit(Relative(o, G3))))
    OnScore(o, -eval_weights.bishop_trapped);

  if (ExactlyOne(bishops)) {
    u64 colour = (bishops & dark_squares) ? dark_squares : light_squares;
    u64 same = ownPawns & colour;
    u64 stopped = frame.occupied | frame.pawnAttacks[e];
    // Own pawns on the lone bishop's colour whose square ahead is occupied or attacked by enemy
    // pawns count as fixed. Each one pays on top of the colour charge.
    u64 fixed = same & (o == WHITE ? stopped >> 8 : stopped << 8);
    i32 n = PopCount(same), k = PopCount(fixed);
    OnOpening(o, -n * eval_weights.bishop_colour_pawn_opening - k * eval_weights.bishop_fixed_pawn_opening);
    OnEndgame(o, -n * eval_weights.bishop_colour_pawn_endgame - k * eval_weights.bishop_fixed_pawn_endgame);
  }

  u64 allPawns = ownPawns | ePawns;
  // Requires fewer than 7 own piece units, no enemy bishop, and pawns on both a–c and f–h.
  if (thread_board.PieceMaterial[o] < 7 && thread_board.PieceBB[BISHOP][e] == 0 && (allPawns & FILES_ABC) &&
      (allPawns & FILES_FGH))
    OnScore(o, eval_weights.bishop_both_wings);

  if (!ENDING(o)) {
    constexpr i32 F1 = 5, H1 = 7, G2 = 14;
    i32 k = thread_board.KingSq[o];
    i32 g2 = Relative(o, G2), g3 = Relative(o, G3);
    u64 fianchettoSquares = SquareBit(g2) | SquareBit(Relative(o, F1)) | SquareBit(Relative(o, H1));
    // The king stands on f–h next to an empty g2, an own pawn is on g3, and a bishop is on g2, f1
    // or h1.
    if (FileOf(k) >= 5 && !(ownPawns & SquareBit(g2)) && (ownPawns & SquareBit(g3)) &&
        (king_attacks[k] & SquareBit(g2)) && (bishops & fianchettoSquares))
      OnScore(o, eval_weights.fianchetto_bishop);
  }

  while (bishops) {
    i32 sq = PopLowestBit(&bishops);
    u64 a = BishopAttacks(sq);
    ei.attacked_by[o] |= a;
    ei.bishop_attacks[o] |= a;
    KingAttackOfPiece(o, sq, BISHOP, a);
    // Unlike rooks and queens, only empty squares count here, centred on 6.
    i32 m = PopCount(a & ~frame.occupied) - 6;
    OnOpening(o, m * eval_weights.bishop_mobility_opening);
    OnEndgame(o, m * eval_weights.bishop_mobility_endgame);
    Pin(o, sq, PIN_BISHOP);
    LowMobility(o, sq, a, eval_weights.bishop_mobility_penalty, i32(std::size(eval_weights.bishop_mobility_penalty)));
    OnScore(o, OutpostBonus(o, sq, BISHOP));
  }
}

// Men of o that hang or stand where cheaper enemy men attack them.
i32 LooseMen(i32 o) {
  const EvalInfo& ei = thread_eval_info;
  i32 e = ChangeSide(o);
  u64 men = thread_board.ColourPieces[o] & ~thread_board.PieceBB[KING][o];
  u64 nearOwnKing = king_attacks[thread_board.KingSq[o]];
  u64 nearEnemyKing = king_attacks[thread_board.KingSq[e]];
  u64 ePawnAttacks = frame.pawnAttacks[e];
  // Counts an undefended man that is not next to its own king but is attacked or next to the enemy
  // king. Minors under enemy pawn attack, rooks under pawn or minor attack, and queens under pawn,
  // minor or rook attack are added whether defended or not.
  u64 loose = men & ~ei.attacked_by[o] & ~nearOwnKing & (ei.attacked_by[e] | nearEnemyKing);
  loose |= (thread_board.PieceBB[KNIGHT][o] | thread_board.PieceBB[BISHOP][o]) & ePawnAttacks;
  loose |= thread_board.PieceBB[ROOK][o] & (ePawnAttacks | ei.minor_attacks[e]);
  loose |= thread_board.PieceBB[QUEEN][o] & (ePawnAttacks | ei.minor_attacks[e] | ei.rook_attacks[e]);
  return PopCount(loose);
}

// Calls term for each set square, lowest square first.
void ForEach(u64 set, void (*term)(i32, i32), i32 o) {
  while (set) term(o, PopLowestBit(&set));
}

}  // namespace

// Built once, during static initialisation, from the constexpr generators above.
const std::array<i32, 64> knight_outpost = OutpostTable(KNIGHT_OUTPOST_ROWS);
const std::array<i32, 64> bishop_outpost = OutpostTable(BISHOP_OUTPOST_ROWS);
const std::array<u8, 64> minor_trap_squares = MinorTrapSquares();
const std::array<u8, 64> square_is_dark = SquareIsDark();
i32 OutpostBonus(i32 o, i32 sq, i32 type) {
  if (ENDING(o)) return 0;
  i32 v = (type == KNIGHT ? knight_outpost : bishop_outpost)[Mirror(o, sq)];
  if (v == 0) return 0;
  i32 e = ChangeSide(o);
  u64 ownPawns = thread_board.PieceBB[PAWN][o];
  // Any enemy pawn on an adjacent file ahead of sq cancels the outpost.
  if (adjacent_files[sq] & Ahead(o, sq) & thread_board.PieceBB[PAWN][e]) return 0;
  // Example, v 25: no defender gives 12. One defender gives 37 if the enemy has a bishop on that
  // square's colour and 49 if not. Two defenders give 49.
  i32 t = v >> 1;
  i32 defenders = PopCount(pawn_attacks[e][sq] & ownPawns);
  if (defenders >= 2) {
    t += v + (v >> 1);
  } else if (defenders == 1) {
    u64 sameColour = (SquareBit(sq) & dark_squares) ? dark_squares : light_squares;
    t += (thread_board.PieceBB[BISHOP][e] & sameColour) ? v : v + (v >> 1);
  }
  return t;
}

// Indexed by white's loose men minus black's, plus 8. More white loose men give a higher,
// BLACK-favouring value.
const i32 loose_men_table[17] = {-70, -65, -60, -55, -50, -40, -30, -7, 0, 7, 30, 40, 50, 55, 60, 65, 70};

i32 EvaluatePieces() {
  EvalInfo& ei = thread_eval_info;
  frame.occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  frame.pawns[WHITE] = thread_board.PieceBB[PAWN][WHITE];
  frame.pawns[BLACK] = thread_board.PieceBB[PAWN][BLACK];
  frame.pawnAttacks[WHITE] = PawnAttackSet(WHITE, frame.pawns[WHITE]);
  frame.pawnAttacks[BLACK] = PawnAttackSet(BLACK, frame.pawns[BLACK]);
  u64 allPawns = frame.pawns[WHITE] | frame.pawns[BLACK];
  // Collects the squares of each file with no pawns of either colour.
  frame.pawnlessFileSquares = 0;
  for (i32 f = 0; f < 8; f++)
    if ((allPawns & (FILE_A << f)) == 0) frame.pawnlessFileSquares |= FILE_A << f;

  BackRank(WHITE);
  BackRank(BLACK);
  ForEach(thread_board.PieceBB[ROOK][BLACK], Rook, BLACK);
  ForEach(thread_board.PieceBB[ROOK][WHITE], Rook, WHITE);
  // Order matters here. PawnSets must run before knights and bishops, since LowMobility reads
  // blocked_pawns and mobility_class. Rooks run before it, without those sets.
  PawnSets();
  QueenPresence();
  ForEach(thread_board.PieceBB[KNIGHT][BLACK], Knight, BLACK);
  ForEach(thread_board.PieceBB[KNIGHT][WHITE], Knight, WHITE);
  ForEach(thread_board.PieceBB[QUEEN][BLACK], Queen, BLACK);
  ForEach(thread_board.PieceBB[QUEEN][WHITE], Queen, WHITE);
  Bishops(BLACK);
  Bishops(WHITE);
  // Built only after all knights and bishops have stored their attacks. LooseMen reads it right
  // after.
  ei.minor_attacks[WHITE] = ei.knight_attacks[WHITE] | ei.bishop_attacks[WHITE];
  ei.minor_attacks[BLACK] = ei.knight_attacks[BLACK] | ei.bishop_attacks[BLACK];

  ei.loose_men[WHITE] = LooseMen(WHITE);
  ei.loose_men[BLACK] = LooseMen(BLACK);
  // Example: white 2 loose men and black 0 give index 10, which returns 30. Differences beyond ±8
  // clamp to the table ends.
  i32 idx = ei.loose_men[WHITE] - ei.loose_men[BLACK] + 8;
  idx = idx < 0 ? 0 : idx > 16 ? 16 : idx;
  return loose_men_table[idx];
}
