// The xboard protocol and the console game commands, driven through pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

const char* const kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Legal moves (coordinate text) after the given moves from the start
// position, from the engine's own generator linked into the test.
std::vector<std::string> LegalMovesAfter(const std::vector<std::string>& moves) {
  static bool ready = false;
  if (!ready) {
    InitZobristKeys();
    InitBitMasks();
    InitAttackTables();
    ready = true;
  }
  SetPositionFromFen(kStartFen);
  for (const std::string& m : moves) make_move(MoveFromText(m.c_str()), 1);
  move_count = 0;
  GenerateLegalMoves(0);
  std::vector<std::string> out;
  char text[8];
  for (i32 i = 0; i < move_count; i++) out.push_back(MoveToText(text, move_list[i].move));
  move_count = 0;
  return out;
}

std::string MoveOfLine(const std::string& line) { return line.substr(5); }  // "move e7e5"

// A final thinking line: depth, score, time and nodes, then the moves.
bool IsThinkingLine(const std::string& line) {
  int numbers = 0;
  size_t i = 0;
  while (numbers < 4) {
    if (i < line.size() && line[i] == '-') i++;
    const size_t start = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) i++;
    if (i == start) return false;
    numbers++;
    if (numbers < 4 && (i >= line.size() || line[i] != ' ')) return false;
    i++;
  }
  return true;
}

class Xboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartEngine(e));
    e.Send("xboard");
    e.Send("new");
  }
  // Lines up to the engine's next "move" line.
  std::vector<std::string> UntilMove() {
    std::vector<std::string> lines = LinesUntil(e, "move ");
    EXPECT_TRUE(EndsWithPrefix(lines, "move ")) << e.Transcript();
    return lines;
  }
  E2eEngine e;
};

TEST_F(Xboard, MovesAreAnsweredThenForceUndoRemoveAndGo) {
  e.Send("easy");
  e.Send("level 40 5 0");
  e.Send("time 1000");
  e.Send("otim 1000");
  e.Send("e2e4");
  std::vector<std::string> lines = UntilMove();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(IsThinkingLine(lines[lines.size() - 2])) << lines[lines.size() - 2];
  const std::string reply = MoveOfLine(lines.back());
  const std::vector<std::string> legal = LegalMovesAfter({"e2e4"});
  EXPECT_NE(std::find(legal.begin(), legal.end(), reply), legal.end()) << reply;

  e.Send("force");
  e.Send("d2d4");
  EXPECT_TRUE(Sync(e).empty()) << "no answer in force mode";
  e.Send("undo");    // d2d4
  e.Send("remove");  // the reply and e2e4
  EXPECT_EQ(Board(e), kStartBoard);
  e.Send("undo");  // nothing left to take back
  EXPECT_EQ(Board(e), kStartBoard);

  e.Send("sd 2");
  e.Send("go");
  lines = UntilMove();
  const std::vector<std::string> whiteMoves = LegalMovesAfter({});
  EXPECT_NE(std::find(whiteMoves.begin(), whiteMoves.end(), MoveOfLine(lines.back())), whiteMoves.end());
}

TEST_F(Xboard, QuestionMarkMovesNow) {
  e.Send("easy");
  e.Send("sd 60");  // no clock: only "?" ends this search
  e.Send("e2e4");
  std::vector<std::string> early = LinesUntil(e, "move ", 300);
  EXPECT_EQ(CountPrefix(early, "move "), 0);
  e.Send("?");
  UntilMove();
}

TEST_F(Xboard, PonderHitThenPonderMiss) {
  e.Send("hard");
  e.Send("time 300");
  e.Send("otim 300");
  std::vector<std::string> game = {"e2e4"};
  e.Send("e2e4");
  std::vector<std::string> lines = UntilMove();
  game.push_back(MoveOfLine(lines.back()));
  lines = LinesUntil(e, "Hint: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "Hint: ")) << e.Transcript();
  const std::string hint = lines.back().substr(6);

  // The predicted move: a ponder hit, the engine answers from its ponder search.
  e.Send(hint);
  game.push_back(hint);
  lines = UntilMove();
  game.push_back(MoveOfLine(lines.back()));
  std::vector<std::string> legal = LegalMovesAfter(std::vector<std::string>(game.begin(), game.end() - 1));
  EXPECT_NE(std::find(legal.begin(), legal.end(), game.back()), legal.end()) << game.back();
  lines = LinesUntil(e, "Hint: ");
  ASSERT_TRUE(EndsWithPrefix(lines, "Hint: ")) << e.Transcript();
  const std::string hint2 = lines.back().substr(6);

  // Another legal move: a ponder miss, the engine answers that move.
  legal = LegalMovesAfter(game);
  std::string other;
  for (const std::string& m : legal)
    if (m != hint2) other = m;
  ASSERT_FALSE(other.empty());
  e.Send(other);
  game.push_back(other);
  lines = UntilMove();
  legal = LegalMovesAfter(game);
  EXPECT_NE(std::find(legal.begin(), legal.end(), MoveOfLine(lines.back())), legal.end()) << lines.back();
  e.Send("easy");
  e.Send("?");  // ends the pondering that followed
  e.Send("force");
  Sync(e);
}

TEST_F(Xboard, TakebacksWhilePonderingAreNotLost) {
  struct Case {
    const char* takeback;
    int pliesLeft;  // of the two played (e2e4 and the reply)
  };
  for (const Case& c : {Case{"undo", 1}, Case{"remove", 0}}) {
    SCOPED_TRACE(c.takeback);
    e.Send("new");
    e.Send("hard");
    e.Send("time 300");
    e.Send("e2e4");
    UntilMove();
    ASSERT_TRUE(EndsWithPrefix(LinesUntil(e, "Hint: "), "Hint: ")) << e.Transcript();
    e.Send(c.takeback);
    Sync(e);
    e.Send("easy");
    std::vector<std::string> board = Board(e);
    if (c.pliesLeft == 0) {
      EXPECT_EQ(board, kStartBoard);
    } else {
      std::vector<std::string> afterE4 = kStartBoard;
      afterE4[4] = " . . . . P . . .";
      afterE4[6] = " P P P P . P P P";
      EXPECT_EQ(board, afterE4);
    }
  }
}

TEST_F(Xboard, IllegalAndMalformedMoveLines) {
  e.Send("force");
  e.Send("a2a5");
  EXPECT_EQ(Sync(e), std::vector<std::string>{"Illegal move: a2a5"});
  e.Send("e2e9");  // not a move line: no keyword either
  EXPECT_TRUE(Sync(e).empty());
  EXPECT_EQ(Board(e), kStartBoard);
  e.Send("E2E4");  // letter case does not matter
  std::vector<std::string> afterE4 = kStartBoard;
  afterE4[4] = " . . . . P . . .";
  afterE4[6] = " P P P P . P P P";
  EXPECT_EQ(Board(e), afterE4);
}

TEST_F(Xboard, MovesBeyondTheGameHistoryAreRefused) {
  e.Send("force");
  std::string batch;
  static_assert(GAME_PLY_LIMIT % 4 == 0);
  for (int i = 0; i < GAME_PLY_LIMIT / 4; i++) batch += "g1f3\ng8f6\nf3g1\nf6g8\n";
  e.SendRaw(batch);
  EXPECT_TRUE(Sync(e).empty());
  e.Send("g1f3");
  EXPECT_EQ(Sync(e), std::vector<std::string>{"Illegal move: g1f3"});
  EXPECT_EQ(Board(e), kStartBoard);
  e.Send("remove");
  EXPECT_TRUE(Sync(e).empty());
  e.Send("f3g1");
  EXPECT_TRUE(Sync(e).empty()) << "room again after a takeback";
}

TEST_F(Xboard, SideToMoveCommandsDecideWhomTheEngineMovesFor) {
  e.Send("easy");
  e.Send("sd 1");
  e.Send("black");
  e.Send("go");
  std::vector<std::string> lines = UntilMove();
  const std::string m = MoveOfLine(lines.back());
  EXPECT_TRUE(m[1] == '7' || m[1] == '8') << m;
}

TEST_F(Xboard, DemoPlaysAGameToItsEndAndReturns) {
  e.Send("easy");
  e.Send("time 20");  // demo starts a new game, which resets the depth limit: a short clock
  e.Send("demo");
  // Lines that arrive during a search are not a barrier: the end of input is.
  // It does not stop a search with a clock, so the process ends only once
  // the demo has returned to the command loop.
  e.CloseInput();
  const std::string out = e.ReadAll();
  EXPECT_EQ(e.WaitExit(), 0);
  size_t moves = 0;
  for (size_t at = out.find("move "); at != std::string::npos; at = out.find("move ", at + 1)) moves++;
  EXPECT_GE(moves, 2u) << out;
}

// A line of one letter runs the first keyword that begins with it.
TEST_F(Xboard, SingleLetterLines) {
  struct Case {
    const char* line;
    std::vector<std::string> output;
  };
  const std::vector<Case> cases = {
      {"p", {"Error opening file c:\\work\\source.pgn..."}},
      {"s", {"Error opening file c:\\work\\chess\\vornalith\\release\\source.pgn..."}},
      {"t", {"Error opening file c:\\work\\chess\\vornalith\\release\\source.pgn..."}},
      {"r", {"Error loading values.txt"}},
      {"c", {}}, {"f", {}}, {"n", {}}, {"o", {}}, {"u", {}}, {"w", {}}, {"x", {}}, {"l", {}},
      {"j", {}}, {"k", {}}, {"v", {}}, {"y", {}}, {"z", {}},
  };
  for (const Case& c : cases) {
    e.Send(c.line);
    EXPECT_EQ(Sync(e), c.output) << "line: " << c.line;
  }
  EXPECT_EQ(Board(e), kStartBoard);

  e.Send("i");
  std::string line;
  ASSERT_TRUE(e.ReadLine(line));
  EXPECT_EQ(line, "readyok");

  e.Send("m");
  std::vector<std::string> moves = Sync(e);
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_EQ(moves[0], "-------------- Legal moves: ----------------");
  EXPECT_EQ(std::count(moves[2].begin(), moves[2].end(), ';'), 20) << moves[2];

  // h: the help waits at its pause; the line typed there does nothing else.
  e.Send("h");
  std::vector<std::string> help = LinesUntil(e, "nopost ");
  ASSERT_TRUE(EndsWithPrefix(help, "nopost ")) << e.Transcript();
  e.Send("quit");
  help = LinesUntil(e, "white ");
  ASSERT_TRUE(EndsWithPrefix(help, "white ")) << e.Transcript();
  ASSERT_TRUE(e.ReadLine(line));
  EXPECT_EQ(line, "");  // the help ends with an empty line
  EXPECT_TRUE(e.Running());

  // e: the editor reads up to "."; a: the analysis runs up to "exit";
  // g: the engine moves.
  e.Send("e");
  e.Send(".");
  EXPECT_TRUE(Sync(e).empty());
  e.Send("a");
  e.Send("exit");
  Sync(e);
  e.Send("easy");
  e.Send("sd 1");
  e.Send("g");
  EXPECT_TRUE(EndsWithPrefix(LinesUntil(e, "move "), "move ")) << e.Transcript();
}

}  // namespace
