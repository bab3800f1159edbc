// The staged move generation of a node: which moves come in which order, and
// when each stage is generated. The node search, the singular test and the
// root list all walk these stages.
//
// Order: out of check the captures and promotions (best ordering score first),
// the first killer, the second killer, the quiet moves (or only the quiet
// checks), and last the captures held back for a negative ordering score. In
// check the evasions alone. A stage is generated only when the one before it
// is used up (the history scores of the quiet moves are read then); a stage
// without moves is passed over.
#pragma once
#include "board/types.h"

enum : i32 {
  STAGE_DONE = -1,
  STAGE_LOSING_CAPTURES = 0,  // captures held back, tried after the quiet moves
  STAGE_QUIET = 2,
  STAGE_KILLER2 = 3,
  STAGE_KILLER1 = 4,
  STAGE_CAPTURES = 5,  // captures and promotion pushes
  STAGE_EVASIONS = 6,
  STAGE_START = 7,  // nothing generated yet
};

// What happens to a capture whose ordering score is negative.
enum : i32 {
  LOSING_CAPTURES_LAST = 0,     // held back until the quiet moves are done
  LOSING_CAPTURES_DROPPED = 1,  // never tried
};

// Settings of a stager; the zero record is the plain one.
struct StagerSetup {
  u32 skipMove = 0;          // never returned: the move tried before the stages
  i32 selector = 1;          // history table that scores the quiet moves
  i32 goodCapturesOnly = 0;  // only captures that do not lose material
  i32 quietChecksOnly = 0;   // only the quiet moves that give check
  i32 losingCaptures = LOSING_CAPTURES_LAST;
  i32 quietLimit = 0;        // quiet entries looked at, at most (0: every one)
  i32 evasionsFrom = -1;     // in check: the evasions stand from this entry on (-1: generate them)
};

struct MoveStager {
  // Set by InitStager.
  StagerSetup setup;
  i32 inCheck;
  i32 listStart;         // first move_list entry of this node
  u32 killer1, killer2;  // the ply's killers for the side to move
  // Progress.
  i32 stage;          // stage of the move last returned
  i32 index;          // its move_list entry
  i32 stageStart;     // first entry of the stage
  i32 next;           // next entry to look at
  i32 losingStart;    // first held-back capture, -1 when none
  i32 capturesEnd;    // end of the captures stage's entries
  i32 quietSeen;      // quiet entries looked at
  i32 noCaptures;     // the captures stage had no moves at all (known once begun)
};

// Sets up the stages of the node at ply for the side to move, with its moves
// from move_count on; the killers are read now. Nothing is generated yet.
void InitStager(MoveStager* st, i32 inCheck, const StagerSetup& setup);

// The next move to try (0 when the stages are used up), with its ordering
// score; st->stage, st->index and st->stageStart describe it. The first call
// generates the first stage.
u32 NextStagedMove(MoveStager* st, i32* score);

// Stage order: the first stage, and the stage that follows stage (STAGE_DONE
// after the last). The held-back losing captures come only through
// NextStagedMove.
i32 FirstStage(i32 inCheck);
i32 StageAfter(i32 stage);

// Appends the moves of one stage to move_list at move_count.
void ListStageMoves(const MoveStager& st, i32 stage);
