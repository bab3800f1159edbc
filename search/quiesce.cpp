// Quiescence search: stand pat, captures and queen promotions that do not lose
// material, all evasions in check, and quiet checks at some plies.
#include "base/settings.h"
#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/gen_captures.h"
#include "board/gen_checks.h"
#include "board/gen_evasions.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/pins.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "search/draw.h"
#include "search/input_hook.h"
#include "search/search.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"

// Quiet-check test weights, indexed by the king attackers of the side to
// move (capped at 4), the node type + 1, and min(qdepth / 4 + 2, 3).
const i32 qcheck_attacker_bonus[5] = {-10, -10, 10, 50, 250};
const i32 qcheck_node_bonus[3] = {0, 50, 0};
const i32 qcheck_depth_bonus[4] = {50, 150, 250, 700};

// Budget given to a node beyond the quiescence ply limit: no quiet checks by
// the evaluation test any more.
static constexpr i32 QUIESCE_EXHAUSTED_BUDGET = -16;

// Table lookup without a depth test. Returns the entry of the position (its
// generation refreshed) or null.
static HashEntry* ProbeQuiescenceEntry() {
  if (tt_entries == 0 || hash_table == nullptr) return nullptr;
  return FindHashEntry(ComputePositionKey(), thread_board.SideToMove);
}

// Pseudo-legal move that is plainly illegal before it is made (not in check).
static inline bool FailsLegality(u32 move, i32 o) {
  if (MovePiece(move) == KING) return IsSquareAttacked(o, MoveTo(move)) != 0;
  if (IsEnPassantMove(move)) return false;  // tested after it is made
  return MoveBreaksPin(move) != 0;
}

i32 Quiesce(i32 alpha, i32 beta, i32 qdepth, i32 nodeType) {
  if (stop_search) return 0;
  nodes++;
  // The same poll as the node search: a long capture or check sequence must
  // not run past the clock or ignore "stop".
  if ((--poll_countdown < 0 || InputArrived()) && PollMustStop()) return 0;
  if (!NodeFitsCapacity()) return EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  search_stack[ply].BestMove = 0;
  if (ply > sel_depth) sel_depth = ply;

  const i32 s = thread_board.SideToMove, o = ChangeSide(s);
  const i32 inCheck = search_stack[ply].InCheck;
  i32 best = -INFINITE_SCORE;

  const i32 lo = LowestScoreAt(ply, inCheck);
  if (lo > -INFINITE_SCORE) {
    best = lo;
    if (lo > alpha) {
      if (lo >= beta) return lo;
      alpha = lo;
    }
  }
  if (alpha >= HighestScoreAt(ply)) return alpha;

  if (thread_board.FiftyCounter >= 3 && IsDrawPosition(beta <= 0 ? 1 : 0)) return 0;

  const i32 plyLimit = 2 * iteration_depth + 36 < 90 ? 2 * iteration_depth + 36 : 90;
  if (ply > plyLimit) qdepth = QUIESCE_EXHAUSTED_BUDGET;

  i32 lazy;
  if (LazyEvalAnswer(&lazy) && lazy >= beta) return lazy;

  u16 f = 0;
  u32 tableMove = 0;
  if (HashEntry* e = ProbeQuiescenceEntry()) {
    e->Generation = hash_generation;
    hash_probe_flags = e->Flags;
    hash_probe_depth = e->Depth;
    f = e->Flags;
    tableMove = HashEntryMove(*e);
    if (nodeType != 0) {
      const i32 bound = HashEntryBound(*e);
      i32 score = e->Score;
      if ((bound == HASH_UPPER && score <= alpha) || (bound == HASH_LOWER && score >= beta)) {
        search_stack[ply].BestMove = tableMove;
        return score;
      }
      if (bound == HASH_EXACT) {
        if (score > MATE_THRESHOLD)
          score -= ply;
        else if (score < -MATE_THRESHOLD)
          score += ply;
        search_stack[ply].BestMove = tableMove;
        return score;
      }
    }
  } else {
    hash_probe_flags = 0;
  }

  search_stack[ply].Flags = 0;

  i32 eval = -INFINITE_SCORE;
  if (!inCheck) {
    eval = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
    if (eval > best) {
      best = eval;
      if (eval > alpha) {
        alpha = eval;
        if (eval >= beta) return eval;
      }
    }
  } else {
    qdepth += 4;
  }
  const i32 alpha0 = alpha;

  // Quiet checks: by the evaluation test, else at every other ply of a side.
  i32 gen = 0;
  if (iteration_depth != 0 && qdepth >= -8 && !inCheck) {
    const i32 attackers = thread_eval_info.king_attackers[s] < 4 ? thread_eval_info.king_attackers[s] : 4;
    const i32 depthIndex = qdepth / 4 + 2 < 3 ? qdepth / 4 + 2 : 3;
    if (qcheck_attacker_bonus[attackers] + qcheck_node_bonus[nodeType + 1] + eval + qcheck_depth_bonus[depthIndex] >
        alpha)
      gen = 1;
  }
  if (gen == 0 && !inCheck && ply > 1 && (search_stack[ply - 2].Flags & FLAG_QUIET_CHECKS) == 0) {
    gen = 1;
    search_stack[ply].Flags |= FLAG_QUIET_CHECKS;
  }
  if (f & HASH_FLAG_NO_QUIET_CHECK) gen = 0;

  u32 bestMove = 0;
  i32 movesMade = 0;

  if (tableMove != 0) {
    bool searchIt;
    if (MoveCaptured(tableMove) != PIECE_NONE || MovePromotion(tableMove) != PIECE_NONE)
      searchIt = true;
    else if (inCheck)
      searchIt = true;
    else
      searchIt = gen == 1 && GivesCheck(tableMove);
    if (!searchIt) {
      tableMove = 0;
    } else {
      search_stack[ply + 1].InCheck = GivesCheck(tableMove) ? 1 : 0;
      MakeSearchMove(tableMove, 1);
      movesMade = 1;
      const i32 v = -Quiesce(-beta, -alpha, qdepth - 2, -nodeType);
      UnmakeSearchMove();
      if (stop_search) return 0;  // a stopped child's value means nothing
      if (v >= beta) {
        StoreHash(0, tableMove, v, HASH_LOWER, 0, f);
        search_stack[ply].BestMove = tableMove;
        return v;
      }
      if (v > best) {
        best = v;
        bestMove = tableMove;
        if (v > alpha) alpha = v;
      }
    }
  }

  const i32 listStart = move_count;
  if (inCheck) {
    GenerateEvasions();
    const i32 count = move_count - listStart;
    if (count == 0) return ply - INFINITE_SCORE;
    if (count == 1) {
      qdepth += 4;
    } else if (ply > 0 && game_ply > 0 && (search_stack[ply - 1].Flags & FLAG_QUIET_CHECKS) &&
               MoveCaptured(game_history[game_ply - 1].Move) == PIECE_NONE &&
               MovePromotion(game_history[game_ply - 1].Move) == PIECE_NONE) {
      // A quiet check given by the every-other-ply rule: harmless when the
      // king has two ways out or some evasion is safe.
      i32 counted = 0;
      bool harmless = false;
      for (i32 i = listStart; i < move_count; i++) {
        const u32 m = move_list[i].move;
        if (MovePiece(m) == KING || MoveCaptured(m) != PIECE_NONE) {
          if (++counted >= 2) {
            harmless = true;
            break;
          }
        }
        if (ExchangeIsNotLosing(MoveTo(m), MoveFrom(m), MovePiece(m), MoveCaptured(m), MovePromotion(m))) {
          harmless = true;
          break;
        }
      }
      if (harmless) {
        move_count = listStart;
        return beta;
      }
    }
  } else if ((f & HASH_FLAG_NO_GOOD_CAPTURE) == 0) {
    GenerateGoodCaptures(thread_board.ColourPieces[o]);
    GenerateQuiescencePromotions();
    if (move_count == listStart) f |= HASH_FLAG_NO_GOOD_CAPTURE;
  }

  // A child's score raises best and alpha; a cut-off is stored in the table.
  auto cutsOff = [&](u32 move, i32 v) {
    if (v > best) {
      best = v;
      bestMove = move;
    }
    if (v > alpha) alpha = v;
    if (v < beta) return false;
    move_count = listStart;
    StoreHash(0, move, v, HASH_LOWER, 0, f);
    search_stack[ply].BestMove = move;
    return true;
  };

  const i32 pieceMaterialO = thread_board.PieceMaterial[o];
  for (i32 i = listStart; i < move_count; i++) {
    PickBestMove(i, move_count);
    const u32 move = move_list[i].move;
    if (move == tableMove) continue;
    if (!inCheck && FailsLegality(move, o)) continue;
    const i32 givesCheck = GivesCheck(move) ? 1 : 0;
    search_stack[ply + 1].InCheck = givesCheck;
    if (!inCheck && !givesCheck && nodeType != 0) {
      if (CaptureIsFutile(move, alpha, eval, pieceMaterialO)) continue;
    }
    MakeSearchMove(move, movesMade == 0 ? 1 : 0);
    movesMade++;
    if (!inCheck && IsEnPassantMove(move) && IsSquareAttacked(o, thread_board.KingSq[s])) {
      UnmakeSearchMove();
      continue;
    }
    const i32 v = -Quiesce(-beta, -alpha, qdepth - 4, -nodeType);
    if (stop_search) {
      UnmakeSearchMove();
      move_count = listStart;
      return 0;
    }
    if (CountsForCaptureStatistics(move, move_list[i].score, inCheck, givesCheck))
      UpdateCaptureStatistics(move, s, v > alpha ? 1 : 0, hash_generation);
    UnmakeSearchMove();
    if (cutsOff(move, v)) return v;
  }
  move_count = listStart;

  if (gen == 1) {
    GenerateQuietChecks(eval + 100 >= alpha ? 1 : 0);
    if (move_count == listStart) f |= HASH_FLAG_NO_QUIET_CHECK;
    for (i32 i = listStart; i < move_count; i++) {
      PickBestMove(i, move_count);
      const u32 move = move_list[i].move;
      if (move == tableMove) continue;
      if (FailsLegality(move, o)) continue;
      search_stack[ply + 1].InCheck = 1;
      MakeSearchMove(move, movesMade == 0 ? 1 : 0);
      movesMade++;
      const i32 v = -Quiesce(-beta, -alpha, qdepth - 4, -nodeType);
      UnmakeSearchMove();
      if (stop_search) {
        move_count = listStart;
        return 0;
      }
      if (cutsOff(move, v)) return v;
    }
    move_count = listStart;
  }

  if (alpha > alpha0) {
    StoreHash(0, bestMove, alpha, HASH_EXACT, 0, f);
    search_stack[ply].BestMove = bestMove;
  }
  return best;
}
