// Builds small opening books for tests through the engine's own key code: a
// book is a list of positions (FEN text, or moves from the start position),
// each with its move entries as stored in the file. Raw bytes allow damaged
// entries (squares out of range, excluded marks).
//
//   BookWriter w;
//   w.AddAfterMoves("", {BookEntry("e2e4", 0, 0)});
//   w.AddAfterMoves("e2e4", {BookEntry("e7e5", 4, 2), BookEntry("c7c5", 255, 255)});
//   w.Write(path);
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/types.h"
#include "tests/saved_globals.h"
#include "tests/temp_dir.h"

// One entry: From, To and the two count bytes (version 1: Wins, Losses;
// version 0: only the first is written, as the Value).
struct BookEntrySpec {
  u8 from, to, first, second;
};
BookEntrySpec BookEntry(const char* move, u8 first, u8 second = 0);

struct BookWriter {
  u32 version = 1;
  struct Position {
    u32 keyA, keyB;
    std::vector<BookEntrySpec> entries;
    long at = -1;  // file offset of the list; -1: behind the lists before it
  };
  std::vector<Position> positions;

  // The position of the FEN text (side to move from the text).
  void Add(const std::string& fen, const std::vector<BookEntrySpec>& entries);
  // The position after space-separated coordinate moves from the start position.
  void AddAfterMoves(const std::string& moves, const std::vector<BookEntrySpec>& entries);
  // The file: header, records sorted by signed key pairs, then the move lists.
  // Lists at a chosen offset go in last, in the order they were added (the
  // file grows with zero bytes to hold them): a later list overwrites an
  // earlier one where they share bytes.
  std::string Bytes() const;
  void Write(const std::string& path) const;
};

// Sets the board to the position after the moves from the start position
// (game history kept). Fails the test on an illegal move.
void PlayFromStart(const std::string& moves);

// Offset of entry i of the move list of the position after moves, in the
// book bytes (found through the record table); -1 when absent.
long BookEntryOffset(const std::string& bytes, const std::string& moves, int i);

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

// The bytes of a new learning file: its 23-character header and 65536 empty heads.
std::string NewLearningFileBytes();

// A temporary directory for book and learning files.
struct BookTempDir : TempDir {
  BookTempDir() : TempDir("vorn-book") {}
};

// The book and learning settings at their defaults (and nothing else).
void SetBookSettingDefaults();

// The board tables built, the settings saved and the book settings at their
// defaults; after the test the book closed and the settings restored.
struct BookFixture : testing::Test {
  void SetUp() override;
  void TearDown() override;

  BookTempDir dir;
  SavedGlobals saved_;
};
