// Zobrist keys drawn from a fixed-seed MT19937-64 and the table key of a position.
#pragma once
#include "board/types.h"

extern u64 zobrist_piece[2][8][64]; // [colour][type][square]; types 0 and 4 stay zero
extern u64 zobrist_castle[16];      // [CastlingFlags]
extern u64 zobrist_ep[8];           // [file of the pawn that just made a double step]

// MT19937-64 in its reference form; only InitZobristKeys draws from it.
void SeedRandom64(u64 seed);
void SeedRandom64ByArray(const u64* key, i32 length);
u64 NextRandom64();

// Seeds the generator and fills the three key tables; called once at start-up.
void InitZobristKeys();
// HashKey plus the en-passant and castling parts, for table lookups.
u64 ComputePositionKey();
