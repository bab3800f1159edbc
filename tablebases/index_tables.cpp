/*
 * Builds the run-time enumeration tables once. For each man class and king square, a rank table
 * numbers the squares the man may stand on. For each king pair, offset tables then give where each
 * pair's block starts for groups of one, two or three men, in a pawn and a pawnless numbering. The
 * rank tables must come first, because every offset builder reads their counts and ranks. All
 * memory comes from AllocateTableMemory and is released by FreeEnumerationTables, which is
 * registered with atexit on the first build.
 */
#include "tablebases/index_tables.h"

#include <cstdlib>

#include "tablebases/tb_alloc.h"

EnumRankTable enum_rank[ENUM_CLASSES];
u8 enum_count[ENUM_CLASSES][64];

u32* enum_offsets1[ENUM_CLASSES];
u32 enum_total1[ENUM_CLASSES];
u32* enum_offsets1_pawnless[ENUM_CLASSES];
u32 enum_total1_pawnless[ENUM_CLASSES];
u32* enum_offsets2[ENUM_CLASSES][ENUM_CLASSES];
u32 enum_total2[ENUM_CLASSES][ENUM_CLASSES];
u32* enum_offsets2_pawnless[ENUM_CLASSES][ENUM_CLASSES];
u32 enum_total2_pawnless[ENUM_CLASSES][ENUM_CLASSES];
u32* enum_offsets3[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
u32 enum_total3[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
u32* enum_offsets3_pawnless[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
u32 enum_total3_pawnless[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];

namespace {

bool tables_built = false;
bool free_registered = false;

u32* AllocateOffsets(u32 pairs) { return static_cast<u32*>(AllocateTableMemory(pairs * sizeof(u32))); }

// Whether a man of the class on sq is allowed with the other king on king.
bool SquareAllowed(i32 cls, i32 king, i32 sq) {
  // Forbids the king's own square and any square from which the man would attack that king. For
  // sliders, only the adjacent squares count, because a piece further away could be blocked.
  // Example: a knight on b1 (1) against a king on c3 (18) has df -1 and dr -2, so it is refused.
  if (sq == king) return false;
  const i32 df = FileOf(sq) - FileOf(king), dr = RankOf(sq) - RankOf(king);
  const i32 adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (cls) {
    case CLASS_p:
      return true;
    case CLASS_P:  // a pawn moving towards rank 8 must not attack the king
      // A P pawn on sq attacks sq+7 and sq+9, except off the a and h files. Example: a king on e5
      // (36) rules out d4 (27) and f4 (29).
      return !((FileOf(sq) != 0 && king == sq + 7) || (FileOf(sq) != 7 && king == sq + 9));
    case CLASS_N:
      return !((adf == 1 && adr == 2) || (adf == 2 && adr == 1));
    case CLASS_B:
      return !(adf == 1 && adr == 1);
    case CLASS_R:
      return !(adf + adr == 1);
    default:  // CLASS_Q
      return !(adf <= 1 && adr <= 1);
  }
}

void BuildRankTable(i32 cls) {
  // One 64-byte row per king square, 4096 bytes in all.
  enum_rank[cls] = static_cast<EnumRankTable>(AllocateTableMemory(64 * 64));
  const bool pawn = cls == CLASS_p || cls == CLASS_P;
  for (i32 king = 0; king < 64; ++king) {
    u8 next = 0;
    for (i32 sq = 0; sq < 64; ++sq) {
      // Pawns are tried only on ranks 2 to 7 (squares 8 to 55).
      const bool tried = !pawn || (sq >= 8 && sq < 56);
      // Allowed squares get consecutive ranks from 0 in square order. Example: a P pawn with the
      // king on e5 gets 48 tried squares, less e5 itself, d4 and f4, so 45.
      enum_rank[cls][king][sq] = tried && SquareAllowed(cls, king, sq) ? next++ : ENUM_NOT_ALLOWED;
    }
    enum_count[cls][king] = next;
  }
}

// The squares available to a class with these kings: one fewer when the
// first king stands on an allowed square.
u64 Available(const u8* count, EnumRankTable rank, i32 k1, i32 k2) {
  // count[k2] counts squares allowed against the second king; rank[k2][k1] tells whether the first
  // king's square is among them, and that square is then taken away.
  return count[k2] - (rank[k2][k1] != ENUM_NOT_ALLOWED ? 1 : 0);
}

// The shared walk of the offset builders: block sizes in ascending pair order.
template <class BlockSize>
void BuildOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, u32* totalOut,
                  BlockSize blockSize) {
  u64 total = 0;
  for (i32 k1 = 0; k1 < 64; ++k1)
    for (i32 k2 = 0; k2 < 64; ++k2) {
      const i16 pair = kingPairs[k1][k2];
      // Cells the king-pair table does not number have no block.
      if (pair == TB_NO_KING_PAIR) continue;
      // NumberKingPairs numbers pairs in this same (k1, k2) order, so each block starts where the
      // previous one ended.
      out[pair] = u32(total);
      total += blockSize(k1, k2);
    }
  *totalOut = u32(total);
}

// Only knights, bishops, rooks and queens get pawnless offset tables.
bool IsPiece(i32 cls) { return cls >= CLASS_N; }
// A p groups only with other p men; every other class groups with P and the classes above it.
i32 LowestPartner(i32 cls) { return cls == CLASS_p ? CLASS_p : CLASS_P; }

}  // namespace

void BuildOneManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count,
                        EnumRankTable rank, u32* totalOut) {
  BuildOffsets(out, kingPairs, totalOut,
               [&](i32 k1, i32 k2) { return Available(count, rank, k1, k2); });
}

void BuildTwoManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count1,
                        EnumRankTable rank1, const u8* count2, EnumRankTable rank2, u32* totalOut) {
  // Equal tables mean equal classes; their men are interchangeable, so unordered pairs are
  // counted. Example: 60 available squares give Choose2(60) = 1770.
  const bool same = rank1 == rank2;
  BuildOffsets(out, kingPairs, totalOut, [&](i32 k1, i32 k2) {
    const u64 n1 = Available(count1, rank1, k1, k2);
    return same ? Choose2(n1) : n1 * Available(count2, rank2, k1, k2);
  });
}

void BuildThreeManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count1,
                          EnumRankTable rank1, const u8* count2, EnumRankTable rank2,
                          const u8* count3, EnumRankTable rank3, u32* totalOut) {
  BuildOffsets(out, kingPairs, totalOut, [&](i32 k1, i32 k2) {
    const u64 n1 = Available(count1, rank1, k1, k2);
    const u64 n2 = Available(count2, rank2, k1, k2);
    const u64 n3 = Available(count3, rank3, k1, k2);
    // With classes in descending order, equal classes are always adjacent, so these three cases
    // cover every repeat. Example: three like men on 58 squares give Choose3(58) = 30856.
    if (rank1 == rank2 && rank2 == rank3) return Choose3(n1);
    if (rank1 == rank2) return Choose2(n1) * n3;
    if (rank2 == rank3) return n1 * Choose2(n2);
    return n1 * n2 * n3;
  });
}

bool EnumerationTablesBuilt() { return tables_built; }

void InitEnumerationTables() {
  // Later calls do nothing until FreeEnumerationTables clears the flag.
  if (tables_built) return;
  for (i32 c = 0; c < ENUM_CLASSES; ++c) BuildRankTable(c);

  for (i32 c1 = 0; c1 < ENUM_CLASSES; ++c1) {
    // One offset per king pair of the pawn numbering (TB_PAWN_KING_PAIRS).
    enum_offsets1[c1] = AllocateOffsets(TB_PAWN_KING_PAIRS);
    BuildOneManOffsets(enum_offsets1[c1], tb_kingpair_pawns, enum_count[c1], enum_rank[c1],
                       &enum_total1[c1]);
    if (IsPiece(c1)) {
      enum_offsets1_pawnless[c1] = AllocateOffsets(TB_PAWNLESS_KING_PAIRS);
      BuildOneManOffsets(enum_offsets1_pawnless[c1], tb_kingpair_pawnless, enum_count[c1],
                         enum_rank[c1], &enum_total1_pawnless[c1]);
    }
    const i32 lowest = LowestPartner(c1);
    // The loop over c2 up to c1, and the loop over c3 up to c2, build each group only in
    // descending class order, as the offset builders expect.
    for (i32 c2 = lowest; c2 <= c1; ++c2) {
      enum_offsets2[c1][c2] = AllocateOffsets(TB_PAWN_KING_PAIRS);
      BuildTwoManOffsets(enum_offsets2[c1][c2], tb_kingpair_pawns, enum_count[c1], enum_rank[c1],
                         enum_count[c2], enum_rank[c2], &enum_total2[c1][c2]);
      if (IsPiece(c1) && IsPiece(c2)) {
        enum_offsets2_pawnless[c1][c2] = AllocateOffsets(TB_PAWNLESS_KING_PAIRS);
        BuildTwoManOffsets(enum_offsets2_pawnless[c1][c2], tb_kingpair_pawnless, enum_count[c1],
                           enum_rank[c1], enum_count[c2], enum_rank[c2],
                           &enum_total2_pawnless[c1][c2]);
      }
      for (i32 c3 = lowest; c3 <= c2; ++c3) {
        enum_offsets3[c1][c2][c3] = AllocateOffsets(TB_PAWN_KING_PAIRS);
        BuildThreeManOffsets(enum_offsets3[c1][c2][c3], tb_kingpair_pawns, enum_count[c1],
                             enum_rank[c1], enum_count[c2], enum_rank[c2], enum_count[c3],
                             enum_rank[c3], &enum_total3[c1][c2][c3]);
        if (IsPiece(c1) && IsPiece(c2) && IsPiece(c3)) {
          enum_offsets3_pawnless[c1][c2][c3] = AllocateOffsets(TB_PAWNLESS_KING_PAIRS);
          BuildThreeManOffsets(enum_offsets3_pawnless[c1][c2][c3], tb_kingpair_pawnless,
                               enum_count[c1], enum_rank[c1], enum_count[c2], enum_rank[c2],
                               enum_count[c3], enum_rank[c3], &enum_total3_pawnless[c1][c2][c3]);
        }
      }
    }
  }
  tables_built = true;
  // atexit is registered once, even if the tables are freed and built again.
  if (!free_registered) {
    free_registered = true;
    std::atexit(FreeEnumerationTables);
  }
}

namespace {
template <class T>
void FreeAndClear(T*& p) {
  std::free(p);
  p = nullptr;
}
}  // namespace

void FreeEnumerationTables() {
  for (i32 a = 0; a < ENUM_CLASSES; ++a) {
    std::free(enum_rank[a]);
    enum_rank[a] = nullptr;
    FreeAndClear(enum_offsets1[a]);
    FreeAndClear(enum_offsets1_pawnless[a]);
    enum_total1[a] = enum_total1_pawnless[a] = 0;
    for (i32 b = 0; b < ENUM_CLASSES; ++b) {
      FreeAndClear(enum_offsets2[a][b]);
      FreeAndClear(enum_offsets2_pawnless[a][b]);
      enum_total2[a][b] = enum_total2_pawnless[a][b] = 0;
      for (i32 c = 0; c < ENUM_CLASSES; ++c) {
        FreeAndClear(enum_offsets3[a][b][c]);
        FreeAndClear(enum_offsets3_pawnless[a][b][c]);
        enum_total3[a][b][c] = enum_total3_pawnless[a][b][c] = 0;
      }
    }
  }
  // Clearing the flag lets a later InitEnumerationTables build everything anew.
  tables_built = false;
}
