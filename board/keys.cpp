#include "board/keys.h"

u64 zobrist_piece[2][8][64];
u64 zobrist_castle[16];
u64 zobrist_ep[8];

void SeedRandom64(u64) {}
void SeedRandom64ByArray(const u64*, i32) {}
u64 NextRandom64() { return 0; }
void InitZobristKeys() {}
u64 ComputePositionKey() { return 0; }
