/*
 * Checks how option values become table sizes, and what allocating, clearing and resizing leave in
 * the shared search and evaluation tables. MegabytesToEntries turns megabytes into entry counts,
 * and the entry sizes are pinned so those counts match the memory used. A fixture allocates tiny
 * tables, fills them with a nonzero byte and checks which globals each operation zeros. It then
 * frees them and restores the saved sizes, generation and last score. The tablebase tests check
 * how a folder list is copied into the fixed tb_path buffer.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/settings.h"
#include "board/last_score.h"
#include "engine/tables.h"
#include "eval/eval_cache.h"
#include "eval/pawn_hash.h"
#include "search/draw.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tests/saved_globals.h"

namespace {

// Entries are megabytes × 1048576 / entryBytes, rounded down and never below minEntries, and
// anything above 2047 MB counts as 2047. For example, 7 MB of 22-byte entries is 7340032 / 22 =
// 333637, and 2047 MB of 20-byte entries is 2146435072 / 20 = 107321753, which 5000 MB also
// yields.
TEST(TableSizes, MegabytesToEntries) {
  struct Case {
    int megabytes;
    u32 entryBytes, minEntries, entries;
  } cases[] = {
      {1, 20, TT_MIN_ENTRIES, 52428},
      {10, 20, TT_MIN_ENTRIES, 524288},
      {1024, 20, TT_MIN_ENTRIES, 53687091},
      {7, 22, PAWN_HASH_MIN_ENTRIES, 333637},
      {7, 24, PAWN_HASH_MIN_ENTRIES, 305834},
      {0, 20, TT_MIN_ENTRIES, TT_MIN_ENTRIES},
      {-5, 22, PAWN_HASH_MIN_ENTRIES, PAWN_HASH_MIN_ENTRIES},
      {2047, 20, TT_MIN_ENTRIES, 107321753},
      {5000, 20, TT_MIN_ENTRIES, 107321753},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MegabytesToEntries(c.megabytes, c.entryBytes, c.minEntries), c.entries) << c.megabytes << " MB";
}

TEST(TableSizes, EntryBytes) {
  EXPECT_EQ(sizeof(HashEntry), TT_ENTRY_BYTES);
  EXPECT_EQ(sizeof(EvalCacheEntry), 48u);
  // The pawn hash entry size follows pointer width: 22 bytes with 8-byte pointers, 24 otherwise.
  EXPECT_EQ(PawnHashEntryBytes(), sizeof(void*) == 8 ? 22u : 24u);
  EXPECT_EQ(sizeof(ReversibleMoveBucket) * REVERSIBLE_BUCKETS, REVERSIBLE_MOVE_TABLE_BYTES);
}

// Allocates small tables, fills them with garbage and checks what the clearing
// operations leave.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.Save(tt_entries, pawn_hash_entries, eval_cache_entries, hash_generation, last_score, last_score_side);
    // The engine's tables are freed first, so AllocateTables builds ones of the small sizes set
    // below.
    FreeTables();
    tt_entries = 100;
    pawn_hash_entries = 50;
    eval_cache_entries = 30;
    AllocateTables();
  }
  void TearDown() override {
    FreeTables();
    saved_.Restore();
  }
  static bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++)
      if (b[i] != 0) return false;
    return true;
  }
  static void Dirty() {
    // Filling the spare entries past each count as well proves that clearing reaches them too.
    std::memset(hash_table, 0x5A, (tt_entries + TT_SPARE_ENTRIES) * sizeof(HashEntry));
    std::memset(pawn_hash, 0x5A, (pawn_hash_entries + PAWN_HASH_SPARE_ENTRIES) * sizeof(PawnHashEntry));
    std::memset(eval_cache, 0x5A, (eval_cache_entries + EVAL_CACHE_SPARE_ENTRIES) * sizeof(EvalCacheEntry));
    hash_generation = 77;
    search_stack[5].Killer1[BLACK] = 1234;
    search_stack[5].Killer2[WHITE] = 99;
    search_stack[5].Flags = 3;
    history_table[1][3][4095][1] = 500;
    check_reply_table[63][0][1] = 7;
    capture_count[5] = capture_sum[5] = capture_stamp[5] = 3;
    last_score = 250;
    last_score_side = BLACK;
  }
 private:
  SavedGlobals saved_;
};

TEST_F(TablesTest, AllocatedTablesStartEmpty) {
  ASSERT_NE(hash_table, nullptr);
  ASSERT_NE(pawn_hash, nullptr);
  ASSERT_NE(eval_cache, nullptr);
  ASSERT_NE(reversible_move_table, nullptr);
  EXPECT_EQ(hash_generation, 0);
  EXPECT_TRUE(AllZero(hash_table, (tt_entries + TT_SPARE_ENTRIES) * sizeof(HashEntry)));
  EXPECT_TRUE(AllZero(pawn_hash, (pawn_hash_entries + PAWN_HASH_SPARE_ENTRIES) * sizeof(PawnHashEntry)));
  EXPECT_TRUE(AllZero(eval_cache, (eval_cache_entries + EVAL_CACHE_SPARE_ENTRIES) * sizeof(EvalCacheEntry)));
}

TEST_F(TablesTest, ClearAllTables) {
  Dirty();
  // ClearAllTables must zero every table entry, the generation, the killers, history, check
  // replies, capture statistics and the last score.
  ClearAllTables();
  EXPECT_EQ(hash_generation, 0);
  EXPECT_TRUE(AllZero(hash_table, (tt_entries + TT_SPARE_ENTRIES) * sizeof(HashEntry)));
  EXPECT_TRUE(AllZero(pawn_hash, (pawn_hash_entries + PAWN_HASH_SPARE_ENTRIES) * sizeof(PawnHashEntry)));
  EXPECT_TRUE(AllZero(eval_cache, (eval_cache_entries + EVAL_CACHE_SPARE_ENTRIES) * sizeof(EvalCacheEntry)));
  EXPECT_EQ(search_stack[5].Killer1[BLACK], 0u);
  EXPECT_EQ(search_stack[5].Killer2[WHITE], 0u);
  EXPECT_TRUE(AllZero(history_table, sizeof history_table));
  EXPECT_TRUE(AllZero(check_reply_table, sizeof check_reply_table));
  EXPECT_EQ(capture_count[5], 0);
  EXPECT_EQ(capture_sum[5], 0);
  EXPECT_EQ(capture_stamp[5], 0);
  EXPECT_EQ(last_score, 0);
  EXPECT_EQ(last_score_side, 0);
}

TEST_F(TablesTest, SizeChangesGiveEmptyTables) {
  Dirty();
  // A resize rebuilds the table empty and resets hash_generation: 1 MB gives 52428 entries, and 0
  // MB falls back to the minimum count.
  SetHashSizeMb(1);
  EXPECT_EQ(tt_entries, 52428u);
  EXPECT_EQ(hash_generation, 0);
  EXPECT_TRUE(AllZero(hash_table, (tt_entries + TT_SPARE_ENTRIES) * sizeof(HashEntry)));
  SetPawnHashSizeMb(7);
  EXPECT_EQ(pawn_hash_entries, 7u * 1048576u / PawnHashEntryBytes());
  EXPECT_TRUE(AllZero(pawn_hash, (pawn_hash_entries + PAWN_HASH_SPARE_ENTRIES) * sizeof(PawnHashEntry)));
  SetHashSizeMb(0);
  EXPECT_EQ(tt_entries, TT_MIN_ENTRIES);
  SetPawnHashSizeMb(0);
  EXPECT_EQ(pawn_hash_entries, PAWN_HASH_MIN_ENTRIES);
}

TEST(TablebasePath, CopiedWholeAndCut) {
  // Blanks inside the list are kept as given. A 3000-character path with no separator is cut to
  // TB_PATH_SIZE - 1 characters, and an empty path clears tb_path.
  SetTablebasePath("d:\\tb e:\\tb  f:\\more tb\\");
  EXPECT_STREQ(tb_path, "d:\\tb e:\\tb  f:\\more tb\\");
  std::string longPath(3000, 'p');
  SetTablebasePath(longPath.c_str());
  EXPECT_EQ(std::strlen(tb_path), size_t(TB_PATH_SIZE - 1));
  SetTablebasePath("");
  EXPECT_STREQ(tb_path, "");
}

// A list longer than tb_path keeps the folders that lie wholly inside the
// bound and leaves out the one the bound cuts: cut, it names another folder.
TEST(TablebasePath, AFolderTheBoundCutsIsLeftOut) {
  const size_t bound = TB_PATH_SIZE - 1;
  const std::string pad(bound - 3, 'p');  // the last folder before the bound ends 3 short of it
  struct Case {
    std::string list, kept;
  } cases[] = {
      {pad + ";tbXYZ", pad},                      // "tb" would have been kept
      {pad + ",tb", pad + ",tb"},                 // fits exactly
      {pad + "q;;tb", pad + "q;"},                // the empty folder (the current one) lies inside
      {pad + "qqq;tb", pad + "qqq"},              // the separator is the first character beyond
      {"a;b," + std::string(2000, 'x'), "a;b"},
      {";" + std::string(2000, 'x'), ""},         // the current folder alone
  };
  for (const Case& c : cases) {
    // Only the tail near the bound is traced, which keeps failure output short.
    SCOPED_TRACE(c.list.substr(bound - 8));
    SetTablebasePath(c.list.c_str());
    EXPECT_EQ(std::string(tb_path), c.kept);
  }
  // tb_path is left empty for the tests that follow.
  SetTablebasePath("");
}

}  // namespace
