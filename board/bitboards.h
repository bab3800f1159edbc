// Start-up bit tables, leaper and rotated slider attack tables, bit scans.
#pragma once
#include "board/board.h"

// --- Tables built by InitBitMasks ---
extern u8 case_fold[256];            // identity except 'A'..'Z' -> 'a'..'z'
extern u64 not_file_mask[8];
extern u64 adjacent_files[64];
extern u64 ranks_above[64];
extern u64 ranks_below[64];
extern u64 file_squares_above[64];
extern u64 file_squares_below[64];
extern u64 three_above[64];
extern u64 three_below[64];
extern u8 popcount16[65536];
extern u8 popcount8[256];
extern u8 lsb8[256];                 // 8 for 0
extern u8 msb8[256];                 // 8 for 0
extern u64 dark_squares;             // 0xAA55AA55AA55AA55 (a1 dark)
extern u64 light_squares;            // 0x55AA55AA55AA55AA
extern u64 pawn_square_white[2][64]; // [side to move][pawn square]
extern u64 pawn_square_black[2][64];
extern u64 edge_king_opposition[64]; // test bit (63 - other king's square)
extern u64 rook_trap_masks[4][3];    // [group][king's distance from corner file]

// --- Tables built by InitAttackTables ---
extern u64 knight_attacks[64];
extern u64 king_attacks[64];
extern u64 pawn_attacks[2][64];
extern u64 passed_pawn_mask[2][64];
extern u8 line_pattern_index[256][8]; // [line occupancy][position] -> 0..69
inline constexpr i32 LINE_PATTERNS = 70;
extern u64 rank_attacks[LINE_PATTERNS][8];
extern u64 file_attacks[LINE_PATTERNS][8];
extern u64 diag_attacks[LINE_PATTERNS][16];
extern u64 antidiag_attacks[LINE_PATTERNS][16];
extern u64 between_table[64][64];    // a plus the squares strictly between a and b
extern i8 direction_table[64][64];   // step from b toward a, 0 off-line
// ray_table rows, in the order of their steps -9 -8 -7 -1 +1 +7 +8 +9
enum : i32 { RAY_SW = 0, RAY_S, RAY_SE, RAY_W, RAY_E, RAY_NW, RAY_N, RAY_NE };
inline constexpr i32 ray_steps[8] = {-9, -8, -7, -1, 1, 7, 8, 9};
extern u64 ray_table[8][64];
extern u64 bishop_rays[64];
extern u64 rook_rays[64];

void InitBitMasks();
void InitAttackTables();

// --- Bit scans ---
inline i32 PopCount(u64 set) { return __builtin_popcountll(set); }
// Index of the lowest set bit, which is cleared; the set must not be empty.
inline i32 PopLowestBit(u64* set) {
  i32 sq = __builtin_ctzll(*set);
  *set &= *set - 1;
  return sq;
}
// Index of the lowest set bit; the set must not be empty.
inline i32 LowestBitIndex(u64 set) { return __builtin_ctzll(set); }
// Index of the highest set bit; the set must not be empty.
inline i32 HighestBitIndex(u64 set) { return 63 - __builtin_clzll(set); }

// --- Rotated slider lookups on thread_board ---
inline u64 RankAttacks(i32 sq) {
  i32 f = FileOf(sq), r = RankOf(sq);
  return rank_attacks[line_pattern_index[thread_board.RankOccupancy[r]][f]][r];
}
inline u64 FileAttacks(i32 sq) {
  i32 f = FileOf(sq), r = RankOf(sq);
  return file_attacks[line_pattern_index[thread_board.FileOccupancy[f]][r]][f];
}
inline u64 DiagAttacks(i32 sq) {
  i32 f = FileOf(sq), r = RankOf(sq);
  return diag_attacks[line_pattern_index[thread_board.DiagOccupancy[f + r]][r]][f + r];
}
inline u64 AntiDiagAttacks(i32 sq) {
  i32 f = FileOf(sq), r = RankOf(sq);
  return antidiag_attacks[line_pattern_index[thread_board.AntiDiagOccupancy[f - r + 7]][r]][f - r + 7];
}
inline u64 RookAttacks(i32 sq) { return RankAttacks(sq) | FileAttacks(sq); }
inline u64 BishopAttacks(i32 sq) { return DiagAttacks(sq) | AntiDiagAttacks(sq); }
inline u64 QueenAttacks(i32 sq) { return RookAttacks(sq) | BishopAttacks(sq); }
