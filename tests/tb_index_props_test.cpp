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
#include "tests/tb_index_util.h"

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

namespace {

using namespace tb_index_test;

struct Surplus {
  const char* table;
  i32 side;
  u64 surplus;
};

// Range minus Size wherever it is not 0.
const Surplus kSurplus[] = {
    {"krk", 0, 6},        {"kqk", 0, 6},        {"krkp", 0, 96},      {"kqkp", 0, 96},
    {"kbnk", 0, 1},       {"krpk", 0, 94},      {"krrk", 0, 339},     {"kqpk", 0, 94},
    {"kqrk", 0, 366},     {"kqqk", 0, 333},     {"kppkp", 0, 1},      {"kppkr", 1, 2256},
    {"kppkq", 1, 2256},   {"kbnkp", 0, 48},     {"kbnkn", 0, 60},     {"kbnkb", 0, 60},
    {"kbnkr", 0, 60},     {"kbnkq", 0, 60},     {"krpkp", 0, 28},     {"krrkp", 0, 5616},
    {"kqpkp", 0, 28},     {"kqrkp", 0, 5904},   {"kqrkn", 0, 60},     {"kqrkb", 0, 60},
    {"kqrkr", 0, 60},     {"kqrkq", 0, 60},     {"kqqkp", 0, 5520},   {"kbnpk", 0, 47},
    {"kbnnk", 0, 2},      {"kbbnk", 0, 2},      {"krppk", 0, 2},      {"krnnk", 0, 1},
    {"krbnk", 0, 2},      {"krbbk", 0, 1},      {"krrpk", 0, 5499},   {"krrrk", 0, 9416},
    {"kqppk", 0, 2},      {"kqnnk", 0, 1},      {"kqbnk", 0, 2},      {"kqbbk", 0, 1},
    {"kqrpk", 0, 5781},   {"kqrnk", 0, 60},     {"kqrbk", 0, 61},     {"kqrrk", 0, 20008},
    {"kqqpk", 0, 5405},   {"kqqrk", 0, 19986},  {"kqqqk", 0, 9083},
};

u64 ExpectedSurplus(i32 id, i32 side) {
  for (const Surplus& s : kSurplus)
    if (TableId(s.table) == id && s.side == side) return s.surplus;
  return 0;
}

class TbIndexRegistry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

TEST_F(TbIndexRegistry, RangeMinusSizeIsTheSurplus) {
  for (const Surplus& s : kSurplus) ASSERT_NE(TableId(s.table), 0) << s.table;
  for (i32 id = 1; id <= 145; ++id)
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
  };
  int withRegion = 0;
  for (i32 id = 1; id <= 145; ++id)
    for (i32 side = 0; side < 2; ++side) withRegion += TbIndexNormalSize(id, side) != TbIndexRange(id, side);
  EXPECT_EQ(withRegion, 12);  // six tables, both sides
  for (const auto& c : cases)
    for (i32 side = 0; side < 2; ++side) EXPECT_EQ(TbIndexNormalSize(TableId(c.table), side), c.normal[side]) << c.table;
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

// ---- The property checks ---------------------------------------------------

struct Checker {
  i32 id = 0;
  i32 side = 0;
  IndexFn fn = nullptr;
  Material m;
  u64 size = 0;
  u64 normal = 0;
  u64 maxLegal = 0;
  bool anyLegal = false;
  int failures = 0;
  u64 counter = 0;
  std::vector<u64> owner;                  // exhaustive: class key + 1 by index
  std::unordered_map<u64, u64> ownerMap;  // sampled

  void Fail(const Pos& p, const std::string& what) {
    if (++failures > 5) return;
    std::ostringstream text;
    text << tb_registry[id].Name << " side " << side << ": " << what << " at";
    for (int i = 0; i < m.count; ++i) text << ' ' << m.kind[i] << p.sq[i];
    text << " ep " << p.ep;
    ADD_FAILURE() << text.str();
  }

  // Every check on one legal position; false when its index is out of range.
  void Check(const Pos& p, bool exhaustive) {
    const u64 idx = IndexOf(fn, m, p);
    const bool ep = p.ep != int(NO_EP_SQUARE);
    if (idx >= size) return Fail(p, "index " + std::to_string(idx) + " not below Size");
    if (ep != (idx >= normal)) return Fail(p, "index outside its region");
    anyLegal = true;
    maxLegal = std::max(maxLegal, idx);
    const u64 key = ClassKey(m, p, side) + 1;
    u64& slot = exhaustive ? owner[idx] : ownerMap[idx];
    if (slot == 0) {
      slot = key;
    } else if (slot != key) {
      Fail(p, "shares index " + std::to_string(idx) + " with another class");
    }
    // Symmetric images: all of them when sampling, one in turn when exhaustive.
    const int images = m.pawns ? 2 : 8;
    for (int t = 1; t < images; ++t) {
      if (exhaustive && t != 1 + int(counter % u64(images - 1))) continue;
      if (IndexInvariantUnder(m, p, t) && IndexOf(fn, m, Transformed(m, p, t)) != idx) Fail(p, "symmetry " + std::to_string(t));
    }
    ++counter;
    if (m.pawns && IndexOf(fn, m, p, 1) != idx) Fail(p, "colour flip");
    int i, j;
    if (FirstEqualPair(m, &i, &j)) {
      Pos q = p;
      std::swap(q.sq[i], q.sq[j]);
      if (IndexOf(fn, m, q) != idx) Fail(p, "equal men exchanged");
    }
  }

  // Checks the position and, when the other side's pawn could just have made
  // a double step with a capturer beside it, the en-passant position too.
  void CheckWithEnPassant(Pos p, bool exhaustive) {
    if (!Legal(m, p, side)) return;
    Check(p, exhaustive);
    if (!m.pawnsBoth) return;
    for (int i = 2; i < m.count; ++i)
      if (m.side[i] != side && m.kind[i] == 'p') {
        Pos q = p;
        if (MarkEnPassant(m, q, side, i)) Check(q, exhaustive);
      }
  }
};

Checker MakeChecker(i32 id, i32 side) {
  Checker c;
  c.id = id;
  c.side = side;
  c.fn = tb_registry[id].IndexFn[side];
  c.m = MaterialOf(tb_registry[id].Name);
  c.size = tb_registry[id].Size[side];
  c.normal = TbIndexNormalSize(id, side);
  return c;
}

bool InFoldRegion(const Material& m, int k) {
  return m.pawns ? File(k) < 4 : (File(k) < 4 && Rank(k) <= File(k));
}

// Every placement of men from index `from` on, equal men in ascending order.
template <class Visit>
void Place(const Material& m, Pos& p, int from, Visit& visit) {
  if (from >= m.count || from >= kMaxMen) return visit(p);
  const bool pawn = m.kind[from] == 'p';
  int lo = pawn ? 8 : 0;
  const int hi = pawn ? 55 : 63;
  if (from > 2 && m.side[from] == m.side[from - 1] && m.kind[from] == m.kind[from - 1]) lo = std::max(lo, p.sq[from - 1] + 1);
  for (int s = lo; s <= hi; ++s) {
    p.sq[from] = s;
    Place(m, p, from + 1, visit);
  }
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
    for (int k1 = 0; k1 < 64; ++k1) {
      if (!InFoldRegion(c.m, k1)) continue;
      if (kSanitized && k1 % 3 != 0) continue;  // a third of the king squares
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

class TbIndexSample : public ::testing::TestWithParam<i32> {
 protected:
  static void SetUpTestSuite() { RegisterIndexFunctions(); }
};

// A random legal position; about a third of them en passant where the table
// has pawns on both sides.
bool RandomPosition(Checker& c, std::mt19937_64& rng, Pos* out) {
  const Material& m = c.m;
  Pos p;
  for (int i = 0; i < m.count; ++i)
    p.sq[i] = m.kind[i] == 'p' ? 8 + int(rng() % 48) : int(rng() % 64);
  if (m.pawnsBoth && rng() % 3 == 0) {
    // The other side's pawn just stepped two squares, a capturer beside it.
    int moved = -1, capturer = -1;
    for (int i = 2; i < m.count; ++i) {
      if (m.side[i] != c.side && m.kind[i] == 'p' && moved < 0) moved = i;
      if (m.side[i] == c.side && m.kind[i] == 'p' && capturer < 0) capturer = i;
    }
    const int file = int(rng() % 8);
    const int d = (c.side == 0 ? 32 : 24) + file;
    p.sq[moved] = d;
    const int dir = (file == 0 || (file != 7 && rng() % 2)) ? 1 : -1;
    p.sq[capturer] = d + dir;
    if (!Legal(m, p, c.side) || !MarkEnPassant(m, p, c.side, moved)) return false;
  } else if (!Legal(m, p, c.side)) {
    return false;
  }
  *out = p;
  return true;
}

TEST_P(TbIndexSample, SampledPositions) {
  const int samples = kSanitized ? 2000 : 10000;
  const int neighbourhoods = kSanitized ? 40 : 300;
  for (i32 side = 0; side < 2; ++side) {
    Checker c = MakeChecker(GetParam(), side);
    ASSERT_NE(c.fn, nullptr);
    std::mt19937_64 rng(0x5eed0000u + u64(c.id) * 2 + u64(side));
    int taken = 0;
    while (taken < samples) {
      Pos p;
      if (!RandomPosition(c, rng, &p)) continue;
      c.Check(p, false);
      // Around some of them, every man on every other square.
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
  }
}

// The largest index lies in the last king pair of the numbering: the kings on
// d8 and h8 (d1 and h1 in the rank-mirrored numbering) with pawns, on d4 and
// h8 without. Every placement of the other men there.
TEST_P(TbIndexSample, LargestLegalIndexIsSizeMinusOne) {
  if (kSanitized && GetParam() % 4 != 0) GTEST_SKIP() << "a quarter of the tables under the sanitizers";
  for (i32 side = 0; side < 2; ++side) {
    Checker c = MakeChecker(GetParam(), side);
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

INSTANTIATE_TEST_SUITE_P(FiveMen, TbIndexSample, ::testing::ValuesIn(Ids(36, 145)), TableName);

}  // namespace
