#include "board/bitboards.h"

u8 case_fold[256];
u64 not_file_mask[8];
u64 adjacent_files[64];
u64 ranks_above[64];
u64 ranks_below[64];
u64 file_squares_above[64];
u64 file_squares_below[64];
u64 three_above[64];
u64 three_below[64];
u8 popcount16[65536];
u8 popcount8[256];
u8 lsb8[256];
u8 msb8[256];
u64 dark_squares;
u64 light_squares;
u64 pawn_square_white[2][64];
u64 pawn_square_black[2][64];
u64 edge_king_opposition[64];
u64 rook_trap_masks[4][3];

u64 knight_attacks[64];
u64 king_attacks[64];
u64 pawn_attacks[2][64];
u64 passed_pawn_mask[2][64];
u8 line_pattern_index[256][8];
u64 rank_attacks[LINE_PATTERNS][8];
u64 file_attacks[LINE_PATTERNS][8];
u64 diag_attacks[LINE_PATTERNS][16];
u64 antidiag_attacks[LINE_PATTERNS][16];
u64 between_table[64][64];
i8 direction_table[64][64];
u64 ray_table[8][64];
u64 bishop_rays[64];
u64 rook_rays[64];

void InitBitMasks() {}
void InitAttackTables() {}
