// The probe end to end in the process: the Gaviota-made 3-man files, plain
// and compressed, registered by the file search and read through the block
// cache, give Gaviota's distance to mate for random legal placements, with
// either colour holding the men and either side to move.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "board/text.h"
#include "tablebases/cache.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"
#include "tests/saved_globals.h"
#include "tests/tb_gaviota.h"
#include "tests/test_util.h"

namespace {

// The probe's score for Gaviota's verdict: a mate in n plies from here.
int ScoreOf(GaviotaDtm dtm) {
  if (dtm.result > 0) return 32699 - dtm.plies;
  if (dtm.result < 0) return dtm.plies - 32700;
  return 0;
}

struct ProbeCase {
  std::vector<GaviotaMan> men;
  int side;
};

// Random legal placements of one man of each 3-man table against a bare
// king, with the colours of the men drawn too.
std::vector<ProbeCase> RandomCases(int count, unsigned seed) {
  static const int kPieces[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  std::mt19937 rng(seed);
  std::vector<ProbeCase> cases;
  while (int(cases.size()) < count) {
    const int strong = int(rng() % 2);
    ProbeCase c{{{strong, KING, int(rng() % 64)}, {1 - strong, KING, int(rng() % 64)},
                 {strong, kPieces[rng() % 5], int(rng() % 64)}},
                int(rng() % 2)};
    if (!IllegalPlacement(c.side, c.men)) cases.push_back(c);
  }
  return cases;
}

class TablebaseProbe : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { InitBoardTestTables(); }
  void SetUp() override {
    dir_ = TablebaseTestDataDir();
    ASSERT_FALSE(dir_.empty());
    const std::string path = dir_ + "/" + GetParam();
    saved_.Save(egtb_pieces, egtb_cache_bytes);
    ASSERT_EQ(InitTablebases(path.c_str()), 3);
    egtb_pieces = 3;
    egtb_cache_bytes = 1 << 20;
    AllocateTablebaseCache();
  }
  void TearDown() override {
    InitTablebases(nullptr);
    FreeTablebaseCache();
    saved_.Restore();
  }
  std::string dir_;
  SavedGlobals saved_;
};

TEST_P(TablebaseProbe, GivesGaviotaDistanceToMate) {
  // By Gaviota's verdict for the side to move (win, draw, loss), by the side
  // to move and by the colour holding the man.
  int verdicts[3] = {}, movers[2] = {}, holders[2] = {};
  for (const ProbeCase& c : RandomCases(3000, 14)) {
    GaviotaDtm dtm{};
    ASSERT_TRUE(GaviotaProbe(c.side, c.men, &dtm));
    const std::string fen = PlacementFen(c.side, c.men);
    SetPositionFromFen(fen.c_str());
    int score = 12345;
    ASSERT_EQ(ProbeTablebase(1 - c.side, &score), 1) << fen;
    EXPECT_EQ(score, ScoreOf(dtm)) << fen;
    verdicts[dtm.result > 0 ? 0 : dtm.result == 0 ? 1 : 2]++;
    movers[c.side]++;
    holders[c.men[2].colour]++;
  }
  EXPECT_GT(verdicts[0], 0) << "no win in the sample";
  EXPECT_GT(verdicts[1], 0) << "no draw in the sample";
  EXPECT_GT(verdicts[2], 0) << "no loss in the sample";
  EXPECT_GT(movers[WHITE], 0) << "White never to move";
  EXPECT_GT(movers[BLACK], 0) << "Black never to move";
  EXPECT_GT(holders[WHITE], 0) << "White never holds the man";
  EXPECT_GT(holders[BLACK], 0) << "Black never holds the man";
}

TEST_P(TablebaseProbe, TwoMenAgainstTheKingFindNoTable) {
  SetPositionFromFen("4k3/8/8/8/8/8/8/RR2K3 w - - 0 1");
  int score = 7;
  EXPECT_EQ(ProbeTablebase(BLACK, &score), 0);
  EXPECT_EQ(score, 7);
}

INSTANTIATE_TEST_SUITE_P(Files, TablebaseProbe, ::testing::Values("plain", "emd"));

}  // namespace
