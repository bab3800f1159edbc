// Weight tuning: "selftest" and "tunenew" driven through pipes, and the
// tuner's step in process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "eval/pst.h"
#include "eval/weights.h"
#include "tools/tune.h"
#include "search_fixture.h"
#include "tests/protocol_util.h"
#include "tools/pgn.h"
#include "tools/tune.h"

using namespace protocol_test;

namespace {

const std::string kTuningDir = "c:/work/chess/vornalith/release";

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/data/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The four games saved by xboard, repeated to more than a hundred games (the
// game that ends the file is not counted), so that the reader reports its
// hits per game once.
std::string HundredGames() {
  const std::string games = ReadFixture("xboard_games.pgn");
  std::string pgn;
  for (int i = 0; i < 26; i++) pgn += games + "\n";
  return pgn;
}

class Tune : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(std::filesystem::path(e.Dir()) / kTuningDir);
    ASSERT_TRUE(StartEngine(e));
  }
  E2eEngine e;
};

std::string Fixed3(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

// The progress line of a command's output (it ends with a carriage return).
std::string ReportOf(E2eEngine& e, const std::string& command) {
  e.Send(command);
  e.Send("isready");
  std::string line;
  EXPECT_TRUE(e.ReadLine(line)) << e.Transcript();
  return line.substr(0, line.find('\r'));
}

TEST_F(Tune, SelftestScoresTheSameTwiceAndWritesNoRows) {
  e.WriteFile(kTuningDir + "/source.pgn", HundredGames());
  std::filesystem::create_directories(std::filesystem::path(e.Dir()) / "c:/work");
  const std::string first = ReportOf(e, "selftest");
  double hitsPerGame = 0;
  ASSERT_EQ(std::sscanf(first.c_str(), "Processed 100 games, hit/game = %lf...", &hitsPerGame), 1) << first;
  EXPECT_EQ(first.substr(first.find('=') + 2), Fixed3(hitsPerGame) + "...              ");
  EXPECT_GT(hitsPerGame, 0.0);
  EXPECT_EQ(ReportOf(e, "selftest"), first);
  EXPECT_FALSE(e.FileExists("c:/work/my_eval.csv"));
  EXPECT_FALSE(e.FileExists("tune.log"));
}

TEST_F(Tune, NoTuningOnAFileWithoutAScoredPosition) {
  // Finished games, but no capture followed by a quiet move after ply 12.
  e.WriteFile(kTuningDir + "/source.pgn", "[Event \"x\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n");
  EXPECT_EQ(Sync(e), std::vector<std::string>{});
  e.Send("tunenew");
  EXPECT_EQ(Sync(e), std::vector<std::string>{"No qualifying position in file "
                                              "c:\\work\\chess\\vornalith\\release\\source.pgn..."});
  EXPECT_FALSE(e.FileExists("tune.log"));
}

// A short tuning ended by "quit": every tried value stays in its bound, the
// log holds the successes only, each one a better score than the last.
TEST_F(Tune, TunenewLogsImprovementsOnlyAndHonoursQuit) {
  e.WriteFile(kTuningDir + "/source.pgn", ReadFixture("xboard_games.pgn"));
  e.Send("tunenew");
  std::vector<std::string> lines;
  for (int tries = 0; tries < 40; tries++) ASSERT_TRUE(e.ReadUntil("Trying ", &lines)) << e.Transcript();
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
  std::vector<std::string> successes;
  int best = -1, trials = 0;
  std::string kept;
  for (const std::string& line : lines) {
    char name[64];
    int value = 0, score = 0;
    if (std::sscanf(line.c_str(), "Tuning %63s [%d], best score = %d", name, &value, &score) == 3) {
      if (best >= 0) {
        EXPECT_EQ(score, best) << "the best score is carried along";
      }
      best = score;
    } else if (std::sscanf(line.c_str(), "Trying %63s = %d", name, &value) == 2) {
      trials++;
      EXPECT_LE(std::abs(value), TUNE_WEIGHT_LIMIT) << line;
      kept = std::string(name) + " = " + std::to_string(value);
    } else if (std::sscanf(line.c_str(), "Success, score = %d", &score) == 1) {
      EXPECT_GT(score, best);
      best = score;
      successes.push_back(kept + " (" + std::to_string(score) + ")");
    } else if (std::sscanf(line.c_str(), "Fail, score = %d", &score) == 1) {
      EXPECT_LE(score, best);
    }
  }
  EXPECT_GE(trials, 40);
  std::string log;
  for (const std::string& s : successes) log += s + "\n";
  EXPECT_EQ(e.ReadFile("tune.log"), log);
}

// In process: the tuner's step keeps only improving values and leaves the
// derived tables and the evaluation as the kept weights give them.
TEST(TuneWeightStep, KeepsImprovementsAndRebuildsTheTables) {
  SavedGlobals saved;
  SaveEvalGlobals(saved);
  SaveSearchGlobals(saved);
  InitEvalTestState();
  search_test::ResetSearchTestState();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vorn_tune_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / kTuningDir);
  std::ofstream(dir / kTuningDir / "source.pgn") << ReadFixture("xboard_games.pgn");
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  std::srand(17);
  i32 best = ComputeTuningScore(TUNING_FILE);
  EXPECT_GT(best, 0);
  EXPECT_GT(pgn_positions, best);
  EXPECT_EQ(ComputeTuningScore(TUNING_FILE), best);
  const i32 entries[] = {0, 5, 40, 100, 128, 140, 150, 160};
  for (i32 i : entries) {
    const TunedWeightEntry& t = tune_weights[i];
    SCOPED_TRACE(t.name);
    const i32 before = *t.weight;
    const i32 score = TuneWeight(t.weight, t.name, best);
    EXPECT_GE(score, best);
    if (*t.weight != before) {
      EXPECT_GT(score, best) << "a kept change raised the score";
    }
    if (score == best) {
      EXPECT_EQ(*t.weight, before);
    }
    EXPECT_LE(std::abs(*t.weight), TUNE_WEIGHT_LIMIT);
    best = score;
    // The tables in use are those of the kept weights.
    const std::vector<i16> opening(pst_opening, pst_opening + PST_SIZE), endgame(pst_endgame, pst_endgame + PST_SIZE);
    const std::vector<i32> chained(chained_pawn_table, chained_pawn_table + 64);
    ExpandPieceSquareTables();
    BuildChainedPawnTable();
    EXPECT_EQ(opening, std::vector<i16>(pst_opening, pst_opening + PST_SIZE));
    EXPECT_EQ(endgame, std::vector<i16>(pst_endgame, pst_endgame + PST_SIZE));
    EXPECT_EQ(chained, std::vector<i32>(chained_pawn_table, chained_pawn_table + 64));
    EXPECT_EQ(ComputeTuningScore(TUNING_FILE), best);
  }
  // Given a best score below the real one, the first trial succeeds and is
  // logged; later trials on the same score fail, and the weight and the tables
  // go back to the successful value.
  {
    const TunedWeightEntry& t = tune_weights[30];
    const i32 before = *t.weight;
    EXPECT_EQ(TuneWeight(t.weight, t.name, best - 5), best);
    EXPECT_NE(*t.weight, before);
    std::ifstream logFile("tune.log");
    std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log, std::string(t.name) + " = " + std::to_string(*t.weight) + " (" + std::to_string(best) + ")\n");
    const std::vector<i16> opening(pst_opening, pst_opening + PST_SIZE), endgame(pst_endgame, pst_endgame + PST_SIZE);
    ExpandPieceSquareTables();
    EXPECT_EQ(opening, std::vector<i16>(pst_opening, pst_opening + PST_SIZE));
    EXPECT_EQ(endgame, std::vector<i16>(pst_endgame, pst_endgame + PST_SIZE));
  }
  // A weight next to the bound is never tried beyond it.
  i32* const w = tune_weights[0].weight;
  *w = TUNE_WEIGHT_LIMIT - 1;
  best = ComputeTuningScore(TUNING_FILE);
  for (int round = 0; round < 5; round++) {
    best = TuneWeight(w, tune_weights[0].name, best);
    EXPECT_LE(std::abs(*w), TUNE_WEIGHT_LIMIT);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "c:/work/my_eval.csv"));
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  ResetEvalWeights();
  ExpandPieceSquareTables();
  BuildChainedPawnTable();
}

}  // namespace
