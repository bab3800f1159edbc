// Tablebase files through the engine: the start-up and status lines, damaged
// files that end the start-up with a "***" line and exit code 1, a damaged
// block area that only loses its table, and run-time path and cache changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "tests/e2e_harness.h"
#include "tests/tb_e2e_util.h"
#include "tests/tb_encoder.h"
#include "tests/tb_gaviota.h"

namespace {

// An unreadable file gives an empty vector, which the tests that edit fixed offsets in it do not
// check for.
std::vector<uint8_t> TestTable(const std::string& kind, const std::string& name) {
  return ReadBinaryFile(TablebaseTestDataDir() + "/" + kind + "/" + name);
}

// Always starts the 64-bit build. Whether the tables loaded is for the caller to read from the
// output.
bool StartIn(E2eEngine& e, const std::string& path) {
  e.WriteFile("Vornalith.ini", "EGTBPath = " + path + "\n");
  return e.Start(VORN_ENGINE_X64);
}

// The lines of a finished run.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const std::string& l : lines)
    if (l == wanted) return true;
  return false;
}

TEST(TablebaseStartup, FilesFoundAndStatus) {
  for (const char* kind : {"plain", "emd"}) {
    E2eEngine e;
    const std::string dir = TablebaseTestDataDir() + "/" + kind;
    ASSERT_TRUE(StartIn(e, dir));
    std::vector<std::string> startup;
    ASSERT_TRUE(e.ReadUntil("3 piece EGTB files found", &startup)) << e.Transcript();
    e.Send("egtbstat");
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
    const std::vector<std::string> out = Lines(e.Transcript());
    // The path line and the file-count line must directly follow the first "UseEGTB = TRUE" line.
    size_t at = 0;
    while (at < out.size() && out[at] != "UseEGTB = TRUE") at++;
    ASSERT_LT(at, out.size()) << e.Transcript();
    const std::vector<std::string> rest(out.begin() + long(at), out.end());
    ASSERT_GE(rest.size(), 3u) << e.Transcript();
    EXPECT_EQ(rest[1], "tb_path = " + dir);
    EXPECT_EQ(rest[2], "3 piece EGTB files found");
    // Compressed files hold descriptors and the decode context.
    const bool memoryLine = rest.size() > 3 && rest[3].find("kb of RAM used for TB indices and decompression tables") != std::string::npos;
    EXPECT_EQ(memoryLine, std::string(kind) == "emd") << e.Transcript();
  }
}

// One damaged file per case. make builds its bytes and line is the tail of the one "***" line the
// start-up must print before exiting with 1.
struct DamageCase {
  const char* what;
  const char* file;  // written into the table directory
  std::vector<uint8_t> (*make)();
  const char* line;  // the "***" line, after "*** " and the directory
};

// Only the length is wrong, so the expected line ends in 81663, one less than 81664.
std::vector<uint8_t> PlainOneByteShort() {
  std::vector<uint8_t> t = TestTable("plain", "kpk.nbw");
  t.pop_back();
  return t;
}

// The encoder writes consistent header checksums, so only the decoded length, one entry short, is
// wrong.
std::vector<uint8_t> CompressedOneEntryShort() {
  std::vector<uint8_t> t = TestTable("plain", "kpk.nbw");
  t.pop_back();
  return EncodeEmd(t);
}

// Byte 85 lies in the first block's CRC pair, which starts at offset 80. The header checksum is
// not refreshed, so it no longer matches.
std::vector<uint8_t> FlippedHeaderByte() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f[85] ^= 0x10;
  return f;
}

// The code-length table alone takes more than 48 bytes, so 100 bytes end well inside the header
// that offset 64 declares.
std::vector<uint8_t> CutHeader() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f.resize(100);
  return f;
}

// The last 10 bytes are block data, so the block sizes in the header add up to more than the file
// holds.
std::vector<uint8_t> CutBlocks() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f.resize(f.size() - 10);
  return f;
}

// The file is otherwise valid, with 4096-byte blocks where the default is 8192.
std::vector<uint8_t> BlockSize4096() {
  EmdEncodeOptions o;
  o.log2_block = 12;
  return EncodeEmd(TestTable("plain", "kpk.nbw"), o);
}

// Offset 72 is the top byte of the big-endian block count. The checksum is fixed, so only the
// count is wrong.
std::vector<uint8_t> AbsurdBlockCount() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f[72] = 0x7F;  // about two thousand million blocks in a small header
  FixEmdHeaderCrc(f);
  return f;
}

// Offset 64 is the top byte of the big-endian header size. FixEmdHeaderCrc is not called, because
// it would take that size and index far past the end of the vector.
std::vector<uint8_t> AbsurdHeaderSize() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f[64] = 0x7F;
  return f;
}

// Byte 79 is the low byte of the constant at offset 76. With the checksum fixed, only that
// constant fails.
std::vector<uint8_t> WrongFormatConstant() {
  std::vector<uint8_t> f = TestTable("emd", "kpk.nbw.emd");
  f[79] ^= 1;
  FixEmdHeaderCrc(f);
  return f;
}

TEST(TablebaseStartup, DamagedFileEndsTheStartUp) {
  const DamageCase cases[] = {
      {"plain file one byte short", "kpk.nbw", PlainOneByteShort, "kpk.nbw corrupted 81664 81664 81663"},
      {"compressed file one entry short", "kpk.nbw.emd", CompressedOneEntryShort, "kpk.nbw.emd corrupted 81664 81664 81663"},
      {"flipped header byte", "kpk.nbw.emd", FlippedHeaderByte, "kpk.nbw.emd - file broken"},
      {"cut header", "kpk.nbw.emd", CutHeader, "kpk.nbw.emd - read error"},
      {"blocks past the end", "kpk.nbw.emd", CutBlocks, "kpk.nbw.emd - read error"},
      {"unsupported block size", "kpk.nbw.emd", BlockSize4096, "kpk.nbw.emd: Unsupported block size 4096"},
      {"absurd block count", "kpk.nbw.emd", AbsurdBlockCount, "kpk.nbw.emd - file broken"},
      {"absurd header size", "kpk.nbw.emd", AbsurdHeaderSize, "kpk.nbw.emd - read error"},
      {"wrong format constant", "kpk.nbw.emd", WrongFormatConstant, "kpk.nbw.emd - file broken"},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.what);
    E2eEngine e;
    const std::string dir = e.Dir() + "/tb";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(WriteBinaryFile(dir + "/" + c.file, c.make()));
    ASSERT_TRUE(StartIn(e, dir));
    e.CloseInput();
    const std::string out = e.ReadAll();
    EXPECT_EQ(e.WaitExit(), 1) << out;
    const std::string line = std::string(c.line);
    // For example, "kpk.nbw.emd - read error" is wanted as "*** Unable to read <dir>/kpk.nbw.emd -
    // read error", while "kpk.nbw corrupted ..." is wanted as "*** <dir>/kpk.nbw corrupted ...".
    const bool unreadable = line.find(" - ") != std::string::npos;
    const std::string expected = std::string("*** ") + (unreadable ? "Unable to read " : "") + dir + "/" + line;
    EXPECT_TRUE(HasLine(Lines(out), expected)) << "wanted: " << expected << "\n" << out;
  }
}

TEST(TablebaseStartup, GarbageBlocksLoseOnlyTheirTable) {
  E2eEngine e;
  const std::string dir = e.Dir() + "/tb";
  ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
  std::vector<uint8_t> f = TestTable("emd", "kqk.nbw.emd");
  const EmdLayout layout = ReadEmdLayout(f);
  std::mt19937 rng(3);
  // Everything after the header becomes seeded random bytes. The header and its CRC stay valid, so
  // the start-up still counts the table and only block reads meet garbage.
  for (size_t i = layout.header_size; i < f.size(); i++) f[i] = uint8_t(rng());
  ASSERT_TRUE(WriteBinaryFile(dir + "/kqk.nbw.emd", f));
  ASSERT_TRUE(StartIn(e, dir));
  ASSERT_TRUE(e.ReadUntil("3 piece EGTB files found")) << e.Transcript();
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // Black to move: every reply is a KQK position with white to move, read
  // from the damaged file.
  for (const char* fen : {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "8/8/3k4/8/8/2Q5/8/4K3 b - - 0 1"}) {
    const TbSearchResult s = TbSearch(e, fen);
    // No probe into the damaged blocks counts as a hit, yet a four-character move still comes back
    // and the engine exits with 0.
    EXPECT_EQ(s.tbhits, 0) << fen;
    EXPECT_EQ(s.bestmove.size(), 4u) << fen;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0) << e.Transcript();
}

TEST(TablebaseStartup, PathAndCacheChangedAtRunTime) {
  E2eEngine e;
  const std::string tables = TablebaseTestDataDir() + "/plain";
  const std::string empty = e.Dir() + "/empty";
  ASSERT_EQ(system(("mkdir -p '" + empty + "'").c_str()), 0);
  ASSERT_TRUE(StartIn(e, tables));
  ASSERT_TRUE(e.ReadUntil("3 piece EGTB files found")) << e.Transcript();
  e.Send("uci");
  ASSERT_TRUE(e.ReadUntil("uciok"));
  // A new position for every search, so that no stored result answers in
  // place of the tables.
  const char* fens[] = {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", "4k3/8/8/8/8/8/8/2Q1K3 w - - 0 1",
                        "4k3/8/8/8/8/8/8/1Q2K3 w - - 0 1", "4k3/8/8/8/8/8/8/Q3K3 w - - 0 1",
                        "4k3/8/8/8/8/8/Q7/4K3 w - - 0 1",  "4k3/8/8/8/8/8/1Q6/4K3 w - - 0 1"};
  // With the real tables the search probes, while with the empty folder set next it gets no hits.
  EXPECT_GT(TbSearch(e, fens[0]).tbhits, 0);
  e.Send("setoption name NalimovPath value " + empty);
  EXPECT_EQ(TbSearch(e, fens[1]).tbhits, 0);
  // A list too long for the path keeps the folders that fit whole: the
  // tables' folder, which the bound cuts, is never used cut.
  const std::string pad(TB_PATH_SIZE - 2 - tables.size(), 'p');
  e.Send("setoption name NalimovPath value " + pad + ";" + tables + "XYZ");
  EXPECT_EQ(TbSearch(e, "4k3/8/8/8/8/8/2Q5/4K3 w - - 0 1").tbhits, 0);
  // Restoring the path brings hits back, so the zeros came from the path settings.
  e.Send("setoption name NalimovPath value " + tables);
  EXPECT_GT(TbSearch(e, fens[2]).tbhits, 0);
  int next = 3;
  // The cache is shrunk, grown and shrunk again, each time with a position not searched before.
  for (const char* mb : {"1", "128", "1"}) {
    e.Send(std::string("setoption name NalimovCache value ") + mb);
    EXPECT_GT(TbSearch(e, fens[next++]).tbhits, 0) << mb;
  }
  e.Send("quit");
  EXPECT_EQ(e.WaitExit(), 0) << e.Transcript();
}

}  // namespace

namespace {

// Every build, the 32-bit ones too, sizes a file of more than 2^31 bytes and
// probes the 3-man tables.
TEST(TablebaseStartup, EveryBuildReadsLargeFilesAndProbes) {
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    const std::string dir = e.Dir() + "/tb";
    ASSERT_EQ(system(("mkdir -p '" + dir + "'").c_str()), 0);
    for (const char* name : {"kqk.nbw", "kqk.nbb"}) ASSERT_TRUE(WriteBinaryFile(dir + "/" + name, TestTable("plain", name)));
    // kpppkq: 16-bit entries, 3075281072 bytes (sparse on disk).
    const std::string wide = dir + "/kpppkq.nbw";
    // The file is empty and then extended to 3075281072 bytes, more than 2^31 = 2147483648, which
    // a signed 32-bit size cannot hold.
    ASSERT_TRUE(WriteBinaryFile(wide, {}));
    ASSERT_EQ(truncate(wide.c_str(), off_t(3075281072LL)), 0);
    // The ini is written here because StartIn always starts the 64-bit build.
    e.WriteFile("Vornalith.ini", "EGTBPath = " + dir + "\n");
    ASSERT_TRUE(e.Start(build.path));
    ASSERT_TRUE(e.ReadUntil("6 piece EGTB files found")) << e.Transcript();
    e.Send("uci");
    ASSERT_TRUE(e.ReadUntil("uciok"));
    // KQK with white to move is answered from the copied kqk tables, so a hit shows that this
    // build probes despite the huge file beside them.
    const TbSearchResult s = TbSearch(e, "4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
    EXPECT_GT(s.tbhits, 0);
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

}  // namespace
