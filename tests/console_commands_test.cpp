// Console information and development commands, driven through pipes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/protocol_util.h"
#include "tests/test_util.h"

using namespace protocol_test;

namespace {

// Adds nothing to ConsoleSession; it gives these tests their fixture name and the running session
// e.
class Console : public ConsoleSession {};

TEST_F(Console, HelpWaitsAtItsPauseAndTheLineTypedThereDoesNothing) {
  e.Send("help");
  // The first help page ends with the line that starts "nopost ". Its 22 lines are the title, a
  // rule, a blank line and the commands up to that one.
  std::vector<std::string> first = LinesUntil(e, "nopost ");
  ASSERT_TRUE(EndsWithPrefix(first, "nopost ")) << e.Transcript();
  ASSERT_EQ(first.size(), 22u);
  EXPECT_EQ(first[0], "Vornalith commands:");
  EXPECT_EQ(first[1], std::string(78, '-'));
  EXPECT_EQ(first[2], "");
  EXPECT_EQ(first[3], "analyze ................... Enters analyze mode");
  // An empty line, then the prompt without a line end: nothing more until a
  // line is typed.
  std::vector<std::string> waiting = LinesUntil(e, "perft ", 300);
  EXPECT_EQ(waiting, std::vector<std::string>{""});
  // brd is typed while the help waits, so it only releases the pause. The rest of the help follows
  // instead of a board.
  e.Send("brd");
  std::vector<std::string> second = LinesUntil(e, "white ");
  ASSERT_TRUE(EndsWithPrefix(second, "white ")) << e.Transcript();
  ASSERT_EQ(second.size(), 10u);
  EXPECT_EQ(second[0], "Press <enter> to continue....");
  EXPECT_EQ(second[1], "perft <d> ................. Tests the move generator/make_move with depth <d>");
  EXPECT_EQ(second[9], "white ..................... Sets white to move and engine side to black");
  EXPECT_EQ(Sync(e), std::vector<std::string>{""}) << "only the empty line that ends the help";
}

TEST_F(Console, PerftCountsFromALoadedPosition) {
  e.Send("loadfen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  std::vector<std::string> lines = Run("perft 2");
  ASSERT_EQ(lines.size(), 1u);
  // 2039 is the well-known depth-2 move count of this position.
  EXPECT_TRUE(StartsWith(lines[0], "total moves = 2039 time = ")) << lines[0];
  const std::string seconds = lines[0].substr(std::string("total moves = 2039 time = ").size());
  // The time has exactly two decimals: in "0.01" the point sits three characters from the end.
  EXPECT_EQ(seconds.find('.'), seconds.size() - 3) << seconds;  // two decimals
  // perft without a depth prints nothing.
  EXPECT_TRUE(Run("perft").empty());
  e.Send("new");
  // new goes back to the start position, whose 20 moves are counted at depth 1.
  EXPECT_TRUE(StartsWith(Run("perft 1").at(0), "total moves = 20 time = "));
}

TEST_F(Console, MovesListsTheLegalMovesWithScores) {
  std::vector<std::string> lines = Run("moves");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "-------------- Legal moves: ----------------");
  EXPECT_EQ(lines[1], "");
  // One ';' ends each of the 20 legal moves of the start position. Each move is written as a piece
  // letter, the squares and a score in brackets.
  EXPECT_EQ(std::count(lines[2].begin(), lines[2].end(), ';'), 20);
  EXPECT_NE(lines[2].find("Pe2e4 ("), std::string::npos);
  EXPECT_NE(lines[2].find("Ng1f3 ("), std::string::npos);
}

TEST_F(Console, BoardPrintAndCastlingFlags) {
  EXPECT_EQ(Board(e), kStartBoard);
  // The flags add one bit per castling right. These tests show White's rights as 1 and 2 and
  // Black's as 4 and 8. The king step e1e2 drops White's rights: 15−3=12.
  EXPECT_EQ(Run("mvd"), std::vector<std::string>{"castling flags = 15"});
  e.Send("force");
  e.Send("e2e4");
  e.Send("e7e5");
  e.Send("e1e2");
  EXPECT_EQ(Run("mvd"), std::vector<std::string>{"castling flags = 12"});
}

TEST_F(Console, EvaluationPrintInTheStartPosition) {
  std::vector<std::string> lines = Run("evl");
  const std::vector<std::string> prefixes = {
      "Heuristic = ",
      "PassedVector[BLACK] = 00000000 PassedVector[WHITE] = 00000000",
      "current_phase = ",
      "Material[WHITE] = 3900 thread_board.Material[BLACK] = 3900 EvaluateMaterial() = ",
      "ENDING(WHITE) = 0 ENDING(BLACK) = 0",
      "black_defects_k = ",
      "thread_eval_info.shelter_penalty[BLACK] = ",
      "thread_eval_info.danger[BLACK] = ",
      "Attacks[ChangeSide(thread_board.SideToMove)] = ",
      "Attacks[thread_board.SideToMove] = ",
      "Shelter[BLACK] = ",
      "Dng = "};
  // The number of lines is fixed, but each line is checked only by its prefix, because the values
  // after it are not pinned.
  ASSERT_EQ(lines.size(), prefixes.size());
  for (size_t i = 0; i < prefixes.size(); i++) EXPECT_TRUE(StartsWith(lines[i], prefixes[i])) << lines[i];
  // A bare-king ending: the side with the rook has its ending flag set by the
  // other side's lack of material.
  e.Send("loadfen 4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  lines = Run("evl");
  ASSERT_EQ(lines.size(), prefixes.size());
  EXPECT_EQ(lines[4], "ENDING(WHITE) = 1 ENDING(BLACK) = 1");
}

TEST_F(Console, BookAndTablebaseStatusWithoutFiles) {
  std::vector<std::string> lines = Run("bkm");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(StartsWith(lines[0], "Current nhash1 = ")) << lines[0];
  EXPECT_NE(lines[0].find(", nhash2 = "), std::string::npos);
  EXPECT_EQ(lines[1], "No book loaded...");
  // Without files, the tablebase status shows its default path.
  EXPECT_EQ(Run("egtbstat"), (std::vector<std::string>{"UseEGTB = TRUE", "tb_path = c:\\tablebases\\",
                                                        "No EGTB files found"}));
}

TEST_F(Console, BoardEditor) {
  // After "#" only the placed pieces remain. "c" switches the colour being placed, a piece is
  // given as a letter plus a square, and "." ends the editor, which prints nothing. Black pieces
  // print with a '*' mark. With only the a1 rook and the king on e1, the flags are 2.
  EXPECT_TRUE(Run("edit\n#\nc\nKe8\nc\nKe1\nRa1\n.").empty());
  EXPECT_EQ(Board(e), (std::vector<std::string>{" . . . .*K . . .", " . . . . . . . .", " . . . . . . . .",
                                                " . . . . . . . .", " . . . . . . . .", " . . . . . . . .",
                                                " . . . . . . . .", " R . . . K . . ."}));
  EXPECT_EQ(Run("mvd"), std::vector<std::string>{"castling flags = 2"});
  // Rooks added on the other corners give all rights; x empties a square.
  EXPECT_TRUE(Run("edit\nRh1\nc\nRa8\nRh8\nxa8\n.").empty());
  // Rh1 adds 1, and of Black's corners only h8 keeps its rook, which adds 4: 1+2+4=7.
  EXPECT_EQ(Run("mvd"), std::vector<std::string>{"castling flags = 7"});
  // z and Pe9 are each refused with one Error line.
  EXPECT_EQ(Run("edit\nz\nPe9\n."), (std::vector<std::string>{"Error", "Error"}));
  // The edited position is a consistent one: the engine can search it.
  e.Send("sd 2");
  e.Send("white");
  e.Send("easy");
  e.Send("go");
  EXPECT_TRUE(EndsWithPrefix(LinesUntil(e, "move "), "move ")) << e.Transcript();
}

TEST_F(Console, EpdEvaluationWritesOutEpd) {
  e.WriteFile("positions.epd",
              "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;\n"
              "4k3/8/8/8/8/8/8/R3K3 b - -\n"
              "8/8/8/8/8/8/8/R3K3 w - -\n"  // no black king: not evaluated
              "last line without its end");
  // epdevl writes its results to out.epd in the working directory and prints nothing.
  EXPECT_TRUE(Run("epdevl positions.epd").empty());
  const std::string out = e.ReadFile("out.epd");
  std::vector<std::string> lines;
  // The output is split on line ends, and the last piece is taken up to the end, so a trailing
  // line end adds no empty line.
  for (size_t at = 0; at < out.size();) {
    const size_t lf = out.find('\n', at);
    lines.push_back(out.substr(at, lf - at));
    at = lf == std::string::npos ? out.size() : lf + 1;
  }
  ASSERT_EQ(lines.size(), 4u) << out;
  // Each line is copied as read and followed by ';' and a result; this first line already ended in
  // ';'.
  EXPECT_TRUE(StartsWith(lines[0], "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;;")) << lines[0];
  // A leading '-' marks a negative score: Black is to move with a lone king against rook and king.
  EXPECT_TRUE(StartsWith(lines[1], "4k3/8/8/8/8/8/8/R3K3 b - -;-")) << lines[1] << " (black is lost)";
  EXPECT_EQ(lines[2], "8/8/8/8/8/8/8/R3K3 w - -;none");
  // A last line without its line end is still read and given a result.
  EXPECT_EQ(lines[3], "last line without its end;none");
}

TEST_F(Console, ToolsWithoutTheirFilesEndAndLeaveFilesAlone) {
  e.WriteFile("out.epd", "keep me\n");
  e.WriteFile("tune.log", "old log\n");
  EXPECT_EQ(Run("epdevl missing.epd"), std::vector<std::string>{"Error opening file missing.epd..."});
  EXPECT_EQ(Run("epdevl"), std::vector<std::string>{"Error opening file ..."});
  // pgneval, selftest and tunenew read fixed Windows-style paths, none of which exist here.
  EXPECT_EQ(Run("pgneval"), std::vector<std::string>{"Error opening file c:\\work\\source.pgn..."});
  EXPECT_EQ(Run("selftest"),
            std::vector<std::string>{"Error opening file c:\\work\\chess\\vornalith\\release\\source.pgn..."});
  EXPECT_EQ(Run("tunenew"),
            std::vector<std::string>{"Error opening file c:\\work\\chess\\vornalith\\release\\source.pgn..."});
  EXPECT_EQ(e.ReadFile("out.epd"), "") << "emptied by the failed epdevl";
  EXPECT_EQ(e.ReadFile("tune.log"), "old log\n");
  // clean prints nothing either.
  EXPECT_TRUE(Run("clean").empty());
  EXPECT_EQ(Run("reload"), std::vector<std::string>{"Error loading values.txt"});
}

// The game file of "pgneval" sits at a Windows-style path, read relative to
// the working directory here.
TEST_F(Console, PgnEvalPlaysThroughTheGames) {
  // A directory named "c:" under the session directory lets the Windows-style path resolve as a
  // relative one.
  std::filesystem::create_directories(std::filesystem::path(e.Dir()) / "c:" / "work");
  // The first game has a nested comment, a bracketed variation and castling. The second game
  // starts from a FEN set-up.
  e.WriteFile("c:/work/source.pgn",
              "[Event \"one\"]\n[Result \"1-0\"]\n\n1. e4 {a comment {nested}} e5 2. Nf3 (2. f4 exf4) Nc6 "
              "3. Bb5 a6 4. O-O 1-0\n\n"
              "[Event \"two\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 Kd7 2. Ke2 *\n");
  EXPECT_TRUE(Run("pgneval").empty());
  // The board holds the last game's final position.
  EXPECT_EQ(Board(e), (std::vector<std::string>{" . . . . . . . .", " . . .*K . . . .", " . . . . . . . .",
                                                " . . . . . . . .", " . . . . P . . .", " . . . . . . . .",
                                                " . . . . K . . .", " . . . . . . . ."}));
  // A game whose set-up has no white king is refused: its moves are not played
  // (the board stays at the new game that starts each game).
  e.WriteFile("c:/work/source.pgn", "[Event \"three\"]\n[FEN \"4k3/8/8/8/8/8/4P3/8 w - - 0 1\"]\n\n1. e4 *\n");
  std::vector<std::string> refused = Run("pgneval");
  ASSERT_FALSE(refused.empty());
  EXPECT_TRUE(StartsWith(refused.back(), "Illegal position: ")) << refused.back();
  // Row 6 of the print is rank 2, where the start pawns show the new game's board was kept.
  EXPECT_EQ(Board(e)[6], " P P P P P P P P");
  // A move token too long for the parser gives the error line, and the engine then exits with
  // status 2.
  e.WriteFile("c:/work/source.pgn", "[Event \"bad\"]\n\n1. Nbd7xe5c3d4g6h7 *\n");
  e.Send("pgneval");
  std::vector<std::string> lines = LinesUntil(e, "Error parsing move");
  ASSERT_TRUE(EndsWithPrefix(lines, "Error parsing move (move too long): ")) << e.Transcript();
  EXPECT_EQ(e.WaitExit(), 2);
}

}  // namespace

namespace {

// A colour-mirrored position, seen from its own side to move, must get the same total. The last
// FEN adds an en passant square to what is mirrored.
TEST_F(Console, EvaluationPrintIsTheSameForTheColourMirroredPosition) {
  const char* const fens[] = {
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10",
      "2r3k1/5ppp/p3p3/1p1pP3/3P1P2/1P3K2/P5PP/2R5 w - - 0 30",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    e.Send(std::string("loadfen ") + fen);
    const std::vector<std::string> original = Run("evl");
    e.Send("loadfen " + MirrorFen(fen));
    const std::vector<std::string> mirrored = Run("evl");
    ASSERT_FALSE(original.empty());
    ASSERT_FALSE(mirrored.empty());
    // The first line holds the total from the side to move's view.
    EXPECT_TRUE(StartsWith(original[0], "Heuristic = ")) << original[0];
    EXPECT_EQ(original[0], mirrored[0]);
  }
}

}  // namespace
