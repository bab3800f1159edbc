#include "eval/shelter.h"

#include "board/board.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/weights.h"

// By the square of a white king.
const i32 king_shelter_base[64] = {
    0, 0, 1, 3, 3, 1, 0, 0,  //
    1, 1, 2, 3, 3, 2, 1, 1,  //
    3, 3, 3, 3, 3, 3, 3, 3,  //
    4, 4, 4, 4, 4, 4, 4, 4,  //
    5, 5, 5, 5, 5, 5, 5, 5,  //
    6, 6, 6, 6, 6, 6, 6, 6,  //
    6, 6, 6, 6, 6, 6, 6, 6,  //
    6, 6, 6, 6, 6, 6, 6, 6,
};

const i32 shelter_table[64] = {
    0,   4,   15,  24,  36,  42,  54,  72,  81,  90,  99,  108, 117, 126, 135, 144,
    148, 152, 156, 160, 164, 168, 172, 175, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
    180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180, 180,
};

namespace {

constexpr u64 FILE_A = 0x0101010101010101ull;
enum : i32 { FILE_C = 2, FILE_D = 3, FILE_E = 4, FILE_F = 5 };
enum : i32 { SQ_B2 = 9, SQ_D1 = 3, SQ_C3 = 18, SQ_F3 = 21, SQ_G2 = 14 };

// A white square name seen from the colour's side (d1 -> d8 for black).
inline i32 Relative(i32 colour, i32 sq) { return colour == WHITE ? sq : sq ^ 56; }

// Cover of one file for the king of colour: w when the file holds no pawn at
// all, w / 2 when it holds none of colour's, else 0, 1 or 2 by how far the
// colour's pawn has advanced from its second rank.
i64 FileTerm(i32 colour, i32 file, i32 w) {
  const u64 fileMask = FILE_A << file;
  const u64 own = thread_board.PieceBB[PAWN][colour];
  const u64 all = own | thread_board.PieceBB[PAWN][ChangeSide(colour)];
  if (!(all & fileMask)) return w;
  if (!(own & fileMask)) return w >> 1;
  if (own & SquareBit(Relative(colour, 8 + file))) return 0;
  if (own & SquareBit(Relative(colour, 16 + file))) return 1;
  return 2;
}

i32 EvaluateKingShelter(i32 colour) {
  const i32 enemy = ChangeSide(colour);
  const i32 king = thread_board.KingSq[colour];
  const PawnHashEntry& entry = thread_eval_info.pawn_entry;
  const i64 defectsK = colour == WHITE ? entry.white_defects_k : entry.black_defects_k;
  const i64 defectsQ = colour == WHITE ? entry.white_defects_q : entry.black_defects_q;
  const i32 flags = thread_board.CastlingFlags;
  const i32 kingSideRight = colour == WHITE ? 1 : 4;
  const i32 queenSideRight = colour == WHITE ? 2 : 8;
  const bool enemyHasQueen = thread_board.PieceBB[QUEEN][enemy] != 0;

  i64 p = king_shelter_base[colour == WHITE ? king : 63 - king];
  i64 extra = 0;

  if (flags & (kingSideRight | queenSideRight)) {
    if (!(thread_board.PieceBB[QUEEN][colour] & SquareBit(Relative(colour, SQ_D1)))) extra = -i64(eval_weights.shelter_queen_moved);
    const i64 z = FileTerm(colour, FILE_D, eval_weights.shelter_open_side_file) + FileTerm(colour, FILE_E, eval_weights.shelter_open_king_file) +
                  FileTerm(colour, FILE_F, eval_weights.shelter_open_side_file);
    i64 m = z;
    if ((flags & queenSideRight) && defectsQ < m) m = defectsQ;
    if ((flags & kingSideRight) && defectsK < m) m = defectsK;
    p += (z >> 1) + (m >> 1);
  } else {
    const bool queenSide = FileOf(king) <= FILE_D;
    const i32 hole = Relative(colour, queenSide ? SQ_C3 : SQ_F3);
    const i32 fianchettoPawn = Relative(colour, queenSide ? SQ_B2 : SQ_G2);
    const u64 holeGuards = thread_board.PieceBB[PAWN][enemy] | thread_board.PieceBB[BISHOP][enemy];
    p += queenSide ? defectsQ : defectsK;
    if (!(thread_board.PieceBB[PAWN][colour] & SquareBit(fianchettoPawn)) && (holeGuards & SquareBit(hole)) &&
        enemyHasQueen)
      p += eval_weights.shelter_wing_hole;
    // A king still in the centre also suffers from open central files.
    const i32 centre = queenSide ? FILE_D : FILE_E;
    if (FileOf(king) == centre)
      p += FileTerm(colour, centre - 1, eval_weights.shelter_open_side_file) + FileTerm(colour, centre, eval_weights.shelter_open_king_file) +
           FileTerm(colour, centre + 1, eval_weights.shelter_open_side_file) + 1;
  }

  if (!enemyHasQueen) {
    // Bounding p first keeps the product in range; any factor of at least 1
    // still takes a bounded p past the top of the table.
    if (p > (1 << 24)) p = 1 << 24;
    if (p < -(1 << 24)) p = -(1 << 24);
    p = (p * eval_weights.shelter_queenless_scale) >> 8;
  }

  // Storms and weights read from the values file can take the index outside
  // the tables; keep it inside them.
  if (p < 0) p = 0;
  if (p > SHELTER_PENALTY_MAX) p = SHELTER_PENALTY_MAX;
  thread_eval_info.shelter_penalty[colour] = i32(p);

  const i64 pct = colour == root_side ? cowardice_half : aggressivity_half;
  return i32(extra - (pct * shelter_table[p]) / 100);
}

}  // namespace

i32 EvaluateKingShelterWhite() { return EvaluateKingShelter(WHITE); }
i32 EvaluateKingShelterBlack() { return EvaluateKingShelter(BLACK); }
