// The lazy gate in front of the static evaluation, the evaluation cache and the
// fifty-move factor.
#include "eval/eval_cache.h"

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "eval/evaluate.h"

EvalCacheEntry* eval_cache = nullptr;

// Reversible half-moves before the fifty-move factor starts to fall.
static constexpr i32 FIFTY_FACTOR_FREE_PLIES = 8;

// Enough material to win: fewer than 2 pawns and more than 9 units, or 2 or more
// pawns and more than 5 units.
static bool KeepsWinningMaterial(i32 colour) {
  i32 pawns = thread_board.PieceCount[PAWN][colour];
  i32 units = thread_board.PieceMaterial[colour];
  return pawns < 2 ? units > 9 : units > 5;
}

// Pawns of colour on its own seventh rank give 100, on its sixth 50, else 0.
static i32 AdvancedPawnAllowance(i32 colour) {
  constexpr u64 RANK_2 = 0x000000000000FF00ull, RANK_3 = 0x0000000000FF0000ull;
  constexpr u64 RANK_6 = 0x0000FF0000000000ull, RANK_7 = 0x00FF000000000000ull;
  u64 pawns = thread_board.PieceBB[PAWN][colour];
  u64 seventh = colour == WHITE ? RANK_7 : RANK_2;
  u64 sixth = colour == WHITE ? RANK_6 : RANK_3;
  if (pawns & seventh) return 100;
  if (pawns & sixth) return 50;
  return 0;
}

bool LazyEvalAnswer(i32* answer) {
  i32 s = thread_board.SideToMove;
  i32 o = ChangeSide(s);
  i32 balance = thread_board.Material[s] - thread_board.Material[o];
  i32 low, high;
  if (root_side == s) {
    low = lazy_eval_lower;
    high = lazy_eval_upper;
  } else {
    low = -lazy_eval_upper;
    high = -lazy_eval_lower;
  }
  if (balance > high) {
    if (!KeepsWinningMaterial(s)) return false;
    i32 allowance = AdvancedPawnAllowance(o);
    if (allowance == 0) {
      *answer = balance;
      return true;
    }
    if (balance - allowance > high) {
      *answer = balance - allowance;
      return true;
    }
    return false;
  }
  if (balance < low) {
    if (!KeepsWinningMaterial(o)) return false;
    i32 allowance = AdvancedPawnAllowance(s);
    if (allowance == 0) {
      *answer = balance;
      return true;
    }
    if (balance + allowance < low) {
      *answer = balance + allowance;
      return true;
    }
    return false;
  }
  return false;
}

// A score the 16-bit slot can hold; anything else is left out of the cache
// rather than stored wrapped.
static inline bool FitsSlot(i32 score) { return score > EVAL_CACHE_NO_SCORE && score <= 32767; }

static i32 CachedOrFullValue(i32 s) {
  EvalInfo& ei = thread_eval_info;
  u64 key = thread_board.HashKey ^ zobrist_castle[thread_board.CastlingFlags];
  EvalCacheEntry* slot = &eval_cache[EvalCacheIndex(key)];
  i32 value = EVAL_CACHE_NO_SCORE;
  if (slot->Key == key) {
    for (i32 c = WHITE; c <= BLACK; c++) {
      ei.threatened[c] = slot->threatened[c];
      ei.attacked_by[c] = slot->attacked_by[c];
    }
    ei.material_score = slot->MaterialScore;
    ei.scale_trace = slot->ScaleTrace;
    value = slot->Score[s];
  }
  ei.cacheable = 1;
  if (value <= EVAL_CACHE_NO_SCORE) {
    value = EVAL_CACHE_NO_SCORE;
    Evaluate(&value, INFINITE_SCORE);
    if (ei.cacheable && FitsSlot(value)) {
      slot = &eval_cache[EvalCacheIndex(key)];
      slot->Score[s] = i16(value);
      if (slot->Key != key) {
        slot->MaterialScore = i16(ei.material_score);
        slot->ScaleTrace = i16(ei.scale_trace);
        for (i32 c = WHITE; c <= BLACK; c++) {
          slot->threatened[c] = ei.threatened[c];
          slot->attacked_by[c] = ei.attacked_by[c];
        }
        i32 other = ei.swap_side_base - value;
        slot->Score[ChangeSide(s)] = ei.swap_side_valid && FitsSlot(other) ? i16(other) : i16(EVAL_CACHE_NO_SCORE);
        slot->Key = key;
      }
    }
  }
  return value;
}

i32 EvaluateLazy(i32 alpha, i32 beta) {
  (void)alpha;
  (void)beta;
  EvalInfo& ei = thread_eval_info;
  i32 s = thread_board.SideToMove;
  i32 value;
  if (LazyEvalAnswer(&value)) {
    ei.cacheable = 0;
  } else {
    value = CachedOrFullValue(s);
  }
  // A mate found on the board is exact: no fifty-move factor.
  if (value <= -MATE_THRESHOLD || value >= MATE_THRESHOLD) return value;
  // Fifty-move factor: 256 up to 8 reversible half-moves, then 2/256 less per
  // half-move, never below 0 (a counter past 136 would otherwise flip the sign).
  i32 f = 256 - 2 * (thread_board.FiftyCounter - FIFTY_FACTOR_FREE_PLIES > 0
                         ? thread_board.FiftyCounter - FIFTY_FACTOR_FREE_PLIES
                         : 0);
  if (f < 0) f = 0;
  ei.scale_trace = ei.scale_trace * f / 256;
  return value * f / 256;
}
