/*
 * Tests the transposition table through its board-level calls, which take the key, side to move
 * and ply from the position set by FEN. The fixture saves the table globals and ply, allocates a
 * fresh 1024-entry table, and frees it and restores the saved state after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/settings.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/text.h"
#include "engine/tables.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tests/saved_globals.h"
#include "tests/test_util.h"

namespace {

// The table operations on the position on the board: key, side to move and ply.
class TtPositionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitBoardTestTables();
    saved_.Save(tt_entries, hash_table, ply);
    hash_table = nullptr;
    tt_entries = 1024;
    AllocateTranspositionTable();
    ClearTranspositionTable();
  }
  void TearDown() override {
    std::free(hash_table);
    saved_.Restore();
  }
  SavedGlobals saved_;
};

TEST_F(TtPositionTest, StoreAndProbeOnTheBoard) {
  SetPositionFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  ply = 5;
  // Stored at ply 5, the exact mate score 32690 becomes 32695, counted from this position; probed
  // at ply 3 it comes back as 32695 - 3 = 32692.
  StoreHash(12, MakeMove(12, 28, PAWN), 32690, HASH_EXACT, 0, 0);
  const u64 key = ComputePositionKey();
  const HashEntry& e = hash_table[HashIndex(key, WHITE)];
  EXPECT_EQ(u64(e.Key), key);
  EXPECT_EQ(e.Score, 32695);
  EXPECT_EQ(ProbeHashMove(), MakeMove(12, 28, PAWN));

  ply = 3;
  i32 alpha = -32700, beta = 32700, threat = 0, nullOk = 1, cut = 0;
  u32 move = 0;
  EXPECT_EQ(ProbeHash(8, &alpha, &beta, &threat, &move, &nullOk, &cut), HASH_EXACT);
  EXPECT_EQ(alpha, 32692);
  EXPECT_EQ(cut, 1);

  // The same placement with the other side to move is another entry.
  SetPositionFromFen("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  // The placement and key bits are unchanged, but the side to move picks another index, so this is
  // a miss.
  EXPECT_EQ(ProbeHashMove(), 0u);
  alpha = -32700;
  EXPECT_EQ(ProbeHash(8, &alpha, &beta, &threat, &move, &nullOk, &cut), 0);
}

TEST_F(TtPositionTest, CastlingRightsChangeTheKey) {
  SetPositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  StoreHash(8, MakeMove(4, 6, KING), 10, HASH_LOWER, 0, 0);
  EXPECT_EQ(ProbeHashMove(), MakeMove(4, 6, KING));
  // Only the castling rights differ, yet the stored move is no longer found.
  SetPositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
  EXPECT_EQ(ProbeHashMove(), 0u);
}

}  // namespace
