// Real games against Stockfish over UCI, with clocks and an arbiter.
//
// Environment (scripts/match.sh sets them for the longer run):
//   VORN_MATCH_GAMES     games to play (default 2)
//   VORN_MATCH_CONTROLS  comma-separated controls "base+increment" in seconds
//                        (default "10+0,5+0.1": sudden death and increment)
//   VORN_MATCH_ELO       the opponent's UCI_Elo (default MATCH_DEFAULT_ELO)
//   VORN_MATCH_ENGINE    another engine in Vornalith's place (to try the runner)
//   VORN_MATCH_OPPONENT  another build of Vornalith as the opponent in place of
//                        Stockfish (which stays the arbiter); VORN_MATCH_ELO is
//                        then not used
//   VORN_MATCH_FIRST_GAME index of the first game of the schedule (default 0),
//                        to split one match over several runs
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/match_runner.h"

namespace {

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

// "10+0,5+0.1" -> {10000, 0}, {5000, 100}. Empty on a malformed list.
std::vector<MatchControl> ParseControls(const std::string& text) {
  std::vector<MatchControl> controls;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    double base = 0, inc = 0;
    char extra;
    if (std::sscanf(item.c_str(), "%lf+%lf%c", &base, &inc, &extra) != 2 || base <= 0 || inc < 0) return {};
    controls.push_back({int(base * 1000 + 0.5), int(inc * 1000 + 0.5)});
    start = end + 1;
  }
  return controls;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; c++) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (*c == '\0') break;
    } else {
      word += *c;
    }
  }
  return words;
}

// This test program doubles as a faulty engine: started with
// VORN_MATCH_FAKE_ENGINE set, it answers the handshake and then misbehaves on
// every "go" as the mode says, so that the runner's flags can be seen to fire.
//   illegal: "bestmove a1a1"; crash: exits with code 3; slow: answers after
//   FAKE_SLOW_MS; hang: never answers.
constexpr int FAKE_SLOW_MS = 600;

int RunFakeEngineIfAsked() {
  const char* mode = std::getenv("VORN_MATCH_FAKE_ENGINE");
  if (!mode) return 0;
  char line[8192];
  while (std::fgets(line, sizeof(line), stdin)) {
    if (std::strncmp(line, "uci", 3) == 0 && (line[3] == '\n' || line[3] == '\0')) {
      std::printf("id name Fake\nuciok\n");
    } else if (std::strncmp(line, "isready", 7) == 0) {
      std::printf("readyok\n");
    } else if (std::strncmp(line, "quit", 4) == 0) {
      break;
    } else if (std::strncmp(line, "go", 2) == 0) {
      if (std::strcmp(mode, "crash") == 0) _exit(3);
      if (std::strcmp(mode, "hang") == 0) {
        for (;;) pause();
      }
      if (std::strcmp(mode, "slow") == 0) usleep(FAKE_SLOW_MS * 1000);
      std::printf("bestmove %s\n", std::strcmp(mode, "illegal") == 0 ? "a1a1" : "a2a3");
    }
    std::fflush(stdout);
  }
  std::fflush(stdout);
  _exit(0);
}
const int fake_engine_ran = RunFakeEngineIfAsked();

}  // namespace

// The runner flags each kind of fault on the faulty side, and a crashed or
// hung engine is restarted for the next game.
TEST(Match, RunnerFlagsFaults) {
  (void)fake_engine_ran;
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "Stockfish not found (/usr/games/stockfish or on PATH)";
  struct Case {
    const char* mode;
    int games;
    MatchEnd end;
  };
  const Case cases[] = {
      {"illegal", 2, MATCH_END_ILLEGAL_MOVE},
      {"crash", 2, MATCH_END_CRASH},
      {"slow", 1, MATCH_END_TIME_LOSS},
      {"hang", 1, MATCH_END_CRASH},
  };
  for (const Case& c : cases) {
    MatchConfig config;
    config.engine_path = std::filesystem::read_symlink("/proc/self/exe").string();
    config.opponent_path = stockfish;
    config.games = c.games;
    config.controls = {{300, 0}};  // the fake is white in the first game and moves first
    config.print_games = false;
    MatchSummary summary;
    std::string why;
    setenv("VORN_MATCH_FAKE_ENGINE", c.mode, 1);
    bool ran = RunMatch(config, summary, &why);
    unsetenv("VORN_MATCH_FAKE_ENGINE");
    ASSERT_TRUE(ran) << c.mode << ": " << why;
    ASSERT_EQ(int(summary.records.size()), c.games) << c.mode;
    for (const MatchGame& g : summary.records) {
      EXPECT_EQ(g.end, c.end) << c.mode << ": " << MatchEndText(g.end) << " " << g.detail;
      EXPECT_EQ(g.result, g.vornalith_white ? -1 : 1) << c.mode;
    }
    EXPECT_EQ(summary.losses, c.games) << c.mode;
    EXPECT_EQ(summary.illegal_moves[0], c.end == MATCH_END_ILLEGAL_MOVE ? c.games : 0) << c.mode;
    EXPECT_EQ(summary.time_losses[0], c.end == MATCH_END_TIME_LOSS ? c.games : 0) << c.mode;
    EXPECT_EQ(summary.crashes[0], c.end == MATCH_END_CRASH ? c.games : 0) << c.mode;
    EXPECT_EQ(summary.illegal_moves[1] + summary.time_losses[1] + summary.crashes[1], 0) << c.mode;
  }
}

// The arbiter's rulings on short games from the start position.
TEST(Match, ArbiterAdjudicates) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "Stockfish not found (/usr/games/stockfish or on PATH)";
  struct Case {
    const char* name;
    const char* moves;
    MatchEnd end;
    int result;
  };
  const Case cases[] = {
      {"game goes on", "e2e4 e7e5 g1f3", MATCH_END_NONE, 0},
      {"fool's mate", "f2f3 e7e5 g2g4 d8h4", MATCH_END_CHECKMATE, -1},
      {"scholar's mate", "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", MATCH_END_CHECKMATE, 1},
      {"check is no mate", "e2e4 f7f6 d1h5", MATCH_END_NONE, 0},
      {"ten-move stalemate",
       "e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6",
       MATCH_END_STALEMATE, 0},
      // Knights out and back twice: the start position for the third time.
      {"threefold", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", MATCH_END_REPETITION, 0},
      {"twice is no repetition", "g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", MATCH_END_NONE, 0},
      // After e5 d5 the first position carries a capture en passant; the same
      // placement later without it is another position: twice is no threefold,
      // a third time is.
      {"en passant makes a position differ",
       "e2e4 g8f6 e4e5 d7d5 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 g8f6", MATCH_END_NONE, 0},
      {"after the en passant chance",
       "e2e4 g8f6 e4e5 d7d5 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1 g8f6", MATCH_END_REPETITION, 0},
      // The e5 pawn is pinned (Bg7, Kc3), so e5xd6 is no legal move and the
      // position after d7-d5 equals the later ones.
      {"pinned pawn gives no en passant",
       "e2e4 g7g6 e4e5 f8g7 d2d3 b8c6 e1d2 c6b8 d2c3 d7d5 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8",
       MATCH_END_REPETITION, 0},
      {"illegal move", "e2e4 e7e5 e1e3", MATCH_END_ILLEGAL_MOVE, 0},
  };
  for (const Case& c : cases) {
    int result = 99;
    std::string why;
    MatchEnd end = MatchJudgeMoves(stockfish, Words(c.moves), &result, &why);
    EXPECT_EQ(end, c.end) << c.name << ": " << MatchEndText(end) << " " << why;
    if (end == c.end && end != MATCH_END_ILLEGAL_MOVE) {
      EXPECT_EQ(result, c.result) << c.name;
    }
  }
}

// Every opening of the schedule is legal and leaves the game going.
TEST(Match, OpeningsAreLegal) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "Stockfish not found (/usr/games/stockfish or on PATH)";
  for (int i = 0; i < match_opening_count; i++) {
    int result = 99;
    std::string why;
    const MatchEnd end = MatchJudgeMoves(stockfish, Words(match_openings[i].moves), &result, &why);
    EXPECT_EQ(end, MATCH_END_NONE) << match_openings[i].name << ": " << MatchEndText(end) << " " << why;
  }
}

// Score and Elo of a few results: even, a known ratio, and the error margin
// shrinking with more games.
TEST(Match, EloFromResults) {
  EXPECT_NEAR(MatchEloOf(10, 0, 10).elo, 0.0, 1e-9);
  EXPECT_NEAR(MatchEloOf(0, 20, 0).elo, 0.0, 1e-9);
  EXPECT_NEAR(MatchEloOf(0, 20, 0).elo_error, 0.0, 1e-9);
  // 75%: 400 * log10(3) = 190.85.
  EXPECT_NEAR(MatchEloOf(15, 0, 5).elo, 190.85, 0.01);
  EXPECT_NEAR(MatchEloOf(5, 10, 5).score, 0.5, 1e-12);
  // 20 games, 10 wins and 10 losses: a result spread of 0.5, a standard error
  // of 0.5 / sqrt(20), times 1.96 and the slope 400 / (ln 10 * 0.25).
  EXPECT_NEAR(MatchEloOf(10, 0, 10).elo_error, 1.959964 * 0.5 / std::sqrt(20.0) * 400 / (std::log(10.0) * 0.25),
              1e-6);
  EXPECT_LT(MatchEloOf(40, 0, 40).elo_error, MatchEloOf(10, 0, 10).elo_error);
  EXPECT_TRUE(std::isinf(MatchEloOf(3, 0, 0).elo));
  EXPECT_EQ(MatchEloText(15, 0, 5).rfind("score 75.0% (+15 =0 -5), Elo +190.8 +- ", 0), 0u)
      << MatchEloText(15, 0, 5);
}

TEST(Match, ShortRun) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "Stockfish not found (/usr/games/stockfish or on PATH)";
  const char* other = std::getenv("VORN_MATCH_ENGINE");
  const std::string engine = other && *other ? other : VORN_ENGINE_X64;

  bool silentExit = false;
  std::string why;
  if (!EngineSpeaksUci(engine, &silentExit, &why)) {
    if (silentExit) {
      GTEST_SKIP() << "the engine does not speak UCI yet (" << why << "): no games played";
    }
    FAIL() << "the engine does not answer \"uci\": " << why;
  }

  MatchConfig config;
  config.engine_path = engine;
  config.opponent_path = stockfish;
  const char* opponent = std::getenv("VORN_MATCH_OPPONENT");
  if (opponent && *opponent) {
    if (!EngineSpeaksUci(opponent, &silentExit, &why)) FAIL() << "the opponent does not answer \"uci\": " << why;
    config.opponent_path = opponent;
    config.opponent_is_vornalith = true;
    config.arbiter_path = stockfish;
  }
  config.games = EnvInt("VORN_MATCH_GAMES", 2);
  config.first_game = EnvInt("VORN_MATCH_FIRST_GAME", 0);
  config.opponent_elo = EnvInt("VORN_MATCH_ELO", MATCH_DEFAULT_ELO);
  const char* controls = std::getenv("VORN_MATCH_CONTROLS");
  config.controls = ParseControls(controls && *controls ? controls : "10+0,5+0.1");
  ASSERT_FALSE(config.controls.empty()) << "bad VORN_MATCH_CONTROLS";
  ASSERT_GT(config.games, 0);

  MatchSummary summary;
  ASSERT_TRUE(RunMatch(config, summary, &why)) << why;
  std::printf("match summary: %s\n", MatchSummaryText(summary).c_str());
  std::printf("match score: %s\n", MatchEloText(summary.wins, summary.draws, summary.losses).c_str());
  std::fflush(stdout);

  EXPECT_EQ(summary.games, config.games);
  EXPECT_EQ(summary.arbiter_failures, 0);
  EXPECT_EQ(summary.illegal_moves[0], 0) << "Vornalith played illegal moves";
  EXPECT_EQ(summary.illegal_moves[1], 0) << "the opponent played illegal moves (arbiter or runner fault)";
  EXPECT_EQ(summary.time_losses[0], 0) << "Vornalith lost on time";
  EXPECT_EQ(summary.crashes[0], 0) << "Vornalith crashed or hung";
}
