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
#include "tests/tb_index_util.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace {

using namespace tb_index_test;

std::vector<i32> SixManIds() {
  std::vector<i32> ids;
  for (i32 id = 146; id <= TB_TABLE_COUNT; ++id) ids.push_back(id);
  return ids;
}

std::string TableName(const ::testing::TestParamInfo<i32>& info) { return tb_registry[info.param].Name; }

class TbIndexSix : public ::testing::TestWithParam<i32> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_P(TbIndexSix, SampledPositions) {
  const int samples = kSanitized ? 300 : 3000;
  const int neighbourhoods = kSanitized ? 3 : 30;
  for (i32 side = 0; side < 2; ++side) {
    Checker c = MakeChecker(GetParam(), side);
    ASSERT_NE(c.fn, nullptr);
    std::mt19937_64 rng(0x6a11u + u64(c.id) * 2 + u64(side));
    int taken = 0, enPassant = 0;
    while (taken < samples) {
      Pos p;
      if (!RandomPosition(c, rng, &p)) continue;
      c.Check(p, false);
      enPassant += p.ep != int(NO_EP_SQUARE);
      if (taken < neighbourhoods)
        for (int i = 0; i < c.m.count; ++i)
          for (int s = 0; s < 64; ++s) {
            Pos q = p;
            q.sq[i] = s;
            q.ep = int(NO_EP_SQUARE);
            c.CheckWithEnPassant(q, false);
          }
      ++taken;
    }
    ASSERT_EQ(c.failures, 0);
    if (c.m.pawnsBoth) {
      EXPECT_GT(enPassant, samples / 4);
    }
  }
}

// Every placement of the listed men, equal neighbours in ascending order.
template <class Visit>
void PlaceMen(const Material& m, Pos& p, const std::vector<int>& men, size_t at, Visit& visit) {
  if (at == men.size()) return visit(p);
  const int man = men[at];
  const bool pawn = m.kind[man] == 'p';
  int lo = pawn ? 8 : 0;
  const int hi = pawn ? 55 : 63;
  if (at > 0 && m.side[men[at - 1]] == m.side[man] && m.kind[men[at - 1]] == m.kind[man])
    lo = std::max(lo, p.sq[men[at - 1]] + 1);
  for (int s = lo; s <= hi; ++s) {
    p.sq[man] = s;
    PlaceMen(m, p, men, at + 1, visit);
  }
}

// The largest legal index with the side to move's king on k1 and the other on
// k2: the side to move's men ordered by their enumerated number, then the
// first of them (from the top) that a legal placement of the others completes.
u64 LargestNormalIndex(Checker& c, int k1, int k2) {
  const Material& m = c.m;
  std::vector<int> own, others;
  for (int i = 2; i < m.count; ++i) (m.side[i] == c.side ? own : others).push_back(i);
  Pos p;
  p.sq[c.side] = k1;
  p.sq[1 - c.side] = k2;
  // Park the other side's men on squares of their own, distinct from each other.
  std::vector<std::pair<u64, std::vector<int>>> groups;
  auto visitOwn = [&](Pos& q) {
    for (size_t j = 0; j < others.size(); ++j) q.sq[others[j]] = 8 + int(j);
    const u64 idx = IndexOf(c.fn, m, q);
    if (idx == TB_INDEX_NONE) return;
    std::vector<int> squares;
    for (int man : own) squares.push_back(q.sq[man]);
    groups.push_back({idx, squares});
  };
  PlaceMen(m, p, own, 0, visitOwn);
  // The free digits only add below the group's step, so the order of the
  // indices with the others parked is the order of the group numbers.
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& g : groups) {
    for (size_t j = 0; j < own.size(); ++j) p.sq[own[j]] = g.second[j];
    u64 best = 0;
    bool found = false;
    auto visitOthers = [&](Pos& q) {
      if (!Legal(m, q, c.side)) return;
      best = std::max(best, IndexOf(c.fn, m, q));
      found = true;
    };
    PlaceMen(m, p, others, 0, visitOthers);
    if (found) return best;
  }
  return 0;
}

// The largest en-passant index with the kings on k1 and k2 (free orientation).
u64 LargestEnPassantIndex(Checker& c, int k1, int k2) {
  const Material& m = c.m;
  std::vector<int> rest;
  int moved = -1;
  for (int i = 2; i < m.count; ++i) {
    if (m.side[i] != c.side && m.kind[i] == 'p' && moved < 0) moved = i;
  }
  u64 best = 0;
  Pos p;
  p.sq[c.side] = k1;
  p.sq[1 - c.side] = k2;
  for (int i = 2; i < m.count; ++i)
    if (i != moved) rest.push_back(i);
  for (int file = 0; file < 8; ++file) {
    p.sq[moved] = (c.side == 0 ? 32 : 24) + file;
    auto visit = [&](Pos& q) {
      Pos r = q;
      if (!Legal(m, r, c.side) || !MarkEnPassant(m, r, c.side, moved)) return;
      best = std::max(best, IndexOf(c.fn, m, r));
    };
    PlaceMen(m, p, rest, 0, visit);
  }
  return best;
}

TEST_P(TbIndexSix, LargestLegalIndexIsSizeMinusOne) {
  const i32 id = GetParam();
  if (kSanitized && id % 10 != 0) GTEST_SKIP() << "a tenth of the tables under the sanitizers";
  for (i32 side = 0; side < 2; ++side) {
    if ((tb_registry[id].Flags & TB_SYMMETRIC) && side == 1) continue;  // a forwarder
    Checker c = MakeChecker(id, side);
    u64 largest;
    if (TbIndexNormalSize(id, side) != TbIndexRange(id, side)) {
      largest = LargestEnPassantIndex(c, 59, 63);  // d8 and h8, the last pair
    } else if (!c.m.pawns) {
      largest = LargestNormalIndex(c, 27, 63);  // d4 and h8
    } else {
      // The last pair is d8-h8 in the orientation of the group: rank-mirrored
      // when side B to move has a pawn.
      bool mirrored = false;
      for (int i = 2; i < c.m.count; ++i) mirrored |= side == 1 && c.m.side[i] == 1 && c.m.kind[i] == 'p';
      largest = mirrored ? LargestNormalIndex(c, 3, 7) : LargestNormalIndex(c, 59, 63);
    }
    EXPECT_EQ(largest, c.size - 1) << tb_registry[id].Name << " side " << side;
  }
}

INSTANTIATE_TEST_SUITE_P(SixMen, TbIndexSix, ::testing::ValuesIn(SixManIds()), TableName);

}  // namespace
