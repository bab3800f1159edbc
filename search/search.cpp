// The node search: entry tests, polling and the clock, draw and material
// exits, table, tablebase and learning probes, null move, internal deepening,
// the hash move, then the staged move loop with futility pruning, late-move
// reductions and the cut-off bookkeeping.
#include "search/search.h"

#include "base/clock.h"
#include "base/settings.h"
#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/gen_captures.h"
#include "board/gen_checks.h"
#include "board/gen_evasions.h"
#include "board/gen_quiet.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/pins.h"
#include "book/learning.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"
#include "eval/weights.h"
#include "search/draw.h"
#include "search/input_hook.h"
#include "search/output.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

namespace {

// Move-loop stages, in the order they are tried.
enum : i32 {
  STAGE_NONE = -1,
  STAGE_DEFERRED = 0,  // captures with a negative ordering score, after the quiet moves
  STAGE_QUIET = 2,
  STAGE_KILLER2 = 3,
  STAGE_KILLER1 = 4,
  STAGE_CAPTURES = 5,
  STAGE_EVASIONS = 6,
};

// Ponder-move search: stopped once this many centiseconds have passed.
constexpr i32 PONDER_MOVE_SEARCH_CS = 100;
// Tablebase scores beyond this are wins or losses, made relative to the root.
constexpr i32 TABLEBASE_WIN = 32400;

// Time stretch of a timed search. With past_first_root_move set (and no
// recapture) the search runs on to STRETCH_FIRST_MOVE_NUM /
// STRETCH_FIRST_MOVE_DEN of the target; a recapture at the root needs a third. A score that rose by more
// than STRETCH_RISE over the last move, from within the level range, doubles
// the target; a drop of more than STRETCH_DROP gives two and a half times, or
// when larger than STRETCH_SMALL_DROP seven times (four right after a book
// move).
constexpr i64 STRETCH_FIRST_MOVE_NUM = 5;
constexpr i64 STRETCH_FIRST_MOVE_DEN = 3;
constexpr i64 STRETCH_RECAPTURE_DIVISOR = 3;
constexpr i32 STRETCH_RISE = 25;
constexpr i32 STRETCH_LEVEL_LOW = -9;
constexpr i32 STRETCH_LEVEL_HIGH = 119;
constexpr i32 STRETCH_DROP = 20;
constexpr i32 STRETCH_SMALL_DROP = 60;
constexpr i64 STRETCH_LARGE_DROP_AFTER_BOOK_FACTOR = 4;
constexpr i64 STRETCH_LARGE_DROP_FACTOR = 7;
// Learning-file key parts.
inline u32 LearnKey1() { return u32(thread_board.HashKey); }
inline u32 LearnKey2() { return u32(thread_board.HashKey >> 16); }

inline i32 Min(i32 a, i32 b) { return a < b ? a : b; }
inline i32 Max(i32 a, i32 b) { return a > b ? a : b; }
inline i64 Min64(i64 a, i64 b) { return a < b ? a : b; }

inline i32 BoardPawns(i32 colour) { return thread_board.PieceCount[PAWN][colour]; }

// King of colour on a corner square with every neighbouring square held by
// its own men or covered by the enemy king.
bool CorneredWithoutFlight(i32 colour) {
  const i32 k = thread_board.KingSq[colour];
  if (k != 0 && k != 7 && k != 56 && k != 63) return false;
  const u64 blocked = thread_board.ColourPieces[colour] | king_attacks[thread_board.KingSq[ChangeSide(colour)]];
  return (king_attacks[k] & ~blocked) == 0;
}

}  // namespace

bool PollMustStop() {
  if (InputAvailable()) {
    poll_countdown = poll_interval;
    CheckInput();
    if (stop_search) return true;
  }
  if (node_limit > 0 && nodes >= u64(node_limit)) {
    stop_search = 1;
    return true;
  }
  if (pondering && ponder_move_search == 1 && ElapsedCentiseconds() - start_time > PONDER_MOVE_SEARCH_CS) {
    stop_search = 1;
    ponder_move_search = 0;
    return true;
  }
  if (uci_mode && --info_countdown < 0) PrintUciNps();
  if (!(search_kind == TIMED_SEARCH_KIND && !pondering && !ponder_search)) {
    poll_countdown = poll_interval;
    return false;
  }

  // The best root move answers a capture: a third of the planned time will do.
  const bool recapture = recapture_move != 0 && move_list[0].move == recapture_move;
  if (!recapture) recapture_move = 0;
  poll_countdown = poll_interval;
  const i64 elapsed = i64(ElapsedCentiseconds()) - start_time;
  if (past_first_root_move == 1 && !recapture) {
    if (elapsed <= Min64(i64(target_time) * STRETCH_FIRST_MOVE_NUM / STRETCH_FIRST_MOVE_DEN, max_time)) return false;
  }
  i64 t = target_time;
  if (recapture) t /= STRETCH_RECAPTURE_DIVISOR;
  const i32 ls = last_score_side == root_side ? last_score : -last_score;
  const i32 d = root_scores[0] - ls;
  if (d > STRETCH_RISE) {
    if (ls >= STRETCH_LEVEL_LOW && ls <= STRETCH_LEVEL_HIGH) t = 2 * t;
  } else if (d < -STRETCH_DROP) {
    const i32 drop = -d;
    if (drop <= STRETCH_SMALL_DROP)
      t = 2 * t + t / 2;
    else
      t = moves_out_of_book == 0 ? STRETCH_LARGE_DROP_AFTER_BOOK_FACTOR * t : STRETCH_LARGE_DROP_FACTOR * t;
  }
  if (elapsed >= Min64(t, max_time)) {
    stop_search = 1;
    return true;
  }
  return false;
}

namespace {

// Whether the tablebases are worth probing here below the first plies.
bool TablebaseProbeWorthwhile(i32 alpha, i32 beta) {
  const ThreadBoard& b = thread_board;
  const i32 s = b.SideToMove, o = ChangeSide(s);
  const i32* P = b.PieceMaterial;
  if (game_ply > 0) {
    const i32 promotion = MovePromotion(game_history[game_ply - 1].Move);
    if (promotion != PIECE_NONE && promotion != QUEEN) return false;
  }
  const i32 pawns = BoardPawns(WHITE) + BoardPawns(BLACK);
  if ((b.Material[WHITE] == 0 || b.Material[BLACK] == 0) && pawns < 2) return false;
  if (BoardPawns(WHITE) > 0 && BoardPawns(BLACK) > 0) return true;
  if (pawns == 0) {
    if (P[WHITE] == P[BLACK] && P[WHITE] < 11) return false;
    if (alpha >= 0 && P[s] < P[o] && P[s] < 11) return false;
    if (beta <= 0 && P[o] < P[s] && P[o] < 11) return false;
  }
  if (P[WHITE] + 4 < P[BLACK] && P[WHITE] <= 5 && BoardPawns(WHITE) == 0) return false;
  if (P[BLACK] + 4 < P[WHITE] && P[BLACK] <= 5 && BoardPawns(BLACK) == 0) return false;
  if (b.Material[WHITE] == 100 && b.Material[BLACK] == 300 && b.PieceBB[BISHOP][BLACK]) return false;
  if (b.Material[BLACK] == 100 && b.Material[WHITE] == 300 && b.PieceBB[BISHOP][WHITE]) return false;
  return true;
}

// Ordering memories after a quiet move cut off (not en passant, capture or
// promotion): history and killers, or the check reply in check.
void RecordQuietCutoff(u32 move, i32 inCheck, i32 selector, i32 depth, i32 malusFrom, i32 malusTo) {
  const i32 s = thread_board.SideToMove;
  if (inCheck) {
    if (game_ply > 0) UpdateCheckReply(move);
    return;
  }
  for (i32 j = malusFrom; j < malusTo; j++) HistoryMalus(selector, move_list[j].move, s, depth);
  HistoryBonus(selector, move, s, depth);
  UpdateKillers(ply, s, move);
}

}  // namespace

i32 FutilityMargin(i32 depth, i32 ownUnits, i32 otherUnits) {
  const i32 d = depth / 4;
  const EvalWeights& w = eval_weights;
  return (w.futility_margin_base[d] * 100 >> 8) -
         (w.futility_opponent_material[otherUnits] * w.futility_material_scale[d] >> 8) -
         (w.futility_material_scale[d] * w.futility_own_material[ownUnits] >> 8);
}

i32 LateMoveReduction(i32 count, i32 nodeType, i32 givesCheck, i32 best, i32 eval, i32 childEval) {
  if (count <= 1 || childEval - eval >= 100) return 0;
  i32 base = nodeType == -1 ? count - 13 : nodeType == 0 ? count - 33 : count + 7;
  if (givesCheck && nodeType != 1) base -= 9;
  const i32 k = Max(-20, Min(20, (best - childEval) / 25));
  base -= eval_weights.reduction_eval_adjust[k + REDUCTION_EVAL_ADJUST_OFFSET];
  if (base <= -34) return 0;
  if (base <= -3 || count <= 2) return 4;
  if (base <= 25 || count <= 4) return 8;
  return base > 42 ? 16 : 12;
}

i32 Search(i32 alpha, i32 beta, i32 depth, i32 nullAllowed, i32 nodeType) {
  if (stop_search) return 0;
  nodes++;
  // Capacity guard: the stack (with the child's InCheck entry), the game
  // history and the move list below the saved root list are never overrun.
  if (ply >= SEARCH_PLY_LIMIT || game_ply + 1 >= GAME_HISTORY_SIZE ||
      move_count + MOVE_LIST_NODE_RESERVE > SAVED_ROOT_START)
    return EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  search_stack[ply].BestMove = 0;

  ThreadBoard& board = thread_board;
  const i32 s = board.SideToMove, o = ChangeSide(s);
  const i32 inCheck = search_stack[ply].InCheck;

  // Mate-distance bounds: without check a mate is two plies away at least.
  const i32 lo = LowestScoreAt(ply, inCheck);
  if (lo > alpha) {
    if (lo >= beta) return lo;
    alpha = lo;
  }
  if (alpha >= HighestScoreAt(ply)) return alpha;

  if (ply > sel_depth) sel_depth = ply;

  if ((--poll_countdown < 0 || InputArrived()) && PollMustStop()) return 0;

  // Material exits.
  const i32 PW = board.PieceMaterial[WHITE], PB = board.PieceMaterial[BLACK];
  const MaterialEntry& entry = material_table[board.MaterialIndex];
  const i32 noWin[2] = {entry.FlagsWhite & MATERIAL_FLAG_NO_WIN, entry.FlagsBlack & MATERIAL_FLAG_NO_WIN};
  const bool noPawns = BoardPawns(WHITE) + BoardPawns(BLACK) == 0;
  if (PW < 11 && PB < 11) {
    if (noWin[WHITE] && noWin[BLACK] && board.Material[WHITE] + board.Material[BLACK] < 600) return 0;
    if (depth > 8 && PW == PB && PW <= 9 && noPawns) depth = 8;
    const i32* P = board.PieceMaterial;
    if (noWin[s] && P[s] < 6 && alpha >= 0 && !CorneredWithoutFlight(o)) return alpha;
    if (noWin[o] && P[o] < 6 && beta <= 0 && !CorneredWithoutFlight(s)) return 0;
  }

  if (board.FiftyCounter >= 3 && IsDrawPosition(beta <= 0 ? 1 : 0)) return 0;
  i32 drawish = 0;
  if (PW < 11 && PB < 11) {
    if (noWin[WHITE] || noWin[BLACK])
      drawish = 1;
    else if (noPawns && Min(PW, PB) < 9)
      drawish = 1;
    else if (PW - PB > 6 || PB - PW > 6)
      drawish = 1;
  }

  i32 nullDepth = depth - 16;
  if (board.PieceMaterial[s] > 8 && depth >= 24) nullDepth = depth - 20;

  i32 threat = 0;
  u32 hashMove = 0;
  i32 cut = 0;
  ProbeHash(depth, &alpha, &beta, &threat, &hashMove, &nullAllowed, &cut);
  if (cut) {
    search_stack[ply].BestMove = hashMove;
    return alpha;
  }

  const bool singularCandidate = depth >= 32 && hash_probe_depth >= depth - 12 && hash_singular_candidate &&
                                 !excluded_search && (nodeType == 0 || nodeType == -1);
  const i32 singularScore = hash_probe_score;

  if (egtb_pieces != 0 && egtb_pieces >= board.PieceTotal && board.CastlingFlags == 0 &&
      (ply <= 1 || depth >= 16 || TablebaseProbeWorthwhile(alpha, beta))) {
    i32 v;
    if (ProbeTablebase(o, &v)) {
      if (v > TABLEBASE_WIN)
        v = v + 1 - ply;
      else if (v < -TABLEBASE_WIN)
        v = v + ply;
      StoreHash(HASH_TABLEBASE_DEPTH, 0, v, HASH_EXACT, 0, 0);
      tb_hits++;
      return v;
    }
  }

  if (depth > 24 && use_learning_data && s == root_side && game_ply < 120 && PW > 14 && PB > 14 &&
      board.FiftyCounter < 70) {
    u32 learnDepth = 0, learnMove = 0, offset = 0;
    i32 learnScore = 0;
    FindLearnRecord(LearnKey1(), LearnKey2(), &learnDepth, &learnScore, &learnMove, &offset);
    if (offset != 0 && u32(depth) <= learnDepth) return learnScore;
  }

  i32 best = alpha;
  i32 scout = beta;
  const i32 eval = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  const u64 threatened[2] = {thread_eval_info.threatened[WHITE], thread_eval_info.threatened[BLACK]};
  const i32 selector = alpha <= eval + 100 ? 1 : 0;

  // Null move, searched with internal deepening from nullDepth mod 4 upward.
  if (alpha < MATE_THRESHOLD && beta > -MATE_THRESHOLD && board.PieceMaterial[s] > 0 &&
      (board.PieceMaterial[s] > 5 || depth <= 24) && nullAllowed && nodeType != 0 && !inCheck &&
      alpha - eval < (depth < 8 ? 5 : 20)) {
    bool tryNull = true;
    if (nullDepth < 4) {
      tryNull = false;
      if (eval >= beta) {
        board.SideToMove = o;
        tryNull = CanWinMaterial(eval - beta) == 0;
        board.SideToMove = s;
      }
    }
    if (tryNull) {
      board.SideToMove = o;
      ply++;
      GameHistoryEntry& h = game_history[game_ply];
      SaveUndoState(h, board);
      h.Move = 0;
      game_ply++;
      search_stack[ply].InCheck = 0;
      search_stack[ply - 1].Flags = 0;
      board.FiftyCounter = 0;
      i32 v;
      i32 d = nullDepth % 4;
      do {
        v = d >= 4 ? -Search(-beta, -beta + 1, d, 0, -1) : -Quiesce(-beta, -beta + 1, 0, -1);
        if (stop_search || v < beta) break;
        d += 4;
      } while (d <= nullDepth);
      ply--;
      board.SideToMove = s;
      game_ply--;
      board.FiftyCounter = game_history[game_ply].FiftyCounter;
      if (stop_search) return 0;
      if (v >= beta) {
        StoreHash(depth, 0, beta, HASH_LOWER, threat, 0);
        return beta;
      }
      if (v == ply + 2 - INFINITE_SCORE) threat = 1;  // the opponent mates in one
    }
  }

  const i32 extAllowed = nodeType == 0 || ply <= 2 * iteration_depth ? 1 : 0;
  const i32 listStart = move_count;
  i32 movesMade = 0, movesTried = 0;
  u32 singleReply = 0;

  if (inCheck) {
    GenerateEvasions();
    if (move_count == listStart) return ply - INFINITE_SCORE;
    if (move_count == listStart + 1) {
      const u32 e = move_list[listStart].move;
      bool single = true;
      if (MoveCaptured(e) == QUEEN)
        single = game_ply > 1 && MovePromotion(game_history[game_ply - 2].Move) != PIECE_NONE;
      if (single) {
        singleReply = e;
        if (hashMove == 0) hashMove = e;
      }
    }
  }

  // Mate threat met while the parent searches this node reduced.
  if (ply > 0 && (search_stack[ply - 1].Flags & FLAG_REDUCED) && threat) depth += 4;

  // Internal iterative deepening for a move to start with.
  if (depth >= 20 && hashMove == 0) {
    if (nodeType == 0) {
      bool found = false;
      if (eval < beta + 50) {
        Quiesce(alpha - 50, beta + 50, 0, 0);
        found = search_stack[ply].BestMove != 0;
      }
      if (!found && !stop_search) {
        const i32 d2 = Min(depth - 16, 8);
        const i32 v = Search(alpha - 50, beta + 50, d2, 0, 0);
        if (!stop_search && v <= alpha - 50) Search(-INFINITE_SCORE, beta, d2, 0, 0);
      }
    } else if (alpha < eval + 50) {
      bool found = false;
      if (eval < beta + 50) {
        Quiesce(alpha - 100, beta, 0, nodeType);
        found = search_stack[ply].BestMove != 0;
      }
      if (!found && !stop_search) {
        const i32 d2 = Min(Max(depth - 40, 4), 8);
        const i32 v = Search(alpha - 100, beta, d2, 0, nodeType);
        if (!stop_search && v <= alpha - 100) Search(-INFINITE_SCORE, beta, d2, 0, nodeType);
      }
    }
    if (stop_search) return 0;
    hashMove = search_stack[ply].BestMove;
    search_stack[ply].BestMove = 0;
  }

  u32 bestMove = 0;
  if (hashMove != 0) {
    i32 deferredUnused = 0;
    i32 ext = ComputeExtension(extAllowed, threat, depth, hashMove == singleReply ? 1 : 0, hashMove, 32700,
                               alpha + 1 < beta ? 1 : 0, &deferredUnused, threatened, alpha - eval);
    if (singularCandidate && ext < 0 && IsMoveSingular(singularScore - depth / 2 - 10, depth, hashMove, selector))
      ext = Min(ext + (extAllowed ? 4 : 2), 0);
    make_move(hashMove, 1);
    const i32 nd = depth + ext;
    ply++;
    const i32 v = nd >= 4 ? -Search(-scout, -best, nd, 1, -nodeType) : -Quiesce(-scout, -best, 0, -nodeType);
    ply--;
    unmake_move();
    if (stop_search) return 0;
    if (v >= scout) {
      if (IsQuietMove(hashMove)) RecordQuietCutoff(hashMove, inCheck, selector, depth, 0, 0);
      StoreHash(depth, hashMove, v, HASH_LOWER, threat, 0);
      search_stack[ply].BestMove = hashMove;
      move_count = listStart;
      return v;
    }
    best = Max(best, v);
    scout = best + 1;
    bestMove = hashMove;
    movesMade = movesTried = 1;
  }

  // Pruning set-up.
  i32 futilityOn = 0, futile = 0, goodOnly = 0, margin = 0, lossScale = 0;
  if (nodeType != 0 && !inCheck && depth < 20 && alpha >= -32499 && alpha <= 32499 && PW + PB > 0) {
    margin = FutilityMargin(depth, board.PieceMaterial[s], board.PieceMaterial[o]);
    futile = eval < alpha - margin ? 1 : 0;
    goodOnly = depth < 8 && alpha > eval - 100 ? 1 : 0;
    lossScale = eval_weights.futility_loss_scale[depth / 4];
    futilityOn = 1;
  }

  const u32 killer1 = search_stack[ply].Killer1[s];
  const u32 killer2 = search_stack[ply].Killer2[s];
  u16 storeFlags = 0;

  // Appends the moves of the first stage after `after` that has any.
  auto nextStage = [&](i32 after) -> i32 {
    for (i32 st = after - 1; st >= STAGE_QUIET; st--) {
      const i32 before = move_count;
      if (st == STAGE_KILLER1) {
        if (killer1) AddMoveIfValid(killer1);
      } else if (st == STAGE_KILLER2) {
        if (killer2) AddMoveIfValid(killer2);
      } else if (futile) {
        GenerateQuietChecks(selector);
      } else {
        GenerateQuietMoves(selector);
      }
      if (move_count > before) return st;
    }
    return STAGE_NONE;
  };

  i32 stage;
  if (inCheck) {
    stage = STAGE_EVASIONS;
  } else {
    if (goodOnly)
      GenerateGoodCaptures(board.ColourPieces[o]);
    else
      GenerateCaptures(board.ColourPieces[o]);
    if (ply > iteration_depth / 2)
      GenerateSelectivePromotionPushes();
    else
      GeneratePromotionPushes();
    if (move_count > listStart) {
      stage = STAGE_CAPTURES;
    } else {
      storeFlags = HASH_FLAG_NO_GOOD_CAPTURE;
      stage = nextStage(STAGE_CAPTURES);
    }
  }

  const bool reductionsAllowed = depth >= 8 && ply > 0;
  const i32 reducedChildType = nodeType == 1 ? -1 : 1;
  i32 reductionCount = 0;
  i32 i = listStart, stageStart = listStart;
  i32 deferredIndex = -1, captureEnd = -1;

  while (stage != STAGE_NONE) {
    if (i >= move_count) {
      i32 next = STAGE_NONE;
      if (stage == STAGE_CAPTURES || stage == STAGE_KILLER1 || stage == STAGE_KILLER2) next = nextStage(stage);
      if (next == STAGE_NONE && stage != STAGE_DEFERRED && deferredIndex >= 0) {
        move_count = captureEnd;
        i = deferredIndex;
        stageStart = deferredIndex;
        next = STAGE_DEFERRED;
      }
      stage = next;
      if (stage != STAGE_DEFERRED) stageStart = i;
      continue;
    }

    if (stage != STAGE_KILLER1 && stage != STAGE_KILLER2) PickBestMove(i, move_count);
    const u32 move = move_list[i].move;
    const i32 score = move_list[i].score;
    if (move == hashMove || (stage == STAGE_QUIET && (move == killer1 || move == killer2))) {
      i++;
      continue;
    }
    if (stage == STAGE_CAPTURES && score < 0) {
      // Losing captures wait until the killers and quiet moves are done.
      deferredIndex = i;
      captureEnd = move_count;
      const i32 next = nextStage(STAGE_CAPTURES);
      if (next == STAGE_NONE) {
        stage = STAGE_DEFERRED;
        stageStart = i;
      } else {
        stage = next;
        i = captureEnd;
        stageStart = captureEnd;
      }
      continue;
    }

    i32 deferredExt = 0;
    i32 ext = ComputeExtension(extAllowed, 0, depth, move == singleReply ? 1 : 0, move, score, nodeType == 0 ? 1 : 0,
                               &deferredExt, threatened, alpha - eval);
    const bool quiet = IsQuietMove(move);
    const bool capOrPromo = MoveCaptured(move) != PIECE_NONE || MovePromotion(move) != PIECE_NONE;
    i32 drawishStep = 0;
    if (drawish && !capOrPromo) {
      ext -= 8;
      drawishStep = 1;
    }

    if (MovePiece(move) == KING ? IsSquareAttacked(o, MoveTo(move)) != 0
                                : (!IsEnPassantMove(move) && MoveBreaksPin(move) != 0)) {
      i++;
      continue;
    }

    const i32 flagsHere = search_stack[ply].Flags;
    if (futile && flagsHere == 0 && capOrPromo && depth <= 8 && nodeType != 0) {
      if (CaptureIsFutile(move, alpha, eval, board.PieceMaterial[o])) {
        movesTried++;
        i++;
        continue;
      }
    }

    if (futilityOn && quiet && flagsHere == 0) {
      const EvalWeights& w = eval_weights;
      i32 h, scale;
      if (stage == STAGE_QUIET) {
        h = score;
        scale = w.futility_quiet_scale;
      } else {
        h = *HistoryEntry(selector, move, s);
        scale = stage == STAGE_KILLER1 ? w.futility_killer1_scale : w.futility_killer2_scale;
      }
      const i32 T = (margin * scale >> 8) + (w.futility_history_scale * h >> 8);
      LoadMaterialInfo();
      const i32 ph = thread_eval_info.current_phase;
      const i32 piece = MovePiece(move), from = MoveFrom(move), to = MoveTo(move);
      i32 dPst = ((pst_endgame[PstIndex(piece, s, to)] - pst_endgame[PstIndex(piece, s, from)]) * ph +
                  (pst_opening[PstIndex(piece, s, to)] - pst_opening[PstIndex(piece, s, from)]) * (256 - ph)) >>
                 8;
      if (dPst < 0) dPst = lossScale * dPst >> 8;
      if (eval + T + dPst < best) {
        movesTried++;
        i++;
        continue;
      }
    }

    make_move(move, movesMade == 0 ? 1 : 0);
    movesMade++;
    if (!inCheck && IsEnPassantMove(move) && IsSquareAttacked(o, board.KingSq[s])) {
      unmake_move();
      i++;
      continue;
    }
    movesTried++;

    if (reductionsAllowed && move != singleReply && (stage == STAGE_QUIET || (stage == STAGE_EVASIONS && quiet))) {
      reductionCount++;
      if (reductionCount > 1) {
        const i32 ce = -EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
        const i32 red =
            LateMoveReduction(reductionCount, nodeType, search_stack[ply].Flags & FLAG_CHECK, best, eval, ce);
        if (red > 0) {
          search_stack[ply].Flags |= FLAG_REDUCED;
          const i32 rd = depth + ext - red;
          ply++;
          const i32 v = rd >= 4 ? -Search(-best - 1, -best, rd, 1, reducedChildType)
                                : -Quiesce(-best - 1, -best, 0, reducedChildType);
          ply--;
          search_stack[ply].Flags &= ~FLAG_REDUCED;
          if (stop_search) {
            unmake_move();
            return 0;
          }
          if (v <= best) {
            unmake_move();
            i++;
            continue;
          }
        }
      }
    }

    const i32 nd = depth + ext;
    const i32 childType = movesMade > 1 ? -1 : -nodeType;
    ply++;
    i32 v = nd >= 4 ? -Search(-scout, -best, nd, 1, childType) : -Quiesce(-scout, -best, 0, childType);
    if (MoveCaptured(move) != PIECE_NONE && !inCheck && search_stack[ply].InCheck == 0 && score < 100000)
      UpdateCaptureStatistics(move, s, v > best ? 1 : 0, hash_generation);
    if (stop_search) {
      ply--;
      unmake_move();
      return 0;
    }
    if (v > best) {
      if (deferredExt != 0 || drawishStep) {
        const i32 nd2 = nd + deferredExt + (drawishStep ? 8 : 0);
        const i32 type = nodeType != 0 ? 1 : 0;
        v = nd2 >= 4 ? -Search(-beta, -best, nd2, 1, type) : -Quiesce(-beta, -best, 0, type);
      } else if (v < beta && scout < beta) {
        v = nd >= 4 ? -Search(-beta, -v, nd, 1, 0) : -Quiesce(-beta, -v, 0, 0);
      }
    }
    ply--;
    unmake_move();
    if (stop_search) return 0;

    if (v <= best) {
      scout = best + 1;
    } else {
      bestMove = move;
      if (v >= beta) {
        if (quiet) {
          const bool malus = stage == STAGE_QUIET && i > stageStart;
          RecordQuietCutoff(move, inCheck, selector, depth, malus ? stageStart : 0, malus ? i : 0);
        }
        StoreHash(depth, move, v, HASH_LOWER, threat, storeFlags);
        search_stack[ply].BestMove = move;
        move_count = listStart;
        return v;
      }
      best = v;
      scout = best + 1;
    }
    i++;
  }

  move_count = listStart;
  if (movesTried == 0 && !futile && !goodOnly) return 0;  // no legal move: stalemate

  if (best > alpha) {
    search_stack[ply].BestMove = bestMove;
    StoreHash(depth, bestMove, best, HASH_EXACT, threat, storeFlags);
  } else {
    StoreHash(depth, bestMove, best, HASH_UPPER, threat, storeFlags);
  }
  return best;
}
