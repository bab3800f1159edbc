/*
 * Runs the built engine in fresh, otherwise empty working directories and checks what it prints at
 * start-up, byte for byte. The cases cover the default settings dump, the quit lines and end of
 * input that make it exit with code 0, and unknown input lines that it ignores. Further cases
 * check Vornalith.ini settings with their warnings, creation of the learning file and the parsing
 * of openings book headers. Tests looping over E2eBuilds cover every engine build; the rest run
 * the x64 build only, whose pawn hash entry is taken as 22 bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e_harness.h"

namespace {

// The settings dump with default values. Only the pawn hash byte count depends on the build, as
// 262144 times the entry size; for example, 22 bytes gives 5767168.
std::string Dump(long long pawnEntryBytes) {
  return "Transposition size is 524288 entries (10485760 bytes)\n"
         "Pawn hash size is 262144 entries (" +
         std::to_string(262144 * pawnEntryBytes) +
         " bytes)\n"
         "EGTBHashSize = 1048576 bytes\n"
         "Aggressivity = 100 (50)%\n"
         "Cowardice = 100 (50)%\n"
         "ResignValue = 800\n"
         "ResignTimes = 3\n"
         "UseEGTB = on\n"
         "EGTB path = \"c:\\tablebases\\\"\n"
         "UseBookWeights = on\n"
         "UseBookLearning = on\n"
         "BookLearningMode = KILL\n"
         "VarietyOfPlay = 10\n"
         "BookLearningBound = 400\n"
         "UseLearning = off\n"
         "UseLearningData = off\n"
         "LogLearningIntoFile = off\n"
         "Pondering = on\n"
         "\n";
}

const std::string kBanner = "Vornalith v1.70 [r2089/21.07.2014]\n";

// Start-up output in an empty directory, byte for byte.
std::string GoldenStartup(int pawnEntryBytes) {
  // The order is fixed: banner, then the values.txt error, then the default book error, then the
  // dump, then the tablebase line, which is printed last.
  return kBanner + "Error loading values.txt\n" + "Error opening \"Book.vnl\"!\n" + Dump(pawnEntryBytes) +
         "No EGTB files found\n";
}

// ReadAll runs until the engine closes its output; complete being false would mean the timeout cut
// the output short.
TEST(E2eStartup, GoldenOutputInEmptyDirectory) {
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    ASSERT_TRUE(e.Start(build.path));
    ASSERT_TRUE(e.Send("quit"));
    bool complete = false;
    EXPECT_EQ(e.ReadAll(E2E_TIMEOUT_MS, &complete), GoldenStartup(build.pawn_hash_entry_bytes));
    EXPECT_TRUE(complete);
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_FALSE(e.FileExists("Learn.vn1")) << "no learning file while learning is off";
  }
}

// These inputs cover case variants, a leading blank, CR LF, unknown lines before quit, a "q"
// without line feed, and bare end of input. CloseInput supplies that end of input in every case.
TEST(E2eStartup, QuitLinesAndEndOfInputExitZero) {
  const char* inputs[] = {"quit\n", "Quit\n", "QUIT\n", "q\n", "  q\n", "quit\r\n",
                          "\n\nfoo bar\nquit\n", "q",  ""};
  for (const char* input : inputs) {
    SCOPED_TRACE(std::string("input: ") + input);
    E2eEngine e;
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    ASSERT_TRUE(e.SendRaw(input));
    e.CloseInput();
    std::string out = e.ReadAll();
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_EQ(out, GoldenStartup(22)) << "the exit prints nothing";
  }
}

// Waiting for the last start-up line first means any output seen in the 300 ms window can only
// come from the lines sent afterwards.
TEST(E2eStartup, UnknownLinesAreIgnoredUntilQuit) {
  E2eEngine e;
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  ASSERT_TRUE(e.ReadUntil("No EGTB files found"));
  ASSERT_TRUE(e.Send("xyzzy"));
  ASSERT_TRUE(e.Send(""));
  ASSERT_TRUE(e.Send("  "));
  std::string line;
  EXPECT_FALSE(e.ReadLine(line, 300)) << "unexpected output: " << line;
  EXPECT_TRUE(e.Running());
  ASSERT_TRUE(e.Send("quit"));
  EXPECT_EQ(e.ReadAll(), "");
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST(E2eStartup, IniFileShapesTheDump) {
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    e.WriteFile("Vornalith.ini",
                "; engine settings\n"
                "TranspositionSizeMb = 1\n"
                "PawnHashSizeMb = 7\n"
                "EGTBCacheSizeMb = 200\n"
                "Aggressivity = 301\n"
                "Cowardice = 55\n"
                "ResignValue = 650\n"
                "ResignTimes = 4\n"
                "EGTBPath = /srv/tb\n"
                "UseBookWeights = off\n"
                "UseBookLearning = false\n"
                "BookLearningMode = discover\n"
                "VarietyOfPlay = 20\n"
                "BookLearningBound = 300\n"
                "LogLearningIntoFile = on\n"
                "Pondering = off\n"
                "UseEGTB = off\n"
                "OpeningsBook = other.vnl\n");
    ASSERT_TRUE(e.Start(build.path));
    e.CloseInput();
    // Integer division drops the remainder. With 22-byte entries, 7340032 / 22 = 333637 entries,
    // reported as 7340014 bytes.
    const int pawnEntries = 7 * 1048576 / build.pawn_hash_entry_bytes;
    // The transposition table uses 20-byte entries: 1048576 / 20 gives 52428 entries and 1048560
    // bytes. Each percentage in brackets is half the value with truncation, so Cowardice 55 shows
    // 27.
    const std::string expected =
        kBanner + "Error loading values.txt\n" +
        "Vornalith.ini(4) WARNING: Incorrect EGTB cache size setting in Vornalith.ini; set to default\n"
        "Vornalith.ini(5) WARNING: Incorrect AGGRESSIVITY setting; set to 300\n"
        "Error opening \"other.vnl\"!\n"
        "Error opening \"Book.vnl\"!\n"
        "Transposition size is 52428 entries (1048560 bytes)\n"
        "Pawn hash size is " +
        std::to_string(pawnEntries) + " entries (" +
        std::to_string(static_cast<long long>(pawnEntries) * build.pawn_hash_entry_bytes) +
        " bytes)\n"
        "EGTBHashSize = 1048576 bytes\n"
        "Aggressivity = 300 (150)%\n"
        "Cowardice = 55 (27)%\n"
        "ResignValue = 650\n"
        "ResignTimes = 4\n"
        "UseEGTB = off\n"
        "EGTB path = \"/srv/tb\"\n"
        "UseBookWeights = off\n"
        "UseBookLearning = off\n"
        "BookLearningMode = DISCOVER\n"
        "VarietyOfPlay = 20\n"
        "BookLearningBound = 300\n"
        "UseLearning = off\n"
        "UseLearningData = off\n"
        "LogLearningIntoFile = on\n"
        "Pondering = off\n"
        "\n";
    EXPECT_EQ(e.ReadAll(), expected) << "a book that failed to open leaves the default book to try; no tablebase line with UseEGTB off";
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

// Either setting alone makes the engine create Learn.vn1. The file is a 23-byte text header
// followed by 65536 four-byte words, 262167 bytes in all.
TEST(E2eStartup, LearningFileIsCreated) {
  const char* inis[] = {"Learning = on\n", "UseLearningData = on\n"};
  for (const char* ini : inis) {
    SCOPED_TRACE(ini);
    E2eEngine e;
    e.WriteFile("Vornalith.ini", ini);
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    e.CloseInput();
    e.ReadAll();
    EXPECT_EQ(e.WaitExit(), 0);
    const std::string file = e.ReadFile("Learn.vn1");
    ASSERT_EQ(file.size(), 23u + 65536u * 4u);
    EXPECT_EQ(file.substr(0, 23), "Vornalith learning file");
    // npos here means every byte after the header is zero.
    EXPECT_EQ(file.find_first_not_of('\0', 23), std::string::npos);
  }
}

// A Learn.vn1 that already exists must be left untouched, even when its content is not a valid
// learning file.
TEST(E2eStartup, ExistingLearningFileIsKept) {
  E2eEngine e;
  e.WriteFile("Vornalith.ini", "Learning = on\n");
  e.WriteFile("Learn.vn1", "kept as it is");
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  e.CloseInput();
  e.ReadAll();
  EXPECT_EQ(e.WaitExit(), 0);
  EXPECT_EQ(e.ReadFile("Learn.vn1"), "kept as it is");
}

// Builds 24 filler bytes followed by three 32-bit little-endian words: the version, a fixed word,
// then the position count. For example, 123456 = 0x1E240 is written as 40 E2 01 00.
std::string BookHeader(unsigned version, unsigned positions) {
  std::string h(24, 'B');
  auto put = [&h](unsigned v) {
    for (int i = 0; i < 4; i++) h.push_back(char((v >> (8 * i)) & 0xFF));
  };
  put(version);
  put(0xDEADBEEF);
  put(positions);
  return h;
}

// Version 1 loads and keeps both book settings on. Version 0 loads but turns book learning and
// weights off, while version 2 is rejected. The header cut to 30 bytes ends inside the fixed word
// and is reported like a missing book.
TEST(E2eStartup, BookHeader) {
  struct Case {
    std::string file;
    std::string output;  // between "Error loading values.txt" and the dump
    const char* learning;
    const char* weights;
  } cases[] = {
      {BookHeader(1, 123456), "123456 nodes in openings book\n", "on", "on"},
      {BookHeader(0, 70000),
       "NG: Book learning not supported for book version 0\n70000 nodes in openings book\n", "off", "off"},
      {BookHeader(2, 5), "Book version 2 not supported\n", "on", "on"},
      {BookHeader(1, 9).substr(0, 30), "Error opening \"Book.vnl\"!\n", "on", "on"},
  };
  for (const Case& c : cases) {
    E2eEngine e;
    e.WriteFile("Book.vnl", c.file);
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    e.CloseInput();
    const std::string out = e.ReadAll();
    EXPECT_EQ(e.WaitExit(), 0);
    // Only the prefix is compared, which places the book message immediately before the dump.
    const std::string before = kBanner + "Error loading values.txt\n" + c.output + "Transposition size";
    EXPECT_EQ(out.substr(0, before.size()), before);
    EXPECT_NE(out.find(std::string("UseBookWeights = ") + c.weights + "\n"), std::string::npos);
    EXPECT_NE(out.find(std::string("UseBookLearning = ") + c.learning + "\n"), std::string::npos);
  }
}

// The book path is given with a backslash and must still resolve to mine.vnl in the working
// directory.
TEST(E2eStartup, BookPathWithBackslashes) {
  E2eEngine e;
  e.WriteFile("Vornalith.ini", "OpeningsBook = .\\mine.vnl\n");
  e.WriteFile("mine.vnl", BookHeader(1, 42));
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  e.CloseInput();
  const std::string out = e.ReadAll();
  EXPECT_EQ(e.WaitExit(), 0);
  EXPECT_NE(out.find("\n42 nodes in openings book\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("Error opening"), std::string::npos) << out;
}

}  // namespace
