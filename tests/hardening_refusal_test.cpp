// After a refused position the engine answers no move: the board still holds
// the previous position, which the interface no longer means. The board
// editor refuses what the FEN reader refuses. An en-passant field that names
// no possible double step is ignored, not refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

const std::string kNoMove = "No move: the last position was refused";

// Lines of a UCI "go depth 1" up to and including its bestmove.
std::vector<std::string> GoDepthOne(E2eEngine& e) {
  e.Send("go depth 1");
  return LinesUntil(e, "bestmove");
}

struct UciRefusal {
  const char* position;  // the refused command
  const char* message;   // its info string
};

const UciRefusal kUciRefusals[] = {
    // The side to move could take the king (a release build used to crash here).
    {"position fen 2Q1BB1N/1q3n1p/Q2NPqK1/2q5/4nq2/1R4b1/1q2q2k/8 b - - 0 1",
     "info string Illegal position: the side not to move is in check"},
    {"position fen 4k3/8/8/8/8/8/8/4K2r b - - 0 1 moves e8e7",
     "info string Illegal position: the side not to move is in check"},
    {"position fen 8/8/8/8/8/8/8/4K3 w - - 0 1", "info string Illegal position: a side without exactly one king"},
    {"position fen 4k3/8/8/8/8/8/8/P3K3 w - - 0 1", "info string Illegal position: a pawn on the first or last rank"},
};

TEST(HardeningRefusal, UciGoAfterARefusedPositionAnswersNoMove) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const UciRefusal& c : kUciRefusals) {
    SCOPED_TRACE(c.position);
    e.Send("position startpos moves e2e4");
    e.Send(c.position);
    EXPECT_EQ(Sync(e), std::vector<std::string>{c.message});
    // Every go until a position is accepted, whatever its limits.
    for (const char* go : {"go depth 1", "go wtime 1000 btime 1000", "go movetime 50"}) {
      e.Send(go);
      EXPECT_EQ(LinesUntil(e, "bestmove"), (std::vector<std::string>{"info string " + kNoMove, "bestmove 0000"}))
          << go;
    }
    // A go ponder answers no move only when asked to.
    e.Send("go ponder");
    EXPECT_EQ(Sync(e), std::vector<std::string>{"info string " + kNoMove});
    e.Send("stop");
    EXPECT_EQ(LinesUntil(e, "bestmove"), std::vector<std::string>{"bestmove 0000"});
  }
  // An accepted position ends the refusal.
  for (const char* accepted : {"position startpos", "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1"}) {
    e.Send(kUciRefusals[0].position);
    e.Send(accepted);
    const std::vector<std::string> lines = GoDepthOne(e);
    ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
    EXPECT_NE(BestMoveOf(lines.back()), "0000") << accepted;
    EXPECT_EQ(CountPrefix(lines, "info string " + kNoMove), 0) << accepted;
  }
  EXPECT_TRUE(e.Running());
}

// The start position with an en-passant field that no double step can have
// left: the position stands, and white moves.
TEST(HardeningRefusal, ImpossibleEnPassantFieldIsIgnored) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
                          "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq d3 0 1"}) {
    SCOPED_TRACE(fen);
    e.Send("position startpos moves a2a3");
    e.Send(std::string("position fen ") + fen);
    EXPECT_TRUE(Sync(e).empty());
    const std::vector<std::string> lines = GoDepthOne(e);
    ASSERT_TRUE(EndsWithPrefix(lines, "bestmove")) << e.Transcript();
    const std::string best = BestMoveOf(lines.back());
    const char homeRank = std::string(fen).find(" w ") != std::string::npos ? '1' : '8';
    EXPECT_TRUE(best[1] == homeRank || best[1] == (homeRank == '1' ? '2' : '7')) << best;
  }
}

struct EditCase {
  const char* keys;     // what follows "edit", one item a line
  const char* message;  // "" when the placement is taken
};

// Editor input as xboard sends it: "#" clears, "c" switches colour, "." ends.
const EditCase kEdits[] = {
    {"#\n.", "Illegal position: a side without exactly one king"},
    {"#\nKe1\nPa1\nc\nKe8\n.", "Illegal position: a pawn on the first or last rank"},
    {"#\nKe1\nKe2\nc\nKe8\n.", "Illegal position: a side without exactly one king"},
    {"#\nKe1\nRe2\nc\nKe8\n.", "Illegal position: the side not to move is in check"},
    {"#\nKe1\nc\nKe8\nRe2\n.", ""},  // the side to move in check
    {"#\nKe1\nPe2\nc\nKe8\n.", ""},
};

TEST(HardeningRefusal, BoardEditorRefusesAndKeepsThePosition) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  for (const EditCase& c : kEdits) {
    SCOPED_TRACE(c.keys);
    e.Send("new");
    e.Send("force");
    e.Send("edit");
    e.Send(c.keys);
    const std::vector<std::string> out = Sync(e);
    if (*c.message == 0) {
      EXPECT_TRUE(out.empty());
      EXPECT_NE(Board(e), kStartBoard);
      continue;
    }
    EXPECT_EQ(out, std::vector<std::string>{c.message});
    EXPECT_EQ(Board(e), kStartBoard);
    // The engine does not play from a position the interface did not mean.
    e.Send("go");
    EXPECT_EQ(Sync(e), std::vector<std::string>{kNoMove});
    EXPECT_EQ(Board(e), kStartBoard);
  }
  // After "new" the engine plays again.
  e.Send("new");
  e.Send("sd 1");
  e.Send("go");
  const std::vector<std::string> lines = LinesUntil(e, "move ");
  EXPECT_TRUE(EndsWithPrefix(lines, "move ")) << e.Transcript();
}

// loadfen refuses as "position fen" does, and the console's go then plays nothing.
TEST(HardeningRefusal, ConsoleGoAfterARefusedLoadfen) {
  E2eEngine e;
  ASSERT_TRUE(StartEngine(e));
  e.Send("loadfen 2Q1BB1N/1q3n1p/Q2NPqK1/2q5/4nq2/1R4b1/1q2q2k/8 b - - 0 1");
  EXPECT_EQ(Sync(e), std::vector<std::string>{"Illegal position: the side not to move is in check"});
  e.Send("sd 1");
  e.Send("go");
  EXPECT_EQ(Sync(e), std::vector<std::string>{kNoMove});
  e.Send("loadfen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  e.Send("go");
  const std::vector<std::string> lines = LinesUntil(e, "move ");
  EXPECT_TRUE(EndsWithPrefix(lines, "move ")) << e.Transcript();
}

}  // namespace
