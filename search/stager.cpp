/*
 * Hands out a node's moves stage by stage. InitStager records the setup and the killers, the first
 * NextStagedMove call generates the first stage, and each later stage is appended to move_list
 * only once the one before it is used up. NextStagedMove scores within the current stage, skips
 * the setup's skip move and any killer repeated among the quiet moves, and stops the captures
 * stage at its first negative score. AdvanceStage then moves on, and after the last stage it goes
 * back to any held-back captures.
 */
#include "search/stager.h"

#include "board/board.h"
#include "board/gen_captures.h"
#include "board/gen_checks.h"
#include "board/gen_evasions.h"
#include "board/gen_quiet.h"
#include "board/movelist.h"
#include "search/state.h"
#include "search/tables.h"

i32 StageAfter(i32 stage) {
  switch (stage) {
    case STAGE_CAPTURES: return STAGE_KILLER1;
    case STAGE_KILLER1: return STAGE_KILLER2;
    case STAGE_KILLER2: return STAGE_QUIET;
    default: return STAGE_DONE;  // the evasions, the quiet moves, the losing captures
  }
}

void ListStageMoves(const MoveStager& st, i32 stage) {
  switch (stage) {
    case STAGE_EVASIONS: GenerateEvasions(); break;
    case STAGE_CAPTURES: {
      const u64 targets = thread_board.ColourPieces[ChangeSide(thread_board.SideToMove)];
      if (st.setup.goodCapturesOnly)
        GenerateGoodCaptures(targets);
      else
        GenerateCaptures(targets);
      // Deep in the tree only the promotion pushes that look safe.
      if (ply > iteration_depth / 2)
        GenerateSelectivePromotionPushes();
      else
        GeneratePromotionPushes();
      break;
    }
    case STAGE_KILLER1:
      if (st.killer1) AddMoveIfValid(st.killer1);
      break;
    case STAGE_KILLER2:
      if (st.killer2) AddMoveIfValid(st.killer2);
      break;
    case STAGE_QUIET:
      if (st.setup.quietChecksOnly)
        GenerateQuietChecks(st.setup.selector);
      else
        GenerateQuietMoves(st.setup.selector);
      break;
  }
}

// Generates the first stage after `after` that has moves; STAGE_DONE if none.
static i32 ListNextStage(const MoveStager& st, i32 after) {
  // A stage that adds nothing to move_list is passed over, so killers that are absent or not valid
  // here cost no turn.
  for (i32 stage = StageAfter(after); stage != STAGE_DONE; stage = StageAfter(stage)) {
    const i32 before = move_count;
    ListStageMoves(st, stage);
    if (move_count > before) return stage;
  }
  return STAGE_DONE;
}

i32 FirstStage(i32 inCheck) { return inCheck ? STAGE_EVASIONS : STAGE_CAPTURES; }

void InitStager(MoveStager* st, i32 inCheck, const StagerSetup& setup) {
  const i32 side = thread_board.SideToMove;
  *st = MoveStager{};
  st->setup = setup;
  st->inCheck = inCheck;
  // With evasions listed before the stager, the node's list starts at them instead of at
  // move_count.
  st->listStart = inCheck && setup.evasionsFrom >= 0 ? setup.evasionsFrom : move_count;
  st->killer1 = search_stack[ply].Killer1[side];
  st->killer2 = search_stack[ply].Killer2[side];
  st->stage = STAGE_START;
  st->index = st->stageStart = st->next = st->listStart;
  // -1 marks that no captures are held back yet.
  st->losingStart = st->capturesEnd = -1;
}

// Generates the first stage (or the first after it with moves).
static void BeginStages(MoveStager* st) {
  st->stage = FirstStage(st->inCheck);
  if (st->inCheck && st->setup.evasionsFrom >= 0) return;  // the evasions are listed already
  ListStageMoves(*st, st->stage);
  // Only an empty captures stage moves on here; an empty evasion stage stays and ends at the first
  // NextStagedMove loop.
  if (move_count == st->listStart && st->stage == STAGE_CAPTURES) {
    st->noCaptures = 1;
    st->stage = ListNextStage(*st, STAGE_CAPTURES);
  }
}

// The current stage is used up: generate the next one with moves, or go back
// to the held-back captures.
static void AdvanceStage(MoveStager* st) {
  i32 next = STAGE_DONE;
  if (st->stage == STAGE_CAPTURES || st->stage == STAGE_KILLER1 || st->stage == STAGE_KILLER2)
    next = ListNextStage(*st, st->stage);
  // Resetting move_count to capturesEnd drops the killer and quiet entries listed after the
  // captures, leaving the held-back captures as the last entries of the list.
  if (next == STAGE_DONE && st->stage != STAGE_LOSING_CAPTURES && st->losingStart >= 0) {
    move_count = st->capturesEnd;
    st->next = st->stageStart = st->losingStart;
    st->stage = STAGE_LOSING_CAPTURES;
    return;
  }
  st->stage = next;
  st->stageStart = st->next;
}

u32 NextStagedMove(MoveStager* st, i32* score) {
  if (st->stage == STAGE_START) BeginStages(st);
  while (st->stage != STAGE_DONE) {
    const i32 i = st->next;
    const i32 limit = st->setup.quietLimit;
    // quietSeen counts every quiet entry looked at, skipped killers included: with quietLimit 3
    // the fourth look ends the stage.
    if (i >= move_count || (st->stage == STAGE_QUIET && limit > 0 && ++st->quietSeen > limit)) {
      AdvanceStage(st);
      continue;
    }
    // A killer stage holds its one move only, so it needs no picking.
    if (st->stage != STAGE_KILLER1 && st->stage != STAGE_KILLER2) PickBestMove(i, move_count);
    const u32 move = move_list[i].move;
    if (move == st->setup.skipMove || (st->stage == STAGE_QUIET && (move == st->killer1 || move == st->killer2))) {
      st->next++;
      continue;
    }
    // Since captures come out best score first, the first negative one means all the rest are
    // negative; with LOSING_CAPTURES_DROPPED they are never tried.
    if (st->stage == STAGE_CAPTURES && move_list[i].score < 0) {
      // The rest of the captures lose material as well.
      if (st->setup.losingCaptures == LOSING_CAPTURES_LAST) {
        st->losingStart = i;
        st->capturesEnd = move_count;
      }
      st->next = move_count;
      continue;
    }
    st->index = i;
    st->next = i + 1;
    *score = move_list[i].score;
    return move;
  }
  return 0;
}
