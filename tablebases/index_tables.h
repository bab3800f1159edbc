// Tables shared by every tablebase index function: the symmetry folds, the
// king-pair numberings (constant, generated at compile time from their rules)
// and the enumeration and offset tables (built once at start-up).
#pragma once
#include <array>

#include "board/types.h"

// The number of pairs and of triples of n things.
inline constexpr u64 Choose2(u64 n) { return n * (n - 1) / 2; }
inline constexpr u64 Choose3(u64 n) { return n * (n - 1) * (n - 2) / 6; }

// ---- Constant tables ------------------------------------------------------

inline constexpr i16 TB_NO_KING_PAIR = 4000;
inline constexpr u32 TB_PAWN_KING_PAIRS = 1806;
inline constexpr u32 TB_PAWNLESS_KING_PAIRS = 462;

namespace tb_detail {

constexpr bool KingsTouch(i32 a, i32 b) {
  const i32 df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

template <class T, class Rule>
constexpr std::array<T, 64> BySquare(Rule rule) {
  std::array<T, 64> out{};
  for (i32 sq = 0; sq < 64; ++sq) out[sq] = T(rule(sq));
  return out;
}

constexpr bool InTriangle(i32 sq) {  // a1 b1 c1 d1 b2 c2 d2 c3 d3 d4
  return FileOf(sq) <= 3 && RankOf(sq) <= FileOf(sq);
}

using KingPairTable = std::array<std::array<i16, 64>, 64>;

// Numbers the pairs in ascending (k1, k2) order over the allowed cells.
template <class Allowed>
constexpr KingPairTable NumberKingPairs(Allowed allowed) {
  KingPairTable out{};
  i16 next = 0;
  for (i32 k1 = 0; k1 < 64; ++k1)
    for (i32 k2 = 0; k2 < 64; ++k2) out[k1][k2] = allowed(k1, k2) ? next++ : TB_NO_KING_PAIR;
  return out;
}

}  // namespace tb_detail

// XOR mask that brings a square onto files a-d.
inline constexpr std::array<u32, 64> tb_fold_file =
    tb_detail::BySquare<u32>([](i32 sq) { return FileOf(sq) >= 4 ? 7 : 0; });
// XOR mask that brings a square into the quadrant a1-d4.
inline constexpr std::array<u32, 64> tb_fold_quadrant =
    tb_detail::BySquare<u32>([](i32 sq) { return (FileOf(sq) >= 4 ? 7 : 0) | (RankOf(sq) >= 4 ? 56 : 0); });
inline constexpr std::array<u8, 64> tb_in_triangle = tb_detail::BySquare<u8>(tb_detail::InTriangle);
inline constexpr std::array<u8, 64> tb_off_diagonal =
    tb_detail::BySquare<u8>([](i32 sq) { return FileOf(sq) != RankOf(sq); });
inline constexpr std::array<u8, 64> tb_on_or_below_diagonal =
    tb_detail::BySquare<u8>([](i32 sq) { return FileOf(sq) >= RankOf(sq); });
// The square reflected in the a1-h8 diagonal.
inline constexpr std::array<u32, 64> tb_reflect_diagonal =
    tb_detail::BySquare<u32>([](i32 sq) { return (FileOf(sq) << 3) | RankOf(sq); });
inline constexpr u32 tb_colour_flip[2] = {0, 56};

// [k1][k2]: k1 on files a-d, the kings apart.
inline constexpr tb_detail::KingPairTable tb_kingpair_pawns = tb_detail::NumberKingPairs(
    [](i32 k1, i32 k2) { return FileOf(k1) <= 3 && !tb_detail::KingsTouch(k1, k2); });
// [k1][k2]: k1 in the triangle, the kings apart, k2 not above the diagonal
// when k1 stands on it.
inline constexpr tb_detail::KingPairTable tb_kingpair_pawnless =
    tb_detail::NumberKingPairs([](i32 k1, i32 k2) {
      return tb_detail::InTriangle(k1) && !tb_detail::KingsTouch(k1, k2) &&
             (FileOf(k1) != RankOf(k1) || RankOf(k2) <= FileOf(k2));
    });

// ---- Enumeration classes and run-time tables -------------------------------

// The classes in the order "pPNBRQ": p a pawn of the side not to move, P a
// pawn of the side to move, then the pieces of the side to move.
enum : i32 { CLASS_p = 0, CLASS_P, CLASS_N, CLASS_B, CLASS_R, CLASS_Q, ENUM_CLASSES };
inline constexpr u8 ENUM_NOT_ALLOWED = 255;

using EnumRankTable = u8 (*)[64];  // [king square][square]

extern EnumRankTable enum_rank[ENUM_CLASSES];
extern u8 enum_count[ENUM_CLASSES][64];

extern u32* enum_offsets1[ENUM_CLASSES];
extern u32 enum_total1[ENUM_CLASSES];
extern u32* enum_offsets1_pawnless[ENUM_CLASSES];
extern u32 enum_total1_pawnless[ENUM_CLASSES];
extern u32* enum_offsets2[ENUM_CLASSES][ENUM_CLASSES];
extern u32 enum_total2[ENUM_CLASSES][ENUM_CLASSES];
extern u32* enum_offsets2_pawnless[ENUM_CLASSES][ENUM_CLASSES];
extern u32 enum_total2_pawnless[ENUM_CLASSES][ENUM_CLASSES];
extern u32* enum_offsets3[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
extern u32 enum_total3[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
extern u32* enum_offsets3_pawnless[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];
extern u32 enum_total3_pawnless[ENUM_CLASSES][ENUM_CLASSES][ENUM_CLASSES];

// Builds every run-time table once (later calls do nothing) and arranges for
// FreeEnumerationTables to run at process exit. A failed allocation prints
// "*** Cannot allocate ..." and ends the process with exit code 1.
void InitEnumerationTables();
bool EnumerationTablesBuilt();
// Frees the run-time tables; safe to call more than once.
void FreeEnumerationTables();

// Offsets of each king pair's block for groups of one, two or three men;
// classes in descending order, equal classes recognised by equal tables.
void BuildOneManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count,
                        EnumRankTable rank, u32* totalOut);
void BuildTwoManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count1,
                        EnumRankTable rank1, const u8* count2, EnumRankTable rank2, u32* totalOut);
void BuildThreeManOffsets(u32* out, const tb_detail::KingPairTable& kingPairs, const u8* count1,
                          EnumRankTable rank1, const u8* count2, EnumRankTable rank2,
                          const u8* count3, EnumRankTable rank3, u32* totalOut);
