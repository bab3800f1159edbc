// The engine under a real xboard: one short engine-against-engine game on a
// virtual display, judged from xboard's debug file and saved game. And no
// text the engine can print contains a phrase that xboard takes as a failed
// engine start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_harness.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// xboard (and WinBoard) refuse an engine whose output contains any of these,
// compared without regard to letter case.
const char* const kStartFailurePhrases[] = {"not found",       "No such file", "Permission denied",
                                            "can't alloc",     "unknown host", "No remote directory"};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The string literals of a source file (no escapes resolved; enough to find words).
std::vector<std::string> StringLiterals(const std::string& source) {
  std::vector<std::string> out;
  for (size_t i = 0; i < source.size(); i++) {
    if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (source[i] == '\'') {
      i = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
      if (i == std::string::npos) break;
    } else if (source[i] == '"') {
      std::string text;
      for (i++; i < source.size() && source[i] != '"'; i++) {
        if (source[i] == '\\' && i + 1 < source.size()) text += source[i++];
        text += source[i];
      }
      out.push_back(text);
    }
  }
  return out;
}

TEST(XboardStart, NoEngineTextLooksLikeAFailedStart) {
  const fs::path root = VORN_SOURCE_DIR;
  int files = 0;
  for (const char* dir : {"board", "eval", "search", "engine", "book", "tablebases", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      files++;
      for (const std::string& literal : StringLiterals(ReadText(entry.path())))
        for (const char* phrase : kStartFailurePhrases)
          EXPECT_EQ(Lower(literal).find(Lower(phrase)), std::string::npos)
              << entry.path().filename().string() << ": \"" << literal << "\"";
    }
  }
  EXPECT_GT(files, 50);
}

// The first program of that name found on the search path or in /usr/games.
std::string FindProgram(const std::string& name) {
  std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  path += ":/usr/games";
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    const fs::path candidate = fs::path(dir) / name;
    if (fs::exists(candidate)) return candidate.string();
  }
  return "";
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Engine against engine, four seconds a side, adjudicated as a draw after ten
// moves at the latest. The first engine gets xboard's default protocol start
// (protover 2, then the wait for features that never come); the second is
// declared protocol 1 to spare a second wait.
TEST(XboardGame, ShortGameStartsAndEndsNormally) {
  const std::string xboard = FindProgram("xboard"), xvfbRun = FindProgram("xvfb-run");
  ASSERT_FALSE(xboard.empty()) << "xboard is missing (scripts/test.sh installs it)";
  ASSERT_FALSE(xvfbRun.empty()) << "xvfb-run is missing (scripts/test.sh installs package xvfb)";
  TempDir dir("vornalith-xboard");
  ASSERT_FALSE(dir.path.empty());
  const fs::path first = dir.File("first"), second = dir.File("second");
  fs::create_directory(first);
  fs::create_directory(second);
  const fs::path debug = dir.File("xboard.debug"), pgn = dir.File("game.pgn"), log = dir.File("xboard.out");
  const std::string engine = fs::absolute(VORN_ENGINE_X64).string();
  const std::string command =
      "cd " + Quote(dir.path) + " && timeout -k 5 150 " + Quote(xvfbRun) + " -a " + Quote(xboard) +
      " -fcp " + Quote(engine) + " -fd " + Quote(first.string()) + " -scp " + Quote(engine) + " -sd " +
      Quote(second.string()) +
      " -secondProtocolVersion 1 -matchGames 1 -tc 0:04 -inc 0 -ponderNextMove false -adjudicateDrawMoves 10"
      " -xexit -popupExitMessage false -debug -nameOfDebugFile " +
      Quote(debug.string()) + " -saveGameFile " + Quote(pgn.string()) + " > " + Quote(log.string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string debugText = ReadText(debug), game = ReadText(pgn);
  SCOPED_TRACE("xboard output:\n" + ReadText(log) + "\nsaved game:\n" + game);
  EXPECT_EQ(status, 0);

  // Both engines started and were taken: no failed start, and both played.
  EXPECT_EQ(debugText.find("Failed to start"), std::string::npos);
  EXPECT_NE(debugText.find("<first : No EGTB files found"), std::string::npos);
  EXPECT_NE(debugText.find("<second: No EGTB files found"), std::string::npos);
  EXPECT_NE(debugText.find("<first : move "), std::string::npos);
  EXPECT_NE(debugText.find("<second: move "), std::string::npos);
  // The game ended normally and was saved with a result and its moves.
  EXPECT_NE(debugText.find("GameEnds("), std::string::npos);
  EXPECT_NE(debugText.find(">first : quit"), std::string::npos);
  EXPECT_NE(game.find("[White \"Vornalith"), std::string::npos);
  EXPECT_TRUE(game.find("[Result \"1/2-1/2\"]") != std::string::npos ||
              game.find("[Result \"1-0\"]") != std::string::npos ||
              game.find("[Result \"0-1\"]") != std::string::npos);
  EXPECT_NE(game.find("1. "), std::string::npos);
  EXPECT_NE(game.find("2. "), std::string::npos) << "at least two moves were played";
  // No engine move was refused, no engine claimed a false result.
  EXPECT_EQ(debugText.find("Illegal move"), std::string::npos);
  EXPECT_EQ(Lower(debugText).find("false claim"), std::string::npos);
  EXPECT_EQ(Lower(game).find("illegal"), std::string::npos);
}

}  // namespace
