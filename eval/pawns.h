// Pawn structure: doubled, isolated, backward, chained and candidate pawns,
// breakthroughs and pawn span, passed-pawn files and shelter defect values,
// all cached in the pawn hash.
#pragma once
#include "board/types.h"
#include "eval/pawn_hash.h"

// Adds the pawn structure's opening and endgame values (black's view) to
// *opening and *endgame, leaves the entry in thread_eval_info.pawn_entry and
// sets thread_eval_info.passed_pawns. Probes the one-entry cache, then pawn_hash.
void EvaluatePawnStructure(i32* opening, i32* endgame);

// Computes the entry of the current pawn placement from scratch, without any
// hash lookup or store. The scores are cut to 16 bits as they are stored.
void ComputePawnStructure(PawnHashEntry* entry);

// Shelter code 0..7 of the file whose shelter pawn of colour starts on square
// (the colour's second rank): 0 own pawn there, 1 one square ahead, 2 two
// squares ahead, 3 none of these; plus 4 when the enemy has no pawn on the file.
i32 ClassifyShelterPawn(i32 colour, i32 square);
inline i32 ClassifyWhiteShelterPawn(i32 square) { return ClassifyShelterPawn(WHITE, square); }
inline i32 ClassifyBlackShelterPawn(i32 square) { return ClassifyShelterPawn(BLACK, square); }

// Defect value of a wing by shelter codes: index inner + 8 * middle + 64 * outer;
// the defect value is the low byte of the entry.
extern const i32 shelter_code_table[512];
