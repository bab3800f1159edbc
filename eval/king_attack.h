// Attack on the kings: king zones, check squares, danger indices and their values.
#pragma once
#include "board/types.h"

// Danger added by one attacking piece, by its attack count.
extern const i32 rook_attack_danger[32];
extern const i32 knight_attack_danger[32];
extern const i32 queen_attack_danger[32];
extern const i32 bishop_attack_danger[32];
// Multiplier by the number of attacking pieces.
extern const i32 attackers_factor[16];
// Opening bonus of a queen by the enemy's shelter penalty (capped at 15).
extern const i32 queen_shelter_bonus[16];

// King zones and check squares of both kings.
void SetupKingZones();
// Share of the piece of colour o and type on sq in the attack on the enemy king;
// attackSet: rooks and queens without o's men, knights and bishops all attacked squares.
void KingAttackOfPiece(i32 o, i32 sq, i32 type, u64 attackSet);
// Pawns attacking squares next to the enemy king (after the pawn attack sets).
void PawnAttackDanger();
// Opening bonus for having a queen, by the enemy king's shelter.
void QueenPresence();
// Kings on adjacent zones, then the completed danger and value of both attacks.
void EvaluateKingDanger();
// Safe queen checks after the phase blend: returns v with the term added and
// keeps swap_side_base in step.
i32 EvaluateQueenChecks(i32 v);
