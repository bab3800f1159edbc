// Static evaluation of EPD files ("epdevl"), driven through pipes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/protocol_util.h"
#include "tests/test_util.h"
#include "tools/epd.h"

using namespace protocol_test;

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size();
    lines.push_back(text.substr(at, lf - at));
    at = lf + 1;
  }
  return lines;
}

// The score field of an output line: the text after its last ";".
std::string ScoreOf(const std::string& line) { return line.substr(line.rfind(';') + 1); }

class Epd : public ConsoleSession {};

TEST_F(Epd, EveryInputLineGivesOneOutputLine) {
  const std::string fen = "4k3/8/8/8/8/8/8/R3K3 b - -";
  const std::string longLine = fen + " c0 \"" + std::string(280, 'x') + "\";";
  ASSERT_GT(longLine.size(), 300u);
  const std::vector<std::string> input = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;",
      "",
      "# a comment line",
      "8/8/8/8/8/8/8/R3K3 w - -",         // no black king
      "4k3/8/8/8/8/8/8/P3K3 w - -",       // a pawn on the first rank
      longLine,
      fen + "\r",                          // written with a carriage return
      fen,                                 // the last line, without a line end
  };
  std::string file;
  for (size_t i = 0; i < input.size(); i++) file += input[i] + (i + 1 < input.size() ? "\n" : "");
  e.WriteFile("suite.epd", file);
  EXPECT_TRUE(Run("epdevl suite.epd").empty());
  const std::vector<std::string> out = SplitLines(e.ReadFile("out.epd"));
  ASSERT_EQ(out.size(), input.size()) << e.ReadFile("out.epd");
  const std::string none = EPD_NO_SCORE;
  for (size_t i : {1, 2, 3, 4}) EXPECT_EQ(out[i], input[i] + ";" + none);
  EXPECT_EQ(out[0].substr(0, input[0].size() + 1), input[0] + ";");
  EXPECT_GT(std::stoi(ScoreOf(out[0])), 0) << "white to move in the start position";
  // The long line is written whole and scored by its position fields.
  EXPECT_EQ(out[5].substr(0, longLine.size() + 1), longLine + ";");
  EXPECT_EQ(out[6], fen + ";" + ScoreOf(out[5]));
  EXPECT_EQ(out[7], fen + ";" + ScoreOf(out[5]));
  EXPECT_LT(std::stoi(ScoreOf(out[7])), -300) << "black is a rook down";
}

// Lines are bounded as input lines are: an over-long line is cut, not
// evaluated, and gives its output line with no score; the run goes on.
TEST_F(Epd, OverLongLinesAreCutAndNotEvaluated) {
  const std::string fen = "4k3/8/8/8/8/8/8/R3K3 b - -";
  const size_t bound = 65535;
  const std::vector<std::string> input = {
      fen,
      fen + " c0 \"" + std::string(bound, 'x') + "\";",  // a position with an over-long comment
      std::string(bound, 'y'),                        // exactly as long as the bound
      std::string(3 * bound, 'z') + "\r",
      fen,
      std::string(bound + 1, 'w'),                    // the last line, without a line end
  };
  std::string file;
  for (size_t i = 0; i < input.size(); i++) file += input[i] + (i + 1 < input.size() ? "\n" : "");
  e.WriteFile("long.epd", file);
  EXPECT_TRUE(Run("epdevl long.epd").empty());
  const std::vector<std::string> out = SplitLines(e.ReadFile("out.epd"));
  ASSERT_EQ(out.size(), input.size());
  const std::string none = std::string(";") + EPD_NO_SCORE;
  EXPECT_NE(ScoreOf(out[0]), EPD_NO_SCORE);
  EXPECT_EQ(out[1], input[1].substr(0, bound) + none);
  EXPECT_EQ(out[2], input[2] + none);
  EXPECT_EQ(out[3], input[3].substr(0, bound) + none);
  EXPECT_EQ(out[4], out[0]);
  EXPECT_EQ(out[5], input[5].substr(0, bound) + none);
}

// The line end, LF or CR LF, is not part of the line: a line as long as the
// bound is scored whatever its end. A CR that is not followed by LF is text.
TEST_F(Epd, TheLineEndDoesNotCountAgainstTheBound) {
  const std::string fen = "4k3/8/8/8/8/8/8/R3K3 b - -";
  const size_t bound = 65535;
  const std::string comment = " c0 \"";
  const std::string full = fen + comment + std::string(bound - fen.size() - comment.size() - 2, 'x') + "\";";
  ASSERT_EQ(full.size(), bound);
  struct Case {
    std::string line, end;
    bool scored;
  } cases[] = {
      {full, "\n", true},
      {full, "\r\n", true},
      {full, "\r", true},  // the last line: a CR at the end of the file ends it too
      {full + "\r ", "\n", false},
      {full.substr(0, bound - 1) + "\r", "\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line end " << c.end.size() << " bytes, length " << c.line.size());
    e.WriteFile("bound.epd", fen + "\n" + c.line + c.end);
    EXPECT_TRUE(Run("epdevl bound.epd").empty());
    const std::vector<std::string> out = SplitLines(e.ReadFile("out.epd"));
    ASSERT_EQ(out.size(), 2u);
    const std::string kept = c.line.substr(0, bound);
    ASSERT_EQ(out[1].substr(0, kept.size()), kept);
    EXPECT_EQ(ScoreOf(out[1]) == EPD_NO_SCORE, !c.scored);
    if (c.scored) {
      EXPECT_EQ(ScoreOf(out[1]), ScoreOf(out[0]));
    }
  }
}

// The same scores for the colour-mirrored positions, whatever side is to move.
TEST_F(Epd, MirroredPositionsScoreTheSame) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
      "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - - 0 10",
      "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 7 12",
      "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 b - - 0 13",
      "2r3k1/5ppp/p3p3/1p1pP3/3P1P2/1P3K2/P5PP/2R5 w - - 0 30",
      "r4rk1/1b3ppp/pq2pn2/1p6/3N4/P1Q1P3/1P1BBPPP/R4RK1 w - - 0 17",
      "3r2k1/p4ppp/1p6/2p5/2P1n3/1P2B3/P4PPP/3R2K1 b - - 0 25",
      "8/5pk1/6p1/3P4/4K3/8/6PP/8 w - - 0 40",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
      "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - - 0 7",
  };
  std::string original, mirrored;
  for (const char* fen : fens) {
    original += std::string(fen) + "\n";
    mirrored += MirrorFen(fen) + "\n";
  }
  e.WriteFile("original.epd", original);
  e.WriteFile("mirrored.epd", mirrored);
  EXPECT_TRUE(Run("epdevl original.epd").empty());
  const std::vector<std::string> a = SplitLines(e.ReadFile("out.epd"));
  EXPECT_TRUE(Run("epdevl mirrored.epd").empty());
  const std::vector<std::string> b = SplitLines(e.ReadFile("out.epd"));
  ASSERT_EQ(a.size(), std::size(fens));
  ASSERT_EQ(b.size(), std::size(fens));
  for (size_t i = 0; i < a.size(); i++) {
    EXPECT_NE(ScoreOf(a[i]), EPD_NO_SCORE) << a[i];
    EXPECT_EQ(ScoreOf(a[i]), ScoreOf(b[i])) << a[i] << " / " << b[i];
  }
}

TEST_F(Epd, AnInputThatCannotBeOpenedEmptiesTheOutput) {
  e.WriteFile("out.epd", "old scores\n");
  EXPECT_EQ(Run("epdevl missing.epd"), std::vector<std::string>{"Error opening file missing.epd..."});
  EXPECT_TRUE(e.FileExists("out.epd"));
  EXPECT_EQ(e.ReadFile("out.epd"), "");
  EXPECT_EQ(Run("epdevl"), std::vector<std::string>{"Error opening file ..."});
  // Not a regular file: as if it were missing (it would never end).
  EXPECT_EQ(Run("epdevl /dev/zero"), std::vector<std::string>{"Error opening file /dev/zero..."});
}

// The file name is taken whole: a name longer than a command token is not
// cut into the name of another file, and one too long for the system is a
// missing file.
TEST_F(Epd, ALongNameIsTakenWholeOrNotAtAll) {
  e.WriteFile("t.epd", "4k3/8/8/8/8/8/8/R3K3 w - -\n");
  auto dots = [](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; i++) s += "./";
    return s;
  };
  struct Case {
    std::string name;
    bool scored;
  } cases[] = {
      {dots(253) + "t.epdXYZ", false},  // cut to its first 511 bytes it would be t.epd
      {dots(496) + "t.epd", true},
      {dots(2046) + "t.epd", false},    // 4097 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    e.WriteFile("out.epd", "old scores\n");
    const std::vector<std::string> printed = Run("epdevl " + c.name);
    if (c.scored) {
      EXPECT_TRUE(printed.empty());
      EXPECT_EQ(SplitLines(e.ReadFile("out.epd")).size(), 1u);
    } else {
      EXPECT_EQ(printed, std::vector<std::string>{"Error opening file " + c.name + "..."});
      EXPECT_EQ(e.ReadFile("out.epd"), "");
    }
  }
}

// Emptying the output first would destroy an input that is the output file,
// under whatever name it is given.
TEST_F(Epd, TheOutputFileIsRefusedAsInput) {
  namespace fs = std::filesystem;
  const std::string content = "4k3/8/8/8/8/8/8/R3K3 w - -;0\n";
  e.WriteFile("out.epd", content);
  const fs::path dir(e.Dir());
  fs::create_hard_link(dir / "out.epd", dir / "linked.epd");
  fs::create_symlink("out.epd", dir / "symbolic.epd");
  fs::create_directories(dir / "sub");
  for (const std::string name : {"out.epd", "./out.epd", "sub/../out.epd", "sub\\..\\out.epd", "linked.epd",
                                 "symbolic.epd", "OUT.EPD"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run("epdevl " + name),
              std::vector<std::string>{"Error: input file " + name + " is the output file out.epd..."});
    EXPECT_EQ(e.ReadFile("out.epd"), content);
  }
  // A copy is an input like any other.
  e.WriteFile("copy.epd", content);
  EXPECT_TRUE(Run("epdevl copy.epd").empty());
  EXPECT_EQ(SplitLines(e.ReadFile("out.epd")).size(), 1u);
}

}  // namespace
