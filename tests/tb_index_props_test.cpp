// Properties of every index function of the 3-, 4- and 5-man tables: the range
// against the registry's Size, legal positions inside [0, Size) with the
// largest at Size - 1, symmetric images and colour-flipped positions on one
// index, distinct classes on distinct indices, en-passant positions in their
// region, equal men exchangeable. The 3- and 4-man tables are checked over
// every position, the 5-man tables on a fixed-seed sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tests/tb_index_check.h"
#include "tests/tb_index_runs.h"
#include "tests/tb_index_util.h"

namespace {

using namespace tb_index_test;

class TbIndexRegistry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_F(TbIndexRegistry, RangeMinusSizeIsTheSurplus) {
  for (const Surplus& s : kSurplus) ASSERT_NE(TableId(s.table), 0) << s.table;
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id)
    for (i32 side = 0; side < 2; ++side) {
      ASSERT_NE(tb_registry[id].IndexFn[side], nullptr) << tb_registry[id].Name << " " << side;
      EXPECT_EQ(TbIndexRange(id, side) - tb_registry[id].Size[side], ExpectedSurplus(id, side))
          << tb_registry[id].Name << " side " << side;
    }
}

TEST_F(TbIndexRegistry, NormalSizesOfTheEnPassantTables) {
  const struct {
    const char* table;
    u64 normal[2];
  } cases[] = {
      {"kpkp", {3838208, 3838208}},       {"kppkp", {83106866, 88278784}},
      {"knpkp", {218483307, 230292480}},  {"kbpkp", {226405016, 230292480}},
      {"krpkp", {224642328, 230292480}},  {"kqpkp", {213078448, 230292480}},
      {"kppkpp", {1869904485ull, 1869904485ull}}, {"kbpknp", {0, 12890515113ull}},
      {"kpppkp", {1172776680ull, 0}},     {"knppkp", {4733337946ull, 0}},
      {"kbnpkp", {0, 13587256320ull}},
  };
  int withRegion = 0;
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id)
    withRegion += TbIndexNormalSize(id, 0) != TbIndexRange(id, 0) && TbIndexNormalSize(id, 1) != TbIndexRange(id, 1);
  EXPECT_EQ(withRegion, 36);  // kpkp, five of five men, thirty of six
  for (const auto& c : cases)
    for (i32 side = 0; side < 2; ++side) {
      if (c.normal[side] != 0) {
        EXPECT_EQ(TbIndexNormalSize(TableId(c.table), side), c.normal[side]) << c.table;
      }
    }
}

TEST_F(TbIndexRegistry, PositionsNoTableHoldsGiveNoIndex) {
  const IndexFn krkW = tb_registry[TableId("krk")].IndexFn[0];
  const IndexFn kpkpW = tb_registry[TableId("kpkp")].IndexFn[0];
  const IndexFn kpkpB = tb_registry[TableId("kpkp")].IndexFn[1];
  const IndexFn kppkpB = tb_registry[TableId("kppkp")].IndexFn[1];
  const IndexFn knkB = tb_registry[TableId("knk")].IndexFn[1];
  const IndexFn knpkB = tb_registry[TableId("knpk")].IndexFn[0];
  auto at = [](IndexFn fn, const char* a, const char* b, const char* ep = nullptr) {
    const TbSquareList la = ListOf(a), lb = ListOf(b);
    return fn(&la, &lb, ep ? Sq(ep) : NO_EP_SQUARE, 0);
  };
  // Touching kings.
  EXPECT_EQ(at(krkW, "Kd4 Ra1", "Ke5"), TB_INDEX_NONE);
  EXPECT_EQ(at(knkB, "Kd4 Na1", "Kd5"), TB_INDEX_NONE);
  EXPECT_EQ(at(kpkpW, "Ke1 Pa2", "Kf2 Ph7"), TB_INDEX_NONE);
  // A contact check by the side to move, a pawn check, a knight check.
  EXPECT_EQ(at(krkW, "Kd4 Rg7", "Kg8"), TB_INDEX_NONE);
  EXPECT_EQ(at(kpkpW, "Ke1 Pd7", "Ke8 Ph7"), TB_INDEX_NONE);
  EXPECT_EQ(at(knpkB, "Ka1 Nf6 Pa2", "Kg8"), TB_INDEX_NONE);
  // En-passant squares without a capturing pawn, or with the wrong side's rank.
  EXPECT_EQ(at(kpkpW, "Kc1 Pa5", "Ke8 Pd5", "d6"), TB_INDEX_NONE);
  EXPECT_EQ(at(kpkpW, "Kc1 Pe4", "Ke8 Pd4", "d3"), TB_INDEX_NONE);
  EXPECT_EQ(at(kpkpB, "Kc1 Pd4", "Ke8 Pg4", "d3"), TB_INDEX_NONE);
  EXPECT_EQ(at(kppkpB, "Kc1 Pd4 Pa2", "Ke8 Pa4", "d3"), TB_INDEX_NONE);
  EXPECT_EQ(at(kppkpB, "Kc1 Pf4 Pa2", "Ke8 Pe4", "d3"), TB_INDEX_NONE);  // no pawn passed d3
  // A capture from the a-file towards the h-file is found; none wraps round.
  EXPECT_NE(at(kpkpW, "Kc1 Pa5", "Ke8 Pb5", "b6"), TB_INDEX_NONE);
  EXPECT_EQ(at(kpkpW, "Kc1 Ph5", "Ke8 Pa6", "a7"), TB_INDEX_NONE);
}

TEST_F(TbIndexRegistry, KrkTrailingNumbersNeedTheRookInCheck) {
  // With the kings on d4 and h8, a rook on a8..f8 checks the king not to move;
  // those six placements are the numbers from Size up to the range.
  const i32 id = TableId("krk");
  const IndexFn fn = tb_registry[id].IndexFn[0];
  const char* rooks[] = {"Ra8", "Rb8", "Rc8", "Rd8", "Re8", "Rf8"};
  for (int i = 0; i < 6; ++i) {
    const TbSquareList a = ListOf((std::string("Kd4 ") + rooks[i]).c_str()), b = ListOf("Kh8");
    EXPECT_EQ(fn(&a, &b, NO_EP_SQUARE, 0), tb_registry[id].Size[0] + u64(i)) << rooks[i];
  }
}

TEST_F(TbIndexRegistry, DiagonalKingsAreNotReflected) {
  const IndexFn fn = tb_registry[TableId("kbnk")].IndexFn[0];
  // Both kings on the long diagonal: a position and its reflection differ.
  const TbSquareList a1 = ListOf("Kc3 Bb7 Na6"), b1 = ListOf("Kf6");
  const TbSquareList a2 = ListOf("Kc3 Bg2 Nf1"), b2 = ListOf("Kf6");
  EXPECT_NE(fn(&a1, &b1, NO_EP_SQUARE, 0), fn(&a2, &b2, NO_EP_SQUARE, 0));
  // First king on it and the second above: everything is reflected.
  const TbSquareList a3 = ListOf("Kc3 Bb7 Na6"), b3 = ListOf("Kc6");
  const TbSquareList a4 = ListOf("Kc3 Bg2 Nf1"), b4 = ListOf("Kf3");
  EXPECT_EQ(fn(&a3, &b3, NO_EP_SQUARE, 0), fn(&a4, &b4, NO_EP_SQUARE, 0));
}

class TbIndexExhaustive : public ::testing::TestWithParam<i32> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexExhaustive, EveryPosition) {
  for (i32 side = 0; side < 2; ++side) {
    Checker c = MakeChecker(GetParam(), side);
    ASSERT_NE(c.fn, nullptr);
    c.owner.assign(c.size, 0);
    Pos p;
    auto visit = [&](Pos& q) { c.CheckWithEnPassant(q, true); };
    int regionSquare = 0;
    for (int k1 = 0; k1 < 64; ++k1) {
      if (!InFoldRegion(c.m, k1)) continue;
      if (kSanitized && regionSquare++ % 6 != 0) continue;  // a sixth of the king squares
      for (int k2 = 0; k2 < 64; ++k2) {
        p.sq[side] = k1;
        p.sq[1 - side] = k2;
        Place(c.m, p, 2, visit);
      }
    }
    ASSERT_EQ(c.failures, 0);
    ASSERT_TRUE(c.anyLegal);
    if (!kSanitized) {
      EXPECT_EQ(c.maxLegal, c.size - 1) << tb_registry[c.id].Name << " side " << side;
    }
  }
}

std::vector<i32> Ids(i32 from, i32 to) {
  std::vector<i32> ids;
  for (i32 id = from; id <= to; ++id) ids.push_back(id);
  return ids;
}

std::string TableName(const ::testing::TestParamInfo<i32>& info) { return tb_registry[info.param].Name; }

INSTANTIATE_TEST_SUITE_P(ThreeAndFourMen, TbIndexExhaustive, ::testing::ValuesIn(Ids(1, 35)), TableName);

// ---- Five men: a fixed-seed sample and the largest index ---------------------

class TbIndexSample : public ::testing::TestWithParam<IdRun> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexSample, SampledPositions) {
  const int samples = kSanitized ? 2000 : 10000;
  const int neighbourhoods = kSanitized ? 40 : 300;
  for (const auto& [id, side] : FunctionsOf(GetParam())) {
    Checker c = MakeChecker(id, side);
    ASSERT_NE(c.fn, nullptr);
    std::mt19937_64 rng(0x5eed0000u + u64(c.id) * 2 + u64(side));
    int taken = 0;
    while (taken < samples) {
      Pos p;
      if (!RandomPosition(c, rng, &p)) continue;
      c.Check(p, false);
      // Around some of them, every man on every other square.
      if (taken < neighbourhoods) CheckNeighbourhood(c, p);
      ++taken;
    }
    ASSERT_EQ(c.failures, 0);
  }
}

// The largest index lies in the last king pair of the numbering: the kings on
// d8 and h8 (d1 and h1 in the rank-mirrored numbering) with pawns, on d4 and
// h8 without. Every placement of the other men there.
TEST_P(TbIndexSample, LargestLegalIndexIsSizeMinusOne) {
  for (const auto& [id, side] : FunctionsOf(GetParam())) {
    if (kSanitized && id % 4 != 0) continue;  // a quarter of the tables under the sanitizers
    Checker c = MakeChecker(id, side);
    const int kingSets[2][2] = {{c.m.pawns ? 59 : 27, 63}, {3, 7}};
    Pos p;
    auto visit = [&](Pos& q) { c.CheckWithEnPassant(q, false); c.ownerMap.clear(); };
    for (int k = 0; k < (c.m.pawns ? 2 : 1); ++k) {
      p.sq[side] = kingSets[k][0];
      p.sq[1 - side] = kingSets[k][1];
      Place(c.m, p, 2, visit);
    }
    ASSERT_EQ(c.failures, 0);
    EXPECT_EQ(c.maxLegal, c.size - 1) << tb_registry[c.id].Name << " side " << side;
  }
}

INSTANTIATE_TEST_SUITE_P(FiveMen, TbIndexSample, ::testing::ValuesIn(Runs(36, 145, 10)), RunName);

}  // namespace
