// Attack on the kings: king zones and check squares, each piece's share of the
// danger index, the completion of the index into a value, and safe queen checks.
#include "eval/king_attack.h"

#include "board/bitboards.h"
#include "board/board.h"
#include "board/exchange.h"
#include "eval/evaluate.h"
#include "eval/shelter.h"
#include "eval/weights.h"

// Danger added by one piece, by its attack count n (0..11 occur).
const i32 rook_attack_danger[32] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12,
                                    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12};
const i32 knight_attack_danger[32] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 11, 11, 11, 11, 11, 11,
                                      11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11};
const i32 queen_attack_danger[32] = {0, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16, 16, 16,
                                     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
const i32 bishop_attack_danger[32] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10, 10, 10,
                                      10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
// Multiplier by the number of attacking pieces.
const i32 attackers_factor[16] = {0, 305, 603, 904, 1204, 1504, 1504, 1504,
                                  1504, 1504, 1504, 1504, 1504, 1504, 1504, 1504};
// Queen presence by the enemy's shelter penalty (capped at 15).
const i32 queen_shelter_bonus[16] = {-2, 9, 11, 30, 21, 46, 48, 62, 60, 79, 81, 91, 87, 116, 105, 109};

static inline i32 Clamp(i32 x, i32 lo, i32 hi) { return x < lo ? lo : x > hi ? hi : x; }
static inline i32 Abs(i32 x) { return x < 0 ? -x : x; }

// For each king colour c, the check sets hold the squares from which a piece of that kind would
// attack the king along its lines, minus squares held by the attacker's men. KingAttackOfPiece and
// CompleteAttack read these zones and sets.
void SetupKingZones() {
  EvalInfo& ei = thread_eval_info;
  for (i32 c = WHITE; c <= BLACK; c++) {
    i32 k = thread_board.KingSq[c];
    u64 enemy = thread_board.ColourPieces[ChangeSide(c)];
    ei.king_zone[c] = king_attacks[k];
    u64 rook = RookAttacks(k) & ~enemy;
    u64 bishop = BishopAttacks(k) & ~enemy;
    ei.check_squares[CHECK_ROOK][c] = rook;
    ei.check_squares[CHECK_BISHOP][c] = bishop;
    ei.check_squares[CHECK_QUEEN][c] = rook | bishop;
    ei.check_squares[CHECK_KNIGHT][c] = knight_attacks[k] & ~enemy;
  }
}

// First square of set (lowest first) that the piece on from can enter without losing material.
static bool SafeEntryExists(u64 set, i32 from) {
  // Tries squares lowest first and stops at the first exchange that is not losing. An empty set
  // gives false.
  while (set) {
    i32 t = PopLowestBit(&set);
    if (ExchangeOnSquareIsNotLosing(t, from)) return true;
  }
  return false;
}

// No pawn of colour stands in front of sq on its file.
static bool NoOwnPawnAhead(i32 colour, i32 sq) {
  u64 front = colour == WHITE ? file_squares_above[sq] : file_squares_below[sq];
  return (front & thread_board.PieceBB[PAWN][colour]) == 0;
}

// If the piece hits the enemy king zone, n is the number of zone squares hit, and those squares
// join threatened[e]. n gets 3 more when the piece can safely enter one of those squares not held
// by o. Otherwise n is 1 only if it can safely reach a check square. Example: a knight hitting two
// zone squares with a safe entry gives n = 5, adding knight_attack_danger[5] = 7. Any n above 0
// also counts the piece in king_attackers.
void KingAttackOfPiece(i32 o, i32 sq, i32 type, u64 attackSet) {
  EvalInfo& ei = thread_eval_info;
  i32 e = ChangeSide(o);
  // When the enemy is in an ending, this piece adds nothing, including the file and distance
  // terms.
  if (ENDING(e)) return;
  i32 kind;
  const i32* table;
  switch (type) {
    case ROOK: kind = CHECK_ROOK; table = rook_attack_danger; break;
    case QUEEN: kind = CHECK_QUEEN; table = queen_attack_danger; break;
    case BISHOP: kind = CHECK_BISHOP; table = bishop_attack_danger; break;
    default: kind = CHECK_KNIGHT; table = knight_attack_danger; break;
  }
  u64 own = thread_board.ColourPieces[o];
  u64 zone = attackSet & ei.king_zone[e];
  i32 n = 0;
  if (zone) {
    n = PopCount(zone);
    ei.threatened[e] |= zone;
    if (SafeEntryExists(zone & ~own, sq)) n += 3;
  } else {
    u64 checks = attackSet & ei.check_squares[kind][e];
    // Knight and bishop attack sets still include o's men, so those squares are removed here. Rook
    // and queen sets arrive without them.
    if (type == KNIGHT || type == BISHOP) checks &= ~own;
    if (SafeEntryExists(checks, sq)) n = 1;
  }
  if (n > 0) {
    ei.danger[o] += table[n];
    ei.king_attackers[o] += 1;
  }
  i32 ek = thread_board.KingSq[e];
  i32 df = Abs(FileOf(sq) - FileOf(ek));
  if (type == ROOK) {
    // A rook with no own pawn ahead on its file adds danger indexed by its file distance to the
    // enemy king.
    if (NoOwnPawnAhead(o, sq)) ei.danger[o] += eval_weights.rook_king_file_danger[df];
  } else if (type == QUEEN) {
    i32 dr = Abs(RankOf(sq) - RankOf(ek));
    // The queen uses the larger of file and rank distance: d1 against g8 gives max(3, 7) = 7. The
    // file term replaces it when no own pawn is ahead and that term is larger.
    i32 t = eval_weights.queen_king_distance_danger[df > dr ? df : dr];
    if (NoOwnPawnAhead(o, sq) && eval_weights.queen_king_file_danger[df] > t) t = eval_weights.queen_king_file_danger[df];
    ei.danger[o] += t;
  }
}

// Each enemy king zone square hit by own pawns adds pawn_attack_danger.
void PawnAttackDanger() {
  EvalInfo& ei = thread_eval_info;
  if (!ENDING(BLACK))
    ei.danger[WHITE] += eval_weights.pawn_attack_danger * PopCount(ei.king_zone[BLACK] & ei.white_pawn_attacks);
  if (!ENDING(WHITE))
    ei.danger[BLACK] += eval_weights.pawn_attack_danger * PopCount(ei.king_zone[WHITE] & ei.black_pawn_attacks);
}

void QueenPresence() {
  EvalInfo& ei = thread_eval_info;
  // The queen's owner gets the bonus indexed by the enemy king's shelter penalty, clamped to the
  // table's 0..15.
  if (!ENDING(WHITE) && thread_board.PieceBB[QUEEN][BLACK])
    ei.side_opening[BLACK] += queen_shelter_bonus[Clamp(ei.shelter_penalty[WHITE], 0, 15)];
  if (!ENDING(BLACK) && thread_board.PieceBB[QUEEN][WHITE])
    ei.side_opening[WHITE] += queen_shelter_bonus[Clamp(ei.shelter_penalty[BLACK], 0, 15)];
}

// Completes the danger index of o's attack on the king of d and turns it into a value.
static void CompleteAttack(i32 o) {
  EvalInfo& ei = thread_eval_info;
  i32 d = ChangeSide(o);
  i32 dk = thread_board.KingSq[d];
  // Zone squares o attacks count once, and again when d does not attack them, so an undefended
  // square adds 2.
  u64 zone = ei.king_zone[d] & ei.attacked_by[o];
  ei.danger[o] += PopCount(zone) + PopCount(zone & ~ei.attacked_by[d]);
  // With more than 12 units of piece material, attacked zone squares in the king's front set that
  // hold none of d's men add once more.
  if (thread_board.PieceMaterial[o] > 12) {
    u64 front = d == WHITE ? three_above[dk] : three_below[dk];
    ei.danger[o] += PopCount(zone & front & ~thread_board.ColourPieces[d]);
  }
  // Weights from values.txt may drive the index below 0 as well.
  ei.danger[o] = Clamp(ei.danger[o], 0, 127);
  // attackers_factor[0] is 0, so with no counted attacker the value is 0 whatever the danger. The
  // product is shifted down 15 bits, then scaled by a factor over 8192 that depends on whether o
  // has a queen.
  i32 value = (eval_weights.danger_table[ei.danger[o]] * attackers_factor[Clamp(ei.king_attackers[o], 0, 15)] *
               eval_weights.shelter_mult_table[Clamp(ei.shelter_penalty[d], 0, SHELTER_PENALTY_MAX)]) >> 15;
  value = (value * (thread_board.PieceBB[QUEEN][o] ? 10347 : 10922)) >> 13;
  ei.side_opening[o] += value;
  // Evaluate adds an eighth of the value to the tempo when o is to move.
  ei.attack_tempo[o] = value >> 3;
  ei.king_attack[o] = value;
}

void EvaluateKingDanger() {
  EvalInfo& ei = thread_eval_info;
  // When the two king zones share a square, each attack whose target is not in an ending gains 2.
  if (ei.king_zone[WHITE] & ei.king_zone[BLACK]) {
    if (!ENDING(WHITE)) ei.danger[BLACK] += 2;
    if (!ENDING(BLACK)) ei.danger[WHITE] += 2;
  }
  if (!ENDING(WHITE)) CompleteAttack(BLACK);
  if (!ENDING(BLACK)) CompleteAttack(WHITE);
}

// Value of o's safe queen checks on the enemy king, before the side-to-move split.
static i32 SafeQueenChecks(i32 o) {
  const EvalInfo& ei = thread_eval_info;
  i32 d = ChangeSide(o);
  // Squares on the queen lines from d's king that o's queens attack, not held by o and not
  // attacked by d. attacked_by excludes the king, so squares only the king defends still count.
  u64 q = QueenAttacks(thread_board.KingSq[d]) & ei.queen_attacks[o] & ~thread_board.ColourPieces[o] &
          ~ei.attacked_by[d];
  // Checks from outside the king zone count twice, capped at 6. Two safe squares, one outside the
  // zone, give n = 3.
  i32 n = PopCount(q) + PopCount(q & ~ei.king_zone[d]);
  return eval_weights.queen_safe_checks[n < 6 ? n : 6];
}

i32 EvaluateQueenChecks(i32 v) {
  EvalInfo& ei = thread_eval_info;
  // The side to move's checks count in full, the other side's at w >> 1. The remaining w - (w >>
  // 1) goes into swap_side_base, signed so the swapped side's score gets its share. Example: w = 7
  // adds 7 or 3, and 4 to the base.
  bool blackToMove = thread_board.SideToMove == BLACK;
  if (thread_board.PieceBB[QUEEN][BLACK]) {
    i32 w = SafeQueenChecks(BLACK);
    if (blackToMove) {
      v += w;
      ei.swap_side_base += w - (w >> 1);
    } else {
      v += w >> 1;
      ei.swap_side_base -= w - (w >> 1);
    }
  }
  if (thread_board.PieceBB[QUEEN][WHITE]) {
    i32 w = SafeQueenChecks(WHITE);
    if (blackToMove) {
      v -= w >> 1;
      ei.swap_side_base += w - (w >> 1);
    } else {
      v -= w;
      ei.swap_side_base -= w - (w >> 1);
    }
  }
  return v;
}
