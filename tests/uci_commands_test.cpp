// UCI commands other than "go", driven through pipes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/makemove.h"
#include "engine/input.h"
#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

// The full reply to "uci", in order. Only the Aggressivity and Defensivity defaults vary, so each
// test passes the values it expects, for example UciReply(150, 40) for the ini file test.
std::vector<std::string> UciReply(int aggressivity, int defensivity) {
  return {"id name Vornalith 1.70",
          "id author Vellamund",
          "option name Hash type spin min 0 max 1024 default 10",
          "option name PawnHash type spin min 0 max 1024 default 7",
          "option name NalimovPath type string default c:\\tablebases\\",
          "option name OpeningsBook type string default .\\book.vnl",
          "option name OwnBook type check default true",
          "option name NalimovCache type spin min 1 max 128 default 1",
          "option name MultiPV type spin min 1 max 1024 default 1",
          "option name Aggressivity type spin min 0 max 300 default " + std::to_string(aggressivity),
          "option name Defensivity type spin min 0 max 300 default " + std::to_string(defensivity),
          "option name Clear Hash type button",
          "uciok"};
}

TEST(UciHandshake, ReplyIsTheThirteenLinesThenReadyok) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  // StartEngine leaves both personality defaults at 100. The Sync that follows must come back
  // empty, so nothing is printed between uciok and the sync answer.
  EXPECT_EQ(LinesUntil(e, "uciok"), UciReply(100, 100));
  EXPECT_TRUE(Sync(e).empty());
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST(UciHandshake, PersonalityDefaultsComeFromTheIniFile) {
  E2eEngine e;
  // The ini key Aggressivity sets the Aggressivity default and Cowardice sets the Defensivity
  // default, which gives 150 and 40 in the reply below.
  e.WriteFile("Vornalith.ini", "Aggressivity = 150\nCowardice = 40\nUseEGTB = off\n");
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  // With an ini file the engine prints a settings dump on start. Reading up to the "Pondering ="
  // line and the blank line after it keeps that dump out of the lines compared with the uci reply.
  ASSERT_TRUE(e.ReadUntil("Pondering ="));
  std::string blank;
  ASSERT_TRUE(e.ReadLine(blank));  // the dump ends with an empty line
  e.Send("uci");
  EXPECT_EQ(LinesUntil(e, "uciok"), UciReply(150, 40));
}

TEST(UciCommands, SilentCommandsPrintNothing) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // Every command here must print nothing, including an unknown option name and a setoption
  // without a value. The Sync after each command catches any stray line, and the streamed name
  // shows which command printed it.
  for (const char* line : {"ucinewgame", "setoption name Clear Hash", "setoption name OwnBook value false",
                           "setoption name Hash value 1", "setoption name PawnHash value 1",
                           "setoption name MultiPV value 1", "setoption name Aggressivity value 120",
                           "setoption name NoSuchOption value 3", "setoption name Hash", "debug on", "debug off",
                           "stop", "ponderhit", "position startpos"}) {
    e.Send(line);
    EXPECT_TRUE(Sync(e).empty()) << line;
  }
  // The new Aggressivity shows in the next identification.
  e.Send("uci");
  std::vector<std::string> lines = LinesUntil(e, "uciok");
  // CountPrefix demands exactly one Aggressivity line with the new default, so a duplicate option
  // line would also fail.
  EXPECT_EQ(CountPrefix(lines, "option name Aggressivity type spin min 0 max 300 default 120"), 1);
}

TEST(UciCommands, OpeningsBookOptionOpensTheNamedFile) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  // A trailing carriage return is not part of the file name.
  e.SendRaw("setoption name OpeningsBook value my book.vnl\r\n");
  std::vector<std::string> lines = Sync(e);
  // Exactly one line comes back. The quoted name keeps its inner space and drops the carriage
  // return.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Error opening \"my book.vnl\"!");
}

TEST(UciPosition, StartposAndFenWithMoves) {
  // Board rows run from rank 8 down to rank 1. A '*' before a letter marks a black piece and " ."
  // an empty square. messages holds the info lines expected before the sync answer.
  struct Case {
    const char* command;
    std::vector<std::string> board;
    std::vector<std::string> messages;
  };
  const std::vector<Case> cases = {
      {"position startpos moves e2e4 e7e5",
       {"*R*N*B*Q*K*B*N*R", "*P*P*P*P .*P*P*P", " . . . . . . . .", " . . . .*P . . .", " . . . . P . . .",
        " . . . . . . . .", " P P P P . P P P", " R N B Q K B N R"},
       {}},
      // The second e2e4 is illegal: the list stops there, and says so.
      {"position startpos moves e2e4 e2e4 g8f6",
       {"*R*N*B*Q*K*B*N*R", "*P*P*P*P*P*P*P*P", " . . . . . . . .", " . . . . . . . .", " . . . . P . . .",
        " . . . . . . . .", " P P P P . P P P", " R N B Q K B N R"},
       {"info string illegal move: e2e4"}},
      {"position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1 moves e2e4 e8d7 junk e1e2",
       {" . . . . . . . .", " . . .*K . . . .", " . . . . . . . .", " . . . . . . . .", " . . . . P . . .",
        " . . . . . . . .", " . . . . . . . .", " . . . . K . . ."},
       {"info string illegal move: junk"}},
      {"position startpos", kStartBoard, {}},
  };
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const Case& c : cases) {
    // Loading an unrelated position first shows that each command replaces the whole board.
    // Without it, the plain "position startpos" case could pass on a board left over from earlier.
    e.Send("position fen 8/8/8/8/8/8/8/K6k w - - 0 1");  // something else first
    e.Send(c.command);
    EXPECT_EQ(Sync(e), c.messages) << c.command;
    EXPECT_EQ(Board(e), c.board) << c.command;
  }
}

// A game of more than 10,000 plies (a line of some 50 KB) is taken whole and
// searched from its last position.
TEST(UciPosition, AGameOfTenThousandPliesIsTakenWhole) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  std::string line = "position startpos moves";
  // Each four-ply knight shuffle returns to the start position. After 2500 of them (10000 plies),
  // e2e4 leaves Black to move. Each repetition adds 20 bytes, so the line is 23 + 50000 + 5 =
  // 50028 bytes.
  for (int i = 0; i < 2500; i++) line += " g1f3 g8f6 f3g1 f6g8";
  line += " e2e4";
  ASSERT_GT(line.size(), 50000u);
  e.Send(line);
  EXPECT_TRUE(Sync(e).empty());
  // Row 4 counts down from rank 8, so it is rank 4, where the pawn landed.
  EXPECT_EQ(Board(e)[4], " . . . . P . . .");
  e.Send("go depth 1");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  // Black's move: from the seventh or eighth rank of the start position.
  const std::string best = BestMoveOf(lines.back());
  // best[1] is the rank digit of the from-square.
  EXPECT_TRUE(best[1] == '7' || best[1] == '8') << best;
}

// A position line longer than the input takes is dropped with a message, and
// the engine then answers no move rather than one of the previous position.
TEST(UciPosition, ALineLongerThanTheInputIsRefused) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // A valid earlier position makes the later "bestmove 0000" show that the refused line did not
  // fall back to this one.
  e.Send("position startpos moves e2e4");
  std::string line = "position startpos moves";
  while (line.size() < size_t(INPUT_BUFFER_SIZE) + 100) line += " g1f3 g8f6 f3g1 f6g8";
  e.Send(line);
  EXPECT_EQ(Sync(e), std::vector<std::string>{"info string Line longer than " +
                                              std::to_string(INPUT_BUFFER_SIZE - 1) + " bytes dropped"});
  e.Send("go depth 1");
  EXPECT_EQ(LinesUntil(e, "bestmove"),
            (std::vector<std::string>{"info string No move: the last position was refused", "bestmove 0000"}));
  // A valid position clears the refused state, so the next search answers a real move and the
  // process is still running.
  e.Send("position startpos moves e2e4");
  e.Send("go depth 1");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove"));
  EXPECT_NE(BestMoveOf(lines.back()), "0000");
  EXPECT_TRUE(e.Running());
}

}  // namespace
