// The PGN reader and its evaluation statistics ("pgneval"), driven through
// pipes over games written by a real interface and over hand-made games.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/protocol_util.h"

using namespace protocol_test;

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The games of a PGN text, each with its tags.
std::vector<std::string> SplitGames(const std::string& pgn) {
  std::vector<std::string> games;
  size_t at = pgn.find("[Event ");
  while (at != std::string::npos) {
    const size_t next = pgn.find("\n[Event ", at);
    games.push_back(pgn.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return games;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, at)) parts.push_back(part);
  return parts;
}

// Checks one statistics row against its own position text and the game's
// result ("1-0", "0-1" or "1/2-1/2").
void CheckRow(const std::string& row, const std::string& result) {
  SCOPED_TRACE(row);
  const std::vector<std::string> f = Split(row, ';');
  ASSERT_EQ(f.size(), 32u);
  std::vector<int> v(33, 0);
  for (size_t i = 0; i < f.size(); i++)
    if (i != 18) v[i + 1] = std::atoi(f[i].c_str());
  const std::vector<std::string> text = Split(f[18], ' ');
  ASSERT_GE(text.size(), 2u);
  const bool blackToMove = text[1] == "b";
  EXPECT_EQ(v[30], blackToMove ? 1 : -1);
  const char winner = result == "1-0" ? 'w' : result == "0-1" ? 'b' : 0;
  EXPECT_EQ(v[6], winner == 0 ? 0 : (winner == text[1][0] ? 1 : 2));
  EXPECT_LE(std::abs(v[2]), 30000);
  EXPECT_EQ(v[4], v[2] - v[3] * v[5] / 6300);
  EXPECT_EQ(v[29], 0);
  EXPECT_EQ(v[31], 0);
  EXPECT_EQ(v[32], 0);
  // Men of the side to move (fields 7-12) and of the other side (13-18):
  // pawns, bishops on dark and on light squares, knights, rooks, queens.
  int counts[2][6] = {};
  int rank = 7, file = 0;
  for (char c : text[0]) {
    if (c == '/') {
      rank--, file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const bool black = c >= 'a';
      const int side = black == blackToMove ? 0 : 1;
      const bool dark = (file + rank) % 2 == 0;
      switch (c | 0x20) {
        case 'p': counts[side][0]++; break;
        case 'b': counts[side][dark ? 1 : 2]++; break;
        case 'n': counts[side][3]++; break;
        case 'r': counts[side][4]++; break;
        case 'q': counts[side][5]++; break;
      }
      file++;
    }
  }
  for (int side = 0; side < 2; side++)
    for (int k = 0; k < 6; k++) EXPECT_EQ(v[7 + 6 * side + k], counts[side][k]) << "field " << 7 + 6 * side + k;
}

class Pgn : public ::testing::Test {
 public:
  void SetUp() override {
    std::filesystem::create_directories(std::filesystem::path(e.Dir()) / "c:" / "work");
    ASSERT_TRUE(StartEngine(e));
  }
  // Output of "pgneval" over the given games.
  std::vector<std::string> PgnEval(const std::string& pgn) {
    e.WriteFile("c:/work/source.pgn", pgn);
    e.Send("pgneval");
    return Sync(e);
  }
  std::vector<std::string> Rows() { return Split(e.ReadFile("c:/work/my_eval.csv"), '\n'); }
  void ClearRows() { std::filesystem::remove(std::filesystem::path(e.Dir()) / "c:/work/my_eval.csv"); }
  // The board print of the position a FEN describes.
  std::vector<std::string> BoardOfFen(const std::string& fen) {
    e.Send("loadfen " + fen);
    return Board(e);
  }
  E2eEngine e;
};

std::string ResultOf(const std::string& game) {
  const size_t at = game.find("[Result \"");
  return at == std::string::npos ? "*" : game.substr(at + 9, game.find('"', at + 9) - at - 9);
}

// Plays every game, writes valid rows for each, and ends on the last game's
// final position (FEN given by Stockfish from the interface's own move log).
void CheckRealGames(Pgn& t, E2eEngine& e, const std::string& pgn, const std::string& finalFen,
                    const std::vector<std::set<int>>& plyLeftByGame) {
  const std::vector<std::string> out = t.PgnEval(pgn);
  EXPECT_TRUE(out.empty()) << e.Transcript();
  const std::vector<std::string> board = Board(e);
  EXPECT_EQ(board, t.BoardOfFen(finalFen));
  const size_t total = t.Rows().size();
  EXPECT_GT(total, 0u);
  // The rows of each game agree with its result; together they are the rows
  // of the whole file.
  const std::vector<std::string> games = SplitGames(pgn);
  size_t sum = 0;
  for (size_t g = 0; g < games.size(); g++) {
    SCOPED_TRACE("game " + std::to_string(g + 1));
    t.ClearRows();
    EXPECT_TRUE(t.PgnEval(games[g]).empty());
    const std::vector<std::string> rows = t.Rows();
    const std::string result = ResultOf(games[g]);
    if (result == "*") {
      EXPECT_TRUE(rows.empty());
    }
    std::set<int> plyLeft;
    for (const std::string& row : rows) {
      CheckRow(row, result);
      plyLeft.insert(std::atoi(row.c_str()));
    }
    if (g < plyLeftByGame.size() && !plyLeftByGame[g].empty()) {
      EXPECT_EQ(plyLeft, plyLeftByGame[g]);
    }
    sum += rows.size();
  }
  EXPECT_EQ(sum, total);
  // A rerun appends the same rows again.
  t.ClearRows();
  t.PgnEval(pgn);
  t.PgnEval(pgn);
  EXPECT_EQ(t.Rows().size(), 2 * total);
}

TEST_F(Pgn, GamesSavedByXboard) {
  // Four games between the engine and Fairy-Max, saved by xboard with the
  // engines' scores and the clocks in the comments; no PlyCount tags.
  CheckRealGames(*this, e, ReadFixture("xboard_games.pgn"), "8/8/8/4b3/8/8/4k2q/6K1 w - - 6 71", {});
}

TEST_F(Pgn, HandMadeGames) {
  // Game 1: comments (nested, after a move number, clock annotations),
  // variations (nested), glyphs, castling with zeros, a line of dashes; rows
  // after 18... Qxa8 and 23... Bxf6, each followed by a quiet move.
  // Game 2: unfinished ("*"): en passant and long castling, no rows.
  // Game 3: set up from move 23 with black to move; rows after the captures,
  // the en-passant capture and the underpromotion of plies 13 to 24.
  CheckRealGames(*this, e, ReadFixture("hand_games.pgn"), "8/4k2N/8/1P6/6r1/1K6/8/8 b - - 0 36",
                 {{48 - 36, 48 - 46}, {}, {26 - 13, 26 - 15, 26 - 18, 26 - 20, 26 - 22, 26 - 24}});
}

struct ReaderCase {
  const char* pgn;
  const char* fen;       // position after the file
  const char* message;   // expected message prefix, "" for none
  int messages;          // how many such messages
};

TEST_F(Pgn, ReaderPassesOverEverythingButMoves) {
  const ReaderCase cases[] = {
      // A tag without a value; the next tag is read.
      {"[Event]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e4 Kd7 *\n", "8/3k4/8/8/4P3/8/8/4K3 w - -", "", 0},
      // Comments and variations written right after a move or a number.
      {"[Event \"x\"]\n\n1.{c}e4{c}(1. d4)e5(1... c5 {c}) 2.Nf3 *\n",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -", "", 0},
      // Nested variations, glyphs and marks, a line of dashes.
      {"[Event \"x\"]\n\n1. e4 $1 (1. d4 (1. c4 c5) d5) e5!? $14\n--------\n2. Nf3!! Nc6?? 3. Bb5 ?! a6 *\n",
       "r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq -", "", 0},
      // Castling with zeros; the result 0-1 is passed over.
      {"[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. 0-0 Bc5 0-1\n",
       "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 w kq -", "", 0},
      // A game set up at move 23 keeps its first moves.
      {"[Event \"x\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 23\"]\n\n23... Kd7 24. e4 Ke6 *\n",
       "8/8/4k3/8/4P3/8/8/4K3 w - -", "", 0},
      // The pawn letter is no token character: Pe4 is read as a bare pawn
      // move, which all sixteen pawn moves match; the game's moves end there.
      {"[Event \"x\"]\n\n1. Pe4 e5 *\n", "", "Ambigous move: ...", 15},
      // An unknown move ends the game's moves; the next game is read.
      {"[Event \"x\"]\n\n1. e4 e5 2. Nf6 Nc6 *\n\n[Event \"y\"]\n\n1. d4 *\n",
       "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -", "Can't recognize: Nf6...", 1},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.pgn);
    const std::vector<std::string> out = PgnEval(c.pgn);
    EXPECT_EQ(CountPrefix(out, c.message[0] != 0 ? c.message : "\x01"), c.messages) << e.Transcript();
    if (c.message[0] == 0) {
      EXPECT_TRUE(out.empty()) << e.Transcript();
    }
    if (c.fen[0] != 0) {
      const std::vector<std::string> board = Board(e);
      EXPECT_EQ(board, BoardOfFen(c.fen));
    }
  }
  EXPECT_FALSE(e.FileExists("c:/work/my_eval.csv"));
}

// Rows come only from finished games, from game ply 12 on, in positions just
// after a capture or promotion whose next move is quiet.
TEST_F(Pgn, RowsOnlyWhereTheyQualify) {
  const char* const noRows[] = {
      // Captures before ply 12.
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. d4 Nf6 5. Nf3 Bf5 6. Bc4 e6 1-0\n",
      // A capture after ply 12 in a game without a result, with "*", and
      // followed by another capture.
      "[Event \"x\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. Bxf7+ Kxf7 "
      "9. Ng5+ *\n",
      "[Event \"x\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 "
      "8. Bxf7+ Kxf7 9. Ng5+ *\n",
      "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 "
      "8. Bxf7+ Kxf7 9. Nxe5+ dxe5 1-0\n",
  };
  for (const char* pgn : noRows) {
    SCOPED_TRACE(pgn);
    EXPECT_TRUE(PgnEval(pgn).empty()) << e.Transcript();
    EXPECT_FALSE(e.FileExists("c:/work/my_eval.csv"));
  }
  // The same game drawn, with a quiet move after the recapture: one row, with
  // its outcome 0 and the plies left to the end by PlyCount.
  EXPECT_TRUE(PgnEval("[Event \"x\"]\n[Result \"1/2-1/2\"]\n[PlyCount \"20\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 "
                      "4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. Bxf7+ Kxf7 9. h3 Re8 1/2-1/2\n")
                  .empty());
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  CheckRow(rows[0], "1/2-1/2");
  EXPECT_EQ(rows[0].substr(0, 2), "4;");
  EXPECT_NE(rows[0].find(";r1bq3r/2p1bkpp/p1np1n2/1p2p3/4P3/5N2/PPPP1PPP/RNBQR1K1 w - - ;"), std::string::npos);
}

// Lines of the progress report end with a carriage return only: the output
// up to "readyok" is split at both line ends.
std::vector<std::string> ReportLines(E2eEngine& e) {
  e.Send("isready");
  std::vector<std::string> lines;
  std::string line;
  while (e.ReadLine(line)) {
    for (const std::string& part : Split(line, '\r')) lines.push_back(part);
    if (line.size() >= 7 && line.compare(line.size() - 7, 7, "readyok") == 0) break;
  }
  return lines;
}

TEST_F(Pgn, ReportsEveryHundredGamesAndStopsAfter10100) {
  std::string pgn;
  for (int i = 0; i < 20000; i++) pgn += i < 10100 ? "[Event \"a\"]\n1. e4 *\n" : "[Event \"b\"]\n1. d4 *\n";
  e.WriteFile("c:/work/source.pgn", pgn);
  e.Send("pgneval");
  const std::vector<std::string> lines = ReportLines(e);
  ASSERT_EQ(lines.size(), 102u) << e.Transcript().substr(0, 2000);
  EXPECT_EQ(lines[0], "Processed 100 games, hit/game = 0.000...              ");
  EXPECT_EQ(lines[100].substr(0, 22), "Processed 10100 games,");
  EXPECT_EQ(lines[101], "readyok");
  // The board holds the last game read, not one of those after it.
  EXPECT_EQ(Board(e), BoardOfFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
}

}  // namespace
