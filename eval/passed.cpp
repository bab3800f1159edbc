// Passed pawns. Each passer weighs on the side terms of its enemy (so it counts
// more the less material the enemy has); rook, king-support and runaway terms go
// into the running score (BLACK's view). Against a side without pieces or with
// knights only, the race data is collected on the way and decided at the end.
#include "eval/passed.h"

#include "board/exchange.h"
#include "eval/ending_squares.h"
#include "eval/evaluate.h"
#include "eval/races.h"
#include "eval/weights.h"

// Given for a BLACK passer by square (rank 2 is its relative rank 6).
const i32 runaway_passer_bonus[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,   //
    30, 45, 45, 45, 45, 45, 45, 30,  //
    20, 35, 35, 35, 35, 35, 35, 20,  //
    10, 25, 25, 25, 25, 25, 25, 10,  //
    5,  15, 15, 15, 15, 15, 15, 5,   //
    2,  5,  5,  5,  5,  5,  5,  2,   //
    1,  3,  3,  3,  3,  3,  3,  1,   //
    0,  0,  0,  0,  0,  0,  0,  0};
const u8 rook_pawn_king_block_square[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,  //
    1, 0, 0, 0, 0, 0, 0, 1,  //
    1, 0, 0, 0, 0, 0, 0, 1,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0,  //
    0, 0, 0, 0, 0, 0, 0, 0};
const i32 runaway_material_factor[9] = {8, 8, 8, 8, 8, 6, 6, 6, 3};

i32 InterpolateByTable(i32 a, i32 b, i32 index) {
  return a + ((b - a) * eval_weights.passer_rank_factor[index] + 128) / 256;
}

i32 CanPushPawnSafelyFor(i32 colour, Square square) {
  i32 stop = square + ForwardStep(colour);
  if (stop < 0 || stop > 63 || thread_board.PieceOn[stop] != PIECE_NONE) return 0;
  i32 saved = thread_board.SideToMove;
  thread_board.SideToMove = colour;
  i32 ok = ExchangeIsNotLosing(stop, square, PAWN, 0, 0);
  thread_board.SideToMove = saved;
  return ok ? 1 : 0;
}

i32 CanPushPawnSafely(Square square) { return CanPushPawnSafelyFor(WHITE, square); }

i32 EvaluateSupportedPassed(i32 colour, Square square) {
  const ThreadBoard& b = thread_board;
  const i32 enemy = ChangeSide(colour);
  const i32 units = b.PieceMaterial[enemy];
  if (units > 13 || units < 0) return 0;
  const i32 king = b.KingSq[colour];
  const i32 r = RelativeRank(colour, square);
  const i32 hor = 2 + RelativeRank(colour, king) - r;
  if (hor < 0 || hor > 8) return 0;
  const i32 promotion = PromotionSquare(colour, square);
  const i32 diff = 7 + KingDistance(b.KingSq[enemy], promotion) - KingDistance(king, promotion);
  const auto& w = eval_weights;
  return (w.supported_opponent_pieces_coeff[units] * w.supported_passed[r] * w.supported_king_hor_coeff[hor] *
          w.supported_king_dist_diff_coeff[diff]) >>
         13;
}

enum PasserBranch { BRANCH_PAWN_ENDING, BRANCH_KNIGHTS, BRANCH_GENERAL };

// One colour's passers: the most advanced pawn of each passer file, BLACK from
// the lowest square up, WHITE from the highest down.
static i32 EvaluatePasserBlock(i32 c, i32 score, i32 sideOpening[2], i32 sideEndgame[2], PasserRace* race) {
  ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const auto& w = eval_weights;
  const i32 e = ChangeSide(c);
  const i32 sign = c == BLACK ? 1 : -1;  // a value scored for c
  const i32 ownKing = b.KingSq[c], enemyKing = b.KingSq[e];
  const u64 occupied = AllMen();

  PasserBranch branch = BRANCH_GENERAL;
  if ((b.PieceBB[ROOK][e] | b.PieceBB[QUEEN][e] | b.PieceBB[BISHOP][e]) == 0)
    branch = b.PieceBB[KNIGHT][e] ? BRANCH_KNIGHTS : BRANCH_PAWN_ENDING;

  RaceStartBlock(race);
  u64 passers = ei.passed_pawns[c];
  while (passers) {
    const i32 s = c == BLACK ? LowestBitIndex(passers) : HighestBitIndex(passers);
    passers &= ~FileSquares(s);
    const i32 f = FileOf(s), r = RelativeRank(c, s);
    if (r < 1 || r > 6) continue;  // not a pawn square; nothing to score
    const i32 stop = s + ForwardStep(c);
    const i32 index = BlackTableIndex(c, s);

    // Base terms, in the enemy's side terms.
    sideOpening[e] -= InterpolateByTable(w.passer_opening_base[f], w.passer_opening_top[f], r);
    sideEndgame[e] -= w.passer_endgame_base[f];

    // Free path and king distances.
    if (r >= 3) {
      i32 v = w.passer_endgame_top[f] - w.passer_endgame_base[f];
      if (branch != BRANCH_PAWN_ENDING && b.PieceOn[stop] == PIECE_NONE && CanPushPawnSafelyFor(c, s)) {
        v += w.passer_free_path;
        sideOpening[e] -= InterpolateByTable(0, w.passer_free_path >> 1, r);
        if (r == 6) {
          v += w.passer_free_path >> 1;
          sideOpening[e] -= w.passer_free_path >> 2;
        }
      }
      v -= KingDistance(ownKing, stop) * w.passer_own_king_distance;
      v += KingDistance(enemyKing, stop) * w.passer_enemy_king_distance;
      if (v > 0) sideEndgame[e] -= InterpolateByTable(0, v, r);
    }

    // A rook behind the passer on its file, own before enemy.
    const u64 behind = FileAttacks(s) & FileBehind(c, s);
    if (behind & b.PieceBB[ROOK][c]) {
      i32 v = w.rook_behind_passer[index];
      if (b.ColourPieces[e] & SquareBit(stop)) v >>= 1;
      score += sign * v;
    } else if (behind & b.PieceBB[ROOK][e]) {
      score -= sign * w.enemy_rook_behind_passer[index];
    }

    // Supported passer, and a rook pawn with its own king in front of it.
    if (AbsDiff(FileOf(ownKing), f) < 2 && RelativeRank(c, ownKing) >= r - 1) {
      score += sign * EvaluateSupportedPassed(c, s);
      if (rook_pawn_king_block_square[index] && (FileAhead(c, s) & SquareBit(ownKing)))
        score -= sign * ROOK_PAWN_KING_IN_FRONT;
    }

    // Runaway passer against a few enemy pieces.
    if (branch == BRANCH_GENERAL && b.PieceMaterial[e] < 9 && (FileAhead(c, s) & occupied) == 0 &&
        ProbePawnRun(c, s, ownKing, enemyKing, &ei.swap_side_valid) && RelativeRank(c, ownKing) >= r &&
        KingDistance(ownKing, s) < KingDistance(enemyKing, s))
      score += sign * ((runaway_material_factor[b.PieceMaterial[e]] * runaway_passer_bonus[index]) >> 3);

    if (branch == BRANCH_PAWN_ENDING)
      score = RacePawnEndingPasser(race, c, s, score);
    else if (branch == BRANCH_KNIGHTS)
      RaceKnightPasser(race, c, s);
  }
  if (branch == BRANCH_PAWN_ENDING) RaceSplitPassers(race, c);

  // Several passers against a bare king, or passers against a lone knight.
  if (b.PieceMaterial[e] < 4) {
    const i32 files = PopCount(ei.pawn_entry.PassedVector[c]);
    if (b.PieceMaterial[e] == 0)
      score += sign * (files - 1) * w.passer_vs_bare_king;
    else if (b.PieceBB[KNIGHT][e])
      score += sign * files * w.passer_vs_knight;
  }
  return score;
}

i32 EvaluatePassedPawns(i32 score, i32 sideOpening[2], i32 sideEndgame[2]) {
  PasserRace race;
  RaceInit(&race);
  const PawnHashEntry& entry = thread_eval_info.pawn_entry;
  if (entry.PassedVector[BLACK]) score = EvaluatePasserBlock(BLACK, score, sideOpening, sideEndgame, &race);
  if (entry.PassedVector[WHITE]) score = EvaluatePasserBlock(WHITE, score, sideOpening, sideEndgame, &race);
  return RaceResult(&race, score);
}
