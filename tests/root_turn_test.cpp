// The engine's turn: time allocation, the resign rule, the result histories and
// what the turn prints and plays in xboard and UCI mode.
#include <cstring>
#include <sstream>

#include "engine/check_input.h"
#include "engine/input.h"
#include "search/iterate.h"
#include "search/think.h"
#include "tests/root_fixture.h"

namespace {

struct TimeCase {
  const char* name;
  ClockInput clock;
  TimeAllocation expected;
};

std::string Describe(const TimeAllocation& a) {
  std::ostringstream os;
  os << "{target " << a.TargetTime << ", max " << a.MaxTime << ", poll " << a.PollInterval << "}";
  return os.str();
}

// Inputs: time left, increment, moves to go, move time, game ply, UCI mode,
// moves out of book, material time scale (-1: no material-table entry).
TEST(RootTime, AllocationTable) {
  const TimeCase cases[] = {
      {"sudden death", {6000, 0, 0, 0, 20, 0, 2, 256}, {141, 1316, 20000}},
      {"just out of book", {6000, 0, 0, 0, 20, 0, 0, 256}, {168, 1316, 20000}},
      {"no material entry", {6000, 0, 0, 0, 20, 0, 2, -1}, {141, 1323, 20000}},
      {"scaled down", {6000, 0, 0, 0, 20, 0, 2, 128}, {105, 987, 20000}},
      {"increment", {6000, 200, 0, 0, 20, 0, 5, 256}, {286, 2674, 20000}},
      {"one centisecond", {1, 0, 0, 0, 20, 0, 2, 256}, {1, -1, 5000}},
      {"nothing left", {0, 0, 0, 0, 20, 0, 2, 256}, {1, -1, 5000}},
      {"low clock: floor of a tenth", {40, 0, 0, 0, 200, 0, 2, 256}, {2, 0, 5000}},
      {"one second: full floor", {100, 0, 0, 0, 200, 0, 2, 256}, {3, 14, 5000}},
      {"move time", {6000, 300, 40, 500, 20, 0, 0, 256}, {500, 500, 50000}},
      {"short move time", {6000, 0, 0, 80, 20, 1, 2, 256}, {80, 80, 5000}},
      {"level 40 at move 35", {30000, 0, 40, 0, 68, 0, 2, 256}, {3561, 14249, 50000}},
      {"level 40 at move 41", {30000, 0, 40, 0, 80, 0, 2, 256}, {711, 6643, 50000}},
      {"level 40 at move 40", {30000, 0, 40, 0, 78, 0, 2, 256}, {21374, 14249, 50000}},
      {"UCI moves to go 50", {30000, 100, 50, 0, 0, 1, 2, 256}, {784, 7322, 50000}},
      {"UCI moves to go 1", {30000, 0, 1, 0, 0, 1, 2, 256}, {21374, 14249, 50000}},
      {"infinite", {999999999, 0, 0, 0, 0, 1, 2, 256}, {23749999, 221666662, 50000}},
  };
  for (const TimeCase& c : cases) {
    const TimeAllocation a = AllocateTime(c.clock);
    EXPECT_EQ(a.TargetTime, c.expected.TargetTime) << c.name << " " << Describe(a);
    EXPECT_EQ(a.MaxTime, c.expected.MaxTime) << c.name << " " << Describe(a);
    EXPECT_EQ(a.PollInterval, c.expected.PollInterval) << c.name << " " << Describe(a);
  }
}

class RootTurn : public RootFixture {
 protected:
  // Lines of the output, without their line feeds.
  static std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  static i32 CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    i32 n = 0;
    for (const std::string& l : lines) n += l.rfind(prefix, 0) == 0;
    return n;
  }
};

TEST_F(RootTurn, LimitsFollowTheClockOfTheMoment) {
  RootSetFen(START_FEN);
  SetTimeLimits();
  EXPECT_EQ(target_time, UNLIMITED_TIME);
  EXPECT_EQ(max_time, UNLIMITED_TIME);
  EXPECT_EQ(poll_interval, POLL_LONG);
  // A ponder hit takes the limits anew: the clock that holds then counts.
  time_left = 60000;
  moves_out_of_book = 2;
  SetTimeLimits();
  const i32 before = target_time;
  time_left = 3000;
  SetTimeLimits();
  EXPECT_LT(target_time, before);
  ClockInput clock{3000, 0, 0, 0, 0, 0, 2, material_table[thread_board.MaterialIndex].TimeScale};
  EXPECT_EQ(target_time, AllocateTime(clock).TargetTime);
  EXPECT_EQ(max_time, AllocateTime(clock).MaxTime);
}

// A UCI ponder search started with a long clock; when "ponderhit" arrives the
// clock is short. The search goes on under the limits of that clock.
TEST_F(RootTurn, PonderHitTakesTheClockOfTheMoment) {
  RootSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  uci_mode = 1;
  moves_out_of_book = 2;
  time_left = 100000;
  SetTimeLimits();
  const i32 longTarget = target_time;
  start_time = ElapsedCentiseconds();
  ponder_search = 1;
  time_left = 300;
  std::strcpy(input_buffer, "ponderhit\n");
  RootCapture([] { IterativeDeepening(TIMED_SEARCH_KIND, 0); });
  EXPECT_EQ(ponder_search, 0);
  const ClockInput clock{300, 0, 0, 0, 0, 1, 2, material_table[thread_board.MaterialIndex].TimeScale};
  EXPECT_EQ(target_time, AllocateTime(clock).TargetTime);
  EXPECT_LT(target_time, longTarget);
  EXPECT_EQ(max_time, AllocateTime(clock).MaxTime);
  input_buffer[0] = 0;
}

// The input handler itself takes the new limits at the moment of the hit,
// before the search reaches its next root move.
TEST_F(RootTurn, PonderhitLineSetsTheLimitsAtOnce) {
  RootSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  uci_mode = 1;
  moves_out_of_book = 2;
  time_left = 100000;
  SetTimeLimits();
  ponder_search = 1;
  time_left = 300;
  std::strcpy(input_buffer, "ponderhit\n");
  CheckInput();
  EXPECT_EQ(ponder_search, 0);
  const ClockInput clock{300, 0, 0, 0, 0, 1, 2, material_table[thread_board.MaterialIndex].TimeScale};
  EXPECT_EQ(target_time, AllocateTime(clock).TargetTime);
  EXPECT_EQ(max_time, AllocateTime(clock).MaxTime);
  input_buffer[0] = 0;
}

TEST_F(RootTurn, ResignWalk) {
  // Engine (white) moves w1, w2 with replies; the histories hold the searches
  // after w1 and w2 in slots 8 and 9, and w3 is the move just played.
  RootSetFen(START_FEN);
  RootPlay({"g1f3", "g8f6", "b1c3", "b8c6", "e2e3"});
  struct Case {
    const char* name;
    i32 times;
    i32 scores[3];  // slots 7, 8, 9
    bool keysMatch;
    i32 expected;
  };
  const Case cases[] = {
      {"three bad scores", 3, {-900, -801, -1000}, true, 1},
      {"one score at the margin", 3, {-900, -800, -1000}, true, 0},
      {"oldest good", 3, {100, -900, -900}, true, 0},
      {"two needed", 2, {100, -900, -900}, true, 1},
      {"never", 0, {100, 100, 100}, true, 1},
      {"negative count", -1, {100, 100, 100}, false, 1},
      {"other game", 3, {-900, -900, -900}, false, 0},
      {"newest good", 1, {-900, -900, 0}, true, 0},
  };
  for (const Case& c : cases) {
    recent_keys[9] = thread_board.HashKey;
    recent_keys[8] = game_history[game_ply - 2].HashKey;
    recent_keys[7] = game_history[game_ply - 4].HashKey;
    if (!c.keysMatch) recent_keys[8] ^= 1;
    for (i32 k = 0; k < 3; k++) recent_scores[7 + k] = c.scores[k];
    resign_times = c.times;
    EXPECT_EQ(ShouldResign(), c.expected) << c.name;
  }
  // Slot 7 pairs with the start position; slot 6 would need game ply -1.
  recent_keys[6] = 0;
  recent_scores[6] = -900;
  for (i32 k = 7; k <= 9; k++) recent_scores[k] = -900;
  resign_times = 4;
  EXPECT_EQ(ShouldResign(), 0);
}

TEST_F(RootTurn, ClearScoreHistoryKeepsTheNewestSlot) {
  recent_keys[9] = 77;
  recent_scores[9] = -5;
  recent_book_moves[9] = 0;
  ClearScoreHistory();
  for (i32 i = 0; i < 9; i++) {
    EXPECT_EQ(recent_keys[i], 0u);
    EXPECT_EQ(recent_scores[i], 100);
    EXPECT_EQ(recent_book_moves[i], 1);
  }
  EXPECT_EQ(recent_keys[9], 77u);
  EXPECT_EQ(recent_scores[9], -5);
}

TEST_F(RootTurn, XboardMovePrintedAfterTheFinalLineAndPlayed) {
  RootSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  max_depth = 3;
  recent_scores[9] = 55;
  const std::string out = RootCapture([] { ThinkAndMove(); });
  const std::vector<std::string> lines = Lines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  // The final line is printed with posting off, with the last iteration.
  EXPECT_EQ(lines[0].rfind("3 ", 0), 0u) << out;
  ASSERT_EQ(lines[1].rfind("move ", 0), 0u) << out;
  ASSERT_EQ(game_ply, 1);
  const u32 played = game_history[0].Move;
  EXPECT_EQ(lines[1], "move " + MoveText(played));
  std::string pvMove = " ";
  pvMove += MoveText(played);
  EXPECT_NE(lines[0].find(pvMove), std::string::npos);
  // Histories: the position after the move, the score, no book move.
  EXPECT_EQ(recent_keys[9], thread_board.HashKey);
  EXPECT_EQ(recent_scores[9], root_scores[0]);
  EXPECT_EQ(recent_scores[8], 55);
  EXPECT_EQ(recent_book_moves[9], 0);
  EXPECT_EQ(last_score, root_scores[0]);
  EXPECT_EQ(last_score_side, WHITE);
}

TEST_F(RootTurn, SingleMoveKeepsThePreviousScoreInTheHistory) {
  RootSetFen("k7/8/K7/8/7p/8/7P/1R6 b - - 0 1");
  recent_scores[9] = -42;
  const std::string out = RootCapture([] { ThinkAndMove(); });
  EXPECT_EQ(Lines(out).back(), "move h4h3");
  EXPECT_EQ(recent_scores[9], -42);
  EXPECT_EQ(recent_scores[8], -42);
}

TEST_F(RootTurn, ResignIsPrintedBeforeTheMove) {
  RootSetFen("6k1/5pp1/7p/8/3q4/8/5PPP/6K1 w - - 0 1");
  RootPlay({"h2h3", "g8h7", "g2g3", "h7g8"});
  recent_keys[9] = game_history[3].HashKey;
  recent_keys[8] = game_history[1].HashKey;
  recent_scores[9] = recent_scores[8] = -900;
  max_depth = 3;
  const std::string out = RootCapture([] { ThinkAndMove(); });
  ASSERT_LT(root_scores[0], -resign_value);
  const std::vector<std::string> lines = Lines(out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "resign");
  EXPECT_EQ(lines.back(), "move " + MoveText(game_history[game_ply - 1].Move));
}

TEST_F(RootTurn, GameOverPrintsOnlyTheResult) {
  RootSetFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  const u64 key = thread_board.HashKey;
  EXPECT_EQ(RootCapture([] { ThinkAndMove(); }), "0-1 {Black mates}\n");
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, 0);
}

TEST_F(RootTurn, UciSearchEndsWithOneBestMove) {
  uci_mode = 1;
  RootSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  max_depth = 3;
  const std::string out = RootCapture([] { ThinkAndMove(); });
  const std::vector<std::string> lines = Lines(out);
  EXPECT_EQ(CountPrefix(lines, "bestmove "), 1) << out;
  EXPECT_EQ(CountPrefix(lines, "move "), 0) << out;
  ASSERT_EQ(lines.back().rfind("bestmove ", 0), 0u);
  ASSERT_EQ(game_ply, 1);
  const u32 played = game_history[0].Move;
  EXPECT_EQ(last_best_move, played);
  std::string expected = "bestmove " + MoveText(played);
  if (ponder_move != 0) {
    // The recorded reply is announced only when legal after the move.
    if (IsLegalMove(ponder_move)) expected += " ponder " + MoveText(ponder_move);
  }
  EXPECT_EQ(lines.back(), expected);
  // The final "info" line before it is forced.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("info depth 3 seldepth ", 0), 0u) << out;
}

// A UCI ponder search that runs out of depth keeps its answer until
// "ponderhit" or "stop", then prints exactly one "bestmove".
TEST_F(RootTurn, UciPonderSearchAnswersAfterPonderhitOrStop) {
  for (const char* line : {"ponderhit\n", "stop\n"}) {
    ResetRootTestState();
    uci_mode = 1;
    max_depth = 2;
    RootSetFen(START_FEN);
    ponder_search = 1;
    std::strcpy(input_buffer, line);
    const std::string out = RootCapture([] { ThinkAndMove(); });
    const std::vector<std::string> lines = Lines(out);
    EXPECT_EQ(CountPrefix(lines, "bestmove "), 1) << out;
    ASSERT_EQ(game_ply, 1) << line;
    EXPECT_EQ(lines.back().rfind("bestmove " + MoveText(game_history[0].Move), 0), 0u) << out;
    EXPECT_EQ(ponder_search, 0);
    input_buffer[0] = 0;
  }
}

TEST_F(RootTurn, UciWithoutLegalMoveAnswersNullMove) {
  uci_mode = 1;
  RootSetFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  EXPECT_EQ(RootCapture([] { ThinkAndMove(); }), "bestmove 0000\n");
  EXPECT_EQ(game_ply, 0);

  // No legal move among the searchmoves is the same.
  RootSetFen(START_FEN);
  search_moves[0] = MoveFromText("e2e5");
  search_moves_count = 1;
  EXPECT_EQ(RootCapture([] { ThinkAndMove(); }), "bestmove 0000\n");
  EXPECT_EQ(game_ply, 0);
}

TEST_F(RootTurn, PonderSearchOutsideUciPlaysAndPrintsNoMove) {
  RootSetFen(START_FEN);
  ponder_search = 1;
  max_depth = 2;
  const std::string out = RootCapture([] { ThinkAndMove(); });
  EXPECT_EQ(CountPrefix(Lines(out), "move "), 0) << out;
  EXPECT_EQ(game_ply, 0);
}

TEST_F(RootTurn, PonderingAfterTheMoveGivesAHint) {
  ponder = 1;
  max_depth = 3;
  RootSetFen("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  const std::string out = RootCapture([] { ThinkAndMove(); });
  const std::vector<std::string> lines = Lines(out);
  // The ponder search ended by itself (depth limit): the pondered move stays.
  ASSERT_EQ(game_ply, 2) << out;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "move " + MoveText(game_history[0].Move));
  char hint[8];
  EXPECT_EQ(lines[2], std::string("Hint: ") + MoveToText4(hint, game_history[1].Move));
  EXPECT_EQ(predicted_move, game_history[1].Move);
  EXPECT_EQ(pondering, 0);
  EXPECT_EQ(lines.size(), 3u) << out;
}

}  // namespace
