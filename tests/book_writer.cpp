/*
 * Builds opening-book files in the engine's layout for tests and reads them back. Each position is
 * keyed with the engine's BookKey on a board set from a FEN or from moves played from the start;
 * when Black is to move, a mark is XORed into the first key. BookEntryOffset uses the same keying
 * to find a position again. Bytes lays out the banner, the version at byte 24, the record count at
 * byte 32, the records sorted by signed key pair, and then the move lists, with every word
 * little-endian. The fixture saves the globals and sets the book defaults; on teardown it closes
 * the book and restores them.
 */
#include "tests/book_writer.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/text.h"
#include "book/book.h"
#include "book/book_keys.h"
#include "engine/settings.h"
#include "tests/test_util.h"

// Squares count from a1 = 0 along the rank, 8 per rank: e2e4 gives 4+8·1=12 and 4+8·3=28. Only the
// first four characters are read, so a promotion letter is dropped.
BookEntrySpec BookEntry(const char* move, u8 first, u8 second) {
  const u8 from = u8((move[0] - 'a') + 8 * (move[1] - '1'));
  const u8 to = u8((move[2] - 'a') + 8 * (move[3] - '1'));
  return {from, to, first, second};
}

static void KeysOfBoard(u32* a, u32* b) {
  BookKey(a, b);
  // Black to move changes only the first key. Without it, the same placement with either side to
  // move would share one record.
  if (thread_board.SideToMove == BLACK) *a ^= BOOK_BLACK_TO_MOVE;
}

void BookWriter::Add(const std::string& fen, const std::vector<BookEntrySpec>& entries) {
  // The tables are built here too, so Add works outside BookFixture.
  InitBoardTestTables();
  SetPositionFromFen(fen.c_str());
  Position p;
  KeysOfBoard(&p.keyA, &p.keyB);
  p.entries = entries;
  positions.push_back(p);
}

void PlayFromStart(const std::string& moves) {
  InitBoardTestTables();
  SetPositionFromFen(START_FEN);
  std::istringstream in(moves);
  std::string word;
  while (in >> word) {
    const u32 m = MoveFromText(word.c_str());
    // On an illegal move the assertion returns from here and leaves the board after the moves made
    // so far.
    ASSERT_TRUE(IsLegalMove(m)) << word << " in " << moves;
    make_move(m, 1);
  }
}

void BookWriter::AddAfterMoves(const std::string& moves, const std::vector<BookEntrySpec>& entries) {
  PlayFromStart(moves);
  Position p;
  KeysOfBoard(&p.keyA, &p.keyB);
  p.entries = entries;
  positions.push_back(p);
}

static void PutWord(std::string& s, size_t at, u32 v) {
  // The least significant byte comes first, so 0x01020304 is stored as 04 03 02 01. s must already
  // reach at+4.
  for (int i = 0; i < 4; i++) s[at + i] = char((v >> (8 * i)) & 0xFF);
}

static std::string ListBytes(const std::vector<BookEntrySpec>& entries, size_t entryBytes) {
  // The first byte is the entry count. Version 0 entries are three bytes (from, to, one count) and
  // version 1 entries are four.
  std::string s(1, char(entries.size()));
  for (const BookEntrySpec& e : entries) {
    s += char(e.from);
    s += char(e.to);
    s += char(e.first);
    if (entryBytes == 4) s += char(e.second);
  }
  return s;
}

std::string BookWriter::Bytes() const {
  std::vector<Position> sorted = positions;
  // Records must be in the engine's key order, compared as signed 32-bit values.
  std::sort(sorted.begin(), sorted.end(), [](const Position& x, const Position& y) {
    return CompareKeyPairs(i32(x.keyA), i32(x.keyB), i32(y.keyA), i32(y.keyB)) < 0;
  });
  const size_t entryBytes = version == 0 ? 3 : 4;
  // The header and all records are zero-filled up front, so the appended lists start right after
  // the last record.
  std::string s(BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * sorted.size(), '\0');
  s.replace(0, BOOK_BANNER_BYTES, BOOK_BANNER);
  PutWord(s, 24, version);
  PutWord(s, 32, u32(sorted.size()));
  for (size_t k = 0; k < sorted.size(); k++) {
    const size_t at = BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * k;
    PutWord(s, at, sorted[k].keyA);
    PutWord(s, at + 4, sorted[k].keyB);
    // A list without a chosen offset goes at the current end of s, so these lists follow in record
    // order. With one-entry version 1 lists, record 0's list starts at the end of the table and
    // record 1's list 5 bytes later.
    PutWord(s, at + 8, sorted[k].at >= 0 ? u32(sorted[k].at) : u32(s.size()));
    if (sorted[k].at < 0) s += ListBytes(sorted[k].entries, entryBytes);
  }
  // The positions are taken in added order, not sorted order, so a later chosen-offset list wins
  // wherever lists share bytes.
  for (const Position& p : positions) {
    if (p.at < 0) continue;
    const std::string list = ListBytes(p.entries, entryBytes);
    if (s.size() < size_t(p.at) + list.size()) s.resize(size_t(p.at) + list.size(), '\0');
    s.replace(size_t(p.at), list.size(), list);
  }
  return s;
}

void BookWriter::Write(const std::string& path) const { WriteWholeFile(path, Bytes()); }

static u32 WordAt(const std::string& s, size_t at) {
  u32 v = 0;
  // Reads the four bytes back in the order PutWord wrote them.
  for (int i = 3; i >= 0; i--) v = v << 8 | u8(s[at + i]);
  return v;
}

long BookEntryOffset(const std::string& bytes, const std::string& moves, int i) {
  PlayFromStart(moves);
  u32 a, b;
  KeysOfBoard(&a, &b);
  // The entry size follows the version stored in the bytes, not the writer's version.
  const u32 version = WordAt(bytes, 24), count = WordAt(bytes, 32);
  for (u32 k = 0; k < count; k++) {
    const size_t at = BOOK_HEADER_BYTES + BOOK_RECORD_BYTES * size_t(k);
    // The first record whose key pair matches gives the list. The +1 skips the list's count byte.
    if (WordAt(bytes, at) == a && WordAt(bytes, at + 4) == b)
      return long(WordAt(bytes, at + 8)) + 1 + long(i) * (version == 0 ? 3 : 4);
  }
  return -1;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

void SetBookSettingDefaults() {
  own_book = 1;
  use_book_learning = 1;
  use_book_weights = 1;
  book_learning_mode = BOOK_LEARNING_KILL;
  variety_of_play = 10;
  book_learning_bound = 400;
  use_learning = 0;
  use_learning_data = 0;
  log_learning_into_file = 0;
}

void BookFixture::SetUp() {
  InitBoardTestTables();
  SaveSettings(saved_);
  // The settings are saved before the defaults are set, so TearDown brings back what was in force
  // before the test.
  SetBookSettingDefaults();
}

void BookFixture::TearDown() {
  // The book is closed before the restore, so no book stays open into the next test.
  CloseBook();
  saved_.Restore();
}

// The header is the 23 characters of the text, followed by 65536 heads of 4 zero bytes each.
std::string NewLearningFileBytes() { return std::string("Vornalith learning file") + std::string(65536 * 4, '\0'); }
