// The registry, the material trie, the file search over a directory list
// (name variants, split parts, long and backslashed elements), the block
// cache and the reading of entries, on small and sparse files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "base/settings.h"
#include "board/text.h"
#include "tablebases/cache.h"
#include "tablebases/file_search.h"
#include "tablebases/material_trie.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"
#include "tests/saved_globals.h"
#include "tests/tb_encoder.h"
#include "tests/tb_gaviota.h"
#include "tests/temp_dir.h"
#include "tests/test_util.h"

namespace fs = std::filesystem;

namespace {

// A file of the given length: zeros, sparse on disk.
void SparseFile(const std::string& path, uint64_t length) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  fs::resize_file(path, length);
}

void Poke(const std::string& path, uint64_t offset, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko(f, off_t(offset), SEEK_SET), 0);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Tables registered from a list, with a cache of cacheBytes; released after,
// the settings as they were.
struct Tables {
  i32 men;
  SavedGlobals saved;
  explicit Tables(const std::string& list, u32 cacheBytes = 1 << 20) {
    saved.Save(egtb_pieces, egtb_cache_bytes);
    men = InitTablebases(list.c_str());
    egtb_cache_bytes = cacheBytes;
    AllocateTablebaseCache();
  }
  ~Tables() {
    InitTablebases(nullptr);
    FreeTablebaseCache();
    saved.Restore();
  }
};

TEST(TablebaseRegistry, StaticData) {
  int symmetric = 0, wide = 0, split = 0;
  for (int id = 1; id <= TB_TABLE_COUNT; id++) {
    const TablebaseRecord& r = tb_registry[id];
    EXPECT_EQ(r.Id, id);
    symmetric += (r.Flags & TB_SYMMETRIC) != 0;
    wide += (r.Flags & TB_WIDE) != 0;
    split += (r.Flags & TB_SPLIT) != 0;
    EXPECT_LE(std::strlen(r.Name), 6u);
    if (r.Flags & TB_SYMMETRIC) {
      EXPECT_EQ(r.Size[0], r.Size[1]) << r.Name;
    }
    // No table of at most five men is split; a split side has at most 17 parts.
    if (id <= 145) {
      EXPECT_FALSE(r.Flags & TB_SPLIT) << r.Name;
    }
    for (int side = 0; side < 2; side++) EXPECT_LE(TablebasePartCount(id, side), 17);
  }
  EXPECT_EQ(symmetric, 19);
  EXPECT_EQ(wide, 64);
  EXPECT_EQ(split, 153);
  EXPECT_STREQ(tb_registry[0].Name, "kk");
  EXPECT_STREQ(tb_registry[146].Name, "knnknn");
  EXPECT_EQ(tb_registry[5].Size[0], 25629u);
  EXPECT_EQ(tb_registry[440].Size[1], 8514011520u);
}

TEST(TablebaseRegistry, MaterialTrie) {
  InitMaterialTrie();
  for (int id = 1; id <= TB_TABLE_COUNT; id++) ASSERT_TRUE(RegisterSignature(&tb_registry[id]));
  struct Case {
    std::vector<i32> counts;  // white p n b r q, black p n b r q
    i32 id;
  };
  const Case cases[] = {
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 1},     // kpk
      {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -1},    // the pawn on black's side
      {{0, 1, 0, 0, 0, 0, 1, 0, 0, 0}, 8},     // knkn, symmetric
      {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -6},    // kpkp always exchanged
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}, -16},   // white pawn against black queen: kqkp exchanged
      {{4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},     // four pawns: in the trie, no table
      {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},     // beyond the trie
      {{1, 1, 1, 1, 0, 1, 0, 0, 0, 0}, 0},     // five men besides the kings
  };
  for (const Case& c : cases) EXPECT_EQ(LookupMaterial(c.counts.data()), c.id);
  // Every table's own material finds it.
  for (int id = 1; id <= TB_TABLE_COUNT; id++) {
    u32 counts[10];
    ParseSignatureName(counts, tb_registry[id].Name);
    i32 signedCounts[10];
    for (int i = 0; i < 10; i++) signedCounts[i] = i32(counts[i]);
    const i32 found = LookupMaterial(signedCounts);
    EXPECT_TRUE(found == id || (id == 6 && found == -6)) << tb_registry[id].Name;
  }
}

TEST(TablebaseFileNames, Variants) {
  struct Case {
    const char* dir;
    i32 id, side, part, variant;
    const char* name;
  };
  const Case cases[] = {
      {"c:\\tablebases\\", 1, 0, 0, 0, "c:/tablebases/kpk.nbw"},
      {"c:\\tb", 19, 0, 0, 1, "c:/tb/kqkr.nbw.emd"},
      {"c:\\tb", 19, 0, 0, 2, "c:/tb/kqkr_nbw.emd"},
      {"c:\\tb", 19, 0, 0, 3, "c:/tb/kqkr_nbw_emd"},
      {"c:\\tb", 19, 1, 0, 4, "c:/tb/kqkrnbb.emd"},
      {"", 1, 1, 0, 0, "kpk.nbb"},
      {"/tb/", 207, 0, 10, 0, "/tb/kbpknp.a.nbw"},
      {"/tb", 207, 1, 2, 1, "/tb/kbpknp.2.nbb.emd"},
  };
  for (const Case& c : cases) {
    char name[TB_NAME_BUFFER];
    BuildTablebaseFileName(name, c.dir, c.id, c.side, c.part, c.variant);
    EXPECT_STREQ(name, c.name) << "dir \"" << c.dir << "\" id " << c.id << " side " << c.side << " part " << c.part
                               << " variant " << c.variant;
  }
}

TEST(TablebaseFileSearch, ListElements) {
  const std::string data = TablebaseTestDataDir();
  ASSERT_FALSE(data.empty());
  TempDir t("vorn-tb");
  const std::string empty = t.Sub("empty");
  // An element too long for the name buffer is passed over; backslashes
  // become '/'; an empty element is the current directory.
  const std::string longElement(1100, 'x');
  EXPECT_EQ(InitTablebases((longElement + ";" + data + "\\plain").c_str()), 3);
  EXPECT_STREQ(tb_registry[5].FileName[0][0], (data + "/plain/kqk.nbw").c_str());
  EXPECT_EQ(InitTablebases((empty + ",," + empty).c_str()), 0);
  EXPECT_EQ(tb_registry[5].FileName[0][0], nullptr);
  // The first directory holding a side wins.
  fs::copy_file(data + "/plain/krk.nbb", empty + "/krk.nbb");
  EXPECT_EQ(InitTablebases((empty + ";" + data + "/plain").c_str()), 3);
  EXPECT_STREQ(tb_registry[4].FileName[1][0], (empty + "/krk.nbb").c_str());
  EXPECT_STREQ(tb_registry[4].FileName[0][0], (data + "/plain/krk.nbw").c_str());
  InitTablebases(nullptr);
}

// The search tries thousands of names: each folder of the list is read once
// for all of them, and afterwards a lookup sees the folder as it is again.
TEST(TablebaseFileSearch, EachFolderIsReadOnce) {
  const std::string data = TablebaseTestDataDir();
  ASSERT_FALSE(data.empty());
  TempDir t("vorn-tb");
  const std::string a = t.Sub("a"), b = t.Sub("b");
  struct Case {
    std::string list;
    i32 men;
    i64 reads;  // at most
  } cases[] = {
      {a, 0, 1},
      {a + ";" + b, 0, 2},
      {a + "," + data + "/plain;" + b, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const i64 before = FolderReadCount();
    EXPECT_EQ(InitTablebases(c.list.c_str()), c.men);
    const i64 reads = FolderReadCount() - before;
    EXPECT_GE(reads, 1);
    EXPECT_LE(reads, c.reads);
    char found[TB_NAME_BUFFER];
    ASSERT_TRUE(DataFileName((a + "/kqk.nbw").c_str(), found, i32(sizeof found)));
    EXPECT_EQ(FolderReadCount(), before + reads + 1) << "the listings were not released";
  }
  InitTablebases(nullptr);
}

TEST(TablebaseFileSearch, SplitPartsAcrossDirectories) {
  // knnpkq (id 428): byte entries in four parts, three of 2^31 bytes.
  const int id = 428;
  ASSERT_EQ(TablebasePartCount(id, 0), 4);
  const uint64_t full = uint64_t(1) << 31;
  const uint64_t last = tb_registry[id].Size[0] - 3 * full;
  TempDir t("vorn-tb");
  const std::string d1 = t.Sub("d1"), d2 = t.Sub("d2"), d3 = t.Sub("d3");
  SparseFile(d1 + "/knnpkq.0.nbw", full);
  SparseFile(d1 + "/knnpkq.1.nbw", full);
  SparseFile(d1 + "/knnpkq.3.nbw", last);  // not searched here: part 2 is missing
  SparseFile(d2 + "/knnpkq.2.nbw", full);
  Poke(d1 + "/knnpkq.1.nbw", 0, {5});
  {
    Tables tables(d1 + ";" + d2);
    EXPECT_EQ(tables.men, 6);
    EXPECT_NE(tb_registry[id].FileName[0][1], nullptr);
    EXPECT_STREQ(tb_registry[id].FileName[0][2], (d2 + "/knnpkq.2.nbw").c_str());
    EXPECT_EQ(tb_registry[id].FileName[0][3], nullptr);
    // Block 262144 is block 0 of part 1.
    EXPECT_EQ(ReadTableEntry(id, 0, full), 32645);
    EXPECT_EQ(ReadTableEntry(id, 0, full + 1), 0);
    EXPECT_TRUE(IsTableAvailable(id, 0));
    EXPECT_FALSE(IsTableAvailable(id, 1));
  }
  SparseFile(d3 + "/knnpkq.3.nbw", last);
  {
    Tables tables(d1 + ";" + d2 + ";" + d3);
    EXPECT_STREQ(tb_registry[id].FileName[0][3], (d3 + "/knnpkq.3.nbw").c_str());
    EXPECT_EQ(ReadTableEntry(id, 0, tb_registry[id].Size[0] - 1), 0);
    // Beyond the table: no value, and the table stays.
    EXPECT_EQ(ReadTableEntry(id, 0, tb_registry[id].Size[0]), TB_NO_VALUE);
    EXPECT_EQ(ReadTableEntry(id, 0, ~uint64_t(0)), TB_NO_VALUE);
    EXPECT_NE(tb_registry[id].FileName[0][3], nullptr);
  }
}

TEST(TablebaseEntries, WideAndSpecialValues) {
  TempDir t("vorn-tb");
  const std::string d = t.Sub("tb");
  // kpppkq (id 426): 16-bit entries, one file of more than 2^31 bytes.
  const uint64_t wideBytes = tb_registry[426].Size[0] * 2;
  SparseFile(d + "/kpppkq.nbw", wideBytes);
  const uint64_t far = (uint64_t(1) << 30) + 100;  // entry at byte 2^31 + 200
  Poke(d + "/kpppkq.nbw", 0, {0xFE, 0x7F, 0x02, 0x80, 0x80, 0x00, 0xFF, 0x7F});
  Poke(d + "/kpppkq.nbw", 2 * far, {0x34, 0x12});
  // kppkp (id 36) side 1 for the seven special indices.
  SparseFile(d + "/kppkp.nbb", tb_registry[36].Size[1]);
  Tables tables(d);
  EXPECT_EQ(tables.men, 6);
  EXPECT_EQ(TablebaseScore(ReadTableEntry(426, 0, 0)), 32698);   // 32766
  EXPECT_EQ(TablebaseScore(ReadTableEntry(426, 0, 1)), -32700);  // -32766
  EXPECT_EQ(ReadTableEntry(426, 0, 2), 128);  // a low byte of 0x80 is not negative
  EXPECT_EQ(ReadTableEntry(426, 0, 3), TB_NO_VALUE);
  EXPECT_EQ(ReadTableEntry(426, 0, far), 0x1234);
  EXPECT_EQ(ReadTableEntry(36, 1, 56802428), -32639);
  EXPECT_EQ(TablebaseScore(ReadTableEntry(36, 1, 71071628)), -32446);
  EXPECT_EQ(ReadTableEntry(36, 1, 56802429), 0);
}

TEST(TablebaseEntries, ByteValues) {
  struct Case {
    int byte;
    int score;
  };
  const Case cases[] = {{1, 32448}, {126, 32698}, {-1, -32450}, {-126, -32700}, {-127, -32448}, {-128, 32446}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(TablebaseScore(ByteEntryValue(c.byte)), c.score) << c.byte;
  EXPECT_EQ(ByteEntryValue(127), TB_NO_VALUE);
}

TEST(TablebaseCache, LeastRecentlyUsedBlocks) {
  const std::string data = TablebaseTestDataDir();
  // kpk side 1 has 84012 entries: 11 blocks. A cache of three entries.
  const u32 entryBytes = u32(sizeof(CacheEntry) + TB_SLOT_BYTES);
  Tables tables(data + "/plain", 3 * entryBytes + 10);
  ASSERT_EQ(tb_cache_entries, 3u);
  const u64 start = tb_block_reads;
  ReadTableEntry(1, 1, 0);
  ReadTableEntry(1, 1, 5);
  EXPECT_EQ(tb_block_reads, start + 1);  // the same block again: one read
  ReadTableEntry(1, 1, 8192);
  ReadTableEntry(1, 1, 2 * 8192);
  ReadTableEntry(1, 1, 0);  // still cached; block 1 is now the oldest
  EXPECT_EQ(tb_block_reads, start + 3);
  ReadTableEntry(1, 1, 3 * 8192);  // evicts block 1
  ReadTableEntry(1, 1, 8192);
  EXPECT_EQ(tb_block_reads, start + 5);
  // Many blocks through a small cache give the same values as a large one.
  std::vector<i32> small;
  for (u64 i = 0; i < 84012; i += 997) small.push_back(ReadTableEntry(1, 1, i));
  SetTablebaseCacheSizeMb(4);
  size_t k = 0;
  for (u64 i = 0; i < 84012; i += 997) EXPECT_EQ(ReadTableEntry(1, 1, i), small[k++]);
}

TEST(TablebaseCache, TooSmallOrFailedAllocation) {
  InitBoardTestTables();
  const std::string data = TablebaseTestDataDir();
  Tables tables(data + "/plain", 100);
  EXPECT_EQ(tb_cache_entries, 0u);
  EXPECT_EQ(egtb_pieces, 3);
  SetPositionFromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  int score = 0;
  EXPECT_EQ(ProbeTablebase(BLACK, &score), 0);
  // A size that cannot be had switches the tables off; a later size on again.
  egtb_cache_bytes = 0x80000000u;
  AllocateTablebaseCache();
  EXPECT_EQ(egtb_pieces, 0);
  EXPECT_EQ(tb_cache_buffer, nullptr);
  EXPECT_EQ(tb_cache_entries, 0u);
  SetTablebaseCacheSizeMb(1);
  EXPECT_EQ(egtb_pieces, 3);
  EXPECT_EQ(ProbeTablebase(BLACK, &score), 1);
  EXPECT_EQ(score, 32699 - 15);
}

TEST(TablebaseCache, FailedBlockDropsThePart) {
  InitBoardTestTables();
  const std::string data = TablebaseTestDataDir();
  TempDir t("vorn-tb");
  const std::string d = t.Sub("tb");
  // kqk side 0 compressed with one damaged block.
  std::FILE* f = std::fopen((data + "/emd/kqk.nbw.emd").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> file;
  for (int c; (c = std::fgetc(f)) != EOF;) file.push_back(uint8_t(c));
  std::fclose(f);
  const EmdLayout layout = ReadEmdLayout(file);
  for (uint64_t i = layout.block_offset[0]; i < layout.block_offset[layout.blocks]; i++) file[i] ^= 0x5A;
  ASSERT_TRUE(WriteBinaryFile(d + "/kqk.nbw.emd", file));
  Tables tables(d);
  ASSERT_EQ(tables.men, 3);
  EXPECT_TRUE(IsTableAvailable(5, 0));
  EXPECT_EQ(ReadTableEntry(5, 0, 0), TB_NO_VALUE);
  EXPECT_FALSE(IsTableAvailable(5, 0));
  SetPositionFromFen("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  int score = 0;
  EXPECT_EQ(ProbeTablebase(BLACK, &score), 0);
}

}  // namespace
