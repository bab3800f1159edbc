// Properties of the index functions of the 6-man tables: sampled positions
// (about a third en passant where the table has pawns on both sides), the
// largest legal index of every function, every placement around a few king
// pairs, forwarders, and the inputs a function must not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tablebases/index.h"
#include "tests/tb_index_check.h"
#include "tests/tb_index_runs.h"
#include "tests/tb_index_util.h"

namespace {

using namespace tb_index_test;

class TbIndexSix : public ::testing::TestWithParam<IdRun> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexSix, SampledPositions) {
  const int samples = kSanitized ? 300 : 3000;
  const int neighbourhoods = kSanitized ? 3 : 30;
  for (const auto& [id, side] : FunctionsOf(GetParam())) {
    Checker c = MakeChecker(id, side);
    ASSERT_NE(c.fn, nullptr);
    std::mt19937_64 rng(0x6a11u + u64(c.id) * 2 + u64(side));
    int taken = 0, enPassant = 0, rejected = 0;
    while (taken < samples) {
      Pos p;
      // Every third position en passant where the table has pawns on both sides.
      const bool wantEnPassant = c.m.pawnsBoth && taken % 3 == 0;
      if (!RandomPosition(c, rng, &p) || (p.ep != int(NO_EP_SQUARE)) != wantEnPassant) {
        // A generator that cannot give the wanted kind fails here, not by running on.
        ASSERT_LT(++rejected, 50 * samples) << tb_registry[c.id].Name << " side " << side << " after " << taken;
        continue;
      }
      c.Check(p, false);
      enPassant += p.ep != int(NO_EP_SQUARE);
      if (taken < neighbourhoods) CheckNeighbourhood(c, p);
      ++taken;
    }
    ASSERT_EQ(c.failures, 0);
    EXPECT_EQ(enPassant, c.m.pawnsBoth ? (samples + 2) / 3 : 0);
  }
}

TEST_P(TbIndexSix, LargestLegalIndexIsSizeMinusOne) {
  for (const auto& [id, side] : FunctionsOf(GetParam())) {
    if (kSanitized && id % 10 != 0) continue;  // a tenth of the tables under the sanitizers
    if ((tb_registry[id].Flags & TB_SYMMETRIC) && side == 1) continue;  // a forwarder
    Checker c = MakeChecker(id, side);
    EXPECT_EQ(LargestLegalIndex(c), c.size - 1) << tb_registry[id].Name << " side " << side;
  }
}

INSTANTIATE_TEST_SUITE_P(SixMen, TbIndexSix, ::testing::ValuesIn(Runs(146, TB_TABLE_COUNT, 15)), RunName);

// Every placement of the other men around one king pair: no two share an
// index, and en-passant positions land in their region.
struct KingPairCase {
  const char* table;
  i32 side;
  const char* mover;  // the side to move's king
  const char* other;
  bool large;         // left out under the sanitizers
};

const KingPairCase kKingPairs[] = {
    {"knnknn", 0, "c3", "f6", false},  // both kings on the long diagonal
    {"kbnknn", 1, "b1", "g5", true},   // off it
    {"kqrkbn", 0, "d4", "h8", true},   // the last pawnless pair, where Size falls short
    {"kppkpp", 0, "b1", "g8", false},
    {"knnpkp", 1, "c6", "f3", true},   // side B's pawn in the mirrored orientation
};

class TbIndexKingPair : public ::testing::TestWithParam<KingPairCase> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexKingPair, EveryPlacementHasItsOwnIndex) {
  const KingPairCase& k = GetParam();
  if (kSanitized && k.large) GTEST_SKIP() << "too slow under the sanitizers";
  Checker c = MakeChecker(TableId(k.table), k.side);
  ASSERT_NE(c.fn, nullptr);
  const Material& m = c.m;
  std::vector<int> men;
  for (int i = 2; i < m.count; ++i) men.push_back(i);
  Pos p;
  p.sq[k.side] = int(Sq(k.mover));
  p.sq[1 - k.side] = int(Sq(k.other));
  std::vector<u64> indices;
  int outside = 0;
  auto add = [&](const Pos& q) {
    const u64 idx = IndexOf(c.fn, m, q);
    const bool ep = q.ep != int(NO_EP_SQUARE);
    if (idx >= c.size || ep != (idx >= c.normal)) ++outside;
    indices.push_back(idx);
  };
  auto visit = [&](Pos& q) {
    if (!Legal(m, q, k.side)) return;
    add(q);
    for (int i = 2; i < m.count; ++i)
      if (m.pawnsBoth && m.side[i] != k.side && m.kind[i] == 'p') {
        Pos r = q;
        if (MarkEnPassant(m, r, k.side, i)) add(r);
      }
  };
  PlaceMen(m, p, men, 0, visit);
  EXPECT_EQ(outside, 0);
  std::sort(indices.begin(), indices.end());
  const auto twin = std::adjacent_find(indices.begin(), indices.end());
  EXPECT_TRUE(twin == indices.end()) << "index " << *twin << " given twice among " << indices.size();
}

INSTANTIATE_TEST_SUITE_P(SixMen, TbIndexKingPair, ::testing::ValuesIn(kKingPairs),
                         [](const ::testing::TestParamInfo<KingPairCase>& info) {
                           return std::string(info.param.table) + "_" + std::to_string(info.param.side);
                         });

// The side-B function of a symmetric table is the side-A function with the
// lists exchanged, and with pawns the flip inverted, for any input.
TEST(TbIndexForwarders, SymmetricTablesForwardToSideA) {
  RegisterIndexFunctions();
  std::mt19937_64 rng(7);
  int symmetric = 0;
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id) {
    if (!(tb_registry[id].Flags & TB_SYMMETRIC)) continue;
    ++symmetric;
    const Material m = MaterialOf(tb_registry[id].Name);
    const IndexFn w = tb_registry[id].IndexFn[0], b = tb_registry[id].IndexFn[1];
    ASSERT_NE(b, nullptr);
    for (int n = 0; n < 2000; ++n) {
      TbSquareList first, second;
      for (u32& s : first.Sq) s = u32(rng() % 64);
      for (u32& s : second.Sq) s = u32(rng() % 64);
      const u32 ep = rng() % 2 ? NO_EP_SQUARE : u32(rng() % 64);
      const i32 flip = i32(rng() % 2);
      const i32 back = m.pawns ? 1 - flip : flip;
      ASSERT_EQ(b(&first, &second, ep, flip), w(&second, &first, ep, back)) << tb_registry[id].Name;
    }
  }
  EXPECT_EQ(symmetric, 19);
}

// A function reads only its men's slots; a table without an en-passant region
// ignores epSquare, and one without pawns ignores flip too.
TEST(TbIndexInputs, OnlyTheTablesOwnInputsAreRead) {
  RegisterIndexFunctions();
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id)
    for (i32 side = 0; side < 2; ++side) {
      Checker c = MakeChecker(id, side);
      const bool hasRegion = TbIndexNormalSize(id, side) != TbIndexRange(id, side);
      std::mt19937_64 rng(u64(id) * 2 + u64(side));
      for (int taken = 0; taken < 50;) {
        Pos p;
        if (!RandomPosition(c, rng, &p)) continue;
        ++taken;
        TbSquareList a, b;
        Lists(c.m, p, 0, &a, &b);
        const u32 ep = p.ep == int(NO_EP_SQUARE) ? NO_EP_SQUARE : u32(p.ep);
        const u64 idx = c.fn(&a, &b, ep, 0);
        bool used[2][16] = {};
        for (int i = 0; i < c.m.count; ++i) used[c.m.side[i]][c.m.slot[i]] = true;
        for (int s = 0; s < 16; ++s) {
          if (!used[0][s]) a.Sq[s] = u32(rng() % 64);
          if (!used[1][s]) b.Sq[s] = u32(rng() % 64);
        }
        ASSERT_EQ(c.fn(&a, &b, ep, 0), idx) << tb_registry[id].Name << " side " << side << ": unused slot read";
        if (!hasRegion) {
          ASSERT_EQ(c.fn(&a, &b, u32(rng() % 64), 0), idx) << tb_registry[id].Name << " side " << side;
        }
        if (!c.m.pawns) {
          ASSERT_EQ(c.fn(&a, &b, ep, 1), idx) << tb_registry[id].Name << " side " << side;
        }
      }
    }
}

}  // namespace
