// Position record set-up: ClearBoard, AddPiece and the material signature.
#include "tests/board_test_util.h"

class BoardRecord : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tables it builds are shared by every test
  // below.
  static void SetUpTestSuite() { InitBoardTestTables(); }
};

TEST_F(BoardRecord, StartPositionFields) {
  SetPositionFromFen(START_FEN);
  const ThreadBoard& b = thread_board;
  for (i32 c = WHITE; c <= BLACK; c++) {
    // 3900 per side, eight pawns of it at 100 each; kings add nothing, as BareKings shows.
    EXPECT_EQ(b.Material[c], 3900);
    EXPECT_EQ(b.PieceMaterial[c], 31);
    EXPECT_EQ(b.HeavyUnits[c], 4);
    EXPECT_EQ(b.MinorCount[c], 4);
    EXPECT_EQ(b.PieceCount[PAWN][c], 8);
    EXPECT_EQ(b.PieceCount[KNIGHT][c], 2);
    EXPECT_EQ(b.PieceCount[QUEEN][c], 1);
  }
  EXPECT_EQ(b.PieceTotal, 32);
  // Sum of the signature weights: queens 1+3, rooks 2×(9+27), bishops 2×(81+243), knights
  // 2×(729+2187) and pawns 8×(6561+59049), giving 531436.
  EXPECT_EQ(b.MaterialIndex, 531436);
  EXPECT_EQ(b.HashKey, 0x6EE014F89D04CE04ULL);
  EXPECT_EQ(b.PawnKey, 0xA46F11AB1DD80913ULL);
  EXPECT_EQ(b.CastlingFlags, 15);
  EXPECT_EQ(b.SideToMove, WHITE);
  EXPECT_EQ(b.KingSq[WHITE], Sq("e1"));
  EXPECT_EQ(b.KingSq[BLACK], Sq("e8"));
  EXPECT_EQ(b.OrthoSliders, Squares({"a1", "h1", "d1", "a8", "h8", "d8"}));
  EXPECT_EQ(b.DiagSliders, Squares({"c1", "f1", "d1", "c8", "f8", "d8"}));
  // Bit f of RankOccupancy[r] is set when file f of that rank is occupied, so full ranks read 255.
  const u32 ranks[8] = {255, 255, 0, 0, 0, 0, 255, 255};
  for (i32 r = 0; r < 8; r++) EXPECT_EQ(b.RankOccupancy[r], ranks[r]) << "rank " << r;
  // 195 sets bits 0, 1, 6 and 7: every file is occupied on ranks 1, 2, 7 and 8.
  for (i32 f = 0; f < 8; f++) EXPECT_EQ(b.FileOccupancy[f], 195u) << "file " << f;
  const u32 diags[15] = {1, 3, 3, 3, 3, 3, 67, 195, 194, 192, 192, 192, 192, 192, 128};
  for (i32 d = 0; d < 15; d++) EXPECT_EQ(b.DiagOccupancy[d], diags[d]) << "diag " << d;
  // The anti-diagonals are the diagonals mirrored left to right.
  for (i32 d = 0; d < 15; d++) EXPECT_EQ(b.AntiDiagOccupancy[d], diags[14 - d]) << "antidiag " << d;
  EXPECT_EQ(b.PieceOn[Sq("d1")], u32(QUEEN));
  EXPECT_EQ(b.PieceOn[Sq("e4")], u32(PIECE_NONE));
}

TEST_F(BoardRecord, BareKings) {
  SetPositionFromFen(START_FEN);
  // Starts from the start position so that ClearBoard has men, rights and keys to clear.
  ClearBoard();
  AddPiece(Sq("e1"), WHITE, KING);
  AddPiece(Sq("e8"), BLACK, KING);
  EXPECT_EQ(thread_board.MaterialIndex, 0);
  EXPECT_EQ(thread_board.Material[WHITE], 0);
  EXPECT_EQ(thread_board.Material[BLACK], 0);
  EXPECT_EQ(thread_board.PieceTotal, 2);
  // HashKey here holds only the two king terms; castling and en passant are added by
  // ComputePositionKey, as the key tests show.
  EXPECT_EQ(thread_board.HashKey, zobrist_piece[WHITE][KING][Sq("e1")] ^ zobrist_piece[BLACK][KING][Sq("e8")]);
  EXPECT_EQ(thread_board.PawnKey, 0u);
}

TEST_F(BoardRecord, ClearBoardKeepsSideRightsAndKings) {
  SetPositionFromFen("4k3/8/8/8/8/8/8/R3K3 b Q - 0 1");
  ClearBoard();
  EXPECT_EQ(thread_board.SideToMove, BLACK);
  // Only white's queen-side right, bit 2, was set, and ClearBoard keeps it.
  EXPECT_EQ(thread_board.CastlingFlags, 2);
  EXPECT_EQ(thread_board.KingSq[WHITE], Sq("e1"));
  // KingSq keeps e1 even though no man remains on the board.
  EXPECT_EQ(thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK], 0u);
  EXPECT_EQ(thread_board.PieceTotal, 0);
}

struct SignatureCase {
  const char* fen;
  i32 expected;
};

TEST_F(BoardRecord, SignatureCases) {
  // Each piece kind has a base-3 digit holding 0 to 2, with weights 1 and 3 for queens, 9 and 27
  // for rooks, 81 and 243 for bishops, and 729 and 2187 for knights. White pawns weigh 6561 and
  // black pawns 59049, so nine white pawns would reach 59049 and collide with one black pawn.
  const SignatureCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", 1},
      {"3qk3/8/8/8/8/8/8/4K3 w - -", 3},
      {"4k3/8/8/8/8/8/8/R3K2R w - -", 18},
      {"r3k2r/8/8/8/8/8/8/4K3 w - -", 54},
      {"4k3/8/8/8/8/8/8/2B1KB2 w - -", 162},
      {"2b1kb2/8/8/8/8/8/8/4K3 w - -", 486},
      {"4k3/8/8/8/8/8/8/1N2K1N1 w - -", 1458},
      {"1n2k1n1/8/8/8/8/8/8/4K3 w - -", 4374},
      {"4k3/8/8/8/8/8/PPPPPPPP/4K3 w - -", 8 * 6561},
      {"4k3/pppppppp/8/8/8/8/8/4K3 w - -", 8 * 59049},
      // Third man of a kind: outside the table, whatever else stands there.
      {"4k3/8/8/8/8/8/8/NNN1K3 w - -", MATERIAL_INDEX_NONE},
      {"4k3/8/8/8/8/8/8/NNN1K2Q w - -", MATERIAL_INDEX_NONE},
      {"4k3/8/8/8/8/8/8/QNNNK3 w - -", MATERIAL_INDEX_NONE},
      {"4k3/8/8/8/8/8/8/QQQ1K3 w - -", MATERIAL_INDEX_NONE},
      {"bbb1k3/8/8/8/8/8/8/4K3 w - -", MATERIAL_INDEX_NONE},
      // Nine pawns of a colour do not fit the pawn digit.
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", MATERIAL_INDEX_NONE},
  };
  for (const auto& c : cases) {
    SetPositionFromFen(c.fen);
    EXPECT_EQ(thread_board.MaterialIndex, c.expected) << c.fen;
  }
}

TEST_F(BoardRecord, SignatureStaysOutsideAfterThirdKnight) {
  SetPositionFromFen("4k3/8/8/8/8/8/8/NN2K3 w - -");
  // Two white knights give 2 × 729.
  EXPECT_EQ(thread_board.MaterialIndex, 2 * 729);
  AddPiece(Sq("c3"), WHITE, KNIGHT);
  // After a third knight, the index stays outside even as further men are added by AddPiece.
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  AddPiece(Sq("d3"), BLACK, QUEEN);
  AddPiece(Sq("a4"), WHITE, PAWN);
  EXPECT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
}

TEST_F(BoardRecord, PieceSquareSumsSignByColour) {
  // Saves both entries before overwriting them, so the real tables can be restored at the end.
  const i16 savedOp = pst_opening[PstIndex(KNIGHT, WHITE, Sq("c3"))];
  const i16 savedEg = pst_endgame[PstIndex(KNIGHT, BLACK, Sq("c6"))];
  pst_opening[PstIndex(KNIGHT, WHITE, Sq("c3"))] = 25;
  pst_endgame[PstIndex(KNIGHT, BLACK, Sq("c6"))] = 7;
  ClearBoard();
  AddPiece(Sq("c3"), WHITE, KNIGHT);
  // White's value is subtracted, so 25 on c3 gives -25, while black's endgame value 7 on c6 is
  // added.
  EXPECT_EQ(thread_board.PstOpeningSum, -25);
  AddPiece(Sq("c6"), BLACK, KNIGHT);
  EXPECT_EQ(thread_board.PstEndgameSum, 7);
  pst_opening[PstIndex(KNIGHT, WHITE, Sq("c3"))] = savedOp;
  pst_endgame[PstIndex(KNIGHT, BLACK, Sq("c6"))] = savedEg;
}
