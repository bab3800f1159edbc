// Book keys, opening a book (its header checks and messages) and the lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "board/board.h"
#include "board/text.h"
#include "book/book.h"
#include "book/book_keys.h"
#include "engine/settings.h"
#include "tests/book_writer.h"
#include "tests/test_util.h"

namespace {

struct BookFileTest : BookFixture {
  // What OpenBook prints for the file.
  std::string OpenAndCapture(const std::string& path) {
    testing::internal::CaptureStdout();
    OpenBook(path.c_str());
    return testing::internal::GetCapturedStdout();
  }
};

TEST(BookKeys, PublishedValuesAndStartKeys) {
  InitBookKeys();
  EXPECT_EQ(book_key_a[WHITE][KING][Sq("e1")], 0x2364B8A6u);
  EXPECT_EQ(book_key_b[WHITE][KING][Sq("e1")], 0xCD8C8720u);
  EXPECT_EQ(book_key_a[WHITE][PAWN][Sq("e2")], 0xAEFC4501u);
  EXPECT_EQ(book_key_b[WHITE][PAWN][Sq("e2")], 0x12267FECu);
  EXPECT_EQ(book_key_a[BLACK][KING][Sq("e8")], 0xBC78DF0Bu);
  EXPECT_EQ(book_key_b[BLACK][KING][Sq("e8")], 0x2AA4B246u);
  EXPECT_EQ(book_key_a[BLACK][PAWN][Sq("e7")], 0x3CDEF7DFu);
  EXPECT_EQ(book_key_b[BLACK][PAWN][Sq("e7")], 0x7284EE02u);

  InitBoardTestTables();
  SetPositionFromFen(START_FEN);
  u32 a, b;
  BookKey(&a, &b);
  EXPECT_EQ(a, 0xDEEA69CDu);
  EXPECT_EQ(b, 0x9B8639E0u);
}

// The other entries are the documented MT19937-64 stream, low half to key A.
TEST(BookKeys, UnquotedEntriesFollowTheGenerator) {
  InitBookKeys();
  std::mt19937_64 stream(0x566F726E616C6974ull);
  i32 checked = 0;
  for (i32 c = 0; c < 2; c++)
    for (i32 t = 0; t < 8; t++)
      for (i32 sq = 0; sq < 64; sq++) {
        const u64 draw = stream();
        const bool fixed = (c == WHITE && t == KING && sq == Sq("e1")) || (c == WHITE && t == PAWN && sq == Sq("e2")) ||
                           (c == BLACK && t == KING && sq == Sq("e8")) || (c == BLACK && t == PAWN && sq == Sq("e7")) ||
                           (c == WHITE && t == QUEEN && sq == Sq("d1"));
        if (fixed) continue;
        ASSERT_EQ(book_key_a[c][t][sq], u32(draw)) << c << " " << t << " " << sq;
        ASSERT_EQ(book_key_b[c][t][sq], u32(draw >> 32)) << c << " " << t << " " << sq;
        checked++;
      }
  EXPECT_EQ(checked, 2 * 8 * 64 - 5);
}

TEST(BookKeys, SideToMoveCastlingAndEnPassant) {
  InitBoardTestTables();
  u32 a1, b1, a2, b2, a3, b3;
  SetPositionFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2");
  BookKey(&a1, &b1);
  SetPositionFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w - - 0 9");
  BookKey(&a2, &b2);
  EXPECT_EQ(a1, a2);
  EXPECT_EQ(b1, b2);
  // BookKey itself has no side term; the lookup adds it to key A only.
  SetPositionFromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b - - 0 9");
  BookKey(&a3, &b3);
  EXPECT_EQ(a3, a1);
  EXPECT_EQ(b3, b1);
}

TEST(BookKeys, CompareKeyPairsIsSigned) {
  EXPECT_EQ(CompareKeyPairs(i32(0x80000000u), 0, 1, 0), -1);
  EXPECT_EQ(CompareKeyPairs(1, 0, i32(0x80000000u), 0), 1);
  EXPECT_EQ(CompareKeyPairs(5, -1, 5, 1), -1);
  EXPECT_EQ(CompareKeyPairs(5, 7, 5, 7), 0);
  EXPECT_EQ(CompareKeyPairs(6, -100, 5, 100), 1);
}

std::string Header(u32 version, u32 count) {
  BookWriter w;
  w.version = version;
  std::string s = w.Bytes();
  for (int i = 0; i < 4; i++) s[32 + i] = char((count >> (8 * i)) & 0xFF);
  return s;
}

TEST_F(BookFileTest, RefusedFilesAreReportedOnceAndLeftUnchanged) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"banner only", std::string(BOOK_BANNER), "Invalid book format\n"},
      {"35 bytes", Header(1, 0).substr(0, 35), "Invalid book format\n"},
      {"wrong banner", "~Vornalith openings boox" + Header(1, 0).substr(24), "Invalid book format\n"},
      {"version 2", Header(2, 0), "Book version 2 not supported\n"},
      {"version top bit", Header(0x80000000u, 0), "Book version -2147483648 not supported\n"},
      {"count beyond the file", Header(1, 3), "Invalid book format\n"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File("b.vnl");
    WriteWholeFile(path, c.bytes);
    EXPECT_EQ(OpenAndCapture(path), c.message) << c.name;
    EXPECT_EQ(book_loaded, 0) << c.name;
    EXPECT_EQ(ReadWholeFile(path), c.bytes) << c.name;
  }
}

// Move lists are checked when they are read: a list that does not lie wholly
// behind the record table and inside the file leaves its position out of the
// book. Nothing is chosen, listed or learned into it, and the book stays open.
TEST_F(BookFileTest, ListsOutsideTheirPlaceLeaveThePositionOutOfTheBook) {
  BookWriter good;
  good.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  const std::string bytes = good.Bytes();
  ASSERT_EQ(bytes.size(), 53u);  // header, one record, the list at 48
  auto withOffset = [&](u32 offset) {
    std::string b = bytes;
    for (int i = 0; i < 4; i++) b[BOOK_HEADER_BYTES + 8 + i] = char(offset >> (8 * i));
    return b;
  };
  std::string longList = bytes;
  longList[48] = char(9);  // Count 9, one entry present
  struct Case {
    const char* name;
    std::string bytes;
    bool inBook;
  } cases[] = {
      {"the list in place", bytes, true},
      {"in the banner", withOffset(0), false},
      {"at the version", withOffset(24), false},
      {"at the position count", withOffset(32), false},
      {"in the last header byte", withOffset(35), false},
      {"at the record", withOffset(36), false},
      {"in the record's last byte", withOffset(47), false},
      {"at the end of the file", withOffset(53), false},
      {"far behind the end", withOffset(0xFFFFFFF0u), false},
      {"more entries than the file holds", longList, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("b.vnl");
    WriteWholeFile(path, c.bytes);
    EXPECT_EQ(OpenAndCapture(path), "1 nodes in openings book\n");
    SetPositionFromFen(START_FEN);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MoveText(ChooseBookMove()), c.inBook ? "e2e4" : "0000");
    ListBookMoves();
    UpdateBookMove(BOOK_RESULT_WIN, MoveFromText("e2e4"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(book_loaded, 1);
    if (c.inBook) {
      EXPECT_EQ(printed, "1 moves from current pos in book:\ne2e4 ?\n");
      EXPECT_NE(ReadWholeFile(path), c.bytes) << "learned";
    } else {
      EXPECT_EQ(printed, "No moves from current pos in book\n");
      EXPECT_EQ(ReadWholeFile(path), c.bytes);
    }
    CloseBook();
  }
}

// Learns a win into every entry of the position's list as it lies in the
// file, whatever its squares mean on the board.
void LearnEveryEntry(const std::string& bytes, const std::string& moves, int entryBytes) {
  const long first = BookEntryOffset(bytes, moves, 0);
  ASSERT_GT(first, 0) << moves;
  PlayFromStart(moves);
  for (long at = first; at + entryBytes <= long(bytes.size()) && at < first + u8(bytes[first - 1]) * entryBytes;
       at += entryBytes) {
    const u32 from = u8(bytes[at]), to = u8(bytes[at + 1]);
    if (from <= 63 && to <= 63) UpdateBookMove(BOOK_RESULT_WIN, Move(from | to << 6));
  }
}

// Two lists that share a byte would let learning in one write into the other:
// like a list out of place, each leaves its position out of the book. Lists
// that only touch stay in it, and so does a third list elsewhere. A list that
// runs past the end of the file still holds the bytes it has in the file.
TEST_F(BookFileTest, OverlappingListsLeaveTheirPositionsOutOfTheBook) {
  constexpr long kA = 96;  // the start position's list; the list after d2d4 lies at 72
  const std::vector<BookEntrySpec> aEntries = {BookEntry("e2e4", 0, 0), BookEntry("d2d4", 0, 0),
                                               BookEntry("c2c4", 0, 0)};
  struct Case {
    const char* name;
    int aCount, bCount;  // entries of the start position's list and of the list after e2e4
    int bUnits, bBytes;  // the list after e2e4 starts bUnits entries and bBytes bytes from kA
    bool overlap;
    int cut = 0;  // bytes cut off the end of the file
  } cases[] = {
      {"running over the other's end", 2, 1, 1, 2, true},
      {"starting before the other and ending inside it", 2, 1, 0, -3, true},
      {"one inside the other", 3, 1, 1, 2, true},
      {"both at one offset", 2, 1, 0, 0, true},
      {"a zero-count list inside the other", 2, 0, 1, 1, true},
      {"a zero-count list on the other's last byte", 2, 0, 2, 0, true},
      {"touching behind the other", 2, 1, 2, 1, false},
      {"touching before the other", 2, 1, -1, -1, false},
      {"a zero-count list touching the other", 2, 0, 2, 1, false},
      {"starting on the other's first entry and running past the end", 2, 2, 1, 0, true, 1},
      {"covering the other and running past the end", 3, 1, 1, 1, true, 1},
  };
  for (u32 version : {0u, 1u}) {
    const int eb = version == 0 ? 3 : 4;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "version " << version << ": " << c.name);
      BookWriter w;
      w.version = version;
      w.AddAfterMoves("", std::vector<BookEntrySpec>(aEntries.begin(), aEntries.begin() + c.aCount));
      w.positions.back().at = kA;
      w.AddAfterMoves("e2e4", std::vector<BookEntrySpec>(c.bCount, BookEntry("e7e5", 0, 0)));
      w.positions.back().at = kA + c.bUnits * eb + c.bBytes;
      w.AddAfterMoves("d2d4", {BookEntry("d7d5", 0, 0)});
      std::string bytes = w.Bytes();
      bytes.resize(bytes.size() - c.cut);
      const std::string path = dir.File("b.vnl");
      WriteWholeFile(path, bytes);
      EXPECT_EQ(OpenAndCapture(path),
                std::string(version == 0 ? "NG: Book learning not supported for book version 0\n" : "") +
                    "3 nodes in openings book\n");
      ASSERT_EQ(book_loaded, 1);

      struct Place {
        const char* moves;
        std::vector<std::string> listed;
        long start;
      } places[] = {{"", {"e2e4", "d2d4", "c2c4"}, kA}, {"e2e4", {"e7e5"}, w.positions[1].at}};
      places[0].listed.resize(c.aCount);
      places[1].listed.resize(c.bCount);
      for (const Place& p : places) {
        SCOPED_TRACE(std::string("after \"") + p.moves + "\"");
        PlayFromStart(p.moves);
        testing::internal::CaptureStdout();
        const std::string chosen = MoveText(ChooseBookMove());
        ListBookMoves();
        const std::string printed = testing::internal::GetCapturedStdout();
        std::string listing = "No moves from current pos in book\n";
        if (!c.overlap) {
          listing = std::to_string(p.listed.size()) + " moves from current pos in book:\n";
          for (const std::string& m : p.listed) listing += m + (version == 0 ? " 0\n" : " ?\n");
          if (p.listed.empty())
            EXPECT_EQ(chosen, "0000");
          else
            EXPECT_NE(std::find(p.listed.begin(), p.listed.end(), chosen), p.listed.end()) << chosen;
        } else {
          EXPECT_EQ(chosen, "0000");
        }
        EXPECT_EQ(printed, listing);
      }
      // Learning into one list leaves every byte of the other as it was.
      for (int i = 0; i < 2; i++) {
        const std::string before = ReadWholeFile(path);
        LearnEveryEntry(before, places[i].moves, eb);
        const std::string after = ReadWholeFile(path);
        const long other = places[1 - i].start;
        const long otherEnd = other + 1 + long(u8(before[other])) * eb;
        EXPECT_EQ(after.substr(other, otherEnd - other), before.substr(other, otherEnd - other)) << "learned " << i;
        if (c.overlap || version == 0) {
          EXPECT_EQ(after, before) << "learned " << i;
        } else if (!places[i].listed.empty()) {
          EXPECT_NE(after, before) << "learned " << i;
        }
      }
      // The list elsewhere is untouched by all this.
      PlayFromStart("d2d4");
      EXPECT_EQ(MoveText(ChooseBookMove()), "d7d5");
      CloseBook();
    }
  }
}

// Many lists in random places, some sharing bytes, some running past the end
// of the file, some far apart: a position is in the book exactly when its
// list lies in place and shares no byte with another list. A list that runs
// past the end holds the bytes it has in the file.
TEST_F(BookFileTest, ManyListsAgreeWithAPairwiseOverlapCheck) {
  const char* lines[] = {"",     "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4",
                         "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3"};
  const long n = long(std::size(lines));
  const long tableEnd = BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * n;
  // Places near the table, behind a long gap, across the 1 MiB mark and far on.
  const long anchors[] = {tableEnd, tableEnd + 5000, tableEnd + (1 << 20) - 20, tableEnd + 3 * (1 << 20)};
  std::mt19937 random(2024);
  int inBook = 0, outOfBook = 0, besideAListPastTheEnd = 0;
  for (int round = 0; round < 60; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    BookWriter w;
    w.version = random() % 2;
    const long eb = w.version == 0 ? 3 : 4;
    const long spread = round % 3 == 0 ? 30 : 300;  // lists crowded or a little apart
    for (const char* line : lines) {
      std::vector<BookEntrySpec> entries(random() % 4);
      for (BookEntrySpec& e : entries) e = BookEntrySpec{u8(random() % 64), u8(random() % 64), 0, 0};
      w.AddAfterMoves(line, entries);
      w.positions.back().at = anchors[random() % (round % 2 == 0 ? 1 : std::size(anchors))] + long(random() % spread);
    }
    std::string bytes = w.Bytes();
    bytes.resize(bytes.size() - random() % 6);  // the last lists may now run past the end
    const std::string path = dir.File("b.vnl");
    WriteWholeFile(path, bytes);
    OpenAndCapture(path);
    ASSERT_EQ(book_loaded, 1);

    // Each list as the file holds it now: [start, end) clipped to the file,
    // whole when not clipped; none (end -1) when it starts behind the end.
    const long length = long(bytes.size());
    std::vector<long> start(n), end(n);
    std::vector<bool> whole(n);
    for (long i = 0; i < n; i++) {
      start[i] = w.positions[i].at;
      end[i] = start[i] < length ? start[i] + 1 + u8(bytes[start[i]]) * eb : -1;
      whole[i] = end[i] >= 0 && end[i] <= length;
      end[i] = std::min(end[i], length);
    }
    for (long i = 0; i < n; i++) {
      bool expected = whole[i], pastTheEndOnly = whole[i];
      for (long j = 0; j < n; j++)
        if (j != i && end[j] >= 0 && std::max(start[i], start[j]) < std::min(end[i], end[j])) {
          expected = false;
          if (whole[j]) pastTheEndOnly = false;
        }
      if (!expected && pastTheEndOnly) besideAListPastTheEnd++;
      PlayFromStart(lines[i]);
      BookMoveList list;
      ASSERT_EQ(ReadBookMoveList(&list), expected ? 1 : 0) << "after \"" << lines[i] << "\" at " << start[i];
      if (expected) {
        EXPECT_EQ(list.Count, u8(bytes[start[i]]));
        inBook++;
      } else {
        outOfBook++;
      }
    }
    CloseBook();
  }
  // Both outcomes are well represented, and so are lists out of the book
  // only through a list that runs past the end.
  EXPECT_GT(inBook, 200);
  EXPECT_GT(outOfBook, 200);
  EXPECT_GT(besideAListPastTheEnd, 20);
}

// A book larger than the chunks the lists are checked in: records read in
// several chunks, lists back to back over more than a MiB. Overlaps near the
// table and far behind it are both found.
TEST_F(BookFileTest, OverlapsAreFoundThroughoutALargeBook) {
  constexpr long kFillers = 150000;  // 1.8 MB of records, 1.35 MB of lists
  const long tableEnd = BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * (kFillers + 3);
  const std::vector<BookEntrySpec> two = {BookEntrySpec{0, 1, 0, 0}, BookEntrySpec{2, 3, 0, 0}};
  BookWriter w;
  // Filler i's record comes in the place of i ^ 1: the far lists' records are
  // in the last chunk, and neighbours are out of order.
  for (long i = 0; i < kFillers; i++) w.positions.push_back({u32(i ^ 1), 0, two, tableEnd + 9 * i});
  w.AddAfterMoves("", {BookEntry("e2e4", 0, 0), BookEntry("d2d4", 0, 0)});
  w.positions.back().at = tableEnd + 9 * 140000 + 4;  // over two lists far in
  w.AddAfterMoves("d2d4", {BookEntry("d7d5", 0, 0)});
  w.positions.back().at = tableEnd + 2;  // inside the first list
  w.AddAfterMoves("e2e4", {BookEntry("e7e5", 0, 0)});
  w.positions.back().at = tableEnd + 9 * kFillers;  // touching the last list
  w.Write(dir.File("b.vnl"));
  EXPECT_EQ(OpenAndCapture(dir.File("b.vnl")), std::to_string(kFillers + 3) + " nodes in openings book\n");
  BookMoveList list;
  PlayFromStart("");
  EXPECT_EQ(ReadBookMoveList(&list), 0);
  PlayFromStart("d2d4");
  EXPECT_EQ(ReadBookMoveList(&list), 0);
  PlayFromStart("e2e4");
  EXPECT_EQ(ReadBookMoveList(&list), 1);
}

TEST_F(BookFileTest, OpenMessagesAndVersionZero) {
  EXPECT_EQ(OpenAndCapture(dir.File("missing.vnl")), "Error opening \"" + dir.File("missing.vnl") + "\"!\n");
  BookWriter w;
  w.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  w.AddAfterMoves("e2e4", {BookEntry("e7e5", 0, 0)});
  w.Write(dir.File("v1.vnl"));
  EXPECT_EQ(OpenAndCapture(dir.File("v1.vnl")), "2 nodes in openings book\n");
  EXPECT_EQ(book_loaded, 1);
  EXPECT_EQ(book_version0, 0);
  EXPECT_EQ(use_book_learning, 1);

  w.version = 0;
  w.Write(dir.File("v0.vnl"));
  EXPECT_EQ(OpenAndCapture(dir.File("v0.vnl")),
            "NG: Book learning not supported for book version 0\n2 nodes in openings book\n");
  EXPECT_EQ(book_version0, 1);
  EXPECT_EQ(use_book_learning, 0);
  EXPECT_EQ(use_book_weights, 0);

  // A second book that cannot be opened still closes the first.
  OpenAndCapture(dir.File("missing.vnl"));
  EXPECT_EQ(book_loaded, 0);
  EXPECT_EQ(book_file, nullptr);
}

TEST_F(BookFileTest, BackslashesInTheNameOpen) {
  BookWriter w;
  w.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
  w.Write(dir.File("b.vnl"));
  std::string windows = dir.File("b.vnl");
  windows[windows.rfind('/')] = '\\';
  EXPECT_EQ(OpenAndCapture(windows), "1 nodes in openings book\n");
}

TEST_F(BookFileTest, LookupFindsEveryRecordAndNothingElse) {
  // Empty book: nothing found.
  BookWriter empty;
  empty.Write(dir.File("e.vnl"));
  OpenAndCapture(dir.File("e.vnl"));
  SetPositionFromFen(START_FEN);
  EXPECT_EQ(FindBookPosition(), 0);

  // Positions along a line, both sides to move; each found, its neighbours not mixed up.
  const char* lines[] = {"", "e2e4", "e2e4 e7e5", "e2e4 e7e5 g1f3", "d2d4", "d2d4 d7d5", "c2c4", "g1f3 g8f6", "e2e4 c7c5",
                         "e2e4 c7c5 g1f3 d7d6 d2d4"};
  BookWriter w;
  int signedKeys = 0;
  for (int i = 0; i < int(std::size(lines)); i++) {
    w.AddAfterMoves(lines[i], {BookEntrySpec{u8(i), u8(i + 1), 0, 0}});
    if (w.positions.back().keyA & 0x80000000u) signedKeys++;
  }
  EXPECT_GT(signedKeys, 0);  // the signed order is exercised
  EXPECT_LT(signedKeys, int(std::size(lines)));
  w.Write(dir.File("b.vnl"));
  OpenAndCapture(dir.File("b.vnl"));
  for (int i = 0; i < int(std::size(lines)); i++) {
    PlayFromStart(lines[i]);
    BookMoveList list;
    ASSERT_EQ(ReadBookMoveList(&list), 1) << lines[i];
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Bytes[0], i) << lines[i];
  }
  // Not in the book: the same men with the other side to move, and another line.
  SetPositionFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(FindBookPosition(), 0);
  PlayFromStart("a2a3");
  EXPECT_EQ(FindBookPosition(), 0);
}

TEST_F(BookFileTest, SingleRecordIsTheOnlyProbe) {
  BookWriter w;
  w.AddAfterMoves("e2e4", {BookEntry("e7e5", 0, 0)});
  w.Write(dir.File("b.vnl"));
  OpenAndCapture(dir.File("b.vnl"));
  PlayFromStart("e2e4");
  EXPECT_EQ(FindBookPosition(), 1);
  PlayFromStart("");
  EXPECT_EQ(FindBookPosition(), 0);
}

}  // namespace
