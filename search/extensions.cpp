// Extensions of a move, the singular test of the hash move and the quick gain
// estimate that the futility tests use.
#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/exchange.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/material_table.h"
#include "eval/weights.h"
#include "search/search.h"
#include "search/stager.h"
#include "search/state.h"
#include "search/tables.h"

// Knights and bishops share a class: taking back a bishop with a knight's
// capture still counts as a recapture.
const u8 recapture_class[8] = {0, 5, 2, 1, 0, 3, 2, 4};
// Gain of a passed pawn reaching a rank, counted from its own side.
const i32 passer_push_gain[8] = {0, 2, 2, 10, 50, 200, 400, 0};

// Quiet moves the singular test looks at, at most.
static constexpr i32 SINGULAR_QUIET_LIMIT = 12;

// Full amount with extAllowed, the smaller one otherwise.
static inline i32 Gain(i32 extAllowed, i32 full, i32 reduced) { return extAllowed ? full : reduced; }

// No enemy pawn in the passed-pawn span of sq for side.
static inline bool PassedSpanFree(i32 side, i32 sq) {
  return (passed_pawn_mask[side][sq] & thread_board.PieceBB[PAWN][ChangeSide(side)]) == 0;
}

// Returns min(delta, cap). delta starts at -4, or 0 for a single reply, and each feature found
// adds Gain(full, reduced). cap is 0 unless the move captures the last piece, where it is 4.
// Example: a checking move with extAllowed and more than one reply gives -4 + 4 = 0, then min(0,
// 0) = 0. The same move that also captures the last piece gives -4 + 4 + 4 = 4, which cap 4 lets
// through. Side effects are here.Flags, the child's InCheck and, on the unsafe path only,
// *deferred.
i32 ComputeExtension(i32 extAllowed, i32 threat, i32 depth, i32 singleReply, u32 move, i32 score, i32 pvFlag,
                     i32* deferred, const u64 threatened[2], i32 margin) {
  const ThreadBoard& b = thread_board;
  const i32 s = b.SideToMove, o = ChangeSide(s);
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 piece = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);
  SearchStackEntry& here = search_stack[ply];

  i32 delta = singleReply ? 0 : -4;
  i32 cap = 0;
  i32 f = 0;
  if (threat == 1) {
    f = FLAG_THREAT;
    delta += Gain(extAllowed, 3, 1);
  }
  // The captured man is the last piece on the board: a pawn ending follows.
  if (piece_value[captured] > 100 && promotion == PIECE_NONE &&
      b.PieceMaterial[WHITE] + b.PieceMaterial[BLACK] == piece_units[captured]) {
    cap = 4;
    f += FLAG_PAWN_ENDING;
    delta += Gain(extAllowed, 4, 2);
  }
  // Flags is assigned here and not or-ed, so flags left from an earlier move at this ply are
  // dropped. The tests below add to it with |=.
  here.Flags = f;

  if (captured != PIECE_NONE && score >= 0 && game_ply > 0) {
    const u32 last = game_history[game_ply - 1].Move;
    const i32 parentFlags = ply > 0 ? search_stack[ply - 1].Flags : 0;
    // A recapture lands on the square of the previous move, captures a man of the same class, and
    // keeps margin inside (-120, captured value + 120). The parent flag test stops a chain of
    // recapture extensions on consecutive plies.
    if (to == MoveTo(last) && (parentFlags & FLAG_RECAPTURE) == 0 &&
        recapture_class[captured] == recapture_class[MoveCaptured(last)] && margin > -120 &&
        margin < piece_value[captured] + 120) {
      here.Flags |= FLAG_RECAPTURE;
      delta += Gain(extAllowed, 3, 1);
    }
  }

  if (GivesCheck(move)) {
    here.Flags |= FLAG_CHECK;
    // The child's InCheck is set on both branches, so it never keeps a value from an earlier move.
    search_stack[ply + 1].InCheck = 1;
    delta += Gain(extAllowed, 4, 2);
  } else {
    search_stack[ply + 1].InCheck = 0;
  }

  bool threatExtension = false;
  if (score >= 0) {
    i32 targetCount = 0;
    bool decided = false;
    if (piece == PAWN && PassedSpanFree(s, to)) {
      here.Flags |= FLAG_PASSED_PUSH;
      // Counting the passer push as one target means a single winning attack after the push
      // already makes the two needed below.
      targetCount = 1;
      // On a PV node a free pawn reaching square 40 or above for white, or below 24 for black,
      // decides the threat extension without the target scan.
      if (pvFlag == 1 && (s == WHITE ? to >= 40 : to < 24)) {
        threatExtension = true;
        decided = true;
      }
    }
    if (!decided) {
      const u64 targets = PieceAttacks(to, s, piece) & b.ColourPieces[o];
      // A new attack on an already threatened man suffices while margin < 220. Otherwise each
      // attacked man worth more than margin - 120 whose exchange does not lose is counted, and two
      // are needed.
      if (margin < 220 && (targets & threatened[o]) != 0) {
        threatExtension = true;
      } else {
        u64 rest = targets;
        while (rest != 0) {
          const i32 t = PopLowestBit(&rest);
          const i32 victim = i32(b.PieceOn[t]);
          if (piece_value[victim] + 120 > margin && ExchangeIsNotLosing(t, from, piece, victim, 0)) {
            if (++targetCount > 1) {
              threatExtension = true;
              break;
            }
          }
        }
      }
    }
  }
  if (threatExtension) {
    const bool tactical = captured != PIECE_NONE || promotion != PIECE_NONE || IsEnPassantMove(move);
    // The moving piece itself must not lose material on its target square. Captures, promotions
    // and en passant skip that test.
    if (tactical || ExchangeIsNotLosing(to, from, piece, captured, promotion)) {
      here.Flags |= FLAG_ATTACK;
      // The attack extension is added only on PV nodes or near the horizon (depth + delta < 4).
      if (pvFlag != 0 || depth + delta < 4) delta += Gain(extAllowed, 4, 2);
    }
  }

  const i32 r = delta < cap ? delta : cap;
  // Strong reductions, PV moves, attack moves and discovered checks keep r without the safety
  // test.
  if (r <= -4 || pvFlag == 1) return r;
  if (here.Flags & FLAG_ATTACK) return r;
  if (search_stack[ply + 1].InCheck && GivesDiscoveredCheck(move)) return r;
  const bool tactical = captured != PIECE_NONE || promotion != PIECE_NONE || IsEnPassantMove(move);
  // For tactical moves the sign of score stands in for the exchange test.
  const i32 safety = tactical ? score : ExchangeIsNotLosing(to, from, piece, captured, promotion);
  if (safety > 0) return r;
  // The move looks unsafe: grant the extension only if it beats the best score.
  *deferred = r + 4;
  return -4;
}

// Returns 1 unless some other move, searched with a null window at depth / 2 - 12, reaches bound;
// it returns 0 on the first such move or on stop. Example: depth 40 searches at 8. move_count, the
// child's InCheck and excluded_search are restored on every exit after the room check.
i32 IsMoveSingular(i32 bound, i32 depth, u32 excluded, i32 selector) {
  const i32 savedCount = move_count;
  const i32 savedInCheck = search_stack[ply + 1].InCheck;
  if (!MoveListHasRoom()) return 0;  // no room: treat as not singular
  excluded_search = 1;
  const i32 s = thread_board.SideToMove, o = ChangeSide(s);
  const i32 inCheck = search_stack[ply].InCheck;
  const i32 ed = depth / 2 - 12;
  i32 result = 1;
  i32 made = 0;

  // The node's stages without the losing captures and with the first quiet
  // moves only.
  MoveStager stager;
  InitStager(&stager, inCheck,
             {.skipMove = excluded,
              .selector = selector,
              .losingCaptures = LOSING_CAPTURES_DROPPED,
              .quietLimit = SINGULAR_QUIET_LIMIT});
  i32 score = 0;
  while (const u32 move = NextStagedMove(&stager, &score)) {
    MakeSearchMove(move, made == 0 ? 1 : 0);
    made++;
    // Outside check, a move that leaves the own king attacked is undone and not counted as an
    // alternative.
    if (!inCheck && IsSquareAttacked(o, thread_board.KingSq[s])) {
      UnmakeSearchMove();
      continue;
    }
    search_stack[ply].InCheck = IsSquareAttacked(s, thread_board.KingSq[o]) ? 1 : 0;
    const i32 v = -SearchChild(-bound, -bound + 1, ed, -1);
    UnmakeSearchMove();
    // One alternative that holds bound is enough to make the excluded move not singular.
    if (v >= bound || stop_search) {
      result = 0;
      break;
    }
  }

  move_count = savedCount;
  search_stack[ply + 1].InCheck = savedInCheck;
  excluded_search = 0;
  return result;
}

// Adds up the captured value, the change of the material-table value, bonuses for thin material, a
// promotion, passer pushes and the piece-square change, all from the mover's view.
i32 EstimateMoveGain(u32 move) {
  const ThreadBoard& b = thread_board;
  const i32 s = b.SideToMove, o = ChangeSide(s);
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 piece = MovePiece(move), captured = MoveCaptured(move), promotion = MovePromotion(move);

  i32 c = captured;
  if (IsEnPassantMove(move)) c = PAWN;
  i32 g = piece_value[c];

  if (b.MaterialIndex == MATERIAL_INDEX_NONE) {
    if (c != PIECE_NONE && c != PAWN) g += eval_weights.imbalance_base + 120;
  } else {
    const i32 index = b.MaterialIndex;
    // The material-table value is negated for black so the difference counts for the mover.
    const i32 without = index - material_digit_weight[c][o];  // the signature without the captured man
    if (s == BLACK)
      g += -material_table[index].Value + material_table[without].Value;
    else
      g += material_table[index].Value - material_table[without].Value;
  }

  // Gives +25 when the opponent keeps fewer than 6 piece units after the capture.
  if (b.PieceMaterial[o] - piece_units[captured] < 6) g += 25;
  if (c == QUEEN && b.PieceCount[QUEEN][o] == 1) g += 25;

  i32 moved;
  if (promotion != PIECE_NONE) {
    g += 900;
    moved = promotion;
  } else {
    moved = piece;
    if (piece == PAWN && PassedSpanFree(s, to)) g += passer_push_gain[s == WHITE ? RankOf(to) : 7 - RankOf(to)];
    // Capturing an enemy pawn with no pawn of the mover in its span adds that pawn's push gain by
    // its own rank. Example: a black pawn on rank index 2 is at its own rank 5, giving 200.
    if (c == PAWN && (passed_pawn_mask[o][to] & b.PieceBB[PAWN][s]) == 0)
      g += passer_push_gain[o == WHITE ? RankOf(to) : 7 - RankOf(to)];
  }

  g += PstMoveGain(moved, c, s, from, to);

  if (moved == QUEEN) g += c == PAWN ? 100 : 160;
  return g;
}

i32 PstMoveGain(i32 moved, i32 captured, i32 side, i32 from, i32 to) {
  // The material info is loaded first so that current_phase is valid.
  LoadMaterialInfo();
  const i32 ph = thread_eval_info.current_phase;
  const i32 e = pst_endgame[PstIndex(captured, side, to)] + pst_endgame[PstIndex(moved, side, to)] -
                pst_endgame[PstIndex(moved, side, from)];
  const i32 op = pst_opening[PstIndex(captured, side, to)] + pst_opening[PstIndex(moved, side, to)] -
                 pst_opening[PstIndex(moved, side, from)];
  // ph weights the endgame part. Example: e = 20, op = -10, ph = 128 gives (2560 - 1280) >> 8 = 5.
  return (e * ph + op * (256 - ph)) >> 8;
}
