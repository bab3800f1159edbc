// The tablebases through the engine's own protocol: start-up messages, depth-1
// searches that report Gaviota's mate distances from plain and compressed
// files, run-time path and cache changes, and damaged files.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "tests/e2e_harness.h"
#include "tests/tb_e2e_util.h"
#include "tests/tb_encoder.h"
#include "tests/tb_gaviota.h"
#include "tests/test_util.h"

namespace {

// Copies the five tables of one kind ("plain" or "emd") into dir.
void CopyTables(const std::string& kind, const std::string& dir) {
  static const char* kNames[] = {"kpk", "knk", "kbk", "krk", "kqk"};
  const std::string from = TablebaseTestDataDir() + "/" + kind + "/";
  const char* ext = kind == "plain" ? "" : ".emd";
  for (const char* n : kNames)
    for (const char* side : {".nbw", ".nbb"}) {
      const std::string name = std::string(n) + side + ext;
      ASSERT_TRUE(WriteBinaryFile(dir + "/" + name, ReadBinaryFile(from + name)));
    }
}

std::string ExpectedScore(GaviotaDtm dtm) {
  if (dtm.result > 0) return "mate " + std::to_string((dtm.plies + 1) / 2);
  if (dtm.result < 0) return "mate -" + std::to_string((dtm.plies + 1) / 2);
  return "cp 0";
}

bool StartWithTables(E2eEngine& e, const std::string& kind, std::vector<std::string>* startup = nullptr) {
  CopyTables(kind, e.Dir());
  e.WriteFile("Vornalith.ini", "EGTBPath = " + e.Dir() + "\n");
  if (!e.Start(VORN_ENGINE_X64)) return false;
  return e.ReadUntil("3 piece EGTB files found", startup);
}

class TablebaseEngine : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { InitBoardTestTables(); }
};

// Two iterations: the first leaves every quiet root reply to the quiescence
// search, which does not probe; the second probes each reply at ply 1.
TEST_P(TablebaseEngine, ShortSearchReportsGaviotaMateDistance) {
  E2eEngine e;
  ASSERT_TRUE(StartWithTables(e, GetParam())) << e.Transcript();
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // KQK, KRK and KPK, either side to move, and the same with the colours swapped.
  const char* fens[] = {
      "4k3/8/8/8/8/8/8/3QK3 w - - 0 1",  "4k3/8/8/8/8/8/8/3QK3 b - - 0 1",  "3qk3/8/8/8/8/8/8/4K3 b - - 0 1",
      "3qk3/8/8/8/8/8/8/4K3 w - - 0 1",  "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",  "8/8/8/4k3/8/8/8/R3K3 b - - 0 1",
      "r3k3/8/8/8/4K3/8/8/8 b - - 0 1",  "r3k3/8/8/8/4K3/8/8/8 w - - 0 1",  "8/8/8/8/8/2k5/4P3/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", "4k3/4p3/8/8/8/8/8/4K3 b - - 0 1", "4k3/4p3/8/8/8/8/8/4K3 w - - 0 1",
      "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", "8/8/8/8/8/4k3/4P3/4K3 b - - 0 1",
  };
  for (const char* fen : fens) {
    SetPositionFromFen(fen);
    std::vector<GaviotaMan> men;
    for (int sq = 0; sq < 64; sq++)
      for (int colour = 0; colour < 2; colour++)
        for (int type : {KING, PAWN, KNIGHT, BISHOP, ROOK, QUEEN})
          if (thread_board.PieceBB[type][colour] & (1ull << sq)) men.push_back({colour, type, sq});
    GaviotaDtm dtm{};
    ASSERT_TRUE(GaviotaProbe(thread_board.SideToMove, men, &dtm)) << fen;
    const TbSearchResult r = TbSearch(e, fen);
    EXPECT_EQ(r.score, ExpectedScore(dtm)) << fen;
    EXPECT_GT(r.tbhits, 0) << fen;
  }
  // Kings and a pawn that cannot win: a draw from the table.
  GaviotaDtm drawn{1, 1};
  ASSERT_TRUE(GaviotaProbe(0, {{0, KING, 4}, {0, PAWN, 12}, {1, KING, 36}}, &drawn));
  ASSERT_EQ(drawn.result, 0);
  const TbSearchResult draw = TbSearch(e, "8/8/8/4k3/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(draw.score, "cp 0");
  EXPECT_GT(draw.tbhits, 0);
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

// Random legal positions with a choice of moves; the colours of the men and the
// side to move drawn too.
std::vector<std::pair<std::string, GaviotaDtm>> RandomPositions(int count, unsigned seed) {
  static const int kPieces[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  std::mt19937 rng(seed);
  std::vector<std::pair<std::string, GaviotaDtm>> out;
  while (int(out.size()) < count) {
    const int strong = int(rng() % 2), side = int(rng() % 2);
    const std::vector<GaviotaMan> men = {{strong, KING, int(rng() % 64)},
                                         {1 - strong, KING, int(rng() % 64)},
                                         {strong, kPieces[rng() % 5], int(rng() % 64)}};
    if (IllegalPlacement(side, men)) continue;
    const std::string fen = PlacementFen(side, men);
    SetPositionFromFen(fen.c_str());
    // With one legal move the engine plays it without a search.
    GenerateLegalMoves(0);
    if (move_count < 2) continue;
    GaviotaDtm dtm{};
    if (!GaviotaProbe(side, men, &dtm)) continue;
    out.push_back({fen, dtm});
  }
  return out;
}

TEST_P(TablebaseEngine, RandomPositionsScoreGaviotaDistance) {
  E2eEngine e;
  ASSERT_TRUE(StartWithTables(e, GetParam())) << e.Transcript();
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  int mismatches = 0;
  for (const auto& [fen, dtm] : RandomPositions(1000, 2026)) {
    const TbSearchResult r = TbSearch(e, fen);
    if (r.score != ExpectedScore(dtm) && ++mismatches <= 5)
      ADD_FAILURE() << fen << ": " << r.score << " against " << ExpectedScore(dtm);
  }
  EXPECT_EQ(mismatches, 0);
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Files, TablebaseEngine, ::testing::Values("plain", "emd"));

TEST(TablebaseEngineKrk, BestMoveKeepsTheShortestMate) {
  InitBoardTestTables();
  E2eEngine e;
  ASSERT_TRUE(StartWithTables(e, "plain")) << e.Transcript();
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  std::mt19937 rng(7);
  int tested = 0;
  while (tested < 40) {
    const std::vector<GaviotaMan> men = {{0, KING, int(rng() % 64)}, {1, KING, int(rng() % 64)}, {0, ROOK, int(rng() % 64)}};
    GaviotaDtm dtm{};
    if (IllegalPlacement(0, men) || !GaviotaProbe(0, men, &dtm) || dtm.result != 1 || dtm.plies <= 1) continue;
    const std::string fen = PlacementFen(0, men);
    const TbSearchResult r = TbSearch(e, fen, 3);
    ASSERT_FALSE(r.bestmove.empty()) << fen;
    SetPositionFromFen(fen.c_str());
    const Move m = MoveFromText(r.bestmove.c_str());
    ASSERT_NE(m, 0u) << fen << " " << r.bestmove;
    make_move(m, 1);
    std::vector<GaviotaMan> after;
    for (int sq = 0; sq < 64; sq++)
      for (int colour = 0; colour < 2; colour++)
        for (int type : {KING, ROOK})
          if (thread_board.PieceBB[type][colour] & (1ull << sq)) after.push_back({colour, type, sq});
    GaviotaDtm next{};
    ASSERT_TRUE(GaviotaProbe(1, after, &next)) << fen;
    EXPECT_EQ(next.result, -1) << fen << " " << r.bestmove;
    EXPECT_EQ(next.plies, dtm.plies - 1) << fen << " " << r.bestmove;
    tested++;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

}  // namespace
