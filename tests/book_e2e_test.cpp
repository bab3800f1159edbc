// The built engine with an opening book and a learning file: hostile files,
// book moves under UCI and xboard, the "bkm" listing, learning from a lost
// game, and the learning file steering the search.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "book/learn_file.h"
#include "engine/settings.h"
#include "tests/book_writer.h"
#include "tests/e2e_harness.h"
#include "tests/protocol_util.h"

namespace {

using protocol_test::CountPrefix;
using protocol_test::kStartupEnd;
using protocol_test::LinesUntil;
using protocol_test::StartsWith;
using protocol_test::Sync;

std::string BookBytes(const std::vector<std::pair<std::string, std::vector<BookEntrySpec>>>& positions, u32 version = 1) {
  BookWriter w;
  w.version = version;
  for (const auto& p : positions) w.AddAfterMoves(p.first, p.second);
  return w.Bytes();
}

void PutWord(std::string& s, size_t at, u32 v) {
  for (int i = 0; i < 4; i++) s[at + i] = char(v >> (8 * i));
}

std::string WithWord(std::string s, size_t at, u32 v) {
  PutWord(s, at, v);
  return s;
}

int CountLines(const std::string& text, const std::string& line) {
  int n = 0;
  for (size_t at = 0; (at = text.find(line + "\n", at)) != std::string::npos; at++)
    if (at == 0 || text[at - 1] == '\n') n++;
  return n;
}

// Starts the engine in UCI mode.
::testing::AssertionResult StartUci(E2eEngine& e, const std::string& path) {
  if (!e.Start(path)) return ::testing::AssertionFailure() << "engine did not start";
  if (!e.ReadUntil(kStartupEnd)) return ::testing::AssertionFailure() << "no start-up output";
  e.Send("uci");
  if (!e.ReadUntil("uciok")) return ::testing::AssertionFailure() << "no uciok";
  return ::testing::AssertionSuccess();
}

// Lines from a "go" up to its "bestmove".
std::vector<std::string> Go(E2eEngine& e, const std::string& position, const std::string& go) {
  e.Send(position);
  e.Send(go);
  return LinesUntil(e, "bestmove");
}

TEST(BookE2e, HostileBooksAreRefusedOnceAndLeftUnchanged) {
  const std::string good = BookBytes({{"", {BookEntry("a2a3", 0, 0)}}});
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
    bool everyBuild;  // also on the 32-bit builds
  } cases[] = {
      {"banner only", "~Vornalith openings book", "Invalid book format", false},
      {"35 bytes", good.substr(0, 35), "Invalid book format", false},
      {"version 2", WithWord(good, 24, 2), "Book version 2 not supported", false},
      {"version with the top bit", WithWord(good, 24, 0x80000000u), "Book version -2147483648 not supported", false},
      {"count larger than the file", WithWord(good, 32, 0xFFFFFFF0u), "Invalid book format", true},
      {"move list past the end", WithWord(good, 44, 0xFFFFFFF0u), "1 nodes in openings book", true},
      {"move list in the header", WithWord(good, 44, 24), "1 nodes in openings book", true},
      {"move list in the record table", WithWord(good, 44, 36), "1 nodes in openings book", true},
      {"squares above 63", BookBytes({{"", {BookEntrySpec{200, 16, 0, 0}, BookEntrySpec{12, 99, 0, 0}}}}),
       "1 nodes in openings book", true},
  };
  for (const E2eBuild& build : E2eBuilds()) {
    for (const Case& c : cases) {
      if (build.name != "x64" && !c.everyBuild) continue;
      SCOPED_TRACE(build.name + ": " + c.name);
      E2eEngine e;
      e.WriteFile("Book.vnl", c.bytes);
      ASSERT_TRUE(StartUci(e, build.path));
      const std::vector<std::string> lines = Go(e, "position startpos", "go depth 3");
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << e.Transcript();
      EXPECT_NE(lines.back(), "bestmove a2a3");
      EXPECT_GT(CountPrefix(lines, "info depth"), 0) << "the move was searched";
      e.Send("quit");
      EXPECT_EQ(e.WaitExit(), 0);
      EXPECT_EQ(CountLines(e.Transcript(), c.message), 1) << e.Transcript();
      EXPECT_EQ(e.ReadFile("Book.vnl"), c.bytes);
    }
  }
}

const std::vector<std::pair<std::string, std::vector<BookEntrySpec>>> kForcingBook = {
    {"", {BookEntry("a2a3", 0, 0)}},
    {"e2e4", {BookEntry("h7h6", 0, 0)}},
};

TEST(BookE2e, BookMovesArePlayedWithoutSearchUnderUci) {
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    e.WriteFile("Book.vnl", BookBytes(kForcingBook));
    ASSERT_TRUE(StartUci(e, build.path));
    EXPECT_EQ(Go(e, "position startpos", "go"), std::vector<std::string>{"bestmove a2a3"});
    EXPECT_EQ(Go(e, "position startpos moves e2e4", "go wtime 60000 btime 60000"),
              std::vector<std::string>{"bestmove h7h6"});
    // Out of the book: searched.
    std::vector<std::string> lines = Go(e, "position startpos moves d2d4", "go depth 3");
    EXPECT_GT(CountPrefix(lines, "info depth"), 0);
    // Without OwnBook the book is not asked.
    e.Send("setoption name OwnBook value false");
    lines = Go(e, "position startpos", "go depth 3");
    EXPECT_GT(CountPrefix(lines, "info depth"), 0);
    EXPECT_NE(lines.back(), "bestmove a2a3");
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

TEST(BookE2e, BookMovesUnderXboard) {
  E2eEngine e;
  e.WriteFile("Book.vnl", BookBytes(kForcingBook));
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  ASSERT_TRUE(e.ReadUntil(kStartupEnd));
  e.Send("xboard");
  e.Send("new");
  e.Send("go");
  std::vector<std::string> lines = LinesUntil(e, "move ");
  EXPECT_EQ(lines, std::vector<std::string>{"move a2a3"});
  e.Send("new");
  e.Send("e2e4");
  lines = LinesUntil(e, "move ");
  EXPECT_EQ(lines, std::vector<std::string>{"move h7h6"});
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

TEST(BookE2e, BkmListsTheBookMoves) {
  struct Case {
    std::string bytes;
    std::vector<std::string> listing;
  } cases[] = {
      {BookBytes({{"", {BookEntry("e2e4", 0, 0), BookEntry("d2d4", 255, 255), BookEntry("c2c4", 3, 1),
                        BookEntry("g1f3", 9, 3)}}}),
       {"4 moves from current pos in book:", "e2e4 ?", "d2d4 -", "c2c4 75% (not less than 2 game(s))",
        "g1f3 75% (not less than 6 game(s))"}},
      {BookBytes({{"", {BookEntry("e2e4", 10), BookEntry("d2d4", 255)}}}, 0),
       {"2 moves from current pos in book:", "e2e4 10", "d2d4 255"}},
  };
  for (const Case& c : cases) {
    E2eEngine e;
    e.WriteFile("Book.vnl", c.bytes);
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    ASSERT_TRUE(e.ReadUntil(kStartupEnd));
    e.Send("bkm");
    std::vector<std::string> lines = LinesUntil(e, c.listing.back());
    ASSERT_EQ(lines.size(), c.listing.size() + 1) << e.Transcript();
    EXPECT_TRUE(StartsWith(lines[0], "Current nhash1 = "));
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.listing);
    e.Send("force");
    e.Send("a2a3");  // the position after it is not in the book
    e.Send("bkm");
    lines = LinesUntil(e, "No moves from current pos in book");
    EXPECT_EQ(lines.back(), "No moves from current pos in book");
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

// A book larger than 4 GiB (sparse) whose move list lies beyond 3 GiB: every
// build opens it, finds the list and plays and learns through it.
TEST(BookE2e, MoveListsBeyondThreeGigabytesOnEveryBuild) {
  const u64 listAt = 0xC0000000ull;
  std::string head = BookBytes({{"", {BookEntry("a2a3", 0, 0)}}});
  const size_t list = head.size() - 5;  // Count and one entry behind the single record
  std::string entries = head.substr(list);
  head.resize(list);
  PutWord(head, 44, u32(listAt));
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    const std::string path = e.Dir() + "/Book.vnl";
    {
      std::ofstream out(path, std::ios::binary);
      out.write(head.data(), std::streamsize(head.size()));
      out.seekp(std::streamoff(listAt));
      out.write(entries.data(), std::streamsize(entries.size()));
      out.seekp(std::streamoff(0x100000000ull + 100));
      out.put('\0');
    }
    ASSERT_TRUE(StartUci(e, build.path));
    EXPECT_EQ(Go(e, "position startpos", "go"), std::vector<std::string>{"bestmove a2a3"});
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_EQ(CountLines(e.Transcript(), "1 nodes in openings book"), 1);
  }
}

// White loses its queen in a book line: only White's entry above the first
// ply changes, by a lost game, and the write survives a kill right after
// "bestmove".
TEST(BookE2e, ALostGameChangesOnlyTheEnginesEntriesAndSurvivesAKill) {
  BookTempDir dir;
  const std::vector<std::pair<std::string, std::vector<BookEntrySpec>>> book = {
      {"", {BookEntry("e2e4", 0, 0)}},
      {"e2e4", {BookEntry("d7d5", 0, 0)}},
      {"e2e4 d7d5", {BookEntry("e4d5", 5, 1), BookEntry("d1g4", 0, 0)}},
      {"e2e4 d7d5 d1g4", {BookEntry("c8g4", 0, 0)}},
  };
  const std::string before = BookBytes(book);
  WriteWholeFile(dir.File("lines.vnl"), before);
  {
    E2eEngine e;
    ASSERT_TRUE(StartUci(e, VORN_ENGINE_X64));
    e.Send("setoption name OpeningsBook value " + dir.File("lines.vnl"));
    ASSERT_TRUE(e.ReadUntil("4 nodes in openings book"));
    std::vector<std::string> lines = Go(e, "position startpos moves e2e4 d7d5 d1g4 c8g4", "go depth 5");
    ASSERT_TRUE(!lines.empty() && StartsWith(lines.back(), "bestmove ")) << e.Transcript();
  }  // killed here
  const std::string after = ReadWholeFile(dir.File("lines.vnl"));
  std::string expected = before;
  const long at = BookEntryOffset(before, "e2e4 d7d5", 1);
  ASSERT_GT(at, 0);
  expected[at + 3] = char(2);  // d1g4: no wins, two losses
  EXPECT_EQ(after, expected);
}

// "ucinewgame" in an unfinished game takes the engine's last move back and
// learns a draw into its earlier moves.
TEST(BookE2e, UciNewGameLearnsAnUnfinishedGameAsADraw) {
  BookTempDir dir;
  const std::vector<std::pair<std::string, std::vector<BookEntrySpec>>> book = {
      {"e2e4 d7d5", {BookEntry("e4d5", 5, 1)}},
      {"e2e4 d7d5 e4d5 d8d5", {BookEntry("b1c3", 0, 0)}},
  };
  const std::string before = BookBytes(book);
  WriteWholeFile(dir.File("b.vnl"), before);
  E2eEngine e;
  ASSERT_TRUE(StartUci(e, VORN_ENGINE_X64));
  e.Send("setoption name OpeningsBook value " + dir.File("b.vnl"));
  ASSERT_TRUE(e.ReadUntil("2 nodes in openings book"));
  EXPECT_EQ(Go(e, "position startpos moves e2e4 d7d5 e4d5 d8d5", "go"), std::vector<std::string>{"bestmove b1c3"});
  e.Send("ucinewgame");
  e.Send("isready");
  ASSERT_TRUE(e.ReadUntil("readyok"));
  std::string expected = before;
  expected[BookEntryOffset(before, "e2e4 d7d5", 0) + 2] = char(6);
  expected[BookEntryOffset(before, "e2e4 d7d5", 0) + 3] = char(2);
  EXPECT_EQ(ReadWholeFile(dir.File("b.vnl")), expected);
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0);
}

// Two books whose start position's list shares bytes with the list of the
// position after e2e4 d7d5. In the first the start list's last entry lies
// over that list's count, squares and win count. In the second the start list
// begins on the loss count (254) of e4d5 and runs past the end of the file;
// the draw would scale that count to 170 and bring the list into the file.
// Neither position is in the book: the draw learned at "ucinewgame" writes
// nothing, and "bkm" lists nothing for the start position.
TEST(BookE2e, OverlappingListsAreNeitherLearnedNorListed) {
  struct Case {
    const char* name;
    int startEntries;
    long startAt;
    u8 losses;  // of e4d5 after e2e4 d7d5
    long otherAt;
  } cases[] = {
      {"the start list over the other's count", 2, 90, 1, 95},
      {"the start list on a loss count, past the end", 200, 94, 254, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BookWriter w;
    w.AddAfterMoves("", std::vector<BookEntrySpec>(c.startEntries, BookEntry("e2e4", 0, 0)));
    w.positions.back().at = c.startAt;
    w.AddAfterMoves("e2e4 d7d5", {BookEntry("e4d5", 5, c.losses)});
    w.positions.back().at = c.otherAt;  // written over the start list
    w.AddAfterMoves("e2e4 d7d5 e4d5 d8d5", {BookEntry("b1c3", 0, 0)});
    const std::string before = w.Bytes();
    E2eEngine e;
    e.WriteFile("Book.vnl", before);
    ASSERT_TRUE(StartUci(e, VORN_ENGINE_X64));
    EXPECT_EQ(Go(e, "position startpos moves e2e4 d7d5 e4d5 d8d5", "go"), std::vector<std::string>{"bestmove b1c3"});
    e.Send("ucinewgame");
    Sync(e);
    EXPECT_EQ(e.ReadFile("Book.vnl"), before);
    e.Send("position startpos");
    e.Send("bkm");
    const std::vector<std::string> lines = Sync(e);
    ASSERT_EQ(lines.size(), 2u) << e.Transcript();
    EXPECT_EQ(lines[1], "No moves from current pos in book");
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_EQ(CountLines(e.Transcript(), "3 nodes in openings book"), 1);
  }
}

// Writes a learning file into dir whose records give White a learned score
// (+500 unless given) after a2a3 and every Black reply.
void PlantA3Records(const std::string& path, i32 score = 500, u32 depth = LearnedDepth(LEARN_MAX_ITERATION)) {
  SetBookSettingDefaults();
  testing::internal::CaptureStdout();
  ASSERT_EQ(OpenLearningFile(path.c_str()), 1);
  testing::internal::GetCapturedStdout();
  const char* replies[] = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6", "c7c5", "d7d6", "d7d5", "e7e6", "e7e5",
                           "f7f6", "f7f5", "g7g6", "g7g5", "h7h6", "h7h5", "b8a6", "b8c6", "g8f6", "g8h6"};
  for (const char* r : replies) {
    PlayFromStart(std::string("a2a3 ") + r);
    const u64 key = thread_board.HashKey;
    ASSERT_EQ(AppendLearnRecord(u32(key), u32(key >> 16), depth, score, 0), 1);
  }
  CloseLearningFile();
}

TEST(BookE2e, ALearnedRecordSteersTheSearchOnlyWithUseLearningData) {
  for (const char* setting : {"on", "off"}) {
    SCOPED_TRACE(setting);
    E2eEngine e;
    PlantA3Records(e.Dir() + "/Learn.vn1");
    const std::string file = e.ReadFile("Learn.vn1");
    e.WriteFile("Vornalith.ini", std::string("UseLearningData = ") + setting + "\n");
    ASSERT_TRUE(StartUci(e, VORN_ENGINE_X64));
    const std::vector<std::string> lines = Go(e, "position startpos", "go depth 9");
    ASSERT_FALSE(lines.empty());
    if (std::string(setting) == "on")
      EXPECT_EQ(lines.back().substr(0, 13), "bestmove a2a3") << e.Transcript();
    else
      EXPECT_NE(lines.back().substr(0, 13), "bestmove a2a3") << e.Transcript();
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_EQ(e.ReadFile("Learn.vn1"), file);
  }
}

// Records with values that the engine never stores (scores beyond the mate
// range, absurd depths) are not used: no mate is announced, nothing overflows,
// and the file stays as it was.
TEST(BookE2e, LearnedValuesOutsideTheStoredRangesAreNotUsed) {
  struct Case {
    i32 score;
    u32 depth;
  } cases[] = {
      {INT32_MIN, 100}, {-32767, 100}, {-32701, 100}, {-32700, 100}, {32767, 100}, {INT32_MAX, 100},
      {500, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score << " depth " << c.depth);
    E2eEngine e;
    PlantA3Records(e.Dir() + "/Learn.vn1", c.score, c.depth);
    const std::string file = e.ReadFile("Learn.vn1");
    e.WriteFile("Vornalith.ini", "UseLearningData = on\n");
    ASSERT_TRUE(StartUci(e, VORN_ENGINE_X64));
    const std::vector<std::string> lines = Go(e, "position startpos", "go depth 9");
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.find("score mate"), std::string::npos) << line;
    EXPECT_NE(lines.back().substr(0, 13), "bestmove a2a3") << e.Transcript();
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    EXPECT_EQ(e.ReadFile("Learn.vn1"), file);
  }
}

TEST(BookE2e, DamagedLearningFilesLeaveTheSearchAndTheFileAlone) {
  const i64 start = LEARN_RECORDS_START;
  std::string selfLoop(size_t(start + 24), '\0');
  selfLoop.replace(0, 23, "Vornalith learning file");
  for (i64 b = 0; b < 65536; b++) PutWord(selfLoop, size_t(23 + 4 * b), u32(start));
  PutWord(selfLoop, size_t(start + 12), 0xFFFFFFFFu);  // keys that match nothing
  PutWord(selfLoop, size_t(start + 20), u32(start));   // Next: itself
  std::string pastEnd(size_t(start), '\0');
  pastEnd.replace(0, 23, "Vornalith learning file");
  for (i64 b = 0; b < 65536; b++) PutWord(pastEnd, size_t(23 + 4 * b), 0x7FFFFFF0u);
  struct Case {
    const char* name;
    std::string bytes;
    int messages;
  } cases[] = {
      {"self loop", selfLoop, 0}, {"heads past the end", pastEnd, 0}, {"13 bytes, not a new file's", "Vornalith leb", 1}};
  for (const E2eBuild& build : E2eBuilds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(build.name + ": " + c.name);
      E2eEngine e;
      e.WriteFile("Learn.vn1", c.bytes);
      e.WriteFile("Vornalith.ini", "UseLearningData = on\nLearning = on\n");
      ASSERT_TRUE(StartUci(e, build.path));
      const std::vector<std::string> lines = Go(e, "position startpos", "go depth 8");
      ASSERT_FALSE(lines.empty());
      EXPECT_TRUE(StartsWith(lines.back(), "bestmove ")) << e.Transcript();
      e.Send("quit");
      EXPECT_EQ(e.WaitExit(), 0);
      EXPECT_EQ(CountLines(e.Transcript(), "Invalid learning file format"), c.messages);
      EXPECT_TRUE(e.ReadFile("Learn.vn1") == c.bytes);
    }
  }
}

}  // namespace
