// Position learning: which drops are queued, when the queue is written or
// dropped, the learn.log lines, and that the board is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "board/board.h"
#include "board/makemove.h"
#include "board/text.h"
#include "book/learning.h"
#include "engine/newgame.h"
#include "engine/settings.h"
#include "search/iterate.h"
#include "search/position_learning.h"
#include "search/state.h"
#include "tests/book_writer.h"
#include "tests/saved_globals.h"
#include "tests/test_util.h"

namespace {

// The engine (White) played e2e4 and g1f3, Black e7e5 and b8c6, and the engine
// has just played f1b5; the position to learn is the one before g1f3.
constexpr const char* LINE = "e2e4 e7e5 g1f3 b8c6 f1b5";
constexpr const char* LEARNED_LINE = "e2e4 e7e5";

struct PositionLearningTest : BookFixture {
  void SetUp() override {
    BookFixture::SetUp();
    saved_.Save(recent_keys, recent_scores, recent_book_moves, learn_log_lines);
    use_learning = 1;
    saved_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);  // learn.log goes into the working directory
    testing::internal::CaptureStdout();
    OpenLearningFile(LEARNING_FILE_NAME);
    testing::internal::GetCapturedStdout();
    ClearLearnQueue();
    learn_log_lines = 0;
    AfterEngineMove(LINE, 30, -20);
  }
  void TearDown() override {
    CloseLearningFile();
    ClearLearnQueue();
    std::filesystem::current_path(saved_dir);
    BookFixture::TearDown();
  }

  // The histories as the engine's turn leaves them after its move: the
  // previous search scored prev, this one cur.
  void AfterEngineMove(const std::string& moves, i32 prev, i32 cur) {
    PlayFromStart(moves);
    for (i32 i = 0; i < RECENT_SLOTS; i++) {
      recent_keys[i] = 0;
      recent_scores[i] = 100;
      recent_book_moves[i] = 0;
    }
    recent_keys[9] = thread_board.HashKey;
    recent_keys[8] = game_ply >= 2 ? game_history[game_ply - 2].HashKey : 0;
    recent_scores[8] = prev;
    recent_scores[9] = cur;
    root_scores[0] = cur;
    iteration_depth = 8;
    book_move_played = 0;
  }
  // The learned position's keys.
  void LearnedKeys(u32* n1, u32* n2) {
    PlayFromStart(LEARNED_LINE);
    *n1 = LearnKey1(thread_board.HashKey);
    *n2 = LearnKey2(thread_board.HashKey);
    PlayFromStart(LINE);
  }
  std::string LearnedFen() {
    PlayFromStart(LEARNED_LINE);
    WritePositionText(MoveFromText("g1f3"));
    const std::string fen = position_text;
    PlayFromStart(LINE);
    return fen;
  }

  std::filesystem::path saved_dir;
};

TEST_F(PositionLearningTest, ADropQueuesThePositionOfThePreviousMove) {
  const u64 key = thread_board.HashKey;
  LearnAfterSearch();
  EXPECT_EQ(thread_board.HashKey, key);
  EXPECT_EQ(game_ply, 5);
  EXPECT_EQ(MoveText(game_history[4].Move), "f1b5");
  ASSERT_EQ(learn_pending_count, 1);
  const LearnPendingEntry& e = learn_pending[0];
  u32 n1, n2;
  LearnedKeys(&n1, &n2);
  EXPECT_EQ(e.nhash1, n1);
  EXPECT_EQ(e.nhash2, n2);
  EXPECT_EQ(e.Depth, 34u);
  EXPECT_EQ(e.OldScore, 30);
  EXPECT_EQ(e.Score, -20);
  EXPECT_EQ(MoveText(e.Move), "g1f3");
  EXPECT_EQ(std::string(e.Fen), LearnedFen());
  // Nothing is written before the drop is confirmed.
  u32 d, m, off;
  i32 s;
  FindLearnRecord(n1, n2, &d, &s, &m, &off);
  EXPECT_EQ(off, 0u);
}

TEST_F(PositionLearningTest, DropsThatAreNotLearned) {
  struct Case {
    const char* name;
    i32 prev, cur, iteration;
    bool bookPrev, bookCur, otherLine;
    const char* moves;
  } cases[] = {
      {"a drop of exactly 40", 30, -10, 8, false, false, false, LINE},
      {"earlier score too low", -180, -300, 8, false, false, false, LINE},
      {"later score too high", 700, 520, 8, false, false, false, LINE},
      {"iteration 6", 30, -20, 6, false, false, false, LINE},
      {"previous move from the book", 30, -20, 8, true, false, false, LINE},
      {"this move from the book", 30, -20, 8, false, true, false, LINE},
      {"searches of another line", 30, -20, 8, false, false, true, LINE},
      {"a mate score", 30, -32690, 8, false, false, false, LINE},
      {"too early in the game", 30, -20, 8, false, false, false, "e2e4 e7e5"},
  };
  for (const Case& c : cases) {
    ClearLearnQueue();
    AfterEngineMove(c.moves, c.prev, c.cur);
    iteration_depth = c.iteration;
    recent_book_moves[8] = c.bookPrev;
    recent_book_moves[9] = c.bookCur;
    if (c.otherLine) recent_keys[8] ^= 1;
    LearnAfterSearch();
    EXPECT_EQ(learn_pending_count, 0) << c.name;
  }
}

TEST_F(PositionLearningTest, AConfirmedQueueIsWrittenAndLogged) {
  log_learning_into_file = 1;
  LearnAfterSearch();
  ASSERT_EQ(learn_pending_count, 1);
  // The next search of the game ends below -400.
  AfterEngineMove(LINE, -20, -450);
  LearnAfterSearch();
  EXPECT_EQ(learn_pending_count, 0);
  u32 n1, n2, d = 0, m = 0, off = 0;
  i32 s = 0;
  LearnedKeys(&n1, &n2);
  FindLearnRecord(n1, n2, &d, &s, &m, &off);
  EXPECT_EQ(off, u32(LEARN_RECORDS_START));
  EXPECT_EQ(d, 34u);
  EXPECT_EQ(s, -20);
  EXPECT_EQ(MoveText(m), "g1f3");
  EXPECT_EQ(ReadWholeFile(dir.File("learn.log")),
            "0\tAdd: Depth = 34\tOldEvaluation = 30\tEvaluaton = -20\tFEN = " + LearnedFen() + "\n");

  // Learned again deeper: the record is refreshed in place, the log goes on.
  AfterEngineMove(LINE, 30, -60);
  iteration_depth = 9;
  LearnAfterSearch();
  ASSERT_EQ(learn_pending_count, 1);
  AfterEngineMove(LINE, -60, -500);
  LearnAfterSearch();
  FindLearnRecord(n1, n2, &d, &s, &m, &off);
  EXPECT_EQ(off, u32(LEARN_RECORDS_START));
  EXPECT_EQ(d, 38u);
  EXPECT_EQ(s, -60);
  const std::string log = ReadWholeFile(dir.File("learn.log"));
  EXPECT_NE(log.find("\n1\tRefresh: Depth = 38\tOldEvaluation = 30\tEvaluaton = -60\tFEN = "), std::string::npos)
      << log;
  // Not as deep as the stored record: not queued.
  AfterEngineMove(LINE, 30, -60);
  iteration_depth = 9;
  LearnAfterSearch();
  EXPECT_EQ(learn_pending_count, 0);
}

// A search that ran into the iteration limit leaves its deepest depth; what
// is learned there is stored once and found again, so that the same drop
// found as deep later neither queues nor appends another record.
TEST_F(PositionLearningTest, ADropAtTheDeepestIterationIsStoredOnce) {
  for (int time = 0; time < 2; time++) {
    AfterEngineMove(LINE, 30, -60);
    iteration_depth = DEEPEST_ITERATION_DEPTH;
    LearnAfterSearch();
    EXPECT_EQ(learn_pending_count, time == 0 ? 1 : 0) << "time " << time;
    AfterEngineMove(LINE, -60, -500);
    iteration_depth = DEEPEST_ITERATION_DEPTH;
    LearnAfterSearch();
  }
  u32 n1, n2, d = 0, m = 0, off = 0;
  i32 s = 0;
  LearnedKeys(&n1, &n2);
  FindLearnRecord(n1, n2, &d, &s, &m, &off);
  EXPECT_EQ(off, u32(LEARN_RECORDS_START));
  EXPECT_EQ(d, LearnedDepth(DEEPEST_ITERATION_DEPTH));
  EXPECT_EQ(std::filesystem::file_size(dir.File(LEARNING_FILE_NAME)), u64(LEARN_RECORDS_START + LEARN_RECORD_BYTES));
}

TEST_F(PositionLearningTest, RecoveredScoresOrABookMoveDropTheQueue) {
  LearnAfterSearch();
  ASSERT_EQ(learn_pending_count, 1);
  AfterEngineMove(LINE, -20, -9);  // slots 7 and 8 are -9 or better as well
  recent_scores[8] = -9;
  recent_scores[7] = -9;
  LearnAfterSearch();
  EXPECT_EQ(learn_pending_count, 0);

  AfterEngineMove(LINE, 30, -20);
  LearnAfterSearch();
  ASSERT_EQ(learn_pending_count, 1);
  AfterEngineMove(LINE, -20, -30);
  recent_scores[7] = -30;
  book_move_played = 1;
  LearnAfterSearch();
  EXPECT_EQ(learn_pending_count, 0);
  const std::string file = ReadWholeFile(dir.File(LEARNING_FILE_NAME));
  EXPECT_EQ(file.size(), size_t(LEARN_RECORDS_START));
}

TEST_F(PositionLearningTest, AFullQueueTakesNoMore) {
  for (int i = 0; i < LEARN_QUEUE_SIZE; i++) QueueLearnEntry(100 + i, 0, 0, 0, -100, 8);
  LearnAfterSearch();
  EXPECT_EQ(learn_pending_count, LEARN_QUEUE_SIZE);
  EXPECT_EQ(learn_pending[2].nhash1, 102u);
}

TEST_F(PositionLearningTest, MateScoresAreNeverStored) {
  QueueLearnEntry(1, 2, 0, 0, -32650, 40);
  QueueLearnEntry(3, 4, 0, 0, 31500, 40);
  FlushLearnEntries();
  EXPECT_EQ(ReadWholeFile(dir.File(LEARNING_FILE_NAME)).size(), size_t(LEARN_RECORDS_START));
}

TEST_F(PositionLearningTest, ANewGameEmptiesTheQueue) {
  LearnAfterSearch();
  ASSERT_EQ(learn_pending_count, 1);
  ResetGameMemory();
  EXPECT_EQ(learn_pending_count, 0);
}

}  // namespace
