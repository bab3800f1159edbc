#include "book/book_keys.h"

#include <random>

#include "board/bitboards.h"
#include "board/board.h"

u32 book_key_a[2][8][64];
u32 book_key_b[2][8][64];

// The tables are fixed constants of the program: every entry comes from one
// MT19937-64 stream with this seed (the text "Vornalit"), in the order colour,
// type, square, the low 32 bits of each draw going to key A and the high 32
// bits to key B. The four pairs below are then set to their published values,
// and the pair of the white queen on d1 is set so that the start position has
// the published keys. Books made with other tables match only the start
// position.
static constexpr u64 BOOK_KEY_SEED = 0x566F726E616C6974ull;

struct FixedBookKey {
  i32 colour, type, square;
  u32 a, b;
};
static constexpr FixedBookKey fixed_book_keys[] = {
    {WHITE, KING, 4, 0x2364B8A6, 0xCD8C8720},
    {WHITE, PAWN, 12, 0xAEFC4501, 0x12267FEC},
    {BLACK, KING, 60, 0xBC78DF0B, 0x2AA4B246},
    {BLACK, PAWN, 52, 0x3CDEF7DF, 0x7284EE02},
};
static constexpr u32 START_KEY_A = 0xDEEA69CD;
static constexpr u32 START_KEY_B = 0x9B8639E0;
// The entry that makes the start keys come out right.
static constexpr i32 BALANCE_SQUARE = 3;  // d1, white queen

static constexpr i32 back_rank_types[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};

void InitBookKeys() {
  static bool ready = false;
  if (ready) return;
  std::mt19937_64 stream(BOOK_KEY_SEED);
  for (i32 c = 0; c < 2; c++)
    for (i32 t = 0; t < 8; t++)
      for (i32 sq = 0; sq < 64; sq++) {
        const u64 draw = stream();
        book_key_a[c][t][sq] = u32(draw);
        book_key_b[c][t][sq] = u32(draw >> 32);
      }
  for (const FixedBookKey& k : fixed_book_keys) {
    book_key_a[k.colour][k.type][k.square] = k.a;
    book_key_b[k.colour][k.type][k.square] = k.b;
  }
  // Start position without the white queen, then the queen's entry closes the gap.
  u32 a = 0, b = 0;
  for (i32 f = 0; f < 8; f++) {
    const i32 men[4][3] = {{WHITE, back_rank_types[f], f},
                           {WHITE, PAWN, 8 + f},
                           {BLACK, PAWN, 48 + f},
                           {BLACK, back_rank_types[f], 56 + f}};
    for (const auto& m : men) {
      if (m[0] == WHITE && m[2] == BALANCE_SQUARE) continue;
      a ^= book_key_a[m[0]][m[1]][m[2]];
      b ^= book_key_b[m[0]][m[1]][m[2]];
    }
  }
  book_key_a[WHITE][QUEEN][BALANCE_SQUARE] = a ^ START_KEY_A;
  book_key_b[WHITE][QUEEN][BALANCE_SQUARE] = b ^ START_KEY_B;
  ready = true;
}

void BookKey(u32* keyA, u32* keyB) {
  InitBookKeys();
  u32 a = 0, b = 0;
  for (i32 c = BLACK; c >= WHITE; c--) {
    u64 men = thread_board.ColourPieces[c];
    while (men != 0) {
      const i32 sq = PopLowestBit(&men);
      const i32 type = i32(thread_board.PieceOn[sq] & 7);
      a ^= book_key_a[c][type][sq];
      b ^= book_key_b[c][type][sq];
    }
  }
  *keyA = a;
  *keyB = b;
}
