#include "board/makemove.h"

GameHistoryEntry game_history[GAME_HISTORY_SIZE];
i32 game_ply = 0;
const u8 castle_mask[64] = {};

void make_move(u32, int) {}
void unmake_move() {}
void RecomputeMaterialIndex() {}
