/*
 * Prepares the root of a search and answers questions about its moves. PrepareRootMoves first
 * announces any draw it finds, then reads the root's table entry for a first score and hash move.
 * It builds the staged move list, keeps only the legal moves and puts the hash move in front.
 * move_list, root_scores and root_checks are parallel arrays indexed by root entry, and the swap,
 * sort and move-to-front helpers keep them aligned. FindRootMove reads a separate saved range of
 * move_list.
 */
#include "search/root.h"

#include <cstdio>

#include "base/settings.h"
#include "board/attacks.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "search/output.h"
#include "search/stager.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"

// Nonzero only while pondering outside a ponder-move search.
i32 PonderingOnPrediction() { return pondering && !ponder_move_search; }

static void PrintResultLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// Records a finished game in the book as a draw, once per game.
static void LearnGameEnd() {
  if (use_book_learning && book_file != nullptr && !book_learned) LearnBookFromGame(2);
}

// Announces a result: the game-end learning and, outside UCI, the line.
static void AnnounceResult(const char* line) {
  // While pondering on a prediction, nothing is learned or printed, since that position may never
  // arise.
  if (PonderingOnPrediction()) return;
  LearnGameEnd();
  if (!uci_mode) PrintResultLine(line);
}

static bool IsReversible(u32 move) {
  return move != 0 && MovePiece(move) != PAWN && MoveCaptured(move) == PIECE_NONE &&
         MovePromotion(move) == PIECE_NONE;
}

static bool IsInsufficientMaterial() {
  const ThreadBoard& b = thread_board;
  // Each colour is tried as the bare side. For example, Material 0 against a side with no pawns
  // and Material of at most INSUFFICIENT_MATERIAL_MAX is a draw, while one more unit is not.
  for (i32 bare = WHITE; bare <= BLACK; bare++) {
    const i32 other = ChangeSide(bare);
    if (b.Material[bare] == 0 && b.PieceCount[PAWN][other] == 0 && b.Material[other] <= INSUFFICIENT_MATERIAL_MAX)
      return true;
  }
  return false;
}

// Third occurrence of the position along reversible moves made with the
// castling rights the board has now.
static bool IsThirdRepetition() {
  // With fewer than four plies played, no earlier position with the same side to move lies behind
  // a reversible pair.
  if (game_ply < 4) return false;
  const ThreadBoard& b = thread_board;
  auto fits = [&](i32 k) {
    return IsReversible(game_history[k].Move) && game_history[k].CastlingFlags == b.CastlingFlags;
  };
  if (!fits(game_ply - 1) || !fits(game_ply - 2)) return false;
  i32 count = 0;
  // Steps back two plies at a time, so only positions with the same side to move are compared. An
  // irreversible move or a change of castling rights ends the chain. The second earlier match
  // makes the current position the third occurrence; with game_ply 8 the loop tests k = 4, 2 and
  // 0.
  for (i32 k = game_ply - 4; k >= 0; k -= 2) {
    if (!fits(k) || !fits(k + 1)) return false;
    if (game_history[k].HashKey == b.HashKey && ++count == 2) return true;
  }
  return false;
}

static bool IsFiftyMoveDraw() {
  // Reads the counter saved in the last history entry rather than the live board.
  return game_ply > 0 && game_history[game_ply - 1].FiftyCounter >= FIFTY_MOVE_PLIES;
}

// Exchange sort of move_list[first .. move_count - 1] by score, high first.
static void SortByScore(i32 first) {
  // The exchanges do not keep equal scores in their order.
  for (i32 a = first; a < move_count - 1; a++)
    for (i32 b = a + 1; b < move_count; b++)
      if (move_list[b].score > move_list[a].score) {
        const ScoredMove t = move_list[a];
        move_list[a] = move_list[b];
        move_list[b] = t;
      }
}

// Reads the root's entry: the first score, the hash move and, on an exact hit,
// the iteration to start at (-1 when none).
static u32 ProbeRoot(i32 lastScore, i32* exactStart) {
  *exactStart = -1;
  // Bound entries keep lastScore unless they hold an infinite score. An entry of some other bound
  // gives -INFINITE_SCORE.
  root_scores[0] = lastScore;
  if (tt_entries == 0) return 0;
  HashEntry* found = FindHashEntry(ComputePositionKey(), thread_board.SideToMove);
  if (found == nullptr) return 0;
  HashEntry& e = *found;
  e.Generation = hash_generation;
  const i32 bound = HashEntryBound(e);
  const i32 score = e.Score;
  if (bound == HASH_UPPER)
    root_scores[0] = score <= -INFINITE_SCORE ? score : lastScore;
  else if (bound == HASH_LOWER)
    root_scores[0] = score >= INFINITE_SCORE ? score : lastScore;
  else if (bound == HASH_EXACT) {
    root_scores[0] = score;
    *exactStart = e.Depth / 4 + 1;
  } else {
    root_scores[0] = -INFINITE_SCORE;
  }
  return HashEntryMove(e);
}

// The whole root list in the stages' order: the captures sorted, the killers,
// then the other quiet moves sorted; in check the evasions as generated.
static void BuildRootList(i32 inCheck) {
  MoveStager stager;
  InitStager(&stager, inCheck, StagerSetup{});
  for (i32 stage = FirstStage(inCheck); stage != STAGE_DONE; stage = StageAfter(stage)) {
    const i32 start = move_count;
    ListStageMoves(stager, stage);
    if (stage == STAGE_CAPTURES) SortByScore(start);
    if (stage != STAGE_QUIET) continue;
    i32 kept = start;
    for (i32 i = start; i < move_count; i++) {
      const u32 m = move_list[i].move;
      // Killers are dropped here because their own stages have listed them already. Empty entries
      // are dropped too.
      if (m == 0 || m == stager.killer1 || m == stager.killer2) continue;
      move_list[kept++] = move_list[i];
    }
    move_count = kept;
    SortByScore(start);
  }
}

// Keeps the legal (and allowed) moves in list order, marks checks and the
// single recapture. Returns the number kept.
static i32 FilterRootList(i32 side) {
  const i32 enemy = ChangeSide(side);
  const i32 end = move_count;
  i32 n = 0, recaptures = 0;
  recapture_move = 0;
  for (i32 i = 0; i < end; i++) {
    const ScoredMove entry = move_list[i];
    const u32 move = entry.move;
    if (move == 0) continue;
    // With a searchmoves list, only moves named in it are kept, and at most SEARCH_MOVES_SIZE
    // names are read.
    if (search_moves_count != 0) {
      bool listed = false;
      for (i32 k = 0; k < search_moves_count && k < SEARCH_MOVES_SIZE; k++)
        if (search_moves[k] == move) listed = true;
      if (!listed) continue;
    }
    // The move is made once to test both that it does not leave the own king attacked and whether
    // it gives check.
    make_move(move, 1);
    if (IsSquareAttacked(enemy, thread_board.KingSq[side])) {
      unmake_move();
      continue;
    }
    if (game_ply > 1) {
      const u32 previous = game_history[game_ply - 2].Move;
      // A move to the square of the previous capture with a positive ordering score counts as a
      // recapture.
      if (MoveCaptured(previous) != PIECE_NONE && MoveTo(previous) == MoveTo(move) && entry.score > 0) {
        recapture_move = move;
        recaptures++;
      }
    }
    root_checks[n] = IsSquareAttacked(side, thread_board.KingSq[enemy]) ? 1 : 0;
    unmake_move();
    // Entry 0 keeps the score ProbeRoot wrote; the later entries start at 0.
    if (n > 0) root_scores[n] = 0;
    move_list[n++] = entry;
  }
  // Two or more recapture candidates cancel each other, and so does none.
  if (recaptures != 1) recapture_move = 0;
  return n;
}

i32 PrepareRootMoves(i32* startDepth) {
  const i32 side = thread_board.SideToMove;
  // Flips the last score into the view of the side now at the root.
  const i32 lastScore = last_score_side == root_side ? last_score : -last_score;

  // The announcements do not end the preparation, so the list is built anyway.
  if (IsInsufficientMaterial()) AnnounceResult("1/2-1/2 {Draw by insufficient material}");
  if (IsThirdRepetition()) AnnounceResult("1/2-1/2 {Draw by repetition}");
  if (IsFiftyMoveDraw()) AnnounceResult("1/2-1/2 {Draw by the 50-moves rule}");

  move_count = 0;
  ply = 0;
  i32 exactStart = -1;
  const u32 hashMove = ProbeRoot(lastScore, &exactStart);

  // This value stays when the root has no hash move.
  iteration_depth = ROOT_NO_HASH_ITERATION;
  search_stack[0].InCheck = IsSquareAttacked(ChangeSide(side), thread_board.KingSq[side]) ? 1 : 0;
  BuildRootList(search_stack[0].InCheck);
  const i32 n = FilterRootList(side);
  move_count = n;

  // No kept move means mate when in check, otherwise stalemate, or none of the searchmoves was
  // legal.
  if (n == 0) {
    if (!PonderingOnPrediction()) {
      LearnGameEnd();
      if (!uci_mode) {
        if (search_stack[0].InCheck)
          PrintResultLine(side == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}");
        else
          PrintResultLine("1/2-1/2 {Stalemate}");
      }
    }
    return 1;
  }
  if (hashMove == 0) return 0;

  bool found = false;
  for (i32 k = 0; k < n; k++) {
    if (move_list[k].move != hashMove) continue;
    RootEntryToFront(k);
    found = true;
    break;
  }
  // The start iteration is trusted only from an entry that carries one of the
  // root moves (a tablebase value carries none), and one iteration always runs.
  if (found && exactStart >= 0) *startDepth = exactStart < MAX_START_ITERATION ? exactStart : MAX_START_ITERATION;

  // The first thinking line shows the hash move before any iteration runs.
  iteration_depth = 0;
  sel_depth = 0;
  root_move_index = 0;
  if (!uci_mode)
    PrintThinking(1);
  else if (multi_pv < 2)
    PrintUciInfo(1, BOUND_EXACT, 1);
  else
    PrintUciMultiPv(0, BOUND_EXACT);
  std::fflush(stdout);
  return 0;
}

u32 FindRootMove(u32 move) {
  // An empty saved range finds nothing.
  if (saved_root_end < SAVED_ROOT_START + 1) return 0;
  for (i32 i = SAVED_ROOT_START; i < saved_root_end; i++) {
    const u32 m = move_list[i].move;
    // The bits from 18 up must match as well.
    if (MoveFrom(m) == MoveFrom(move) && MoveTo(m) == MoveTo(move) && (m >> 18) == (move >> 18)) return m;
  }
  return 0;
}

void SwapRootEntries(i32 a, i32 b) {
  const ScoredMove m = move_list[a];
  move_list[a] = move_list[b];
  move_list[b] = m;
  const i32 s = root_scores[a];
  root_scores[a] = root_scores[b];
  root_scores[b] = s;
  const i32 c = root_checks[a];
  root_checks[a] = root_checks[b];
  root_checks[b] = c;
}

void SortRootEntries(i32 first) {
  for (i32 a = first; a < move_count - 1; a++)
    for (i32 b = a + 1; b < move_count; b++)
      if (root_scores[b] > root_scores[a]) SwapRootEntries(a, b);
}

void RootEntryToFront(i32 i) {
  const ScoredMove entry = move_list[i];
  const i32 check = root_checks[i];
  // Entries 0 through i - 1 shift one place down. Their scores shift with them, but entry i's
  // score is dropped because root_scores[0] is not rewritten.
  for (i32 j = i; j > 0; j--) {
    move_list[j] = move_list[j - 1];
    root_scores[j] = root_scores[j - 1];
    root_checks[j] = root_checks[j - 1];
  }
  move_list[0] = entry;
  root_checks[0] = check;
}
