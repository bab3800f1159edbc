// Real UCI games against Stockfish with a book that forces Vornalith's first
// moves: the moves are played, and the counts of its book entries change as
// the game results say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/legal.h"
#include "board/movelist.h"
#include "board/text.h"
#include "tests/book_writer.h"
#include "tests/match_runner.h"
#include "tests/test_util.h"

namespace {

// Every first move of a side, as coordinate text, from the position after moves.
std::vector<std::string> LegalMovesAfter(const std::string& moves) {
  PlayFromStart(moves);
  GenerateLegalMoves(SCRATCH_LIST_START);
  std::vector<std::string> out;
  for (i32 i = SCRATCH_LIST_START; i < move_count; i++) out.push_back(MoveText(move_list[i].move));
  move_count = 0;
  return out;
}

// Wins and losses of the one entry of the position after moves.
std::pair<int, int> Counts(const std::string& book, const std::string& moves) {
  const long at = BookEntryOffset(book, moves, 0);
  if (at < 0) return {-1, -1};
  return {u8(book[at + 2]), u8(book[at + 3])};
}

TEST(BookMatch, ForcedOpeningMovesAreLearnedByResult) {
  const std::string stockfish = FindStockfish();
  if (stockfish.empty()) GTEST_SKIP() << "Stockfish not found (/usr/games/stockfish or on PATH)";

  // White: e2e4, then d2d4 whatever Black answered (the move at the first
  // ply is never learned). Black: e7e6 against every first move.
  BookWriter w;
  w.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  for (const std::string& reply : LegalMovesAfter("e2e4")) w.AddAfterMoves("e2e4 " + reply, {BookEntry("d2d4", 0, 0)});
  for (const std::string& first : LegalMovesAfter("")) {
    if (first != "e2e4") w.AddAfterMoves(first, {BookEntry("e7e6", 0, 0)});
  }
  // After e2e4 Black's answer is listed with White's position above.
  w.AddAfterMoves("e2e4", {BookEntry("e7e6", 0, 0)});
  BookTempDir dir;
  const std::string path = dir.File("match.vnl");
  w.Write(path);
  const std::string before = ReadWholeFile(path);

  MatchConfig config;
  config.engine_path = VORN_ENGINE_X64;
  config.opponent_path = stockfish;
  config.opponent_elo = 1350;  // weak enough that Vornalith's games are mostly won
  config.games = 2;            // one with each colour
  config.controls = {{2000, 50}};
  config.max_plies = 150;
  config.from_start = true;
  config.engine_options = {"setoption name OpeningsBook value " + path};
  MatchSummary summary;
  std::string why;
  ASSERT_TRUE(RunMatch(config, summary, &why)) << why;
  ASSERT_EQ(summary.games, 2);
  EXPECT_EQ(summary.crashes[0], 0);
  EXPECT_EQ(summary.illegal_moves[0], 0);

  const std::string after = ReadWholeFile(path);
  ASSERT_EQ(after.size(), before.size());
  int changed = 0;
  for (const MatchGame& g : summary.records) {
    SCOPED_TRACE("game " + std::to_string(g.index) + (g.vornalith_white ? " (white)" : " (black)"));
    ASSERT_GE(g.moves.size(), 4u);
    std::string position;
    if (g.vornalith_white) {
      EXPECT_EQ(g.moves[0], "e2e4");
      EXPECT_EQ(g.moves[2], "d2d4");
      position = g.moves[0] + " " + g.moves[1];
    } else {
      EXPECT_EQ(g.moves[1], "e7e6");
      position = g.moves[0];
    }
    const auto [w0, l0] = Counts(before, position);
    const auto [w1, l1] = Counts(after, position);
    ASSERT_EQ(w0, 0);
    ASSERT_EQ(l0, 0);
    const int vornalithResult = g.vornalith_white ? g.result : -g.result;
    // Learned once at most: by the score passing the bound (its sign), or as
    // a draw when the next game starts while this one looked unfinished.
    const bool oneGame = (w1 == 2 && l1 == 0) || (w1 == 0 && l1 == 2) || (w1 == 1 && l1 == 1) || (w1 == 0 && l1 == 0);
    EXPECT_TRUE(oneGame) << w1 << "," << l1;
    if (g.end == MATCH_END_CHECKMATE) {
      EXPECT_EQ(w1, vornalithResult > 0 ? 2 : 0) << g.detail;
      EXPECT_EQ(l1, vornalithResult < 0 ? 2 : 0) << g.detail;
    }
    changed += w1 + l1 > 0;
  }
  EXPECT_GT(changed, 0);
  // Nothing else in the book changed.
  std::string masked = after;
  for (const MatchGame& g : summary.records) {
    const long at = BookEntryOffset(before, g.vornalith_white ? g.moves[0] + " " + g.moves[1] : g.moves[0], 0);
    masked[at + 2] = before[at + 2];
    masked[at + 3] = before[at + 3];
  }
  EXPECT_TRUE(masked == before);
}

}  // namespace
