// Position text that would corrupt the record, move lists with a move that
// cannot be played, and position commands without their text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/text.h"
#include "engine/uci.h"
#include "search/game_state.h"
#include "tests/protocol_util.h"
#include "tests/test_util.h"

using namespace protocol_test;

namespace {

struct RefusedFen {
  const char* fen;
  const char* reason;
};

const RefusedFen kRefused[] = {
    {"4k3/8/8/8/8/8/8/4K3R w - -", "a rank covers more than eight files"},
    {"4k3/8/8/8/8/8/8/44K3 w - -", "a rank covers more than eight files"},
    {"4k3/8/8/8/8/8/8/4K35 w - -", "a rank covers more than eight files"},
    {"rnbqkbnrRQ/8/8/8/8/8/8/4K3 w - -", "a rank covers more than eight files"},
    {"8/8/8/8/8/8/8/4K3 w - -", "a side without exactly one king"},
    {"4k3/8/8/8/8/8/8/8 b - -", "a side without exactly one king"},
    {"4k3/8/8/8/8/8/8/3KK3 w - -", "a side without exactly one king"},
    {"3kk3/8/8/8/8/8/8/4K3 w - -", "a side without exactly one king"},
    {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
    {"4k3/8/8/8/8/8/8/p3K3 b - -", "a pawn on the first or last rank"},
    {"4k3/pppppppp/pppppppp/8/8/8/8/4K3 w - -", "more than 16 men of one side"},
    // The side to move could take the king.
    {"2Q1BB1N/1q3n1p/Q2NPqK1/2q5/4nq2/1R4b1/1q2q2k/8 b - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/8/8/8/8/4K2r b - - 0 1", "the side not to move is in check"},
    {"4k3/8/8/8/8/8/3p4/4K3 b - -", "the side not to move is in check"},
    {"4k3/5P2/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
    {"4k3/8/3N4/8/8/8/8/4K3 w - -", "the side not to move is in check"},
    {"4k3/8/8/8/B7/8/8/4K3 w - -", "the side not to move is in check"},
    {"8/8/8/8/8/8/8/kK6 w - -", "the side not to move is in check"},
    {"4k3/4q3/8/8/8/8/8/4K3 b - -", "the side not to move is in check"},
};

// Texts that stay as welcome as ever: odd, short or partly wrong, but no
// harm to the record.
const char* const kAccepted[] = {
    START_FEN,
    "8/8/8/8/8/8/8/K6k ",                        // ends after the placement
    "4k3/8/8/8/8/8/8/4xK3 w - -",                // unknown characters are skipped
    "4k3/8/4K3 w",                               // missing ranks are empty
    "4k3/8/8/8/8/8/8/4K3 w - e3",                // an en-passant square on the wrong rank is ignored
    "4k3/8/8/4p3/8/8/8/4K3 w - E6",              // and so is one that is no square
    "4k3/pppppppp/p7/8/8/8/8/4K3 w - -",         // nine pawns, ten men
    "4k3/8/8/8/8/8/8/4K3/pppp w - -",            // a slash after the first rank ends the placement
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2",
    "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1 moves",
    "4k3/8/8/8/8/8/4r3/4K3 w - -",               // the side to move in check
    "4k3/4p3/8/8/8/8/8/4R1K1 w - -",             // a blocked line
    "8/8/8/8/3k4/3P4/8/4K3 w - -",               // a pawn does not take straight ahead
};

// En-passant fields that name no double step that can have been played are
// ignored: the position stands, without the recorded double step.
const char* const kIgnoredEnPassant[] = {
    "4k3/8/8/8/8/8/8/4K3 w - e6",
    "4k3/8/8/4P3/8/8/8/4K3 w - e6",
    "4k3/8/4n3/4p3/8/8/8/4K3 w - e6",
    "4k3/4b3/8/4p3/8/8/8/4K3 w - e6",
    "4k3/8/8/8/4P3/4N3/8/4K3 b - e3",
    "4k3/8/8/8/4P3/8/4R3/4K3 b - e3",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
};

TEST(HardeningFen, ImpossibleEnPassantFieldIsIgnored) {
  InitBoardTestTables();
  for (const char* fen : kIgnoredEnPassant) {
    EXPECT_EQ(FenRefusal(fen), nullptr) << fen;
    SetPositionFromFen(fen);
    EXPECT_EQ(game_ply, 0) << fen;
  }
  SetPositionFromFen("4k3/8/8/3Pp3/8/8/8/4K3 w - e6");
  EXPECT_EQ(game_ply, 1);
  EXPECT_TRUE(IsLegalMove(MoveFromText("d5e6")));
}

TEST(HardeningFen, RefusalNamesTheFault) {
  InitBoardTestTables();
  for (const RefusedFen& c : kRefused) {
    const char* reason = FenRefusal(c.fen);
    ASSERT_NE(reason, nullptr) << c.fen;
    EXPECT_STREQ(reason, c.reason) << c.fen;
  }
  for (const char* fen : kAccepted) EXPECT_EQ(FenRefusal(fen), nullptr) << fen;
  EXPECT_STREQ(FenRefusal(""), "a side without exactly one king");
}

// A refused text leaves the record, the game and the last score as they were,
// and says why: on its own line at the console, on an "info string" line
// under UCI.
TEST(HardeningFen, RefusedTextKeepsThePosition) {
  InitBoardTestTables();
  const i32 savedMode = uci_mode;
  for (i32 mode : {0, 1}) {
    uci_mode = mode;
    for (const RefusedFen& c : kRefused) {
      SetPositionFromFen(START_FEN);
      make_move(MoveFromText("e2e4"), 1);
      ThreadBoard before;
      std::memcpy(&before, &thread_board, sizeof before);
      testing::internal::CaptureStdout();
      EXPECT_FALSE(SetPositionReported(c.fen)) << c.fen;
      const std::string out = testing::internal::GetCapturedStdout();
      EXPECT_EQ(out, std::string(mode ? "info string " : "") + "Illegal position: " + c.reason + "\n");
      EXPECT_EQ(std::memcmp(&before, &thread_board, sizeof before), 0) << c.fen;
      EXPECT_EQ(game_ply, 1) << c.fen;
    }
    for (const char* fen : kAccepted) {
      testing::internal::CaptureStdout();
      EXPECT_TRUE(SetPositionReported(fen)) << fen;
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << fen;
    }
  }
  uci_mode = savedMode;
}

// The board print of a placement ("*" marks a black man).
std::vector<std::string> BoardOf(const char* fen) {
  InitBoardTestTables();
  SetPositionFromFen(fen);
  std::vector<std::string> lines;
  for (i32 rank = 7; rank >= 0; rank--) {
    std::string line;
    for (i32 file = 0; file < 8; file++) {
      const i32 sq = file + 8 * rank;
      const u32 t = thread_board.PieceOn[sq];
      if (t == PIECE_NONE) {
        line += " .";
        continue;
      }
      line += (thread_board.ColourPieces[BLACK] & SquareBit(sq)) ? '*' : ' ';
      line += ".KNP?RBQ"[t];
    }
    lines.push_back(line);
  }
  return lines;
}

const char* const kBefore = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

TEST(HardeningFen, LoadfenAndPositionFenRefuseAndKeepTheBoard) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  const std::vector<std::string> before = BoardOf(kBefore);
  for (bool uci : {false, true}) {
    if (uci) {
      e.Send("uci");
      ASSERT_TRUE(e.ReadUntil("uciok"));
    }
    const std::string prefix = uci ? "info string " : "";
    for (const RefusedFen& c : kRefused) {
      for (const std::string& command : {"loadfen " + std::string(c.fen),
                                         "position fen " + std::string(c.fen),
                                         "position fen " + std::string(c.fen) + " moves e1e2"}) {
        e.Send(std::string("loadfen ") + kBefore);
        e.Send(command);
        EXPECT_EQ(Sync(e), std::vector<std::string>{prefix + "Illegal position: " + c.reason}) << command;
        EXPECT_EQ(Board(e), before) << command;
      }
    }
    for (const char* fen : kAccepted) {
      for (const std::string& command : {"loadfen " + std::string(fen), "position fen " + std::string(fen)}) {
        e.Send(std::string("loadfen ") + kBefore);
        e.Send(command);
        EXPECT_TRUE(Sync(e).empty()) << command;
        EXPECT_EQ(Board(e), BoardOf(fen)) << command;
      }
    }
  }
}

// Without FEN text the commands do nothing at all.
TEST(HardeningFen, CommandsWithoutTextChangeNothing) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  const std::vector<std::string> before = BoardOf(kBefore);
  for (const char* command : {"loadfen", "loadfen ", "loadfen    ", "position fen", "position fen ",
                              "position fen      ", "position", "position "}) {
    e.Send(std::string("position fen ") + kBefore);
    e.Send(command);
    EXPECT_TRUE(Sync(e).empty()) << "'" << command << "'";
    EXPECT_EQ(Board(e), before) << "'" << command << "'";
  }
}

TEST(HardeningPosition, MoveListStopsAtAMoveThatCannotBePlayed) {
  struct Case {
    const char* command;
    std::vector<std::string> played;  // from the start position
    const char* message;              // "" for none
  };
  const Case cases[] = {
      {"position startpos moves e2e4 e7e5 g1f3 zzzz b8c6", {"e2e4", "e7e5", "g1f3"},
       "info string illegal move: zzzz"},
      {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e1 b8c6 g1f6 d7d6", {"e2e4", "e7e5", "e1e2", "e8e7", "e2e1", "b8c6"},
       "info string illegal move: g1f6"},
      {"position startpos moves e2e4 e7e5 g1f3 b8c6 e7e8q", {"e2e4", "e7e5", "g1f3", "b8c6"},
       "info string illegal move: e7e8q"},
      // Blanks and a carriage return at the end of the line are no move.
      {"position startpos moves e2e4 e7e5   ", {"e2e4", "e7e5"}, ""},
      {"position startpos moves e2e4\r", {"e2e4"}, ""},
      {"position startpos moves", {}, ""},
  };
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const Case& c : cases) {
    e.Send(c.command);
    std::vector<std::string> expected;
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(Sync(e), expected) << c.command;
    // The engine searches the position it says it has.
    InitBoardTestTables();
    SetPositionFromFen(START_FEN);
    for (const std::string& m : c.played) make_move(MoveFromText(m.c_str()), 1);
    WritePositionText(0);
    const std::string fen = position_text;
    EXPECT_EQ(Board(e), BoardOf(fen.c_str())) << c.command;
    e.Send("go depth 2");
    std::vector<std::string> lines = LinesUntil(e, "bestmove");
    ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
    SetPositionFromFen(START_FEN);
    for (const std::string& m : c.played) make_move(MoveFromText(m.c_str()), 1);
    EXPECT_TRUE(IsLegalMove(MoveFromText(BestMoveOf(lines.back()).c_str()))) << c.command << ": " << lines.back();
  }
}

}  // namespace
