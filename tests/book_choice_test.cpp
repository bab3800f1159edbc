// Choosing the book move (discover, kill with and without weights, version 0),
// the filter through the legal moves, and the "bkm" listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "board/board.h"
#include "board/text.h"
#include "book/book.h"
#include "engine/settings.h"
#include "tests/book_writer.h"
#include "tests/test_util.h"

namespace {

struct BookChoiceTest : BookFixture {
  // Writes and opens a book whose only position is fen.
  void Book(const std::string& fen, const std::vector<BookEntrySpec>& entries, u32 version = 1) {
    BookWriter w;
    w.version = version;
    w.Add(fen, entries);
    w.Write(dir.File("b.vnl"));
    testing::internal::CaptureStdout();
    OpenBook(dir.File("b.vnl").c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(book_loaded, 1);
    SetPositionFromFen(fen.c_str());
  }
  // The moves chosen over many draws of the random generator.
  std::set<std::string> Chosen(int draws = 200) {
    std::set<std::string> seen;
    const u64 key = thread_board.HashKey;
    for (int seed = 1; seed <= draws; seed++) {
      std::srand(unsigned(seed));
      seen.insert(MoveText(ChooseBookMove()));
      EXPECT_EQ(thread_board.HashKey, key);
    }
    return seen;
  }
  std::string Listing() {
    testing::internal::CaptureStdout();
    ListBookMoves();
    return testing::internal::GetCapturedStdout();
  }
};

using Set = std::set<std::string>;

TEST_F(BookChoiceTest, DiscoverTakesTheLeastTriedThenTheBestScore) {
  book_learning_mode = BOOK_LEARNING_DISCOVER;
  Book(START_FEN, {BookEntry("e2e4", 4, 0), BookEntry("b1c3", 255, 255), BookEntry("d2d4", 0, 0), BookEntry("c2c4", 0, 0),
                   BookEntry("g1f3", 2, 2)});
  EXPECT_EQ(Chosen(20), Set{"d2d4"});
  Book(START_FEN, {BookEntry("e2e4", 1, 1), BookEntry("d2d4", 2, 0), BookEntry("c2c4", 0, 2), BookEntry("g1f3", 2, 0)});
  EXPECT_EQ(Chosen(20), Set{"d2d4"});
}

TEST_F(BookChoiceTest, KillWithWeightsKeepsTheEntriesNearTheBest) {
  const std::vector<BookEntrySpec> entries = {BookEntry("e2e4", 6, 2), BookEntry("d2d4", 3, 1), BookEntry("c2c4", 2, 2),
                                              BookEntry("g1f3", 0, 0), BookEntry("b1c3", 255, 255)};
  struct Case {
    i32 variety;
    Set chosen;
  } cases[] = {
      {0, {"e2e4", "d2d4"}},
      {10, {"e2e4", "d2d4"}},  // threshold 675
      {33, {"e2e4", "d2d4"}},  // threshold 502
      {34, {"e2e4", "d2d4", "c2c4", "g1f3"}},
      {100, {"e2e4", "d2d4", "c2c4", "g1f3"}},
  };
  for (const Case& c : cases) {
    variety_of_play = c.variety;
    Book(START_FEN, entries);
    EXPECT_EQ(Chosen(), c.chosen) << "variety " << c.variety;
  }
  // All games lost: every entry scores 0 and all are candidates.
  variety_of_play = 0;
  Book(START_FEN, {BookEntry("e2e4", 0, 2), BookEntry("d2d4", 0, 4)});
  EXPECT_EQ(Chosen(), (Set{"e2e4", "d2d4"}));
}

TEST_F(BookChoiceTest, WithoutWeightsAndInVersionZeroTheChoiceIsUniform) {
  use_book_weights = 0;
  variety_of_play = 0;
  Book(START_FEN, {BookEntry("e2e4", 20, 0), BookEntry("d2d4", 0, 20), BookEntry("c2c4", 255, 255)});
  EXPECT_EQ(Chosen(), (Set{"e2e4", "d2d4"}));
  // Version 0: uniform whatever the settings; Value 255 excluded.
  use_book_weights = 1;
  book_learning_mode = BOOK_LEARNING_DISCOVER;
  Book(START_FEN, {BookEntry("e2e4", 3), BookEntry("d2d4", 255), BookEntry("c2c4", 0), BookEntry("g1f3", 200)}, 0);
  EXPECT_EQ(Chosen(), (Set{"e2e4", "c2c4", "g1f3"}));
}

TEST_F(BookChoiceTest, NoMoveWhenNothingCanBeChosen) {
  Book(START_FEN, {BookEntry("e2e4", 255, 255), BookEntry("d2d4", 255, 255)});
  EXPECT_EQ(Chosen(5), Set{"0000"});
  Book(START_FEN, {});
  EXPECT_EQ(Chosen(5), Set{"0000"});
  Book(START_FEN, {BookEntry("e2e4", 255)}, 0);
  EXPECT_EQ(Chosen(5), Set{"0000"});
  SetPositionFromFen("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(Chosen(5), Set{"0000"});
}

// Castling rights and the en-passant square are not in the keys, and a damaged
// book may hold anything: only legal moves are ever chosen, whatever the mode.
TEST_F(BookChoiceTest, OnlyLegalEntriesAreChosen) {
  const std::vector<BookEntrySpec> junk = {
      BookEntrySpec{200, 12, 9, 0},   // from-square out of range
      BookEntrySpec{12, 64, 9, 0},    // to-square out of range
      BookEntry("e7e5", 9, 0),        // enemy man
      BookEntry("e3e4", 9, 0),        // empty square
      BookEntry("e2e5", 9, 0),        // not a pawn move
      BookEntry("e1g1", 9, 0),        // castling through men
      BookEntry("a2a3", 0, 9),        // the one legal entry, scored worst
  };
  for (i32 mode : {0, 1, 2}) {
    book_learning_mode = mode == 1 ? BOOK_LEARNING_DISCOVER : BOOK_LEARNING_KILL;
    use_book_weights = mode == 0;
    Book(START_FEN, junk);
    EXPECT_EQ(Chosen(50), Set{"a2a3"}) << "mode " << mode;
  }
  Book(START_FEN, junk, 0);
  EXPECT_EQ(Chosen(50), Set{"a2a3"});

  // Castling without the right, and an en-passant capture without its square.
  book_learning_mode = BOOK_LEARNING_KILL;
  use_book_weights = 1;
  Book("4k3/8/8/3pP3/8/8/8/4K2R w - - 0 1", {BookEntry("e1g1", 9, 0), BookEntry("e5d6", 9, 0), BookEntry("h1h2", 0, 9)});
  EXPECT_EQ(Chosen(50), Set{"h1h2"});
  SetPositionFromFen("4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1");
  EXPECT_EQ(Chosen(50), (Set{"e1g1", "e5d6"}));
}

TEST_F(BookChoiceTest, PawnToTheLastRankIsChosenWithoutPromotion) {
  Book("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", {BookEntry("a7a8", 2, 0)});
  const Move m = ChooseBookMove();
  EXPECT_EQ(MoveText(m), "a7a8");
  EXPECT_EQ(MovePromotion(m), PIECE_NONE);
}

TEST_F(BookChoiceTest, ListingOfAVersionOneList) {
  Book(START_FEN, {BookEntry("e2e4", 0, 0), BookEntry("d2d4", 255, 255), BookEntry("c2c4", 3, 1), BookEntry("g1f3", 1, 0)});
  EXPECT_EQ(Listing(),
            "4 moves from current pos in book:\n"
            "e2e4 ?\n"
            "d2d4 -\n"
            "c2c4 75% (not less than 2 game(s))\n"
            "g1f3 100% (not less than 0 game(s))\n");
  SetPositionFromFen("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(Listing(), "No moves from current pos in book\n");
}

// Entries whose squares lie off the board are not listed, in either version.
TEST_F(BookChoiceTest, ListingSkipsEntriesOffTheBoard) {
  const std::vector<BookEntrySpec> entries = {BookEntrySpec{200, 16, 9, 0}, BookEntry("e2e4", 7, 0),
                                              BookEntrySpec{12, 99, 3, 1}, BookEntrySpec{64, 64, 0, 0}};
  Book(START_FEN, entries);
  EXPECT_EQ(Listing(), "1 moves from current pos in book:\ne2e4 100% (not less than 3 game(s))\n");
  Book(START_FEN, entries, 0);
  EXPECT_EQ(Listing(), "1 moves from current pos in book:\ne2e4 7\n");
}

TEST_F(BookChoiceTest, ListingOfAVersionZeroList) {
  Book(START_FEN, {BookEntry("e2e4", 7), BookEntry("d2d4", 255), BookEntry("c2c4", 0)}, 0);
  EXPECT_EQ(Listing(),
            "3 moves from current pos in book:\n"
            "e2e4 7\n"
            "d2d4 255\n"
            "c2c4 0\n");
}

}  // namespace
