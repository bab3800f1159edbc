/*
 * Fills the Zobrist tables from a 64-bit Mersenne Twister seeded with a fixed array, and combines
 * them into position keys. InitZobristKeys must run before ComputePositionKey, which adds the
 * en-passant file key and the castling key to thread_board.HashKey.
 */
#include "board/keys.h"

#include "board/board.h"
#include "board/makemove.h"

u64 zobrist_piece[2][8][64];
u64 zobrist_castle[16];
u64 zobrist_ep[8];

// MT19937-64: the generator, its seed and the order of the draws fix the keys,
// and the keys are stored in the learning file, so none of them may change.
static constexpr i32 MT_N = 312;
static constexpr i32 MT_M = 156;
static constexpr u64 MT_MATRIX_A = 0xB5026F5AA96619E9ULL;
static constexpr u64 MT_UPPER_MASK = 0xFFFFFFFF80000000ULL;
static constexpr u64 MT_LOWER_MASK = 0x7FFFFFFFULL;

static u64 mt_state[MT_N];
// When mt_index is MT_N + 1, NextRandom64 seeds with a default value first. When it is MT_N, the
// whole block is regenerated.
static i32 mt_index = MT_N + 1;  // not seeded yet

void SeedRandom64(u64 seed) {
  mt_state[0] = seed;
  // The loop leaves mt_index at MT_N, so the next draw regenerates the whole block.
  for (mt_index = 1; mt_index < MT_N; mt_index++)
    mt_state[mt_index] =
        6364136223846793005ULL * (mt_state[mt_index - 1] ^ (mt_state[mt_index - 1] >> 62)) + u64(mt_index);
}

void SeedRandom64ByArray(const u64* key, i32 length) {
  SeedRandom64(19650218ULL);
  i32 i = 1, j = 0;
  for (i32 k = (MT_N > length ? MT_N : length); k; k--) {
    mt_state[i] = (mt_state[i] ^ ((mt_state[i - 1] ^ (mt_state[i - 1] >> 62)) * 3935559000370003845ULL)) + key[j] +
                  u64(j);
    i++;
    j++;
    if (i >= MT_N) {
      mt_state[0] = mt_state[MT_N - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (i32 k = MT_N - 1; k; k--) {
    mt_state[i] = (mt_state[i] ^ ((mt_state[i - 1] ^ (mt_state[i - 1] >> 62)) * 2862933555777941757ULL)) - u64(i);
    i++;
    if (i >= MT_N) {
      mt_state[0] = mt_state[MT_N - 1];
      i = 1;
    }
  }
  // Setting the top bit keeps the state from being all zero.
  mt_state[0] = 1ULL << 63;
}

u64 NextRandom64() {
  static const u64 mag01[2] = {0, MT_MATRIX_A};
  if (mt_index >= MT_N) {
    if (mt_index == MT_N + 1) SeedRandom64(5489ULL);
    i32 i = 0;
    u64 x;
    // Regeneration is split into three loops so that index i + MT_M wraps to the start of the
    // array.
    for (; i < MT_N - MT_M; i++) {
      x = (mt_state[i] & MT_UPPER_MASK) | (mt_state[i + 1] & MT_LOWER_MASK);
      mt_state[i] = mt_state[i + MT_M] ^ (x >> 1) ^ mag01[x & 1];
    }
    for (; i < MT_N - 1; i++) {
      x = (mt_state[i] & MT_UPPER_MASK) | (mt_state[i + 1] & MT_LOWER_MASK);
      mt_state[i] = mt_state[i + (MT_M - MT_N)] ^ (x >> 1) ^ mag01[x & 1];
    }
    x = (mt_state[MT_N - 1] & MT_UPPER_MASK) | (mt_state[0] & MT_LOWER_MASK);
    mt_state[MT_N - 1] = mt_state[MT_M - 1] ^ (x >> 1) ^ mag01[x & 1];
    mt_index = 0;
  }
  u64 x = mt_state[mt_index++];
  x ^= (x >> 29) & 0x5555555555555555ULL;
  x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
  x ^= (x << 37) & 0xFFF7EEE000000000ULL;
  x ^= (x >> 43);
  return x;
}

void InitZobristKeys() {
  static const u64 seed[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
  SeedRandom64ByArray(seed, 4);
  static const i32 drawOrder[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  // Square is the outer loop, then type, then colour. Type indices outside drawOrder stay zero, as
  // static storage.
  for (i32 sq = 0; sq < 64; sq++)
    for (i32 t : drawOrder)
      for (i32 c = WHITE; c <= BLACK; c++) zobrist_piece[c][t][sq] = NextRandom64();
  for (u64& k : zobrist_castle) k = NextRandom64();
  for (u64& k : zobrist_ep) k = NextRandom64();
}

u64 ComputePositionKey() {
  u64 k = thread_board.HashKey;
  const i32 epFile = EnPassantFile();
  if (epFile >= 0) k ^= zobrist_ep[epFile];
  // The castle key is always applied, also for flags 0, so CastlingFlags must stay within 0 to 15.
  return k ^ zobrist_castle[thread_board.CastlingFlags];
}
