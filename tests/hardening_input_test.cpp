// Input the buffers cannot hold, long games and signals, driven through pipes.
// Run against the sanitizer build, these tests also show that nothing is
// written or read past a buffer.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/text.h"
#include "tests/protocol_util.h"
#include "tests/test_util.h"

using namespace protocol_test;

namespace {

// Whether move text is a legal move after the moves from the start position.
bool IsLegalAfter(const std::vector<std::string>& moves, const std::string& text) {
  InitBoardTestTables();
  SetPositionFromFen(START_FEN);
  for (const std::string& m : moves) {
    const u32 move = MoveFromText(m.c_str());
    if (!IsLegalMove(move)) return false;
    make_move(move, 1);
  }
  return text.size() >= 4 && IsMoveText(text.c_str()) && IsLegalMove(MoveFromText(text.c_str()));
}

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += " " + w;
  return s;
}

TEST(HardeningInput, LinesBeyondTheBuffersAreDroppedOrCut) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  std::string manyTokens;  // 5000 tokens: longer than a line can be
  for (int i = 0; i < 5000; i++) manyTokens += " e2e4";
  std::string tokenLimit;  // fits in a line, but has more tokens than the tokenizer keeps
  for (int i = 0; i < 2300; i++) tokenLimit += "z ";
  const std::string longToken(600, 'x');
  const std::vector<std::string> lines = {
      std::string(100 * 1024, 'x'),
      "position startpos moves" + manyTokens,
      tokenLimit,
      "position startpos moves " + longToken + " " + longToken,
      "position fen " + longToken + " w - - 0 1",
      "setoption name " + longToken + " value 1",
      "setoption name Hash value " + longToken,
      "loadfen " + longToken,
      "perft " + longToken,
      "time " + longToken,
      "level " + longToken + " " + longToken + ":" + longToken,
  };
  for (const std::string& line : lines) {
    e.Send(line);
    Sync(e);
    ASSERT_TRUE(e.Running()) << line.substr(0, 80);
  }
  EXPECT_EQ(Board(e), kStartBoard);
  // Searches: a depth without its value, more search moves than are kept.
  for (const std::string& line : {"go" + std::string(2300, ' ') + "depth",
                                  "go depth 1 searchmoves" + manyTokens.substr(0, 4000)}) {
    e.Send("position startpos");
    e.Send(line);
    std::vector<std::string> out = LinesUntil(e, "bestmove");
    ASSERT_TRUE(EndsWithPrefix(out, "bestmove")) << line.substr(0, 80);
    EXPECT_TRUE(IsLegalAfter({}, BestMoveOf(out.back()))) << out.back();
  }
  // A book name longer than every buffer on its way is cut, not overrun.
  e.Send("setoption name OpeningsBook value " + std::string(4000, 'b'));
  std::vector<std::string> out = Sync(e);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(StartsWith(out[0], "Error opening \"bbbb")) << out[0].substr(0, 80);
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST(HardeningInput, AGameOf600PliesIsPlayedAndSearched) {
  static_assert(GAME_PLY_LIMIT >= 601, "the game history holds a game of 600 plies and more");
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // Knights out and back: repetitions are no reason to refuse moves. The
  // last move shows that every move before it was played.
  std::vector<std::string> moves;
  for (int i = 0; i < 150; i++)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) moves.push_back(m);
  moves.push_back("e2e4");
  e.Send("position startpos moves" + Joined(moves));
  EXPECT_TRUE(Sync(e).empty());
  std::vector<std::string> afterE4 = kStartBoard;
  afterE4[4] = " . . . . P . . .";
  afterE4[6] = " P P P P . P P P";
  EXPECT_EQ(Board(e), afterE4);
  e.Send("go depth 2");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  EXPECT_TRUE(IsLegalAfter({"e2e4"}, BestMoveOf(lines.back()))) << lines.back();
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

// Starts the engine through a script that records its process id, so that
// the test can send it signals.
std::string StartWithPid(E2eEngine& e, const std::string& engine) {
  const std::string script = e.Dir() + "/engine.sh";
  e.WriteFile("engine.sh", "#!/bin/sh\necho $$ > engine.pid\nexec '" + engine + "'\n");
  chmod(script.c_str(), 0755);
  return script;
}

TEST(HardeningSignals, SigintOverAPipeDoesNotEndTheEngine) {
  E2eEngine e;
  ASSERT_TRUE(e.Start(StartWithPid(e, VORN_ENGINE_X64)));
  ASSERT_TRUE(e.ReadUntil(kStartupEnd));
  const pid_t pid = pid_t(std::atoi(e.ReadFile("engine.pid").c_str()));
  ASSERT_GT(pid, 0);
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  EXPECT_TRUE(Sync(e).empty());
  // Also while it searches.
  e.Send("position startpos");
  e.Send("go infinite");
  ASSERT_TRUE(e.ReadUntil("info depth"));
  ASSERT_EQ(kill(pid, SIGINT), 0);
  e.Send("stop");
  std::vector<std::string> lines = LinesUntil(e, "bestmove");
  ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
  EXPECT_TRUE(IsLegalAfter({}, BestMoveOf(lines.back())));
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

// The engine with its output going to a pipe nobody reads any more: every
// write fails, but the engine still ends through its quit line.
TEST(HardeningSignals, ClosedOutputDoesNotEndTheEngine) {
  E2eEngine place;  // its working directory only
  place.WriteFile("input.txt", "uci\nisready\nposition startpos\ngo depth 2\nisready\nquit\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);  // nobody will read
  const std::string input = place.Dir() + "/input.txt";
  const std::string engine = VORN_ENGINE_X64;
  const pid_t pid = fork();
  if (pid == 0) {
    // The test ignores SIGPIPE, and a child inherits that: undo it, so that
    // only the engine's own setting counts.
    signal(SIGPIPE, SIG_DFL);
    const int in = open(input.c_str(), O_RDONLY);
    if (in < 0 || dup2(in, 0) < 0 || dup2(out[1], 1) < 0 || chdir(place.Dir().c_str()) != 0) _exit(127);
    execl(engine.c_str(), engine.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
