// make_move / unmake_move: every field kept incrementally and restored exactly.
#include <random>

#include "tests/board_test_util.h"

namespace {

// Filled with random piece-square values so that the sums are exercised.
class MakeMove : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite; the per-test SetUp below then overwrites the
  // piece-square tables.
  static void SetUpTestSuite() { InitBoardTestTables(); }
  // Saves the real piece-square tables and fills each piece type's 128 consecutive entries with
  // random values. Any square added or removed wrongly in the incremental sums then shows up
  // against the rebuild.
  void SetUp() override {
    std::memcpy(saved_opening_, pst_opening, sizeof saved_opening_);
    std::memcpy(saved_endgame_, pst_endgame, sizeof saved_endgame_);
    std::mt19937 rng(99);
    for (i32 t : {KING, KNIGHT, PAWN, ROOK, BISHOP, QUEEN})
      for (i32 i = 0; i < 128; i++) {
        // rng() % 2001 gives 0..2000, shifted to -1000..1000; the fixed seed 99 makes every run
        // use the same tables.
        pst_opening[t * 128 + i] = i16(i32(rng() % 2001) - 1000);
        pst_endgame[t * 128 + i] = i16(i32(rng() % 2001) - 1000);
      }
  }
  // Puts the saved tables back, so tests outside this fixture see the original values.
  void TearDown() override {
    std::memcpy(pst_opening, saved_opening_, sizeof saved_opening_);
    std::memcpy(pst_endgame, saved_endgame_, sizeof saved_endgame_);
  }
  static void Play(const char* text) {
    const Move m = MoveFromText(text);
    // Stops with a failure when the text names a from-square with no man on it, instead of making
    // a move with no piece.
    ASSERT_NE(MovePiece(m), PIECE_NONE) << text;
    make_move(m, 1);
  }
  static void ExpectConsistent(const char* context) {
    // Compares the incrementally kept record with one rebuilt from the men; BoardDifference names
    // the fields that differ.
    const ThreadBoard rebuilt = RebuiltBoard();
    EXPECT_TRUE(SameBoard(thread_board, rebuilt)) << context << ": " << BoardDifference(thread_board, rebuilt);
  }

  i16 saved_opening_[PST_SIZE];
  i16 saved_endgame_[PST_SIZE];
};

const char* const POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bqkbnr/pppp1ppp/2n5/3Pp3/8/8/PPP1PPPP/RNBQKBNR w KQkq e6 0 3",
    "1r2k2r/P1P3P1/8/8/8/8/1p1p3p/R3K2R b KQk - 0 1",
    "4k3/8/8/8/8/8/8/NNNQK3 w - - 0 1",
};

}  // namespace

TEST_F(MakeMove, EveryMoveIsRestoredExactly) {
  for (const char* fen : POSITIONS) {
    SetPositionFromFen(fen);
    // Whole-record copy taken once per position; after each make/unmake pair the record must equal
    // it field for field.
    const ThreadBoard before = thread_board;
    const i32 plyBefore = game_ply;
    for (Move m : OracleMoves()) {
      char text[8];
      make_move(m, 1);
      ExpectConsistent(MoveToText(text, m));
      EXPECT_EQ(game_ply, plyBefore + 1);
      // The history entry at the ply the move was made from records that move, and game_ply has
      // already advanced past it.
      EXPECT_EQ(game_history[plyBefore].Move, m);
      unmake_move();
      EXPECT_EQ(game_ply, plyBefore);
      EXPECT_TRUE(SameBoard(thread_board, before))
          << fen << " " << MoveToText(text, m) << ": " << BoardDifference(thread_board, before);
    }
  }
}

// A move made without saving, after another move of the same ply was taken
// back, is restored from the entry the first move saved.
TEST_F(MakeMove, SecondMoveOfAPlyWithoutSave) {
  SetPositionFromFen(POSITIONS[1]);
  const ThreadBoard before = thread_board;
  const std::vector<Move> moves = OracleMoves();
  make_move(moves[0], 1);
  unmake_move();
  for (size_t i = 1; i < moves.size(); i++) {
    // With 0 nothing is saved, so unmake_move falls back on the entry moves[0] left at this ply.
    // That works because every move here starts from the same position that entry holds.
    make_move(moves[i], 0);
    ExpectConsistent("unsaved move");
    unmake_move();
    ASSERT_TRUE(SameBoard(thread_board, before)) << BoardDifference(thread_board, before);
  }
}

// Long random games: the record matches a rebuild after every move, and taking
// the whole game back passes through every earlier record exactly.
TEST_F(MakeMove, RandomGamesForwardAndBack) {
  std::mt19937 rng(2024);
  for (const char* fen : POSITIONS) {
    SetPositionFromFen(fen);
    // trail[k] holds the record after k moves. Popping one record and undoing one move must each
    // time land exactly on the new back.
    std::vector<ThreadBoard> trail{thread_board};
    for (i32 ply = 0; ply < 120; ply++) {
      const std::vector<Move> moves = OracleMoves();
      if (moves.empty()) break;
      make_move(moves[rng() % moves.size()], 1);
      ExpectConsistent(fen);
      trail.push_back(thread_board);
    }
    while (trail.size() > 1) {
      trail.pop_back();
      unmake_move();
      ASSERT_TRUE(SameBoard(thread_board, trail.back())) << fen << ": " << BoardDifference(thread_board, trail.back());
    }
  }
}

TEST_F(MakeMove, KingSideCastling) {
  SetPositionFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  // Set to a nonzero value, so the check below shows that castling increments the counter from 5
  // to 6 rather than resetting it.
  thread_board.FiftyCounter = 5;
  const u64 ortho = thread_board.OrthoSliders;
  Play("e1g1");
  // Rights are bits 1 K, 2 Q, 4 k and 8 q; the white king's move clears 1 and 2, leaving 12.
  EXPECT_EQ(thread_board.CastlingFlags, 12);
  EXPECT_EQ(thread_board.FiftyCounter, 6);
  // The h1 rook leaves and f1 joins the orthogonal-slider set; every other slider bit is
  // unchanged.
  EXPECT_EQ(thread_board.OrthoSliders, (ortho & ~SquareBit(Sq("h1"))) | SquareBit(Sq("f1")));
  EXPECT_EQ(thread_board.PieceOn[Sq("f1")], u32(ROOK));
  EXPECT_EQ(thread_board.PieceOn[Sq("g1")], u32(KING));
  EXPECT_EQ(thread_board.KingSq[WHITE], Sq("g1"));
  ExpectConsistent("e1g1");
  Play("e8c8");
  // Black's queen-side castling clears 4 and 8, so no rights remain, and the a8 rook is moved to
  // d8.
  EXPECT_EQ(thread_board.CastlingFlags, 0);
  EXPECT_EQ(thread_board.PieceOn[Sq("d8")], u32(ROOK));
  EXPECT_EQ(thread_board.PieceOn[Sq("a8")], u32(PIECE_NONE));
  ExpectConsistent("e8c8");
}

struct RightsCase {
  const char* fen;
  const char* move;
  i32 rights_after;
};

TEST_F(MakeMove, CastlingRightsAfterCapturesAndMoves) {
  // A rook leaving or captured on its corner clears that corner's bit, and a king move clears both
  // of its side's bits. A non-rook taken on a corner clears nothing. For example, in case two KQk
  // is 7, and a1a8 clears white's 2, giving 5, since 8 was already clear.
  const RightsCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 15 & ~2 & ~8},  // rook takes rook on a8
      {"b3k2r/8/8/8/8/8/8/R3K2R w KQk - 0 1", "a1a8", 15 & ~2 & ~8},   // bishop on a8: only the mover's right goes
      {"r3k2r/8/8/8/8/8/8/4K2B w kq - 0 1", "h1a8", 4},                // bishop captures rook on a8
      {"b3k2r/8/8/8/8/8/8/4K2B w k - 0 1", "h1a8", 4},                 // bishop captures bishop: rights untouched
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 15 & ~1 & ~4},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8b8", 7},
  };
  for (const auto& c : cases) {
    SetPositionFromFen(c.fen);
    Play(c.move);
    EXPECT_EQ(thread_board.CastlingFlags, c.rights_after) << c.fen << " " << c.move;
    ExpectConsistent(c.move);
  }
}

TEST_F(MakeMove, EnPassantCapture) {
  SetPositionFromFen("4k3/p7/8/1P6/8/8/8/4K3 b - - 0 1");
  thread_board.FiftyCounter = 9;
  // Black's double step makes a6 the en passant target for b5a6 below.
  Play("a7a5");
  const i32 blackMaterial = thread_board.Material[BLACK];
  const Move ep = MoveFromText("b5a6");
  // The en passant move carries no captured type because a6 is empty, yet make_move must still
  // remove the pawn on a5.
  EXPECT_EQ(MoveCaptured(ep), PIECE_NONE);
  make_move(ep, 1);
  EXPECT_EQ(thread_board.PieceOn[Sq("a5")], u32(PIECE_NONE));
  EXPECT_EQ(thread_board.PieceBB[PAWN][BLACK], 0u);
  // A pawn counts 100 in Material.
  EXPECT_EQ(thread_board.Material[BLACK], blackMaterial - 100);
  EXPECT_EQ(thread_board.FiftyCounter, 0);
  // Only the two kings and the white pawn remain.
  EXPECT_EQ(thread_board.PieceTotal, 3);
  ExpectConsistent("b5a6");
}

TEST_F(MakeMove, PromotionSignature) {
  SetPositionFromFen("6k1/4P3/8/8/8/8/8/3QK3 w - - 0 1");
  const i32 before = thread_board.MaterialIndex;
  Play("e7e8q");
  // White already has a queen; the promotion removes a white pawn, weight 6561, and adds a queen,
  // weight 1, so the index falls by 6560.
  EXPECT_EQ(thread_board.MaterialIndex, before - 6560);
  EXPECT_EQ(thread_board.Material[WHITE], 1800);
  ExpectConsistent("e7e8q");

  // Third queen: outside the table, and it stays there after quiet moves.
  SetPositionFromFen("7k/4P3/8/8/8/8/8/2QQK3 w - - 0 1");
  Play("e7e8q");
  // A third white queen sends the index to MATERIAL_INDEX_NONE, and the quiet moves below do not
  // bring it back.
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  Play("h8h7");
  Play("e1f2");
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  ExpectConsistent("quiet moves");

  // Each promotion type and colour changes the signature by its digit.
  struct Promo { const char* fen; const char* move; i32 change; };
  // Weights as in SignatureCases: white queen 1, rook 9, bishop 81, knight 729 and pawn 6561, with
  // black's three times larger. For example, b2b1n gives -59049 + 2187 = -56862, and b7a8q also
  // removes the black rook on a8, 27.
  const Promo promos[] = {
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8r", -6552},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8b", -6480},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", -5832},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1q", -59046},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1r", -59022},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1b", -58806},
      {"4k3/8/8/8/8/8/1p6/4K3 b - - 0 1", "b2b1n", -56862},
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", -6560 - 27},
  };
  for (const auto& p : promos) {
    SetPositionFromFen(p.fen);
    const i32 start = thread_board.MaterialIndex;
    Play(p.move);
    EXPECT_EQ(thread_board.MaterialIndex, start + p.change) << p.fen << " " << p.move;
    ExpectConsistent(p.move);
  }
}

TEST_F(MakeMove, SignatureComesBackWhenAThirdManIsTaken) {
  // Three white knights put the index outside the table from the start.
  SetPositionFromFen("4k3/8/8/8/q7/8/P7/NNN1K3 b - - 0 1");
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  Play("a4a2");  // a pawn taken: still outside
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  Play("e1f2");
  Play("a2a1");  // a knight taken: two left, recomputed from the counts
  // What remains is the white knights on b1 and c1 (2 × 729) and the black queen (3), with no
  // pawns left.
  EXPECT_EQ(thread_board.MaterialIndex, 2 * 729 + 3);
  ExpectConsistent("a2a1");
  unmake_move();
  // Undoing the capture restores the third knight and, with it, the saved NONE.
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
}

TEST_F(MakeMove, SignatureErrorWithNinePawns) {
  // Nine black pawns and three black knights: once a knight is taken, the
  // counts no longer fit the signature.
  SetPositionFromFen("nnn1k3/1ppppppp/1pp5/8/8/8/8/R3K3 w - - 0 1");
  // Black has nine pawns, seven on the seventh rank and two on the sixth. Taking the a8 knight
  // makes make_move recompute from the counts, and the nine pawns cannot be expressed.
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  // Captures stdout so the printed error line can be compared exactly.
  testing::internal::CaptureStdout();
  Play("a1a8");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Error when indexing material!\n");
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
}

TEST_F(MakeMove, UnmakeWithEmptyHistoryDoesNothing) {
  SetPositionFromFen(POSITIONS[0]);
  const ThreadBoard before = thread_board;
  // Undoing at ply 0 must leave both game_ply and the record untouched.
  unmake_move();
  EXPECT_EQ(game_ply, 0);
  EXPECT_TRUE(SameBoard(thread_board, before));
}

TEST_F(MakeMove, FullHistoryIsNeverOverrun) {
  SetPositionFromFen(POSITIONS[0]);
  // Pretends the history is full: make_move must end the process with exit code 1 rather than
  // write past the array. EXPECT_EXIT runs the statement in a child, so this process still holds
  // the fake ply and must reset it.
  game_ply = GAME_HISTORY_SIZE;
  EXPECT_EXIT(make_move(MoveFromText("g1f3"), 1), testing::ExitedWithCode(1), "");
  game_ply = 0;
}

// Perft with an independent generator over make/unmake: published counts.
struct PerftCase {
  const char* fen;
  i32 depth;
  u64 nodes;
};

TEST_F(MakeMove, PerftWithIndependentGenerator) {
  const PerftCase cases[] = {
      {POSITIONS[0], 3, 8902},
      {POSITIONS[1], 3, 97862},
      {POSITIONS[2], 4, 43238},
      {POSITIONS[3], 3, 9467},
      {POSITIONS[4], 3, 62379},
  };
  for (const auto& c : cases) {
    SetPositionFromFen(c.fen);
    const ThreadBoard before = thread_board;
    // Besides the node count, OraclePerft must undo every move it makes, which the two checks that
    // follow confirm.
    EXPECT_EQ(OraclePerft(c.depth), c.nodes) << c.fen;
    EXPECT_TRUE(SameBoard(thread_board, before));
    EXPECT_EQ(game_ply, 0);
  }
}
