// Coordinate move text and FEN position text.
#include <string>

#include "board/last_score.h"
#include "tests/board_test_util.h"

class BoardText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { InitBoardTestTables(); }
  static std::string Text(Move m) {
    char buffer[8];
    return MoveToText(buffer, m);
  }
  // position_text is a shared buffer, so it is copied out before the next writer call overwrites
  // it. The default move 0 writes no move after the position.
  static std::string PositionText(Move m = 0) {
    WritePositionText(m);
    return std::string(position_text);
  }
};

// text adds a lower-case promotion letter and writes move 0 as "0000". text4 always has four
// characters, so move 0 gives "a1a1" from square 0. debug puts the piece letter first and writes
// move 0 as "-".
struct MoveTextCase {
  Move move;
  const char* text;
  const char* text4;
  const char* debug;
};

TEST_F(BoardText, MoveWriters) {
  const MoveTextCase cases[] = {
      {0, "0000", "a1a1", "-"},
      {MakeMove(Sq("e2"), Sq("e4"), PAWN), "e2e4", "e2e4", "Pe2e4"},
      {MakeMove(Sq("e1"), Sq("g1"), KING), "e1g1", "e1g1", "Ke1g1"},
      {MakeMove(Sq("e7"), Sq("e8"), PAWN, PIECE_NONE, KNIGHT), "e7e8n", "e7e8", "Pe7e8"},
      {MakeMove(Sq("b2"), Sq("a1"), PAWN, ROOK, QUEEN), "b2a1q", "b2a1", "Pb2a1"},
      {MakeMove(Sq("g7"), Sq("h8"), PAWN, KNIGHT, ROOK), "g7h8r", "g7h8", "Pg7h8"},
      {MakeMove(Sq("a7"), Sq("a8"), PAWN, PIECE_NONE, BISHOP), "a7a8b", "a7a8", "Pa7a8"},
      {MakeMove(Sq("h8"), Sq("a1"), QUEEN, BISHOP), "h8a1", "h8a1", "Qh8a1"},
  };
  for (const auto& c : cases) {
    // One buffer serves all three writers, and each result is compared before the next call
    // overwrites it.
    char buffer[8];
    EXPECT_STREQ(MoveToText(buffer, c.move), c.text);
    EXPECT_STREQ(MoveToText4(buffer, c.move), c.text4);
    EXPECT_STREQ(MoveToDebugText(buffer, c.move), c.debug);
  }
}

TEST_F(BoardText, IsMoveText) {
  // Only the first four characters are checked as file, rank, file, rank, in either letter case.
  // Trailing text is accepted, while '-' in the third place, or ranks 0 and 9, are rejected.
  const std::pair<const char*, int> cases[] = {
      {"e2e4", 1}, {"E2E4", 1}, {"a1h8", 1}, {"h8a1q", 1}, {"e2e4 and more", 1}, {"e9e4", 0}, {"e0e4", 0},
      {"i2e4", 0}, {"e2i4", 0}, {"e2e", 0},  {"e2", 0},    {"", 0},      {"2e4e", 0},          {"e2-e4", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsMoveText(c.first), c.second) << c.first;
}

TEST_F(BoardText, MoveReaders) {
  // The moving piece and any captured piece are read from the current position, so g1f3 becomes a
  // knight move.
  SetPositionFromFen(START_FEN);
  EXPECT_EQ(MoveFromText("e2e4"), MakeMove(Sq("e2"), Sq("e4"), PAWN));
  EXPECT_EQ(MoveFromText("E2E4"), MoveFromText("e2e4"));
  EXPECT_EQ(MoveFromText("g1f3"), MakeMove(Sq("g1"), Sq("f3"), KNIGHT));
  EXPECT_EQ(MoveFromChars('G', '1', 'F', '3', 0), MoveFromText("g1f3"));

  SetPositionFromFen("r3k3/1P6/8/3pP3/8/8/8/R3K2R w KQq d6 0 1");
  // The captured rook comes from the man standing on a8.
  EXPECT_EQ(MoveFromText("b7a8q"), MakeMove(Sq("b7"), Sq("a8"), PAWN, ROOK, QUEEN));
  EXPECT_EQ(MoveFromText("b7b8n"), MakeMove(Sq("b7"), Sq("b8"), PAWN, PIECE_NONE, KNIGHT));
  EXPECT_EQ(MoveFromText("b7b8r"), MakeMove(Sq("b7"), Sq("b8"), PAWN, PIECE_NONE, ROOK));
  EXPECT_EQ(MoveFromText("b7b8b"), MakeMove(Sq("b7"), Sq("b8"), PAWN, PIECE_NONE, BISHOP));
  // Upper-case and unknown promotion letters give no promotion.
  EXPECT_EQ(MoveFromText("b7b8Q"), MakeMove(Sq("b7"), Sq("b8"), PAWN));
  EXPECT_EQ(MoveFromText("b7b8x"), MakeMove(Sq("b7"), Sq("b8"), PAWN));
  // Castling and en passant come out in their usual shape.
  EXPECT_EQ(MoveFromText("e1g1"), MakeMove(Sq("e1"), Sq("g1"), KING));
  EXPECT_EQ(MoveFromText("e1c1"), MakeMove(Sq("e1"), Sq("c1"), KING));
  // The en passant capture is stored like a quiet pawn move, with no captured piece.
  EXPECT_EQ(MoveFromText("e5d6"), MakeMove(Sq("e5"), Sq("d6"), PAWN));
}

// Position texts that the writer gives back unchanged (without the counters).
TEST_F(BoardText, FenRoundTrips) {
  // Each text ends with a space after the en passant field and has no counters. The f6 and d3
  // fields stay because a pawn of the side to move can take there.
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - ",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - ",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - ",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - ",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - ",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 ",
      "rnbqkbnr/pppp1ppp/8/8/3Pp3/8/PPP1PPPP/RNBQKBNR b Kq d3 ",
      "8/8/8/8/8/8/8/K6k b - - ",
      "4k3/8/8/8/8/8/8/4K2R w K - ",
  };
  for (const char* fen : fens) {
    SetPositionFromFen(fen);
    EXPECT_EQ(PositionText(), fen);
    // position_text_length counts the terminating NUL as well.
    EXPECT_EQ(position_text_length, i32(std::strlen(fen)) + 1);
  }
}

TEST_F(BoardText, PositionTextWithMove) {
  SetPositionFromFen(START_FEN);
  // The move is appended in four-character form, so the queen promotion shows as e7e8. The move
  // need not be legal in the position.
  EXPECT_EQ(PositionText(MakeMove(Sq("e7"), Sq("e8"), PAWN, PIECE_NONE, QUEEN)),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - e7e8");
  EXPECT_EQ(position_text_length, i32(std::strlen(position_text)) + 1);
}

TEST_F(BoardText, PositionTextEnPassantField) {
  SetPositionFromFen(START_FEN);
  make_move(MoveFromText("e2e4"), 1);
  // After e2e4 no black pawn stands beside e4, so the field is written as "-". After f7f5 the e5
  // pawn can take on f6.
  EXPECT_EQ(PositionText(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ");
  for (const char* m : {"d7d5", "e4e5", "f7f5"}) make_move(MoveFromText(m), 1);
  EXPECT_EQ(PositionText(), "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 ");
}

TEST_F(BoardText, FenEnPassantFieldRecordsTheDoubleStep) {
  // A valid en passant field is stored as the double step itself, put into game_history, so that
  // game_ply becomes 1.
  SetPositionFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  ASSERT_EQ(game_ply, 1);
  EXPECT_EQ(game_history[0].Move, MakeMove(Sq("e7"), Sq("e5"), PAWN));
  // No white pawn can take, so the writer leaves the field out.
  EXPECT_EQ(PositionText(), "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - ");

  // The field must name the right rank for the side to move and a pawn in front.
  const char* const ignored[] = {
      "4k3/8/8/4p3/8/8/8/4K3 w - e3",
      "4k3/8/8/8/8/8/8/4K3 w - e6",
      "4k3/8/8/8/4P3/8/8/4K3 b - e6",
      "4k3/8/8/4p3/8/8/8/4K3 w - E6",
  };
  // The fields are rejected for the wrong rank for the side to move, for no enemy pawn in front,
  // and for a capital letter. In each case no double step is recorded.
  for (const char* fen : ignored) {
    SetPositionFromFen(fen);
    EXPECT_EQ(game_ply, 0) << fen;
  }
  SetPositionFromFen("4k3/8/8/8/4P3/8/8/4K3 b - e3");
  EXPECT_EQ(game_ply, 1);
  EXPECT_EQ(game_history[0].Move, MakeMove(Sq("e2"), Sq("e4"), PAWN));
}

// The recorded double step carries the state before it, so taking it back
// gives the position before the double step.
TEST_F(BoardText, RecordedDoubleStepCanBeTakenBack) {
  SetPositionFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  // Taking back the recorded e7e5 gives black to move with the pawn back on e7. Counters are not
  // read, so the different move numbers do not matter.
  unmake_move();
  EXPECT_EQ(game_ply, 0);
  const ThreadBoard now = thread_board;
  SetPositionFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_TRUE(SameBoard(now, thread_board)) << BoardDifference(now, thread_board);
}

struct CastlingFieldCase {
  const char* fen;
  i32 rights;
};

TEST_F(BoardText, CastlingRightsKeptOnlyWhereTheyCanHold) {
  // The bits are white kingside 1, white queenside 2, black kingside 4 and black queenside 8. A
  // right is dropped when its king or rook is off its home square: with no a1 rook, 15 - 2 = 13.
  // Unknown letters are skipped, and the order of the letters does not matter.
  const CastlingFieldCase cases[] = {
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15},
      {"r3k2r/8/8/8/8/8/8/4K2R w KQkq -", 13},
      {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq -", 14},
      {"4k2r/8/8/8/8/8/8/R3K2R w KQkq -", 7},
      {"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", 11},
      {"r2k3r/8/8/8/8/8/8/R3K2R w KQkq -", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KxQ -", 3},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qkQK -", 15},
  };
  for (const auto& c : cases) {
    SetPositionFromFen(c.fen);
    EXPECT_EQ(thread_board.CastlingFlags, c.rights) << c.fen;
  }
}

TEST_F(BoardText, ShortAndOddTexts) {
  last_score = 55;
  last_score_side = BLACK;
  // Setting a position resets last_score and its side. A missing side field gives BLACK.
  SetPositionFromFen("8/8/8/8/8/8/8/K6k ");
  EXPECT_EQ(last_score, 0);
  EXPECT_EQ(last_score_side, 0);
  EXPECT_EQ(thread_board.SideToMove, BLACK);
  EXPECT_EQ(thread_board.CastlingFlags, 0);
  EXPECT_EQ(game_ply, 0);
  EXPECT_EQ(thread_board.PieceTotal, 2);

  // Counters are not read.
  SetPositionFromFen("4k3/8/8/8/8/8/8/4K3 w - - 37 80");
  EXPECT_EQ(thread_board.FiftyCounter, 0);
  EXPECT_EQ(thread_board.SideToMove, WHITE);

  // Unknown characters are skipped; digits 0 and 9 are not counts.
  SetPositionFromFen("4k3/8/8/8/8/8/8/4xK3 w - -");
  EXPECT_EQ(thread_board.PieceOn[Sq("e1")], u32(KING));

  // Men beyond the eighth file are not placed, neither on the board nor
  // wrapped onto the next rank.
  SetPositionFromFen("rnbqkbnrRQ/8/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(thread_board.PieceTotal, 9);
  EXPECT_EQ(thread_board.ColourPieces[WHITE], SquareBit(Sq("e1")));
  // "K7" already reaches h8, so the k would be a ninth file and is dropped.
  SetPositionFromFen("K7k/8/8/8/8/8/8/8 w - -");
  EXPECT_EQ(thread_board.PieceTotal, 1);

  // A slash after the first rank ends the placement; the next character is
  // then read as the side to move.
  SetPositionFromFen("4k3/8/8/8/8/8/8/4K3/pppp w - -");
  EXPECT_EQ(thread_board.PieceTotal, 2);
  EXPECT_EQ(thread_board.SideToMove, BLACK);
  SetPositionFromFen("4k3/8/8/8/8/8/8/4K3/w KQ");
  EXPECT_EQ(thread_board.PieceTotal, 2);
  EXPECT_EQ(thread_board.SideToMove, WHITE);

  // Nothing at all: an empty board, black to move.
  SetPositionFromFen("");
  EXPECT_EQ(thread_board.PieceTotal, 0);
  EXPECT_EQ(thread_board.SideToMove, BLACK);
}
