// Passed-pawn races. For each colour whose enemy has no pieces (or only
// knights) the number of moves its fastest unstoppable passer needs; at the end
// the two counts are compared: a colour that promotes alone or clearly first
// gets a large bonus, and when the queens come one tempo apart the first queen
// is tested for a check, control of the other promotion square, skewers and
// loose pawns. Every term goes into the running score (BLACK's view).
#include "eval/races.h"

#include "eval/ending_squares.h"
#include "eval/evaluate.h"
#include "eval/pst.h"
#include "eval/weights.h"

// Given for a BLACK passer by square (rank 2 is its relative rank 6).
const i32 kpk_passer_bonus[64] = {
    0,   0,   0,   0,   0,   0,   0,   0,    //
    600, 600, 600, 600, 600, 600, 600, 600,  //
    350, 350, 350, 350, 350, 350, 350, 350,  //
    150, 150, 150, 150, 150, 150, 150, 150,  //
    19,  19,  19,  19,  19,  19,  19,  19,   //
    12,  12,  12,  12,  12,  12,  12,  12,   //
    6,   6,   6,   6,   6,   6,   6,   6,    //
    0,   0,   0,   0,   0,   0,   0,   0};
const i32 race_loose_pawns[9] = {0, 2, 5, 6, 7, 8, 9, 10, 11};
const i32 race_loose_pawns_check[9] = {0, 15, 35, 40, 45, 50, 55, 60, 65};

// Base of every race bonus besides the weight, and its fall per move.
static constexpr i32 RACE_BONUS_BASE = 40;
static constexpr i32 RACE_BONUS_PER_MOVE = 8;

void RaceInit(PasserRace* race) {
  race->count[WHITE] = race->count[BLACK] = RACE_NONE;
  race->racer[WHITE] = race->racer[BLACK] = -1;
  race->leftmost = race->rightmost = -1;
}

void RaceStartBlock(PasserRace* race) { race->leftmost = race->rightmost = -1; }

static void OfferCount(PasserRace* race, i32 colour, i32 count, i32 sq) {
  if (count < race->count[colour]) {
    race->count[colour] = count;
    race->racer[colour] = sq;
  }
}

// The square of the pawn on sq (rule of the square): the defending king on
// otherKing cannot catch it. wide: the defender is taken as having the move.
static bool OutsidePawnSquare(i32 colour, i32 sq, i32 otherKing, i32 sideToMove) {
  const u64 square = colour == WHITE ? pawn_square_white[sideToMove][sq] : pawn_square_black[sideToMove][sq];
  return (square & SquareBit(otherKing)) == 0;
}

i32 RacePawnEndingPasser(PasserRace* race, i32 c, i32 s, i32 score) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  const i32 sign = c == BLACK ? 1 : -1;
  const i32 f = FileOf(s), r = RelativeRank(c, s);
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  const bool cToMove = b.SideToMove == c;
  const u64 ahead = FileAhead(c, s);

  if (race->leftmost < 0) {
    race->leftmost = race->rightmost = s;
  } else {
    if (f < FileOf(race->leftmost)) race->leftmost = s;
    if (f > FileOf(race->rightmost)) race->rightmost = s;
  }

  bool afterRaceTest = false;
  if ((ahead & b.ColourPieces[e]) == 0) {
    const i32 m = PopCount(ahead & b.ColourPieces[c]);
    bool runs;
    if (m == 0) {
      // The enemy king on its first rank, boxed in by the own king two ranks in
      // front of it with an own pawn between them.
      const i32 eStep = ForwardStep(e);
      const bool boxed = RelativeRank(e, enemyKing) == 0 && ownKing == enemyKing + 2 * eStep &&
                         (b.PieceBB[PAWN][c] & SquareBit(enemyKing + eStep)) &&
                         enemyKing != s + ForwardStep(c);
      runs = boxed || ProbePawnRun(c, s, ownKing, enemyKing, &ei.swap_side_valid);
    } else {
      runs = OutsidePawnSquare(c, s, enemyKing, b.SideToMove);
    }

    if (runs) {
      ei.swap_side_valid = 0;
      i32 count = 7 - r;
      if (cToMove) {
        count--;
        if (r == 1) count--;
      }
      if (m == 0) {
        if (passed_pawn_mask[c][s] & SquareBit(enemyKing)) count--;
      } else {
        const i32 limit = cToMove ? 3 : 4;
        if ((f == 0 || f == 7) && (ahead & SquareBit(ownKing)) &&
            AbsDiff(FileOf(enemyKing), FileOf(ownKing)) < limit) {
          count = RACE_NONE;
        } else {
          // The own men in front cost m moves: count from m ranks further back.
          i32 t = s - ForwardStep(c) * m;
          if (cToMove) t += ForwardStep(c);
          const bool offRanks = c == WHITE ? t < 8 : t > 55;
          if (offRanks || !OutsidePawnSquare(c, t, enemyKing, e))
            count = RACE_NONE;
          else
            count += m;
        }
      }
      OfferCount(race, c, count, s);
      return score;
    }
    afterRaceTest = true;
  }

  // King-and-pawn bonus while every enemy pawn is blocked by a pawn.
  if (b.PieceBB[PAWN][e] && ei.pawn_entry.PassedVector[e] == 0 && (ahead & b.PieceBB[PAWN][c]) == 0 &&
      ProbeKpk(c, s, ownKing, enemyKing, &ei.swap_side_valid) && AllPawnsBlockedByPawns(e))
    score += sign * kpk_passer_bonus[BlackTableIndex(c, s)];
  if (afterRaceTest) ei.swap_side_valid = 0;
  return score;
}

void RaceKnightPasser(PasserRace* race, i32 c, i32 s) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 e = ChangeSide(c);
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  if (FileAhead(c, s) & AllMen()) return;
  if (!ProbePawnRun(c, s, ownKing, enemyKing, &ei.swap_side_valid)) return;
  ei.swap_side_valid = 0;

  i32 t = s;
  if (b.SideToMove == c) {
    t += ForwardStep(c);
    if (RelativeRank(c, s) == 1) t += ForwardStep(c);
  }
  const bool promoted = RelativeRank(c, t) == 7;
  for (u64 knights = b.PieceBB[KNIGHT][e]; knights;) {
    const i32 k = PopLowestBit(&knights);
    bool stopped;
    if (promoted)
      stopped = (knight_attacks[k] & SquareBit(t)) || (knight_attacks[t] & knight_attacks[ownKing] & knight_attacks[k]);
    else if (c == BLACK)
      stopped = (knight_stops_pawn[t][ownKing] & SquareBit(k)) != 0;
    else
      stopped = (knight_stops_pawn[63 - t][63 - ownKing] & SquareBit(63 - k)) != 0;
    if (stopped) return;
  }
  OfferCount(race, c, 7 - RelativeRank(c, t), s);
}

void RaceSplitPassers(PasserRace* race, i32 c) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const i32 left = race->leftmost, right = race->rightmost;
  if (left < 0 || FileOf(right) - FileOf(left) <= 1) return;
  const i32 ownKing = b.KingSq[c];
  // The enemy king, standing on one of the two, cannot catch the other.
  const int leftRuns = ProbeFileRule(c, left, ownKing, right, &ei.swap_side_valid);
  const int rightRuns = ProbeFileRule(c, right, ownKing, left, &ei.swap_side_valid);
  if (!leftRuns && !rightRuns) return;

  const bool cToMove = b.SideToMove == c;
  auto moves = [&](i32 sq) {
    i32 r = RelativeRank(c, sq);
    if (cToMove && r == 1) r = 2;
    return 7 - r;
  };
  i32 leftCount = moves(left), rightCount = moves(right);
  if (cToMove) {
    leftCount--;
    rightCount--;
  }
  if (FileAhead(c, left) & SquareBit(ownKing))
    leftCount++;
  else if (FileAhead(c, right) & SquareBit(ownKing))
    rightCount++;
  if (leftCount >= rightCount)
    OfferCount(race, c, leftCount, left);
  else
    OfferCount(race, c, rightCount, right);
}

// The colour c queens one tempo ahead; count is its race count. The new queen
// wins outright when it checks or controls the other promotion square, or finds
// a skewer along its back rank; otherwise it may still pick up loose pawns.
static i32 FirstQueen(const PasserRace* race, i32 c, i32 s, i32 count) {
  const ThreadBoard& b = thread_board;
  const i32 e = ChangeSide(c);
  const i32 sign = c == BLACK ? 1 : -1;
  auto flip = [c](i32 sq) { return c == WHITE ? sq : sq ^ 56; };  // c's view: c queens on rank 8
  const i32 ownRacer = race->racer[c], enemyRacer = race->racer[e];
  const i32 queenSq = PromotionSquare(c, ownRacer);
  const i32 enemyQueenSq = PromotionSquare(e, enemyRacer);
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  const u64 queen = QueenAttacks(queenSq);
  const i32 win = s + sign * (eval_weights.unstoppable_passer_close + RACE_BONUS_BASE - RACE_BONUS_PER_MOVE * count);

  // Check, also along the file that opens when the pawn promotes.
  if ((queen & SquareBit(enemyKing)) ||
      (FileOf(enemyKing) == FileOf(ownRacer) && (FileAttacks(ownRacer) & SquareBit(enemyKing))))
    return win;
  // Control of the other promotion square.
  if ((king_attacks[enemyQueenSq] & SquareBit(enemyKing)) == 0 &&
      ((queen & SquareBit(enemyQueenSq)) ||
       (FileOf(enemyRacer) == FileOf(ownRacer) && (FileAttacks(ownRacer) & SquareBit(enemyRacer)))))
    return win;
  if (b.PieceMaterial[e] != 0) return s;

  // Skewers: a check from the back rank that wins the new enemy queen.
  const i32 kingRank = RankOf(flip(enemyKing)), kingFile = FileOf(enemyKing);
  if (kingRank >= 2 && kingRank <= 5) {
    const u64 backRank = RankAttacks(queenSq);
    auto reaches = [&](i32 sq) { return (backRank & SquareBit(sq)) && sq != ownKing; };
    auto sees = [](i32 from, i32 target) { return (FileAttacks(from) & SquareBit(target)) != 0; };
    const i32 gFile = FileOf(enemyQueenSq);
    if (kingFile == gFile) {
      const i32 sq = flip(56 + kingFile);
      if (reaches(sq) && sees(sq, enemyKing)) return win;
    }
    if (kingRank >= 3 && ((gFile == 1 && kingFile == 0) || (gFile == 6 && kingFile == 7))) {
      const i32 corner = flip(56 + kingFile), next = flip(56 + gFile);
      if (reaches(corner) && sees(corner, enemyKing) && reaches(next) && sees(next, enemyQueenSq)) return win;
    }
  }

  // Loose enemy pawns, and whether the queen can start with a safe check.
  if (b.PieceCount[PAWN][e] > 1) {
    const u64 enemyPawnCover = PawnAttackSet(e);
    const u64 loose =
        b.PieceBB[PAWN][e] & ~SquareBit(enemyRacer) & ~king_attacks[enemyKing] & ~enemyPawnCover;
    const i32 n = PopCount(loose);
    if (n >= 1) {
      const u64 kingFlight = king_attacks[enemyKing] & ~(king_attacks[ownKing] | PawnAttackSet(c));
      const u64 checks = queen & QueenAttacks(enemyKing) & ~QueenAttacks(enemyQueenSq) & ~b.ColourPieces[c] &
                         ~enemyPawnCover & ~kingFlight;
      return s + sign * (checks ? race_loose_pawns_check[n] : race_loose_pawns[n]);
    }
  }
  return s;
}

i32 RaceResult(const PasserRace* race, i32 s) {
  i32 w = race->count[WHITE], bl = race->count[BLACK];
  if (w == RACE_NONE && bl == RACE_NONE) return s;
  thread_eval_info.swap_side_valid = 0;
  const bool blackToMove = thread_board.SideToMove == BLACK;
  if (blackToMove) {
    if (bl != RACE_NONE) bl++;
  } else {
    if (w != RACE_NONE) w++;
  }
  const i32 far = eval_weights.unstoppable_passer + RACE_BONUS_BASE;
  const i32 close = eval_weights.unstoppable_passer_close + RACE_BONUS_BASE;
  if (w < RACE_NONE && bl == RACE_NONE) return s - (far - RACE_BONUS_PER_MOVE * w);
  if (bl < RACE_NONE && w == RACE_NONE) return s + (far - RACE_BONUS_PER_MOVE * bl);

  // From here w == bl means WHITE queens first by one tempo, bl == w - 1 BLACK.
  if (blackToMove) bl--;
  const i32 blMoves = blackToMove ? bl + 1 : bl;
  if (w == bl) return FirstQueen(race, WHITE, s, w);
  if (bl == w - 1) return FirstQueen(race, BLACK, s, bl);
  if (w < bl - 1) return s - (far - RACE_BONUS_PER_MOVE * w);
  if (w == bl - 1) return s - (close - RACE_BONUS_PER_MOVE * w);
  if (bl < w - 2) return s + (far - RACE_BONUS_PER_MOVE * blMoves);
  if (bl == w - 2) return s + (close - RACE_BONUS_PER_MOVE * blMoves);
  return s;
}
