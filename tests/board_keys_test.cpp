// Zobrist keys, the MT19937-64 generator and the table key of a position.
#include <random>

#include "tests/board_test_util.h"

class BoardKeys : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tables it builds are shared by every test
  // below.
  static void SetUpTestSuite() { InitBoardTestTables(); }
  static void Play(const char* text) {
    // The second argument 1 makes make_move save a history entry, which the make/unmake tests show
    // unmake_move restores from.
    make_move(MoveFromText(text), 1);
  }
};

TEST_F(BoardKeys, GeneratorMatchesStandardLibraryForSeed) {
  // 5489 is the default seed of std::mt19937_64, so the first case also covers the unseeded
  // standard sequence; the other two try a tiny and a wide seed, 1000 draws each.
  for (u64 seed : {5489ULL, 1ULL, 0x123456789ABCDEFULL}) {
    std::mt19937_64 reference(seed);
    SeedRandom64(seed);
    for (i32 i = 0; i < 1000; i++) ASSERT_EQ(NextRandom64(), reference()) << "seed " << seed << " draw " << i;
  }
}

TEST_F(BoardKeys, GeneratorByArrayFirstDraw) {
  const u64 key[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
  SeedRandom64ByArray(key, 4);
  EXPECT_EQ(NextRandom64(), 7266447313870364031ULL);
}

TEST_F(BoardKeys, KeyTableSpotChecks) {
  InitZobristKeys();
  // This entry equals the first draw of the array-seeded generator checked in
  // GeneratorByArrayFirstDraw.
  EXPECT_EQ(zobrist_piece[WHITE][PAWN][0], 7266447313870364031ULL);
  EXPECT_EQ(zobrist_castle[0], 10399654693663712506ULL);
  EXPECT_EQ(zobrist_ep[0], 11085303253831702827ULL);
  EXPECT_EQ(zobrist_piece[WHITE][KING][Sq("e1")], 9583498264570933637ULL);
  for (i32 c = WHITE; c <= BLACK; c++)
    for (i32 sq = 0; sq < 64; sq++) {
      // The PIECE_NONE rows and the type 4 rows stay zero, so XORing one of them into a key leaves
      // the key unchanged.
      EXPECT_EQ(zobrist_piece[c][PIECE_NONE][sq], 0u);
      EXPECT_EQ(zobrist_piece[c][4][sq], 0u);
    }
}

TEST_F(BoardKeys, StartPositionAndAfterE4) {
  SetPositionFromFen(START_FEN);
  EXPECT_EQ(ComputePositionKey(), 0x90E444C1F6245655ULL);
  Play("e2e4");
  EXPECT_EQ(ComputePositionKey(), 0xB4FD45BC4971606BULL);
}

struct EnPassantKeyCase {
  const char* fen;  // white pawn about to step a2a4
  bool has_ep;
};

TEST_F(BoardKeys, EnPassantPartNeedsAPawnBeside) {
  const EnPassantKeyCase cases[] = {
      {"4k3/8/8/8/1p6/8/P7/4K3 w - -", true},
      {"4k3/8/8/8/7p/8/P7/4K3 w - -", false},
      {"4k3/8/8/8/1P6/8/P7/4K3 w - -", false},  // own pawn beside does not count
  };
  for (const auto& c : cases) {
    SetPositionFromFen(c.fen);
    Play("a2a4");
    // None of these positions has castling rights, so the full key is HashKey XOR
    // zobrist_castle[0]. The en passant file key is added only when an enemy pawn stands beside
    // the pawn that just double-stepped.
    const u64 base = thread_board.HashKey ^ zobrist_castle[0];
    EXPECT_EQ(ComputePositionKey(), c.has_ep ? base ^ zobrist_ep[0] : base) << c.fen;
  }
  // Pawns on both sides add the file key once.
  SetPositionFromFen("4k3/8/8/8/8/8/3P4/4K3 w - -");
  AddPiece(Sq("c4"), BLACK, PAWN);
  AddPiece(Sq("e4"), BLACK, PAWN);
  Play("d2d4");
  // d2d4 with black pawns on c4 and e4: the d-file key, index 3, is XORed in once, not once per
  // pawn able to capture.
  EXPECT_EQ(ComputePositionKey(), thread_board.HashKey ^ zobrist_castle[0] ^ zobrist_ep[3]);
  // A single step and a capture are no double steps.
  SetPositionFromFen("4k3/8/8/8/2p5/3P4/8/4K3 w - -");
  Play("d3d4");
  EXPECT_EQ(ComputePositionKey(), thread_board.HashKey ^ zobrist_castle[0]);
}

TEST_F(BoardKeys, CastlingPartFollowsRights) {
  SetPositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // HashKey leaves castling out; ComputePositionKey XORs in zobrist_castle indexed by the rights.
  // That gives 15 with all four, and 14 once the h1 rook moves and clears white's king-side bit 1.
  EXPECT_EQ(ComputePositionKey(), thread_board.HashKey ^ zobrist_castle[15]);
  Play("h1h2");
  EXPECT_EQ(ComputePositionKey(), thread_board.HashKey ^ zobrist_castle[14]);
}

// The incrementally kept keys equal the keys rebuilt from the men.
TEST_F(BoardKeys, IncrementalKeysMatchRebuild) {
  SetPositionFromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  std::mt19937 rng(7);
  for (i32 ply = 0; ply < 200; ply++) {
    std::vector<Move> moves = OracleMoves();
    if (moves.empty()) break;
    // Random legal moves from a fixed seed keep the game repeatable. After each one, the
    // incrementally updated HashKey and PawnKey must equal those of a record rebuilt from the men.
    make_move(moves[rng() % moves.size()], 1);
    const ThreadBoard rebuilt = RebuiltBoard();
    ASSERT_EQ(thread_board.HashKey, rebuilt.HashKey) << "ply " << ply;
    ASSERT_EQ(thread_board.PawnKey, rebuilt.PawnKey) << "ply " << ply;
  }
}
