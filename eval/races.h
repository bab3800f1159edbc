// Passed-pawn races against a side without pieces or with knights only: the
// moves each colour's fastest unstoppable passer needs, and the verdict when
// both counts are known. Parts of EvaluatePassedPawns.
#pragma once
#include "board/types.h"

// Count of a colour without an unstoppable passer.
inline constexpr i32 RACE_NONE = 99;

struct PasserRace {
  i32 count[2];   // by colour: moves to promotion, RACE_NONE when none
  i32 racer[2];   // by colour: square of the passer that set the count, -1 when none
  i32 leftmost;   // passers of the block being walked (pawn-ending branch), -1 when none
  i32 rightmost;
};

// Compiled by-square table, given for a BLACK passer (WHITE reads 63 - s).
extern const i32 kpk_passer_bonus[64];
// By the number of loose pawns 0..8.
extern const i32 race_loose_pawns[9];
extern const i32 race_loose_pawns_check[9];

void RaceInit(PasserRace* race);
// Starts the walk over one colour's passers.
void RaceStartBlock(PasserRace* race);
// Pawn-ending branch (the enemy has no pieces): race count of one passer of
// colour on sq, or its king-and-pawn bonus. Returns the running score.
i32 RacePawnEndingPasser(PasserRace* race, i32 colour, i32 sq, i32 score);
// Knight branch (the enemy has only knights): race count of one passer.
void RaceKnightPasser(PasserRace* race, i32 colour, i32 sq);
// Pawn-ending branch, after the colour's passers: two passers far apart.
void RaceSplitPassers(PasserRace* race, i32 colour);
// The race between the two counts; returns the running score.
i32 RaceResult(const PasserRace* race, i32 score);
