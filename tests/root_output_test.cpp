// The thinking line and the UCI "info" lines, byte for byte, with their
// throttles and the principal variation walked through the table.
#include "tests/root_fixture.h"

namespace {

// Every test starts from the start position with a three-move line stored in the table, three root
// moves scored -35, 40 and -80, iteration_depth 4 and 123456 nodes, so each expected line below
// can be read off these fields.
class RootOutput : public RootFixture {
 protected:
  void SetUp() override {
    RootFixture::SetUp();
    // The position is set before StorePv because each table entry is stored under the key of the
    // position it is made from.
    RootSetFen(START_FEN);
    StorePv({"e2e4", "e7e5", "g1f3"});
    SetRootMoves({"e2e4", "d2d4", "g1f3"});
    iteration_depth = 4;
    sel_depth = 9;
    nodes = 123456;
    tb_hits = 3;
    hash_used = 1000;  // 1000 * 1000 / 262144 = 3 per mille
    root_scores[0] = -35;
    root_scores[1] = 40;
    root_scores[2] = -80;
    poll_interval = 20000;
  }

  // Stores the line move by move as the table moves of its positions.
  static void StorePv(const std::vector<std::string>& moves) {
    // Counts the moves made so that the loop below unmakes exactly that many and leaves the board
    // as it was.
    i32 made = 0;
    for (const std::string& text : moves) {
      const u32 m = MoveFromText(text.c_str());
      // The entry has depth 20 and an exact bound; PrintPv follows these entries one position at a
      // time.
      StoreHash(20, m, 0, HASH_EXACT, 0, 0);
      make_move(m, 1);
      made++;
    }
    while (made-- > 0) unmake_move();
  }

  static void SetRootMoves(const std::vector<std::string>& moves) {
    // Replaces the whole list, and every move gets score 0, so the list keeps the order given.
    move_count = 0;
    for (const std::string& text : moves) move_list[move_count++] = ScoredMove{MoveFromText(text.c_str()), 0};
  }
};

TEST_F(RootOutput, ScoreForms) {
  struct Case {
    i32 score;
    const char* uci;
    i32 xboard;
  };
  const Case cases[] = {
      {25, "cp 25 ", 25},           {0, "cp 0 ", 0},
      {-31000, "cp -31000 ", -31000}, {31000, "cp 31000 ", 31000},
      {31001, "mate 850 ", 31068},  {32699, "mate 1 ", 32766},
      {32697, "mate 2 ", 32764},    {32698, "mate 1 ", 32765},
      {-32698, "mate -1 ", -32765}, {-32696, "mate -2 ", -32763},
      {-31001, "mate -850 ", -31068},
  };
  for (const Case& c : cases) {
    char buffer[24];
    // Mate scores read as (32701 - score) / 2 moves: 32698 gives 3 / 2 = 1 and 31001 gives 850.
    // Scores of 31000 and below stay centipawns. The xboard form moves mate scores 67 away from
    // zero (32699 becomes 32766) and leaves the others unchanged.
    EXPECT_STREQ(UciScoreText(buffer, c.score), c.uci) << c.score;
    EXPECT_EQ(XboardScore(c.score), c.xboard) << c.score;
  }
}

TEST_F(RootOutput, ThinkingLine) {
  post = 1;
  // The fields are depth (iteration_depth + 1), score, elapsed centiseconds, nodes and the table
  // line, and the second move of that line becomes ponder_move.
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintThinking(0); }), "5 -35 250 123456 e2e4 e7e5 g1f3\n");
  EXPECT_EQ(MoveText(ponder_move), "e7e5");
  root_scores[0] = 32699;
  // The thinking line uses the xboard score form, so mate in one prints as 32766.
  EXPECT_EQ(RootCaptureAtElapsed(7, [] { PrintThinking(1); }), "5 32766 7 123456 e2e4 e7e5 g1f3\n");
  root_scores[0] = -32698;
  EXPECT_EQ(RootCaptureAtElapsed(7, [] { PrintThinking(1); }), "5 -32765 7 123456 e2e4 e7e5 g1f3\n");

  // Throttle: none of the first 100000 nodes unless forced; nothing without post.
  nodes = 100000;
  EXPECT_EQ(RootCapture([] { PrintThinking(0); }), "");
  nodes = 0;
  EXPECT_EQ(RootCaptureAtElapsed(0, [] { PrintThinking(0); }), "5 -32765 0 0 e2e4 e7e5 g1f3\n");
  post = 0;
  EXPECT_EQ(RootCapture([] { PrintThinking(1); }), "");
}

TEST_F(RootOutput, UciInfoLines) {
  // Elapsed 250 centiseconds prints as time 2500, and nps is 123456 / 2.5 = 49382 with the
  // fraction dropped. A printed line stores its node count in last_info_nodes and sets
  // info_countdown to 5.
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_EXACT, 1); }),
            "info depth 5 seldepth 9 score cp -35 nodes 123456 time 2500 hashfull 3 nps 49382 tbhits 3 pv e2e4 "
            "e7e5 g1f3\n");
  EXPECT_EQ(last_info_nodes, 123456u);
  EXPECT_EQ(info_countdown, 5);
  EXPECT_EQ(MoveText(ponder_move), "e7e5");
  // The bound word follows the score: lowerbound here, and upperbound in the next call.
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_LOWER, 1); }),
            "info depth 5 seldepth 9 score cp -35 lowerbound nodes 123456 time 2500 hashfull 3 nps 49382 tbhits 3 "
            "pv e2e4 e7e5 g1f3\n");
  root_scores[0] = 32699;
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_UPPER, 1); }),
            "info depth 5 seldepth 9 score mate 1 upperbound nodes 123456 time 2500 hashfull 3 nps 49382 tbhits 3 "
            "pv e2e4 e7e5 g1f3\n");
  root_scores[0] = -32698;
  root_move_index = 2;
  // With a last argument of 0, the pv is replaced by the move at root_move_index and its 1-based
  // number, 2 + 1 = 3. Zero elapsed time prints nps 0.
  EXPECT_EQ(RootCaptureAtElapsed(0, [] { PrintUciInfo(1, BOUND_EXACT, 0); }),
            "info depth 5 seldepth 9 score mate -1 nodes 123456 time 0 hashfull 3 nps 0 tbhits 3 currmove g1f3 "
            "currmovenumber 3\n");
}

TEST_F(RootOutput, MateSearchShowsZeroUntilTheAskedMate) {
  root_scores[0] = 32697;  // mate in two
  mate_in = 3;
  // When a mate in three is asked for, the mate-in-two score prints as cp 0; when exactly two is
  // asked for, it prints as mate 2.
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_EXACT, 1); }),
            "info depth 5 seldepth 9 score cp 0 nodes 123456 time 2500 hashfull 3 nps 49382 tbhits 3 pv e2e4 e7e5 "
            "g1f3\n");
  mate_in = 2;
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_EXACT, 1); }),
            "info depth 5 seldepth 9 score mate 2 nodes 123456 time 2500 hashfull 3 nps 49382 tbhits 3 pv e2e4 "
            "e7e5 g1f3\n");
}

TEST_F(RootOutput, UciInfoThrottle) {
  last_info_nodes = 100000;
  nodes = 130000;  // 30000 since the last line: too early
  // A line prints only after more than 30000 nodes since last_info_nodes, and a skipped line
  // leaves that count as it was.
  EXPECT_EQ(RootCapture([] { PrintUciInfo(0, BOUND_EXACT, 1); }), "");
  EXPECT_EQ(last_info_nodes, 100000u);
  nodes = 130001;
  EXPECT_NE(RootCapture([] { PrintUciInfo(0, BOUND_EXACT, 1); }), "");
  EXPECT_EQ(last_info_nodes, 130001u);
  // A new search below the last count passes (the difference is unsigned).
  nodes = 20000;
  EXPECT_NE(RootCapture([] { PrintUciInfo(0, BOUND_EXACT, 1); }), "");
  nodes = 40000;
  // After the print at 20000 the gap is 40000 - 20000 = 20000, which is too small.
  EXPECT_EQ(RootCapture([] { PrintUciInfo(0, BOUND_EXACT, 1); }), "");
  nodes = 0;
  // 0 - 20000 wraps to a huge unsigned gap, so the line prints.
  EXPECT_NE(RootCapture([] { PrintUciInfo(0, BOUND_EXACT, 1); }), "");
}

TEST_F(RootOutput, UciNpsLine) {
  nodes = 200000;
  info_countdown = -1;
  // Even when nothing prints, info_countdown is set back to 5.
  EXPECT_EQ(RootCapture([] { PrintUciNps(); }), "");
  EXPECT_EQ(info_countdown, 5);
  nodes = 300000;
  info_countdown = -1;
  // nps is nodes per second: 300000 / 2.5 = 120000.
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciNps(); }), "info nps 120000 nodes 300000 tbhits 3 hashfull 3\n");
  EXPECT_EQ(info_countdown, 5);
  nodes = 0;
  EXPECT_EQ(RootCaptureAtElapsed(0, [] { PrintUciNps(); }), "info nps 0 nodes 0 tbhits 3 hashfull 3\n");
}

TEST_F(RootOutput, MultiPvLines) {
  multi_pv = 2;
  nodes = 60000;
  root_scores[0] = 32697;
  root_move_index = 1;
  // One line prints per multipv slot in root order, each with the currmove at root_move_index.
  // Here only the second line, the move at that index, carries the bound, and its pv is d2d4 alone
  // because no table entry follows it. nps is 60000 / 2.5 = 24000.
  const std::string out = RootCaptureAtElapsed(250, [] { PrintUciMultiPv(1, BOUND_LOWER); });
  EXPECT_EQ(out,
            "info multipv 1 depth 5 seldepth 9 score mate 2 nodes 60000 time 2500 hashfull 3 nps 24000 tbhits 3 "
            "currmove d2d4 currmovenumber 2 pv e2e4 e7e5 g1f3\n"
            "info multipv 2 depth 5 seldepth 9 score cp 40 lowerbound nodes 60000 time 2500 hashfull 3 nps 24000 "
            "tbhits 3 currmove d2d4 currmovenumber 2 pv d2d4\n");
  // More lines asked than root moves: one line per move.
  multi_pv = 5;
  const std::string all = RootCaptureAtElapsed(250, [] { PrintUciMultiPv(0, BOUND_EXACT); });
  // The number of lines is capped at move_count, so three root moves give three lines.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 3);
  EXPECT_NE(all.find("info multipv 3 depth 5 seldepth 9 score cp -80 nodes"), std::string::npos);
  // Throttle: nothing in the first 50000 nodes.
  nodes = 50000;
  EXPECT_EQ(RootCapture([] { PrintUciMultiPv(0, BOUND_EXACT); }), "");
}

TEST_F(RootOutput, WithoutTableTheLineIsTheRootMove) {
  // With no table entries hashfull reads 0 and the line stops at the root move.
  tt_entries = 0;
  EXPECT_EQ(RootCaptureAtElapsed(250, [] { PrintUciInfo(1, BOUND_EXACT, 1); }),
            "info depth 5 seldepth 9 score cp -35 nodes 123456 time 2500 hashfull 0 nps 49382 tbhits 3 pv e2e4\n");
}

TEST_F(RootOutput, PvDuringTheSearchRestoresTheBoard) {
  // The root move being searched is on the board.
  make_move(move_list[0].move, 1);
  const u64 key = thread_board.HashKey;
  const i32 gamePly = game_ply;
  // PrintPv walks the table from the root and must leave the hash key, game_ply and the last
  // history move as they were before the call.
  EXPECT_EQ(RootCapture([] { PrintPv(0); }), " e2e4 e7e5 g1f3");
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, gamePly);
  EXPECT_EQ(game_history[game_ply - 1].Move, move_list[0].move);
  // Another root index prints its own move and records no reply.
  ponder_move = 0;
  // For a root index other than 0 only that move prints, and ponder_move stays 0.
  EXPECT_EQ(RootCapture([] { PrintPv(1); }), " d2d4");
  EXPECT_EQ(ponder_move, 0u);
}

TEST_F(RootOutput, PvStopsAfterTwentyMovesAndAtMovesThatDoNotFit) {
  ClearRootTestHash();
  // Four moves return to the start position, so the stored entries form a cycle that only the
  // twenty-move cap ends: five rounds of four moves.
  StorePv({"g1f3", "g8f6", "f3g1", "f6g8"});  // the table loops
  SetRootMoves({"g1f3"});
  EXPECT_EQ(RootCapture([] { PrintPv(0); }),
            " g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8");

  // A table move for a man that is not there ends the line.
  ClearRootTestHash();
  make_move(MoveFromText("e2e4"), 1);
  // The entry for the position after e2e4 names a pawn move from d5, where no pawn stands.
  StoreHash(20, MakeMove(Sq("d5"), Sq("d4"), PAWN), 0, HASH_EXACT, 0, 0);
  unmake_move();
  SetRootMoves({"e2e4"});
  const u64 key = thread_board.HashKey;
  // The line ends at the root move, and the board key is restored after the walk.
  EXPECT_EQ(RootCapture([] { PrintPv(0); }), " e2e4");
  EXPECT_EQ(thread_board.HashKey, key);
}

}  // namespace
