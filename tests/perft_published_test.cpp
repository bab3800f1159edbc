// Perft counts against the published figures of the standard test positions.
#include "board/perft.h"

#include "movegen_util.h"

using namespace movegen_test;

namespace {

struct PerftCase {
  const char* name;
  const char* fen;
  i32 depth;
  u64 nodes;
};

u64 Count(const char* fen, i32 depth) {
  SetFen(fen);
  perft_nodes = 0;
  Perft(depth);
  return perft_nodes;
}

class PerftPublished : public ::testing::TestWithParam<PerftCase> {};

TEST_P(PerftPublished, MatchesCount) {
  const PerftCase& c = GetParam();
  SetFen(c.fen);
  const u64 key = thread_board.HashKey;
  const i32 ply = game_ply;
  perft_nodes = 0;
  Perft(c.depth);
  EXPECT_EQ(perft_nodes, c.nodes) << c.fen << " depth " << c.depth;
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, ply);
  EXPECT_EQ(move_count, 0);
}

// Shallow depths of every position, then one deep count each.
const PerftCase kCases[] = {
    {"Start1", START_FEN, 1, 20},
    {"Start2", START_FEN, 2, 400},
    {"Start3", START_FEN, 3, 8902},
    {"Start5", START_FEN, 5, 4865609},
    {"Kiwipete1", KIWIPETE, 1, 48},
    {"Kiwipete2", KIWIPETE, 2, 2039},
    {"Kiwipete3", KIWIPETE, 3, 97862},
    {"Kiwipete4", KIWIPETE, 4, 4085603},
    {"Position3_1", POSITION_3, 1, 14},
    {"Position3_2", POSITION_3, 2, 191},
    {"Position3_5", POSITION_3, 5, 674624},
    {"Position3_6", POSITION_3, 6, 11030083},
    {"Position4_1", POSITION_4, 1, 6},
    {"Position4_2", POSITION_4, 2, 264},
    {"Position4_3", POSITION_4, 3, 9467},
    {"Position4_4", POSITION_4, 4, 422333},
    {"Position4Mirrored4", POSITION_4_MIRRORED, 4, 422333},
    {"Position5_1", POSITION_5, 1, 44},
    {"Position5_2", POSITION_5, 2, 1486},
    {"Position5_3", POSITION_5, 3, 62379},
    {"Position5_4", POSITION_5, 4, 2103487},
    {"Position6_1", POSITION_6, 1, 46},
    {"Position6_2", POSITION_6, 2, 2079},
    {"Position6_3", POSITION_6, 3, 89890},
    {"Position6_4", POSITION_6, 4, 3894594},
    {"Promotions1", PROMOTIONS, 1, 24},
    {"Promotions2", PROMOTIONS, 2, 496},
    {"Promotions4", PROMOTIONS, 4, 182838},
    {"Promotions5", PROMOTIONS, 5, 3605103},
};

INSTANTIATE_TEST_SUITE_P(Perft, PerftPublished, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PerftCase>& info) { return info.param.name; });

// En passant from a FEN field, including the captures that expose the king
// along the rank; counts from an independent generator.
TEST(Perft, EnPassantCases) {
  EXPECT_EQ(Count("8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 1), 6u);  // e5xd6 would expose the king on the rank
  EXPECT_EQ(Count("8/8/8/3pP3/8/8/8/K6k w - d6 0 1", 1), 5u);   // e5xd6 is legal
  EXPECT_EQ(Count("8/8/8/3pP3/8/8/8/K6k w - - 0 1", 1), 4u);    // no field, no capture
  EXPECT_EQ(Count("8/8/8/2k5/2pP4/8/8/4K3 b - d3 0 1", 1), 8u);  // capture of the checking pawn
}

TEST(Perft, CastlingNotCountedInCheck) {
  // The white king stands in check from the rook on e8; f1, g1 empty and unattacked.
  EXPECT_EQ(Count("4r2k/8/8/8/8/8/8/R3K2R w KQ - 0 1", 1), Count("4r2k/8/8/8/8/8/8/R3K2R w - - 0 1", 1));
}

TEST(Perft, SideNotToMoveInCheckCountsNothing) {
  EXPECT_EQ(Count("4k3/8/8/8/8/8/8/4K2R w - - 0 1", 1), 14u);
  // Black to move while the white king is attacked by the black rook.
  for (i32 depth = 1; depth <= 3; depth++) EXPECT_EQ(Count("4k3/8/8/8/8/8/8/r3K3 b - - 0 1", depth), 0u);
}

TEST(Perft, RefusesDepthsWithoutRoom) {
  SetFen(START_FEN);
  const i32 limit = MaxPerftDepth();
  EXPECT_GE(limit, 20);
  EXPECT_LE(limit * 16 * 27, MOVE_LIST_SIZE);
  for (i32 depth : {0, -3, limit + 1, 1000000}) {
    perft_nodes = 7;
    Perft(depth);
    EXPECT_EQ(perft_nodes, 7u) << depth;
    EXPECT_EQ(move_count, 0);
  }
  // Room shrinks with a list already in use.
  move_count = MOVE_LIST_SIZE - 100;
  EXPECT_EQ(MaxPerftDepth(), 0);
  move_count = 0;
}

TEST(Perft, CommandPrintsCountAndTime) {
  SetFen(START_FEN);
  testing::internal::CaptureStdout();
  PerftCommand(3);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("total moves = 8902 time = ", 0), 0u) << out;
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(move_count, 0);

  testing::internal::CaptureStdout();
  PerftCommand(0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("total moves"), std::string::npos) << out;
  EXPECT_NE(out.find("perft depth must be between 1 and "), std::string::npos) << out;
}

}  // namespace
