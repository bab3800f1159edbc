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
#include "board/gen_evasions.h"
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
#include "search/stager.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

namespace {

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

// Endings: both sides below ENDING_UNITS of pieces. Neither side able to win
// with less than NO_WIN_DRAW_MATERIAL on the board is a draw; a pawnless
// ending of equal pieces up to EQUAL_PAWNLESS_UNITS is searched at most
// EQUAL_PAWNLESS_DEPTH deep; a side that cannot win with fewer than
// NO_WIN_UNITS scores at most a draw unless the other king is cornered.
constexpr i32 ENDING_UNITS = 11;
constexpr i32 NO_WIN_DRAW_MATERIAL = 600;
constexpr i32 EQUAL_PAWNLESS_UNITS = 9;
constexpr i32 EQUAL_PAWNLESS_DEPTH = 8;
constexpr i32 NO_WIN_UNITS = 6;
// A drawish ending: a side that cannot win, a pawnless one with a side below
// DRAWISH_PAWNLESS_UNITS, or pieces more than DRAWISH_UNIT_GAP apart.
constexpr i32 DRAWISH_PAWNLESS_UNITS = 9;
constexpr i32 DRAWISH_UNIT_GAP = 6;
// The tablebases are probed at any depth on the first two plies, from
// TABLEBASE_ALWAYS_DEPTH on, and elsewhere when worthwhile.
constexpr i32 TABLEBASE_ALWAYS_DEPTH = 16;
// Position learning answers deeper than LEARN_MIN_DEPTH, for the root side,
// before game ply LEARN_MAX_GAME_PLY, with more than LEARN_MIN_UNITS of pieces
// on each side and the fifty-move count below LEARN_MAX_FIFTY.
constexpr i32 LEARN_MIN_DEPTH = 24;
constexpr i32 LEARN_MAX_GAME_PLY = 120;
constexpr i32 LEARN_MIN_UNITS = 14;
constexpr i32 LEARN_MAX_FIFTY = 70;

bool IsEnding() {
  return thread_board.PieceMaterial[WHITE] < ENDING_UNITS && thread_board.PieceMaterial[BLACK] < ENDING_UNITS;
}

// The material table's verdict: colour cannot win with its material.
i32 CannotWin(i32 colour) {
  const MaterialEntry& entry = material_table[thread_board.MaterialIndex];
  return (colour == WHITE ? entry.FlagsWhite : entry.FlagsBlack) & MATERIAL_FLAG_NO_WIN;
}

bool NoPawns() { return BoardPawns(WHITE) + BoardPawns(BLACK) == 0; }

// Exits of an ending by material alone: true with the score in *v. May cap
// *depth.
bool EndingMaterialExit(i32 alpha, i32 beta, i32* depth, i32* v) {
  if (!IsEnding()) return false;
  const ThreadBoard& b = thread_board;
  const i32 s = b.SideToMove, o = ChangeSide(s);
  const i32* P = b.PieceMaterial;
  if (CannotWin(WHITE) && CannotWin(BLACK) && b.Material[WHITE] + b.Material[BLACK] < NO_WIN_DRAW_MATERIAL) {
    *v = 0;
    return true;
  }
  if (*depth > EQUAL_PAWNLESS_DEPTH && P[WHITE] == P[BLACK] && P[WHITE] <= EQUAL_PAWNLESS_UNITS && NoPawns())
    *depth = EQUAL_PAWNLESS_DEPTH;
  if (CannotWin(s) && P[s] < NO_WIN_UNITS && alpha >= 0 && !CorneredWithoutFlight(o)) {
    *v = alpha;
    return true;
  }
  if (CannotWin(o) && P[o] < NO_WIN_UNITS && beta <= 0 && !CorneredWithoutFlight(s)) {
    *v = 0;
    return true;
  }
  return false;
}

// An ending that the side ahead may well not win: its quiet moves are
// searched a step shallower.
bool IsDrawishEnding() {
  if (!IsEnding()) return false;
  const i32 PW = thread_board.PieceMaterial[WHITE], PB = thread_board.PieceMaterial[BLACK];
  return CannotWin(WHITE) || CannotWin(BLACK) || (NoPawns() && Min(PW, PB) < DRAWISH_PAWNLESS_UNITS) ||
         PW - PB > DRAWISH_UNIT_GAP || PB - PW > DRAWISH_UNIT_GAP;
}

// The tablebase value of the position (wins and losses made relative to the
// root), stored in the table: true with the value in *v.
bool ProbeTablebasesAt(i32 alpha, i32 beta, i32 depth, i32* v) {
  const ThreadBoard& b = thread_board;
  if (egtb_pieces == 0 || egtb_pieces < b.PieceTotal || b.CastlingFlags != 0) return false;
  if (!(ply <= 1 || depth >= TABLEBASE_ALWAYS_DEPTH || TablebaseProbeWorthwhile(alpha, beta))) return false;
  if (!ProbeTablebase(ChangeSide(b.SideToMove), v)) return false;
  if (*v > TABLEBASE_WIN)
    *v = *v + 1 - ply;
  else if (*v < -TABLEBASE_WIN)
    *v = *v + ply;
  StoreHash(HASH_TABLEBASE_DEPTH, 0, *v, HASH_EXACT, 0, 0);
  tb_hits++;
  return true;
}

// A learned score of the position at least as deep as this node: true with
// the score in *v.
bool ProbeLearningAt(i32 depth, i32* v) {
  const ThreadBoard& b = thread_board;
  if (depth <= LEARN_MIN_DEPTH || !use_learning_data || b.SideToMove != root_side ||
      game_ply >= LEARN_MAX_GAME_PLY || b.PieceMaterial[WHITE] <= LEARN_MIN_UNITS ||
      b.PieceMaterial[BLACK] <= LEARN_MIN_UNITS || b.FiftyCounter >= LEARN_MAX_FIFTY)
    return false;
  u32 learnDepth = 0, learnMove = 0, offset = 0;
  i32 learnScore = 0;
  FindLearnRecord(LearnKey1(b.HashKey), LearnKey2(b.HashKey), &learnDepth, &learnScore, &learnMove, &offset);
  if (offset == 0 || u32(depth) > learnDepth) return false;
  *v = learnScore;
  return true;
}

// The only evasion of a node in check whose evasions stand from listStart, or
// 0. Taking the queen counts only right after a promotion of our own.
u32 SingleEvasion(i32 listStart) {
  if (move_count != listStart + 1) return 0;
  const u32 e = move_list[listStart].move;
  if (MoveCaptured(e) == QUEEN && !(game_ply > 1 && MovePromotion(game_history[game_ply - 2].Move) != PIECE_NONE))
    return 0;
  return e;
}

// Futility of a quiet move at a shallow node: a share of the margin (by stage)
// and of the move's history, with its piece-square gain (a loss scaled by
// lossScale), cannot make up `shortfall`, the best score less the static one.
bool QuietMoveIsFutile(u32 move, i32 stage, i32 score, i32 selector, i32 margin, i32 lossScale, i32 shortfall) {
  const EvalWeights& w = eval_weights;
  const i32 s = thread_board.SideToMove;
  i32 h, scale;
  if (stage == STAGE_QUIET) {
    h = score;
    scale = w.futility_quiet_scale;
  } else {
    h = *HistoryEntry(selector, move, s);
    scale = stage == STAGE_KILLER1 ? w.futility_killer1_scale : w.futility_killer2_scale;
  }
  const i32 allowance = (margin * scale >> 8) + (w.futility_history_scale * h >> 8);
  i32 pstGain = PstMoveGain(MovePiece(move), PIECE_NONE, s, MoveFrom(move), MoveTo(move));
  if (pstGain < 0) pstGain = lossScale * pstGain >> 8;
  return allowance + pstGain < shortfall;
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

namespace {
// Late-move reduction figures. A move that improves the static score by
// REDUCTION_GAIN_LIMIT is not reduced. The base is the move's count plus an
// offset by node type, lowered for a check outside cut nodes and by the
// weight of the gap to the best score (in steps of REDUCTION_GAP_STEP, at most
// REDUCTION_GAP_STEPS either way); the base then picks the reduction.
constexpr i32 REDUCTION_GAIN_LIMIT = 100;
constexpr i32 REDUCTION_OFFSET_ALL = -13;  // nodeType -1
constexpr i32 REDUCTION_OFFSET_PV = -33;   // nodeType 0
constexpr i32 REDUCTION_OFFSET_CUT = 7;    // nodeType 1
constexpr i32 REDUCTION_CHECK = 9;
constexpr i32 REDUCTION_GAP_STEP = 25;
constexpr i32 REDUCTION_GAP_STEPS = 20;
constexpr i32 REDUCTION_NONE_BELOW = -34;       // base at or below: no reduction
constexpr i32 REDUCTION_ONE_PLY_BELOW = -3;     // at or below (or count 2): one ply
constexpr i32 REDUCTION_TWO_PLIES_BELOW = 25;   // at or below (or count up to 4): two plies
constexpr i32 REDUCTION_FOUR_PLIES_ABOVE = 42;  // above: four plies, else three
}  // namespace

i32 LateMoveReduction(i32 count, i32 nodeType, i32 givesCheck, i32 best, i32 eval, i32 childEval) {
  if (count <= 1 || childEval - eval >= REDUCTION_GAIN_LIMIT) return 0;
  const i32 offset = nodeType == -1 ? REDUCTION_OFFSET_ALL : nodeType == 0 ? REDUCTION_OFFSET_PV : REDUCTION_OFFSET_CUT;
  i32 base = count + offset;
  if (givesCheck && nodeType != 1) base -= REDUCTION_CHECK;
  const i32 k = Max(-REDUCTION_GAP_STEPS, Min(REDUCTION_GAP_STEPS, (best - childEval) / REDUCTION_GAP_STEP));
  base -= eval_weights.reduction_eval_adjust[k + REDUCTION_EVAL_ADJUST_OFFSET];
  if (base <= REDUCTION_NONE_BELOW) return 0;
  if (base <= REDUCTION_ONE_PLY_BELOW || count <= 2) return 1 * ONE_PLY;
  if (base <= REDUCTION_TWO_PLIES_BELOW || count <= 4) return 2 * ONE_PLY;
  return base > REDUCTION_FOUR_PLIES_ABOVE ? 4 * ONE_PLY : 3 * ONE_PLY;
}

namespace {

// Null move: the pass is searched NULL_REDUCTION shallower, NULL_DEEP_REDUCTION
// with more than NULL_DEEP_UNITS of pieces from NULL_DEEP_DEPTH on. With
// NULL_FEW_UNITS or fewer it is tried only up to NULL_FEW_UNITS_DEPTH, and
// only while alpha lies less than NULL_GAP (NULL_SHALLOW_GAP below
// NULL_SHALLOW_DEPTH) above the static score.
constexpr i32 NULL_REDUCTION = 16;
constexpr i32 NULL_DEEP_REDUCTION = 20;
constexpr i32 NULL_DEEP_UNITS = 8;
constexpr i32 NULL_DEEP_DEPTH = 24;
constexpr i32 NULL_FEW_UNITS = 5;
constexpr i32 NULL_FEW_UNITS_DEPTH = 24;
constexpr i32 NULL_SHALLOW_DEPTH = 8;
constexpr i32 NULL_SHALLOW_GAP = 5;
constexpr i32 NULL_GAP = 20;

// Internal deepening from IID_MIN_DEPTH on, in a window widened by IID_MARGIN
// (principal-variation nodes) or lowered by IID_LOW_MARGIN (others, when the
// static score is within IID_MARGIN of alpha); at most IID_MAX_DEPTH deep.
constexpr i32 IID_MIN_DEPTH = 20;
constexpr i32 IID_MARGIN = 50;
constexpr i32 IID_LOW_MARGIN = 100;
constexpr i32 IID_MAX_DEPTH = 8;
constexpr i32 IID_PV_REDUCTION = 16;
constexpr i32 IID_REDUCTION = 40;

// Singular test of the hash move: from SINGULAR_MIN_DEPTH, on a table entry at
// most SINGULAR_ENTRY_SHORTFALL shallower than the node; the others must stay
// below the entry's score less half the depth and SINGULAR_MARGIN.
constexpr i32 SINGULAR_MIN_DEPTH = 32;
constexpr i32 SINGULAR_ENTRY_SHORTFALL = 12;
constexpr i32 SINGULAR_MARGIN = 10;

// Move futility below FUTILITY_MAX_DEPTH away from mate scores; below
// GOOD_CAPTURES_DEPTH only the good captures when alpha is more than
// GOOD_CAPTURES_GAP above the static score less; capture futility up to
// CAPTURE_FUTILITY_DEPTH. Late-move reductions from REDUCTION_MIN_DEPTH.
constexpr i32 FUTILITY_MAX_DEPTH = 20;
constexpr i32 FUTILITY_MAX_ALPHA = 32499;
constexpr i32 GOOD_CAPTURES_DEPTH = 8;
constexpr i32 GOOD_CAPTURES_GAP = 100;
constexpr i32 CAPTURE_FUTILITY_DEPTH = 8;
constexpr i32 REDUCTION_MIN_DEPTH = 8;
// A move that draws the game nearer is searched DRAWISH_STEP shallower, and
// at full depth again when it raises the best score.
constexpr i32 DRAWISH_STEP = 8;
// The history table of a node: the second one while alpha is at most this
// far above the static score.
constexpr i32 HISTORY_SELECTOR_MARGIN = 100;
// Ordering score the hash move counts with in the extension rules: safe.
constexpr i32 HASH_MOVE_ORDER_SCORE = 32700;

enum : i32 { NULL_MOVE_NO_CUT, NULL_MOVE_CUT, NULL_MOVE_STOPPED };

// Table flag of a node whose stages found no capture to try.
u16 NoCaptureFlag(const MoveStager& stager) { return stager.noCaptures ? HASH_FLAG_NO_GOOD_CAPTURE : 0; }

bool NullMoveAllowed(i32 alpha, i32 beta, i32 depth, i32 eval, i32 nullAllowed, i32 nodeType, i32 inCheck) {
  const i32 units = thread_board.PieceMaterial[thread_board.SideToMove];
  return alpha < MATE_THRESHOLD && beta > -MATE_THRESHOLD && units > 0 &&
         (units > NULL_FEW_UNITS || depth <= NULL_FEW_UNITS_DEPTH) && nullAllowed && nodeType != 0 && !inCheck &&
         alpha - eval < (depth < NULL_SHALLOW_DEPTH ? NULL_SHALLOW_GAP : NULL_GAP);
}

// The side to move passes: the search goes one ply on with the same board.
void MakeNullMove() {
  ThreadBoard& board = thread_board;
  board.SideToMove = ChangeSide(board.SideToMove);
  ply++;
  GameHistoryEntry& h = game_history[game_ply];
  SaveUndoState(h, board);
  h.Move = 0;
  game_ply++;
  search_stack[ply].InCheck = 0;
  search_stack[ply - 1].Flags = 0;
  board.FiftyCounter = 0;
}

void UnmakeNullMove() {
  ThreadBoard& board = thread_board;
  ply--;
  board.SideToMove = ChangeSide(board.SideToMove);
  game_ply--;
  board.FiftyCounter = game_history[game_ply].FiftyCounter;
}

// Null-window search of the pass at beta, deepened a ply at a time from
// nullDepth mod 4 up to nullDepth. Too shallow for a search, the pass is
// tried only when the static score holds beta and the opponent wins nothing
// worth the difference. A cut-off is stored; *threat is set when the pass is
// mated at once.
i32 TryNullMove(i32 beta, i32 depth, i32 eval, i32* threat) {
  ThreadBoard& board = thread_board;
  const i32 s = board.SideToMove, o = ChangeSide(s);
  i32 nullDepth = depth - NULL_REDUCTION;
  if (board.PieceMaterial[s] > NULL_DEEP_UNITS && depth >= NULL_DEEP_DEPTH) nullDepth = depth - NULL_DEEP_REDUCTION;
  if (nullDepth < 4) {
    if (eval < beta) return NULL_MOVE_NO_CUT;
    board.SideToMove = o;
    const bool nothingToWin = CanWinMaterial(eval - beta) == 0;
    board.SideToMove = s;
    if (!nothingToWin) return NULL_MOVE_NO_CUT;
  }
  MakeNullMove();
  i32 v;
  i32 d = nullDepth % 4;
  do {
    v = -SearchChild(-beta, -beta + 1, d, -1, 0);
    if (stop_search || v < beta) break;
    d += 4;
  } while (d <= nullDepth);
  UnmakeNullMove();
  if (stop_search) return NULL_MOVE_STOPPED;
  if (v >= beta) {
    StoreHash(depth, 0, beta, HASH_LOWER, *threat, 0);
    return NULL_MOVE_CUT;
  }
  if (v == ply + 2 - INFINITE_SCORE) *threat = 1;  // the opponent mates in one
  return NULL_MOVE_NO_CUT;
}

// One round of internal deepening in the window low..high: a quiescence
// search, and when it finds no move a search depth deep, repeated with an
// open lower bound after a fail low.
void DeepenForMove(i32 low, i32 high, i32 beta, i32 depth, i32 eval, i32 nodeType) {
  if (eval < beta + IID_MARGIN) {
    Quiesce(low, high, 0, nodeType);
    if (search_stack[ply].BestMove != 0) return;
  }
  if (stop_search) return;
  const i32 v = Search(low, high, depth, 0, nodeType);
  if (!stop_search && v <= low) Search(-INFINITE_SCORE, beta, depth, 0, nodeType);
}

// Internal deepening for a move to start with when the table has none: the
// best move of a shallower search of this node, or 0.
u32 FindMoveToStartWith(i32 alpha, i32 beta, i32 depth, i32 eval, i32 nodeType) {
  if (nodeType == 0)
    DeepenForMove(alpha - IID_MARGIN, beta + IID_MARGIN, beta, Min(depth - IID_PV_REDUCTION, IID_MAX_DEPTH), eval, 0);
  else if (alpha < eval + IID_MARGIN)
    DeepenForMove(alpha - IID_LOW_MARGIN, beta, beta, Min(Max(depth - IID_REDUCTION, 4), IID_MAX_DEPTH), eval,
                  nodeType);
  if (stop_search) return 0;
  const u32 move = search_stack[ply].BestMove;
  search_stack[ply].BestMove = 0;
  return move;
}

}  // namespace

i32 Search(i32 alpha, i32 beta, i32 depth, i32 nullAllowed, i32 nodeType) {
  if (stop_search) return 0;
  nodes++;
  if (!NodeFitsCapacity()) return EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  SearchStackEntry& here = search_stack[ply];
  here.BestMove = 0;

  ThreadBoard& board = thread_board;
  const i32 s = board.SideToMove, o = ChangeSide(s);
  const i32 inCheck = here.InCheck;

  // Mate-distance bounds: without check a mate is two plies away at least.
  const i32 lo = LowestScoreAt(ply, inCheck);
  if (lo > alpha) {
    if (lo >= beta) return lo;
    alpha = lo;
  }
  if (alpha >= HighestScoreAt(ply)) return alpha;

  if (ply > sel_depth) sel_depth = ply;

  if ((--poll_countdown < 0 || InputArrived()) && PollMustStop()) return 0;

  i32 exitScore = 0;
  if (EndingMaterialExit(alpha, beta, &depth, &exitScore)) return exitScore;
  if (board.FiftyCounter >= 3 && IsDrawPosition(beta <= 0 ? 1 : 0)) return 0;
  const i32 drawish = IsDrawishEnding() ? 1 : 0;

  i32 threat = 0;
  u32 hashMove = 0;
  i32 cut = 0;
  ProbeHash(depth, &alpha, &beta, &threat, &hashMove, &nullAllowed, &cut);
  if (cut) {
    here.BestMove = hashMove;
    return alpha;
  }

  const bool singularCandidate = depth >= SINGULAR_MIN_DEPTH &&
                                 hash_probe_depth >= depth - SINGULAR_ENTRY_SHORTFALL && hash_singular_candidate &&
                                 !excluded_search && (nodeType == 0 || nodeType == -1);
  const i32 singularScore = hash_probe_score;

  if (ProbeTablebasesAt(alpha, beta, depth, &exitScore)) return exitScore;
  if (ProbeLearningAt(depth, &exitScore)) return exitScore;

  i32 best = alpha;
  i32 scout = beta;
  const i32 eval = EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
  const u64 threatened[2] = {thread_eval_info.threatened[WHITE], thread_eval_info.threatened[BLACK]};
  const i32 selector = alpha <= eval + HISTORY_SELECTOR_MARGIN ? 1 : 0;

  if (NullMoveAllowed(alpha, beta, depth, eval, nullAllowed, nodeType, inCheck)) {
    const i32 result = TryNullMove(beta, depth, eval, &threat);
    if (result == NULL_MOVE_STOPPED) return 0;
    if (result == NULL_MOVE_CUT) return beta;
  }

  const i32 extAllowed = nodeType == 0 || ply <= 2 * iteration_depth ? 1 : 0;
  const i32 listStart = move_count;
  i32 movesMade = 0, movesTried = 0;
  u32 singleReply = 0;

  if (inCheck) {
    GenerateEvasions();
    if (move_count == listStart) return ply - INFINITE_SCORE;
    singleReply = SingleEvasion(listStart);
    if (hashMove == 0) hashMove = singleReply;
  }

  // Mate threat met while the parent searches this node reduced.
  if (ply > 0 && (search_stack[ply - 1].Flags & FLAG_REDUCED) && threat) depth += 4;

  if (depth >= IID_MIN_DEPTH && hashMove == 0) {
    hashMove = FindMoveToStartWith(alpha, beta, depth, eval, nodeType);
    if (stop_search) return 0;
  }

  u32 bestMove = 0;
  if (hashMove != 0) {
    i32 deferredUnused = 0;
    i32 ext = ComputeExtension(extAllowed, threat, depth, hashMove == singleReply ? 1 : 0, hashMove,
                               HASH_MOVE_ORDER_SCORE, alpha + 1 < beta ? 1 : 0, &deferredUnused, threatened,
                               alpha - eval);
    if (singularCandidate && ext < 0 &&
        IsMoveSingular(singularScore - depth / 2 - SINGULAR_MARGIN, depth, hashMove, selector))
      ext = Min(ext + (extAllowed ? 4 : 2), 0);
    const i32 nd = depth + ext;
    MakeSearchMove(hashMove, 1);
    const i32 v = -SearchChild(-scout, -best, nd, -nodeType);
    UnmakeSearchMove();
    if (stop_search) return 0;
    if (v >= scout) {
      if (IsQuietMove(hashMove)) RecordQuietCutoff(hashMove, inCheck, selector, depth, 0, 0);
      StoreHash(depth, hashMove, v, HASH_LOWER, threat, 0);
      here.BestMove = hashMove;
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
  if (nodeType != 0 && !inCheck && depth < FUTILITY_MAX_DEPTH && alpha >= -FUTILITY_MAX_ALPHA &&
      alpha <= FUTILITY_MAX_ALPHA && board.PieceMaterial[WHITE] + board.PieceMaterial[BLACK] > 0) {
    margin = FutilityMargin(depth, board.PieceMaterial[s], board.PieceMaterial[o]);
    futile = eval < alpha - margin ? 1 : 0;
    goodOnly = depth < GOOD_CAPTURES_DEPTH && alpha > eval - GOOD_CAPTURES_GAP ? 1 : 0;
    lossScale = eval_weights.futility_loss_scale[depth / 4];
    futilityOn = 1;
  }

  // A futile node looks only at the good captures and the quiet checks.
  MoveStager stager;
  InitStager(&stager, inCheck,
             {.skipMove = hashMove,
              .selector = selector,
              .goodCapturesOnly = goodOnly,
              .quietChecksOnly = futile,
              .evasionsFrom = listStart});

  const bool reductionsAllowed = depth >= REDUCTION_MIN_DEPTH && ply > 0;
  const i32 reducedChildType = nodeType == 1 ? -1 : 1;
  i32 reductionCount = 0;

  i32 score = 0;
  while (const u32 move = NextStagedMove(&stager, &score)) {
    const i32 stage = stager.stage;
    i32 deferredExt = 0;
    i32 ext = ComputeExtension(extAllowed, 0, depth, move == singleReply ? 1 : 0, move, score, nodeType == 0 ? 1 : 0,
                               &deferredExt, threatened, alpha - eval);
    const bool quiet = IsQuietMove(move);
    const bool capOrPromo = MoveCaptured(move) != PIECE_NONE || MovePromotion(move) != PIECE_NONE;
    i32 drawishStep = 0;
    if (drawish && !capOrPromo) {
      ext -= DRAWISH_STEP;
      drawishStep = 1;
    }

    if (MovePiece(move) == KING ? IsSquareAttacked(o, MoveTo(move)) != 0
                                : (!IsEnPassantMove(move) && MoveBreaksPin(move) != 0))
      continue;

    const i32 flagsHere = here.Flags;
    if (futile && flagsHere == 0 && capOrPromo && depth <= CAPTURE_FUTILITY_DEPTH && nodeType != 0) {
      if (CaptureIsFutile(move, alpha, eval, board.PieceMaterial[o])) {
        movesTried++;
        continue;
      }
    }

    if (futilityOn && quiet && flagsHere == 0 &&
        QuietMoveIsFutile(move, stage, score, selector, margin, lossScale, best - eval)) {
      movesTried++;
      continue;
    }

    MakeSearchMove(move, movesMade == 0 ? 1 : 0);
    movesMade++;
    if (!inCheck && IsEnPassantMove(move) && IsSquareAttacked(o, board.KingSq[s])) {
      UnmakeSearchMove();
      continue;
    }
    movesTried++;

    if (reductionsAllowed && move != singleReply && (stage == STAGE_QUIET || (stage == STAGE_EVASIONS && quiet))) {
      reductionCount++;
      if (reductionCount > 1) {
        const i32 ce = -EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE);
        const i32 red = LateMoveReduction(reductionCount, nodeType, here.Flags & FLAG_CHECK, best, eval, ce);
        if (red > 0) {
          here.Flags |= FLAG_REDUCED;
          const i32 rd = depth + ext - red;
          const i32 v = -SearchChild(-best - 1, -best, rd, reducedChildType);
          here.Flags &= ~FLAG_REDUCED;
          if (stop_search || v <= best) {
            UnmakeSearchMove();
            if (stop_search) return 0;
            continue;
          }
        }
      }
    }

    const i32 nd = depth + ext;
    const i32 childType = movesMade > 1 ? -1 : -nodeType;
    i32 v = -SearchChild(-scout, -best, nd, childType);
    if (CountsForCaptureStatistics(move, score, inCheck, search_stack[ply].InCheck))
      UpdateCaptureStatistics(move, s, v > best ? 1 : 0, hash_generation);
    if (stop_search) {
      UnmakeSearchMove();
      return 0;
    }
    if (v > best) {
      if (deferredExt != 0 || drawishStep) {
        const i32 nd2 = nd + deferredExt + (drawishStep ? DRAWISH_STEP : 0);
        const i32 type = nodeType != 0 ? 1 : 0;
        v = -SearchChild(-beta, -best, nd2, type);
      } else if (v < beta && scout < beta) {
        v = -SearchChild(-beta, -v, nd, 0);
      }
    }
    UnmakeSearchMove();
    if (stop_search) return 0;

    if (v <= best) {
      scout = best + 1;
      continue;
    }
    bestMove = move;
    if (v >= beta) {
      if (quiet) {
        // History malus for the quiet moves listed before this one.
        const bool malus = stage == STAGE_QUIET && stager.index > stager.stageStart;
        RecordQuietCutoff(move, inCheck, selector, depth, malus ? stager.stageStart : 0, malus ? stager.index : 0);
      }
      StoreHash(depth, move, v, HASH_LOWER, threat, NoCaptureFlag(stager));
      here.BestMove = move;
      move_count = listStart;
      return v;
    }
    best = v;
    scout = best + 1;
  }

  move_count = listStart;
  const u16 storeFlags = NoCaptureFlag(stager);
  if (movesTried == 0 && !futile && !goodOnly) return 0;  // no legal move: stalemate

  if (best > alpha) {
    here.BestMove = bestMove;
    StoreHash(depth, bestMove, best, HASH_EXACT, threat, storeFlags);
  } else {
    StoreHash(depth, bestMove, best, HASH_UPPER, threat, storeFlags);
  }
  return best;
}
