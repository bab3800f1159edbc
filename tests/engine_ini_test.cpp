/*
 * Tests the ini reader end to end. RunIni resets the settings, makes a temporary working directory
 * holding the ini text and any extra files, points file descriptor 1 at a file while ReadIniFile
 * runs, then restores the descriptor and directory and returns the captured text. The Ini fixture
 * saves the settings and the book and ponder globals before each test and restores them
 * afterwards. Each table row gives ini text, the exact expected output and a check of the globals,
 * run in order through RunIni.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "book/book.h"
#include "engine/ini.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "search/game_state.h"
#include "tests/book_writer.h"
#include "tests/saved_globals.h"

namespace fs = std::filesystem;

namespace {

// Other files of the working directory, by name.
using IniFiles = std::vector<std::pair<std::string, std::string>>;

// Runs ReadIniFile on the given file content in a fresh working directory
// (holding the files given too) with default settings and returns what it
// printed.
std::string RunIni(const std::string& content, const IniFiles& files = {}) {
  // Both default setters run before each case, so a value set by one row never carries into the
  // next. ponder starts at 1 so that "Pondering = off" visibly clears it and an unknown token
  // visibly leaves it.
  SetFirstSettingDefaults();
  SetSecondSettingDefaults();
  ponder = 1;
  // ReadIniFile takes no path and finds INI_FILE_NAME through the working directory, so the test
  // changes into the new directory and changes back afterwards.
  const fs::path saved = fs::current_path();
  // mkdtemp fills in the six X's in place, so pattern then names the created directory.
  std::string pattern = (fs::temp_directory_path() / "vornalith-ini-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  fs::current_path(dir);
  // Binary mode writes "\r\n" and missing final newlines exactly as given, which the line-ending
  // cases rely on.
  std::ofstream(dir / INI_FILE_NAME, std::ios::binary) << content;
  for (const auto& file : files) std::ofstream(dir / file.first, std::ios::binary) << file.second;

  // Flushing first keeps earlier buffered output out of the capture. dup keeps the real stdout,
  // and dup2 sends descriptor 1 to the file so the reader's printing lands there.
  std::fflush(stdout);
  const fs::path outFile = dir / "stdout.txt";
  FILE* out = std::fopen(outFile.c_str(), "w");
  int savedStdout = dup(1);
  dup2(fileno(out), 1);
  ReadIniFile();
  // This flush must come before descriptor 1 is restored, or buffered warnings would reach the
  // real stdout and not the file.
  std::fflush(stdout);
  dup2(savedStdout, 1);
  close(savedStdout);
  std::fclose(out);

  std::stringstream text;
  text << std::ifstream(outFile).rdbuf();
  // A row may have opened other.vnl from the temporary directory, so the book is closed before the
  // directory is removed.
  CloseBook();
  fs::current_path(saved);
  fs::remove_all(dir);
  return text.str();
}

// Builds the expected warning for a 1-based line number. Blank and comment lines count, so the
// third line of "\n; comment\nTranspositionSizeMb = 2000\n" gives Warning(3, W1).
std::string Warning(int line, const std::string& text) {
  return "Vornalith.ini(" + std::to_string(line) + ") WARNING: " + text + "\n";
}
const std::string W1 = "Incorrect hash size setting in Vornalith.ini; set to default";
const std::string W2 = "Incorrect pawn hash size setting in Vornalith.ini; set to default";
const std::string W3 = "Incorrect EGTB cache size setting in Vornalith.ini; set to default";

// The settings and the game state an ini file changes come back after each test.
class Ini : public ::testing::Test {
 protected:
  // SaveSettings covers the settings; ponder, book_loaded, book_file and book_learned are saved on
  // their own because reading an ini or loading a book also changes them.
  void SetUp() override {
    SaveSettings(saved_);
    saved_.Save(ponder, book_loaded, book_file, book_learned);
  }
  void TearDown() override { saved_.Restore(); }

 private:
  SavedGlobals saved_;
};

// output must match the printed text exactly. check runs after RunIni and reads the globals. files
// are written next to the ini file.
struct IniCase {
  std::string ini;
  std::string output;
  std::function<void()> check;
  IniFiles files = {};
};

// Sizes are checked against entry counts. 64 MB gives 3355443 and 1024 MB gives 53687091, both
// equal to megabytes × 1048576 / 20 rounded down. Out-of-range values warn and fall back to
// 524288, the count an empty file leaves. A value of 0 gives TT_MIN_ENTRIES with no warning. The
// keys without "Mb" take an exponent, so 20 gives 2^20.
TEST_F(Ini, KeysAndRanges) {
  // Read at run time so the 7 MB expectation follows the real pawn entry size; the lambda captures
  // it by value.
  const u32 pawnBytes = PawnHashEntryBytes();
  const IniCase cases[] = {
      {"TranspositionSizeMb = 64\n", "", [] { EXPECT_EQ(tt_entries, 3355443u); }},
      {"TranspositionSizeMb = 1024\n", "", [] { EXPECT_EQ(tt_entries, 53687091u); }},
      {"TranspositionSizeMb = 2000\n", Warning(1, W1), [] { EXPECT_EQ(tt_entries, 524288u); }},
      {"TranspositionSizeMb = -1\n", Warning(1, W1), [] { EXPECT_EQ(tt_entries, 524288u); }},
      {"TranspositionSizeMb = 0\n", "", [] { EXPECT_EQ(tt_entries, TT_MIN_ENTRIES); }},
      {"TranspositionSize = 20\n", "", [] { EXPECT_EQ(tt_entries, 1048576u); }},
      {"TranspositionSize = 26\n", Warning(1, W1), [] { EXPECT_EQ(tt_entries, 524288u); }},
      {"ResignValue = 650\nResignTimes = 5\n", "",
       [] {
         EXPECT_EQ(resign_value, 650);
         EXPECT_EQ(resign_times, 5);
       }},
      {"PawnHashSizeMb = 7\n", "", [=] { EXPECT_EQ(pawn_hash_entries, 7u * 1048576u / pawnBytes); }},
      {"PawnHashSizeMb = 1025\n", Warning(1, W2), [] { EXPECT_EQ(pawn_hash_entries, 262144u); }},
      {"PawnHashSize = 11\n", Warning(1, W2), [] { EXPECT_EQ(pawn_hash_entries, 262144u); }},
      {"PawnHashSize = 12\n", "", [] { EXPECT_EQ(pawn_hash_entries, 4096u); }},
      {"PawnHashSize = 23\n", "", [] { EXPECT_EQ(pawn_hash_entries, 8388608u); }},
      {"PawnHashSize = 24\n", Warning(1, W2), [] { EXPECT_EQ(pawn_hash_entries, 262144u); }},
      {"EGTBCacheSizeMb = 0\n", Warning(1, W3), [] { EXPECT_EQ(egtb_cache_bytes, 1048576u); }},
      {"EGTBHashSizeMb = 128\n", "", [] { EXPECT_EQ(egtb_cache_bytes, 134217728u); }},
      {"EGTBHashSizeMb = 129\n", Warning(1, W3), [] { EXPECT_EQ(egtb_cache_bytes, 1048576u); }},
      {"EGTBCacheSizeMb = 3\n", "", [] { EXPECT_EQ(egtb_cache_bytes, 3145728u); }},
      {"EGTBHashSize = 27\n", "", [] { EXPECT_EQ(egtb_cache_bytes, 134217728u); }},
      {"EGTBCacheSize = 19\n", Warning(1, W3), [] { EXPECT_EQ(egtb_cache_bytes, 1048576u); }},
      {"EGTBCacheSize = 21\n", "", [] { EXPECT_EQ(egtb_cache_bytes, 2097152u); }},
      {"EGTBHashSize = 28\n", Warning(1, W3), [] { EXPECT_EQ(egtb_cache_bytes, 1048576u); }},
      {"Aggressivity = 301\n", Warning(1, "Incorrect AGGRESSIVITY setting; set to 300"),
       [] {
         // Aggressivity and cowardice are clamped to 0..300 with a warning naming the bound. The
         // half value rounds down: 55 gives 27, and 301 is clamped to 300, giving 150.
         EXPECT_EQ(aggressivity, 300);
         EXPECT_EQ(aggressivity_half, 150);
       }},
      {"Aggressivity = 55\n", "",
       [] {
         EXPECT_EQ(aggressivity, 55);
         EXPECT_EQ(aggressivity_half, 27);
       }},
      {"Aggressivity = -3\n", Warning(1, "Incorrect AGGRESSIVITY setting; set to 0"),
       [] {
         EXPECT_EQ(aggressivity, 0);
         EXPECT_EQ(aggressivity_half, 0);
       }},
      {"Cowardice = -1\n", Warning(1, "Incorrect COWARDICE setting; set to 0"),
       [] {
         EXPECT_EQ(cowardice, 0);
         EXPECT_EQ(cowardice_half, 0);
       }},
      {"Cowardice = 400\n", Warning(1, "Incorrect COWARDICE setting; set to 300"),
       [] {
         EXPECT_EQ(cowardice, 300);
         EXPECT_EQ(cowardice_half, 150);
       }},
      {"Cowardice = 75\n", "",
       [] {
         EXPECT_EQ(cowardice, 75);
         EXPECT_EQ(cowardice_half, 37);
         // Setting only Cowardice leaves aggressivity at its default of 100.
         EXPECT_EQ(aggressivity, 100);
       }},
      {"VarietyOfPlay = -1\n", Warning(1, "Incorrect VarietyOfPlay setting; set to 0"),
       [] { EXPECT_EQ(variety_of_play, 0); }},
      {"VarietyOfPlay = 101\n", Warning(1, "Incorrect VarietyOfPlay setting; set to 100"),
       [] { EXPECT_EQ(variety_of_play, 100); }},
      {"VarietyOfPlay = 35\n", "", [] { EXPECT_EQ(variety_of_play, 35); }},
      {"BookLearningBound = 250\n", "", [] { EXPECT_EQ(book_learning_bound, 250); }},
      {"Learning = on\n", "", [] { EXPECT_EQ(use_learning, 1); }},
      {"UseBookLearning = off\n", "", [] { EXPECT_EQ(use_book_learning, 0); }},
      {"Pondering = off\n", "",
       [] {
         EXPECT_EQ(pondering_enabled, 0);
         EXPECT_EQ(ponder, 0);
       }},
      {"Pondering = maybe\n", Warning(1, "Token unknown \"maybe\""),
       [] {
         // An unknown token prints a warning and leaves both pondering values at 1.
         EXPECT_EQ(pondering_enabled, 1);
         EXPECT_EQ(ponder, 1);
       }},
      {"UseEGTB = of\n", "", [] { EXPECT_EQ(use_egtb, 0); }},
      {"UseEGTB = false\nUseEGTB = t\n", "", [] { EXPECT_EQ(use_egtb, 1); }},
      {"EGTBPath = \"d:\\tb e:\\tb\"\n", "", [] { EXPECT_STREQ(tb_path, "d:\\tb e:\\tb\""); }},
      {"EGTBPath = /srv/tb\n", "", [] { EXPECT_STREQ(tb_path, "/srv/tb"); }},
      {"OpeningsBook = my book.bin\n", "Error opening \"my book.bin\"!\n", [] { EXPECT_EQ(book_loaded, 0); }},
      {"BookLearningMode = discover\n", "", [] { EXPECT_EQ(book_learning_mode, BOOK_LEARNING_DISCOVER); }},
      {"BookLearningMode = discover\nBookLearningMode = KILL\n", "",
       [] { EXPECT_EQ(book_learning_mode, BOOK_LEARNING_KILL); }},
      {"BookLearningMode = maybe\n", Warning(1, "Token unknown \"maybe\""),
       [] { EXPECT_EQ(book_learning_mode, BOOK_LEARNING_KILL); }},
      {"UseLearningData = true\nUseBookWeights = false\nLogLearningIntoFile = on\n", "",
       [] {
         EXPECT_EQ(use_learning_data, 1);
         EXPECT_EQ(use_book_weights, 0);
         EXPECT_EQ(log_learning_into_file, 1);
       }},
      {"UseBookWeights = no\n", Warning(1, "Token unknown \"no\""), [] { EXPECT_EQ(use_book_weights, 1); }},
  };
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(RunIni(c.ini), c.output);
    c.check();
  }
}

// Covers line handling: comments, case-insensitive keys, leading blanks, CRLF endings, a missing
// final newline, ',' or '=' as separator, quoted numbers, and lines longer than one 249-character
// piece.
TEST_F(Ini, LinesCommentsAndSeparators) {
  // Values that fill a 249-character piece: "EGTBPath = " and 235 characters
  // of folders, "OpeningsBook = " and 225 characters of folders.
  const auto Folders = [](int pairs, const std::string& last) {
    std::string f;
    for (int i = 0; i < pairs; i++) f += "./";
    return f + last;
  };
  // Folders(116, "zzz") is 235 characters, and with "EGTBPath = " (11) and ";tb" (3) it exactly
  // fills 249. bookFolders is 225 characters, and with "OpeningsBook = " (15) and "other.vnl" (9)
  // it also reaches 249. One more character goes past the piece.
  const std::string folders = Folders(116, "zzz"), bookFolders = Folders(110, ".////");
  // A one-entry book after the start position, so a successful load prints "1 nodes in openings
  // book".
  BookWriter book;
  book.AddAfterMoves("", {BookEntry("e2e4", 1, 0)});
  const IniFiles otherBook = {{"other.vnl", book.Bytes()}};
  // The cut name is still reported in full up to the piece boundary, so a cut name counts as a
  // missing file even though other.vnl exists.
  const std::string cutBook = "Error opening \"" + bookFolders + "other.vnl\"!\n";
  const IniCase cases[] = {
      {"; UseEGTB = off\n", "", [] { EXPECT_EQ(use_egtb, 1); }},
      {"useegtb = OFF\n", "", [] { EXPECT_EQ(use_egtb, 0); }},
      {"   Aggressivity = 120\n", "", [] { EXPECT_EQ(aggressivity, 120); }},
      {"\n; comment\nTranspositionSizeMb = 2000\n", Warning(3, W1), [] {}},
      {"Aggressivity = 400\n", Warning(1, "Incorrect AGGRESSIVITY setting; set to 300"), [] {}},
      {"Aggressivity = 400", Warning(1, "Incorrect AGGRESSIVITY setting; set to 300"), [] {}},
      {"Aggressivity = 120\r\nCowardice = 130\r\n", "",
       [] {
         EXPECT_EQ(aggressivity, 120);
         EXPECT_EQ(cowardice, 130);
       }},
      {"Aggressivity = 120\t; tuned\n", "", [] { EXPECT_EQ(aggressivity, 120); }},
      {"ResignValue,700\n", "", [] { EXPECT_EQ(resign_value, 700); }},
      {"ResignValue=\"710\"\n", "", [] { EXPECT_EQ(resign_value, 710); }},
      {"ResignValue = abc\n", "", [] { EXPECT_EQ(resign_value, 0); }},
      {"Foo = 3\nUseEGTB\nUseEGTB =\nResignValue = \n", "",
       [] {
         // An unknown key, a key without a value and an empty value print nothing and change
         // nothing, so use_egtb stays 1 and resign_value stays at its default of 800.
         EXPECT_EQ(use_egtb, 1);
         EXPECT_EQ(resign_value, 800);
       }},
      {"", "", [] { EXPECT_EQ(tt_entries, 524288u); }},
      // A line longer than 249 characters is handled in pieces, each counted as a line.
      {std::string(249, 'x') + "Aggressivity = 999\nCowardice = 999\n",
       Warning(2, "Incorrect AGGRESSIVITY setting; set to 300") + Warning(3, "Incorrect COWARDICE setting; set to 300"),
       [] {}},
      // A folder list or a file name that its piece cuts is never used cut:
      // the cut folder is left out, and a cut name is a missing file.
      {"EGTBPath = " + folders + ";tbXYZ\n", "", [=] { EXPECT_EQ(tb_path, folders); }},
      {"EGTBPath = " + folders + ";tb\n", "", [=] { EXPECT_EQ(tb_path, folders + ";tb"); }},
      {"EGTBPath = " + folders + ";tb\r\n", "", [=] { EXPECT_EQ(tb_path, folders + ";tb"); }},
      {"EGTBPath = " + folders + ";tb", "", [=] { EXPECT_EQ(tb_path, folders + ";tb"); }},
      {"EGTBPath = " + folders + ";tb\tXYZ\n", "", [=] { EXPECT_EQ(tb_path, folders + ";tb"); }},
      {"EGTBPath = /srv/tb\nEGTBPath = /" + std::string(300, 'x') + "\n", "", [] { EXPECT_STREQ(tb_path, "/srv/tb"); }},
      {"OpeningsBook = " + bookFolders + "other.vnlX\n", cutBook, [] { EXPECT_EQ(book_loaded, 0); }, otherBook},
      {"OpeningsBook = " + bookFolders + "other.vnl\n", "1 nodes in openings book\n", [] {}, otherBook},
  };
  // SCOPED_TRACE labels any failure with the row's ini text. check runs after RunIni, which reset
  // the defaults, so it sees only this row's effect.
  for (const IniCase& c : cases) {
    SCOPED_TRACE(c.ini);
    EXPECT_EQ(RunIni(c.ini, c.files), c.output);
    c.check();
  }
}

TEST_F(Ini, MissingFileChangesNothing) {
  SetFirstSettingDefaults();
  SetSecondSettingDefaults();
  const fs::path saved = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / "vornalith-ini-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  fs::current_path(pattern);
  // With no ini file present, gtest's own stdout capture is enough to show that nothing is printed
  // and that the defaults for table size and aggressivity stay in place.
  testing::internal::CaptureStdout();
  ReadIniFile();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  fs::current_path(saved);
  fs::remove_all(pattern);
  EXPECT_EQ(tt_entries, 524288u);
  EXPECT_EQ(aggressivity, 100);
}

}  // namespace
