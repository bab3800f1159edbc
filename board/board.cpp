/*
 * Holds the single global position record and the two piece-square tables, and builds a position
 * from scratch. ClearBoard zeroes the counts, sets, occupancies, keys and material fields. One
 * AddPiece call per man then updates all the redundant forms together. AddPiece adds the pst
 * values as they stand, so the tables must be filled before it for the sums to mean anything.
 */
#include "board/board.h"

#include <cstring>

#include "board/keys.h"

ThreadBoard thread_board;
i16 pst_opening[PST_SIZE];
i16 pst_endgame[PST_SIZE];

// A colour holds at most eight pawns inside the signature's pawn digit.
static constexpr i32 MAX_SIGNATURE_PAWNS = 8;

void ClearBoard() {
  ThreadBoard& b = thread_board;
  b.MaterialIndex = 0;
  b.PstOpeningSum = 0;
  b.PstEndgameSum = 0;
  b.FiftyCounter = 0;
  b.HashKey = 0;
  b.PawnKey = 0;
  std::memset(b.PieceCount, 0, sizeof b.PieceCount);
  std::memset(b.PieceBB, 0, sizeof b.PieceBB);
  b.OrthoSliders = 0;
  b.DiagSliders = 0;
  std::memset(b.RankOccupancy, 0, sizeof b.RankOccupancy);
  std::memset(b.FileOccupancy, 0, sizeof b.FileOccupancy);
  std::memset(b.DiagOccupancy, 0, sizeof b.DiagOccupancy);
  std::memset(b.AntiDiagOccupancy, 0, sizeof b.AntiDiagOccupancy);
  std::memset(b.PieceOn, 0, sizeof b.PieceOn);
  for (i32 c = WHITE; c <= BLACK; c++) {
    b.PieceMaterial[c] = 0;
    b.Material[c] = 0;
    b.MinorCount[c] = 0;
    b.HeavyUnits[c] = 0;
    b.ColourPieces[c] = 0;
  }
  b.PieceTotal = 0;
}

void AddPiece(i32 sq, i32 c, i32 t) {
  ThreadBoard& b = thread_board;
  b.PieceTotal += 1;
  if (t != KING) {
    b.Material[c] += piece_value[t];
    if (t != PAWN) {
      if (t == ROOK)
        b.HeavyUnits[c] += 1;
      else if (t == QUEEN)
        b.HeavyUnits[c] += 2;
      else
        b.MinorCount[c] += 1;
    }
  }
  const i32 i = PstIndex(t, c, sq);
  if (c == BLACK) {
    b.PstOpeningSum = i16(b.PstOpeningSum + pst_opening[i]);
    b.PstEndgameSum = i16(b.PstEndgameSum + pst_endgame[i]);
  } else {
    b.PstOpeningSum = i16(b.PstOpeningSum - pst_opening[i]);
    b.PstEndgameSum = i16(b.PstEndgameSum - pst_endgame[i]);
  }
  const i32 f = FileOf(sq), r = RankOf(sq);
  // Each man sets one bit in all four line occupancies; e.g. e4 (f 4, r 3) sets RankOccupancy[3]
  // bit 4, FileOccupancy[4] bit 3, DiagOccupancy[7] bit 3 and AntiDiagOccupancy[8] bit 3.
  b.FileOccupancy[f] |= 1u << r;
  b.RankOccupancy[r] |= 1u << f;
  b.DiagOccupancy[f + r] |= 1u << r;
  b.AntiDiagOccupancy[f - r + 7] |= 1u << r;
  const u64 bit = SquareBit(sq);
  b.ColourPieces[c] |= bit;
  b.PieceOn[sq] = u32(t);
  // Pawns are counted in the switch below, just before their signature check reads the count.
  if (t != PAWN) b.PieceCount[t][c] += 1;

  const u64 z = zobrist_piece[c][t][sq];
  b.HashKey ^= z;
  switch (t) {
    case KING:
      // A colour has one king, so its set is replaced rather than ORed; kings leave the signature
      // alone.
      b.PieceBB[KING][c] = bit;
      b.KingSq[c] = sq;
      return;
    case PAWN:
      b.PawnKey ^= z;
      b.PieceCount[PAWN][c] += 1;
      b.PieceBB[PAWN][c] |= bit;
      if (b.MaterialIndex != MATERIAL_INDEX_NONE) {
        // A ninth pawn would overflow its digit into the next one.
        if (b.PieceCount[PAWN][c] > MAX_SIGNATURE_PAWNS)
          b.MaterialIndex = MATERIAL_INDEX_NONE;
        else
          b.MaterialIndex += material_digit_weight[PAWN][c];
      }
      return;
    case KNIGHT:
      b.PieceMaterial[c] += 3;
      break;
    case ROOK:
      b.PieceMaterial[c] += 5;
      b.OrthoSliders ^= bit;
      break;
    case BISHOP:
      b.PieceMaterial[c] += 3;
      b.DiagSliders ^= bit;
      break;
    case QUEEN:
      b.PieceMaterial[c] += 9;
      b.OrthoSliders ^= bit;
      b.DiagSliders ^= bit;
      break;
    // Any other type is hashed and counted but gets no piece set and no signature digit.
    default:
      return;
  }
  b.PieceBB[t][c] |= bit;
  // Non-pawn counts are base-3 digits, so a third piece of one type and colour (count 3) sets
  // MATERIAL_INDEX_NONE. It stays set, since every later add falls to the else branch or skips the
  // pawn update.
  if (b.MaterialIndex != MATERIAL_INDEX_NONE && b.PieceCount[t][c] < 3)
    b.MaterialIndex += material_digit_weight[t][c];
  else
    b.MaterialIndex = MATERIAL_INDEX_NONE;
}
