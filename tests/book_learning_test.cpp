// Book learning: counts of the right entries change in place by the result,
// the rescale past 254, and the plies a game learns into.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/board.h"
#include "board/makemove.h"
#include "board/text.h"
#include "book/book.h"
#include "engine/settings.h"
#include "tests/book_writer.h"
#include "tests/test_util.h"

namespace {

// Tests book learning on books written to disk. Each test builds a book with BookWriter, opens it
// through Open, sets the board, calls UpdateBookMove or LearnBookFromGame, and then reads the file
// back. Counts reads the file: it finds the position's list through the record table and prints
// its entries as "first,second" count pairs. BookFixture restores the settings and closes the book
// after each test. The case loops close the book themselves, because every case rewrites and
// reopens the same path.
struct BookLearningTest : BookFixture {
  void Open(const BookWriter& w) {
    w.Write(path());
    // Capturing stdout keeps the "N nodes in openings book" line that opening prints out of the
    // test output. The captured text is dropped.
    testing::internal::CaptureStdout();
    OpenBook(path().c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(book_loaded, 1);
  }
  // Count bytes of the entries of the position after moves, as "w,l w,l ...".
  std::string Counts(const std::string& moves, int n) {
    const std::string bytes = ReadWholeFile(path());
    std::string s;
    for (int i = 0; i < n; i++) {
      const long at = BookEntryOffset(bytes, moves, i);
      // A book without the position gives "absent" as a whole, never a partial list.
      if (at < 0) return "absent";
      if (i > 0) s += ' ';
      // The offsets +2 and +3 skip the from and to squares. u8 makes each byte print as 0..255
      // rather than as a signed char.
      s += std::to_string(u8(bytes[at + 2]));
      s += ',';
      s += std::to_string(u8(bytes[at + 3]));
    }
    return s;
  }
  std::string path() const { return dir.File("b.vnl"); }
};

// A win adds 2 to the first count, a loss adds 2 to the second, and a draw adds 1 to each. Entries
// at 255,255 are never matched. Once a count passes 254, every entry of the list except the
// 255,255 ones drops to two thirds, truncated. So 254+2=256 gives 170, 10 gives 6, 3,7 gives 2,4,
// and 1 gives 0. After a loss, 253+2=255 gives 170, while after a draw 253+1=254 stays.
TEST_F(BookLearningTest, UpdateChangesTheFirstMatchingEntryByTheResult) {
  struct Case {
    const char* name;
    std::vector<BookEntrySpec> entries;
    i32 result;
    const char* move;
    const char* after;
  } cases[] = {
      {"draw on no games", {BookEntry("e2e4", 0, 0)}, BOOK_RESULT_DRAW, "e2e4", "1,1"},
      {"win", {BookEntry("e2e4", 5, 5)}, BOOK_RESULT_WIN, "e2e4", "7,5"},
      {"loss", {BookEntry("d2d4", 1, 0), BookEntry("e2e4", 5, 5)}, BOOK_RESULT_LOSS, "e2e4", "1,0 5,7"},
      {"no entry of the move", {BookEntry("d2d4", 1, 0)}, BOOK_RESULT_LOSS, "e2e4", "1,0"},
      {"excluded never changes, first other match only",
       {BookEntry("e2e4", 255, 255), BookEntry("e2e4", 1, 1), BookEntry("e2e4", 2, 2)},
       BOOK_RESULT_WIN, "e2e4", "255,255 3,1 2,2"},
      {"rescale after a win at 254",
       {BookEntry("d2d4", 3, 7), BookEntry("e2e4", 254, 10), BookEntry("c2c4", 0, 0), BookEntry("g1f3", 255, 255),
        BookEntry("b1c3", 1, 0)},
       BOOK_RESULT_WIN, "e2e4", "2,4 170,6 0,0 255,255 0,0"},
      {"rescale after a loss at 253", {BookEntry("e2e4", 0, 253)}, BOOK_RESULT_LOSS, "e2e4", "0,170"},
      {"254 after a draw stays", {BookEntry("e2e4", 253, 0)}, BOOK_RESULT_DRAW, "e2e4", "254,1"},
  };
  for (const Case& c : cases) {
    BookWriter w;
    w.AddAfterMoves("", c.entries);
    Open(w);
    // UpdateBookMove finds its list through the current board, so the start position is set before
    // each update.
    SetPositionFromFen(START_FEN);
    UpdateBookMove(c.result, MoveFromText(c.move));
    EXPECT_EQ(Counts("", int(c.entries.size())), c.after) << c.name;
    // The book is closed every round, because the next case rewrites and reopens the same file.
    CloseBook();
  }
}

// Entries hold only from and to squares, so both a7a8n and a7a8q meet the a7a8 entry. The knight
// promotion must leave every byte alone, while the queen promotion adds the 2 of a win.
TEST_F(BookLearningTest, APromotionIsCreditedToTheQueenEntryOnly) {
  const char* fen = "4k3/P7/8/8/8/8/8/4K3 w - - 0 1";
  BookWriter w;
  w.Add(fen, {BookEntry("a7a8", 0, 0)});
  Open(w);
  const std::string before = ReadWholeFile(path());
  SetPositionFromFen(fen);
  UpdateBookMove(BOOK_RESULT_WIN, MoveFromText("a7a8n"));
  EXPECT_EQ(ReadWholeFile(path()), before);
  UpdateBookMove(BOOK_RESULT_WIN, MoveFromText("a7a8q"));
  SetPositionFromFen(fen);
  BookMoveList list;
  ASSERT_EQ(ReadBookMoveList(&list), 1);
  // Bytes[2] and Bytes[3] are the first entry's counts, after its two squares.
  EXPECT_EQ(list.Bytes[2], 2);
  EXPECT_EQ(list.Bytes[3], 0);
}

// One position per ply of a line, each listing the move played there.
BookWriter LineBook(const std::vector<std::string>& line) {
  BookWriter w;
  std::string played;
  for (const std::string& m : line) {
    // a2a3 comes first in every list, so the update has to match the played move rather than the
    // first entry. a2a3 must stay at 0,0.
    w.AddAfterMoves(played, {BookEntry("a2a3", 0, 0), BookEntry(m.c_str(), 0, 0)});
    played += (played.empty() ? "" : " ") + m;
  }
  return w;
}

// With 5 plies played, Black is to move, so Black's moves at plies 1 and 3 get the loss (0,2).
// With 4 plies, White's plies 0 and 2 qualify, but ply 0 is never learned, which leaves ply 2.
// With 2 plies only ply 0 qualifies, so nothing changes. With 1 or 0 plies, the side to move has
// not played yet.
TEST_F(BookLearningTest, GameLearnsTheMovesOfTheSideToMoveAboveTheFirstPly) {
  const std::vector<std::string> line = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6"};
  struct Case {
    int plies;
    std::vector<int> updated;
  } cases[] = {{5, {3, 1}}, {4, {2}}, {2, {}}, {1, {}}, {0, {}}};
  for (const Case& c : cases) {
    Open(LineBook(line));
    std::string played;
    for (int i = 0; i < c.plies; i++) played += (i ? " " : "") + line[i];
    PlayFromStart(played);
    const u64 key = thread_board.HashKey;
    const i32 plyBefore = game_ply;
    // book_learned is cleared so that the check below shows this call set it.
    book_learned = 0;
    LearnBookFromGame(BOOK_RESULT_LOSS);
    EXPECT_EQ(book_learned, 1);
    // Learning walks the game's moves on the board, so the ply count, the hash key and the move
    // history must come back unchanged.
    EXPECT_EQ(game_ply, plyBefore);
    EXPECT_EQ(thread_board.HashKey, key);
    for (int i = 0; i < plyBefore; i++) EXPECT_EQ(MoveText(game_history[i].Move), line[i]);

    std::string prefix;
    for (int ply = 0; ply < int(line.size()); ply++) {
      const bool updated = std::find(c.updated.begin(), c.updated.end(), ply) != c.updated.end();
      EXPECT_EQ(Counts(prefix, 2), updated ? "0,0 0,2" : "0,0 0,0") << c.plies << " plies, ply " << ply;
      prefix += (ply ? " " : "") + line[ply];
    }
    CloseBook();
  }
}

TEST_F(BookLearningTest, VersionZeroBooksAreNeverWritten) {
  BookWriter w = LineBook({"e2e4", "e7e5", "g1f3", "b8c6"});
  w.version = 0;
  Open(w);
  const std::string before = ReadWholeFile(path());
  use_book_learning = 1;  // set again after the book was opened
  PlayFromStart("e2e4 e7e5 g1f3 b8c6");
  // Both writing paths are tried, learning from a whole game and a single update, and the file
  // must stay byte for byte the same.
  LearnBookFromGame(BOOK_RESULT_WIN);
  PlayFromStart("e2e4");
  UpdateBookMove(BOOK_RESULT_WIN, MoveFromText("e7e5"));
  EXPECT_EQ(ReadWholeFile(path()), before);
}

TEST_F(BookLearningTest, ADamagedListIsNotInTheBookAndNothingIsWritten) {
  BookWriter w = LineBook({"e2e4", "e7e5", "g1f3", "b8c6"});
  std::string bytes = w.Bytes();
  // The list of the position learned into claims more entries than the file holds.
  const long at = BookEntryOffset(bytes, "e2e4 e7e5", 0);
  // at - 1 is the count byte that ListBytes puts before the first entry. 250 entries of 4 bytes
  // each reach past the end of the file.
  bytes[at - 1] = char(250);
  WriteWholeFile(path(), bytes);
  testing::internal::CaptureStdout();
  OpenBook(path().c_str());
  PlayFromStart("e2e4 e7e5 g1f3 b8c6");
  LearnBookFromGame(BOOK_RESULT_WIN);
  // The load still reports all 4 positions and the book stays loaded; only the write is left out.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "4 nodes in openings book\n");
  EXPECT_EQ(book_loaded, 1);
  EXPECT_EQ(ReadWholeFile(path()), bytes);
  EXPECT_EQ(game_ply, 4);
}

}  // namespace
