// The node search, the quiescence search, and their helpers: the extension of
// a move, the singular test of the hash move, and the quick gain estimate of a
// capture or promotion.
#pragma once
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/types.h"
#include "search/tables.h"

// Deepest ply a node may be searched at. A node beyond it is not searched: it
// returns its static score at once, so that search_stack (196 entries, one
// more needed for the child's InCheck), game_history and move_list are never
// overrun, however the extensions and the quiescence checks pile up.
inline constexpr i32 SEARCH_PLY_LIMIT = 190;
// Room a node needs in move_list below the saved root list for its own moves
// (a position has at most 218 legal moves; pseudo-legal ones and re-added
// killers come on top); a node that finds less room returns its static score
// instead of generating.
inline constexpr i32 MOVE_LIST_NODE_RESERVE = 320;

// Whether move_list has room below the saved root list for one more node's moves.
inline bool MoveListHasRoom() { return move_count + MOVE_LIST_NODE_RESERVE <= SAVED_ROOT_START; }
// Capacity guard of both searches: a node may be searched at this ply without
// overrunning search_stack (with the child's InCheck entry), game_history or
// move_list.
inline bool NodeFitsCapacity() {
  return ply < SEARCH_PLY_LIMIT && game_ply + 1 < GAME_HISTORY_SIZE && MoveListHasRoom();
}

// Alpha-beta search of the position on the board at ply `ply`, depth in
// quarter plies (at least 4). nodeType 0: principal-variation node, 1 or -1:
// null-window node. Result 0 without meaning once stop_search is set.
i32 Search(i32 alpha, i32 beta, i32 depth, i32 nullAllowed, i32 nodeType);

// Quiescence search (fail-soft). qdepth budgets the quiet checks only; 0 from
// the main search.
i32 Quiesce(i32 alpha, i32 beta, i32 qdepth, i32 nodeType);

// Search of the position after a move, from the mover's opponent's view: the
// node search from a ply of depth on, the quiescence search below it.
inline i32 SearchChild(i32 alpha, i32 beta, i32 depth, i32 nodeType, i32 nullAllowed = 1) {
  return depth >= ONE_PLY ? Search(alpha, beta, depth, nullAllowed, nodeType) : Quiesce(alpha, beta, 0, nodeType);
}

// Periodic poll of both searches, due when poll_countdown runs out (or input
// has arrived): input, node limit, ponder-move cap, UCI progress and the clock
// of the timed search. True when the search must stop (stop_search is set).
bool PollMustStop();


// Depth change of move (quarter plies, -4 the ordinary step) from the node at
// `ply`; writes the ply's flags and the next ply's InCheck. *deferred receives
// an extension granted only on a re-search (caller sets it to 0 first).
i32 ComputeExtension(i32 extAllowed, i32 threat, i32 depth, i32 singleReply, u32 move, i32 score,
                     i32 pvFlag, i32* deferred, const u64 threatened[2], i32 margin);

// Futility margin of a node below depth 20 (quarter plies), from the
// non-pawn units of the side to move and of the other side.
i32 FutilityMargin(i32 depth, i32 ownUnits, i32 otherUnits);

// Late-move reduction in quarter plies for the count-th quiet move that
// qualified at a node (0: searched unreduced). givesCheck: the move checks;
// best: the node's best score so far; eval, childEval: the static scores of
// the node and of the position after the move, both from the mover's view.
i32 LateMoveReduction(i32 count, i32 nodeType, i32 givesCheck, i32 best, i32 eval, i32 childEval);

// 1 when no move other than excluded reaches bound in a reduced search.
i32 IsMoveSingular(i32 bound, i32 depth, u32 excluded, i32 selector);

// Quick estimate of what a capture or promotion gains for the side to move.
i32 EstimateMoveGain(u32 move);

// Piece-square gain for side of `moved` going from `from` to `to` and of the
// `captured` man's entry on `to` (PIECE_NONE adds nothing), blended by the
// game phase.
i32 PstMoveGain(i32 moved, i32 captured, i32 side, i32 from, i32 to);

// A move of the search: the board move and the ply go together.
inline void MakeSearchMove(u32 move, i32 save) {
  make_move(move, save);
  ply++;
}
inline void UnmakeSearchMove() {
  ply--;
  unmake_move();
}

// Capture futility: how far below alpha the score with the capture's gain must
// stay for the capture to be skipped, by the size of the gain; a small gain is
// skipped only when the opponent keeps FUTILE_OPPONENT_UNITS of pieces or the
// side is lost anyway.
inline constexpr i32 FUTILE_MIN_SHORTFALL = 58;
inline constexpr i32 FUTILE_LARGE_GAIN = 478;
inline constexpr i32 FUTILE_SMALL_GAIN_SHORTFALL = 113;
inline constexpr i32 FUTILE_LARGE_GAIN_SHORTFALL = 395;
inline constexpr i32 FUTILE_OPPONENT_UNITS = 10;
inline constexpr i32 FUTILE_LOST_EVAL = -498;

// Whether a capture or promotion cannot bring the score back to alpha (an
// under-promotion never can). otherUnits: the opponent's piece material.
inline bool CaptureIsFutile(u32 move, i32 alpha, i32 eval, i32 otherUnits) {
  if (MovePromotion(move) != PIECE_NONE && MovePromotion(move) != QUEEN) return true;
  const i32 gain = EstimateMoveGain(move);
  const i32 v = alpha - eval - gain;
  if (v < FUTILE_MIN_SHORTFALL) return false;
  if (gain < FUTILE_LARGE_GAIN)
    return v >= FUTILE_SMALL_GAIN_SHORTFALL && (otherUnits >= FUTILE_OPPONENT_UNITS || eval < FUTILE_LOST_EVAL);
  return v >= FUTILE_LARGE_GAIN_SHORTFALL;
}

// Mate-distance bounds at ply: the lowest score the side to move can get
// (mated two plies on at the earliest, at once when in check) and the score
// above which nothing can be found.
inline i32 LowestScoreAt(i32 ply, i32 inCheck) { return ply + 2 - INFINITE_SCORE - 2 * inCheck; }
inline i32 HighestScoreAt(i32 ply) { return INFINITE_SCORE - 1 - ply; }

// En passant has no Captured type: a pawn move that changes file without one.
inline bool IsEnPassantMove(u32 move) {
  return MovePiece(move) == PAWN && MoveCaptured(move) == PIECE_NONE && (MoveFrom(move) & 7) != (MoveTo(move) & 7);
}
// Neither capture, promotion nor en passant.
inline bool IsQuietMove(u32 move) {
  return MoveCaptured(move) == PIECE_NONE && MovePromotion(move) == PIECE_NONE && !IsEnPassantMove(move);
}

// Ordering scores from this on mark moves that are not real captures.
inline constexpr i32 CAPTURE_STAT_SCORE_LIMIT = 100000;
// The capture statistics learn from real captures searched out of check that
// give no check.
inline bool CountsForCaptureStatistics(u32 move, i32 score, i32 inCheck, i32 givesCheck) {
  return MoveCaptured(move) != PIECE_NONE && !inCheck && !givesCheck && score < CAPTURE_STAT_SCORE_LIMIT;
}

// Tables of the extension and gain rules, by piece type or rank.
extern const u8 recapture_class[8];
extern const i32 passer_push_gain[8];

// Weights of the quiescence quiet-check test.
extern const i32 qcheck_attacker_bonus[5];
extern const i32 qcheck_node_bonus[3];
extern const i32 qcheck_depth_bonus[4];
