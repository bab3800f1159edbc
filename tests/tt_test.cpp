/*
 * Tests the transposition table through its key-taking calls on a 64-entry table, where the key's
 * low bits choose a bucket of four consecutive entries and BLACK flips bit 2 of that index.
 * Covered are the packed entry layout, the mate adjustment and clamping of stored scores, the
 * bound, cut, null-move and singular results of a probe, the replacement order within a bucket,
 * and the generation and hash_used bookkeeping. The fixture builds and clears a fresh table for
 * each test and restores the saved globals afterwards.
 */
#include <gtest/gtest.h>

#include "base/settings.h"
#include "engine/tables.h"
#include "search/tt.h"
#include "tests/saved_globals.h"

namespace {

constexpr u32 kEntries = 64;
constexpr u32 kIndex = 8;

// Keys that share their low 32 bits fall into one bucket (entries 8..11 for WHITE).
u64 BucketKey(int k) { return (u64(k + 1) << 32) | kIndex; }

class TtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.Save(tt_entries, hash_table, hash_used);
    tt_entries = kEntries;
    hash_table = nullptr;
    AllocateTranspositionTable();
    ClearTranspositionTable();
    hash_used = 0;
  }
  void TearDown() override {
    std::free(hash_table);
    saved_.Restore();
  }
  // Takes the arguments in this test's order and passes them on in StoreHashKey's order: key,
  // side, ply, depth, move, score, bound, threat, flags.
  void Store(u64 key, int depth, int score, int bound, int atPly = 0, u32 move = 0, int threat = 0,
             u16 flags = 0, int side = WHITE) {
    StoreHashKey(key, side, atPly, depth, move, score, bound, threat, flags);
  }
  HashEntry& Slot(int k) { return hash_table[kIndex + k]; }

  SavedGlobals saved_;
};

struct ProbeState {
  int bound, alpha, beta, threat, nullOk, cut;
  u32 move;
};

ProbeState Probe(u64 key, int depth, int alpha, int beta, int atPly = 0, int side = WHITE) {
  // cut starts at -1 so a test can see that a miss left it unwritten; nullOk starts at 1 so a
  // probe that clears it shows as 0.
  ProbeState s{0, alpha, beta, 0, 1, -1, 0};
  s.bound = ProbeHashKey(key, side, atPly, depth, &s.alpha, &s.beta, &s.threat, &s.move, &s.nullOk, &s.cut);
  return s;
}

TEST_F(TtTest, EntryLayout) {
  EXPECT_EQ(sizeof(HashEntry), 20u);
  Store(BucketKey(0), 12, 33, HASH_LOWER, 0, MakeMove(12, 28, PAWN), 1, HASH_FLAG_NO_QUIET_CHECK, BLACK);
  // BLACK's bucket starts at 8 ^ 4 = 12.
  const HashEntry& e = hash_table[12];
  EXPECT_EQ(u64(e.Key), BucketKey(0));
  EXPECT_EQ(e.Depth, 12);
  EXPECT_EQ(e.Score, 33);
  // The move sits in the low bits with more fields above it: a 2 at bit 21, like the code 2 a
  // probe returns for a lower bound, and the threat passed as 1 at bit 23.
  EXPECT_EQ(e.Data, MakeMove(12, 28, PAWN) | 2u << 21 | 1u << 23 | 1u << 30);
  EXPECT_EQ(e.Generation, 0);
  EXPECT_EQ(e.Flags, HASH_FLAG_NO_QUIET_CHECK);
}

TEST_F(TtTest, IndexAndSide) {
  EXPECT_EQ(HashIndex(BucketKey(3), WHITE), kIndex);
  EXPECT_EQ(HashIndex(BucketKey(3), BLACK), kIndex ^ 4);
  // Index 64 + 5 wraps to 5, so only the key's low bits within the table size pick the bucket.
  EXPECT_EQ(HashIndex(u64(kEntries) + 5, WHITE), 5u);
  // The same key with the other side to move is not a hit.
  Store(BucketKey(0), 8, 10, HASH_EXACT, 0, 77);
  EXPECT_EQ(Probe(BucketKey(0), 4, -100, 100, 0, BLACK).bound, 0);
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(0), BLACK), 0u);
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(0), WHITE), 77u);
}

// Stored scores: bounds are clamped at the mate threshold, exact mates are made
// relative to the stored position.
TEST_F(TtTest, StoredScore) {
  // Positive lower bounds above 31000 and negative upper bounds below -31000 are clamped to
  // ±31000; exact scores beyond ±31000 move away from zero by the ply, e.g. 31001 at ply 2 is
  // stored as 31003; everything else is stored as given.
  struct Case {
    int bound, score, atPly, stored;
  } cases[] = {
      {HASH_EXACT, 32690, 5, 32695},  {HASH_EXACT, -32690, 5, -32695}, {HASH_EXACT, -31000, 5, -31000},
      {HASH_EXACT, 31001, 2, 31003},  {HASH_EXACT, 250, 7, 250},       {HASH_LOWER, 32000, 3, 31000},
      {HASH_LOWER, 31001, 0, 31000},  {HASH_LOWER, 31000, 0, 31000},   {HASH_LOWER, -32000, 3, -32000},
      {HASH_UPPER, -32000, 3, -31000}, {HASH_UPPER, -31000, 0, -31000}, {HASH_UPPER, -30999, 0, -30999},
      {HASH_UPPER, 32000, 0, 32000},
  };
  for (const Case& c : cases) {
    ClearTranspositionTable();
    Store(BucketKey(0), 8, c.score, c.bound, c.atPly);
    EXPECT_EQ(Slot(0).Score, c.stored) << "bound " << c.bound << " score " << c.score;
  }
}

TEST_F(TtTest, ExactMateRoundTrip) {
  Store(BucketKey(0), 8, 32690, HASH_EXACT, 5);
  ProbeState s = Probe(BucketKey(0), 8, -32700, 32700, 3);
  EXPECT_EQ(s.bound, HASH_EXACT);
  EXPECT_EQ(s.cut, 1);
  EXPECT_EQ(s.alpha, 32692);
  // hash_probe_score keeps the stored 32695; only the alpha handed back is moved to ply 3, giving
  // 32695 - 3 = 32692.
  EXPECT_EQ(hash_probe_score, 32695);
  Store(BucketKey(1), 8, -32690, HASH_EXACT, 4);
  EXPECT_EQ(Slot(1).Score, -32694);
  // -32690 at ply 4 is stored as -32694 and read at ply 6 as -32694 + 6 = -32688.
  EXPECT_EQ(Probe(BucketKey(1), 8, -32700, 32700, 6).alpha, -32688);
}

// Probe results for a stored entry of depth 20 (alpha 60, beta 100 unless said).
TEST_F(TtTest, ProbeRules) {
  // Probes at depth 20 or less may cut and set alpha; deeper probes return only the bound, the
  // move and the null-move answer. nullOk falls to 0 for upper and exact entries below beta, and a
  // lower or exact entry is a singular candidate when the probe is at most 8 deeper than the
  // stored depth.
  struct Case {
    const char* what;
    int bound, value, depth, alpha, beta;
    int wantBound, wantCut, wantAlpha, wantNullOk, wantSingular;
  } cases[] = {
      {"upper at or below alpha cuts", HASH_UPPER, 50, 20, 60, 100, 1, 1, 50, 0, 0},
      {"upper above alpha", HASH_UPPER, 70, 16, 60, 100, 1, 0, 60, 0, 0},
      {"upper at beta keeps null move", HASH_UPPER, 100, 20, 60, 100, 1, 0, 60, 1, 0},
      {"lower at or above beta cuts", HASH_LOWER, 120, 20, 60, 100, 2, 1, 120, 1, 1},
      {"lower below beta", HASH_LOWER, 90, 20, 60, 100, 2, 0, 60, 1, 1},
      {"exact cuts", HASH_EXACT, 75, 20, 60, 100, 3, 1, 75, 0, 1},
      {"exact at beta keeps null move", HASH_EXACT, 100, 12, 60, 100, 3, 1, 100, 1, 1},
      {"deeper: lower 8 deeper is singular", HASH_LOWER, 120, 28, 60, 100, 2, 0, 60, 1, 1},
      {"deeper: lower 9 deeper is not", HASH_LOWER, 120, 29, 60, 100, 2, 0, 60, 1, 0},
      {"deeper: exact 8 deeper", HASH_EXACT, 75, 28, 60, 100, 3, 0, 60, 0, 1},
      {"deeper: upper never singular", HASH_UPPER, 50, 24, 60, 100, 1, 0, 60, 0, 0},
      {"deeper: upper at beta", HASH_UPPER, 100, 24, 60, 100, 1, 0, 60, 1, 0},
  };
  for (const Case& c : cases) {
    ClearTranspositionTable();
    Store(BucketKey(0), 20, c.value, c.bound, 0, 1234);
    hash_singular_candidate = -1;
    ProbeState s = Probe(BucketKey(0), c.depth, c.alpha, c.beta);
    EXPECT_EQ(s.bound, c.wantBound) << c.what;
    EXPECT_EQ(s.cut, c.wantCut) << c.what;
    EXPECT_EQ(s.alpha, c.wantAlpha) << c.what;
    EXPECT_EQ(s.beta, c.beta) << c.what;
    EXPECT_EQ(s.nullOk, c.wantNullOk) << c.what;
    EXPECT_EQ(hash_singular_candidate, c.wantSingular) << c.what;
    EXPECT_EQ(s.move, 1234u) << c.what;
    // A hit reports the stored depth and the raw stored score, whatever the probe depth.
    EXPECT_EQ(hash_probe_depth, 20) << c.what;
    EXPECT_EQ(hash_probe_score, c.value) << c.what;
  }
}

TEST_F(TtTest, MissAndThreat) {
  hash_probe_flags = 9;
  hash_singular_candidate = 1;
  ProbeState miss = Probe(BucketKey(0), 4, -5, 5);
  EXPECT_EQ(miss.bound, 0);
  EXPECT_EQ(hash_probe_flags, 0);
  EXPECT_EQ(hash_singular_candidate, 0);
  EXPECT_EQ(miss.threat, 0);
  EXPECT_EQ(miss.alpha, -5);
  EXPECT_EQ(miss.cut, -1);  // untouched on a miss

  Store(BucketKey(0), 8, 0, HASH_EXACT, 0, 5, 1, HASH_FLAG_NO_GOOD_CAPTURE);
  ProbeState hit = Probe(BucketKey(0), 4, -5, 5);
  EXPECT_EQ(hit.threat, 1);
  EXPECT_EQ(hash_probe_flags, HASH_FLAG_NO_GOOD_CAPTURE);

  Store(BucketKey(1), 8, 0, HASH_EXACT);
  ProbeState s{0, -5, 5, 1, 1, 0, 0};
  ProbeHashKey(BucketKey(1), WHITE, 0, 4, &s.alpha, &s.beta, &s.threat, &s.move, &s.nullOk, &s.cut);
  EXPECT_EQ(s.threat, 1) << "a probe only sets the threat flag, never clears it";
}

TEST_F(TtTest, ScanEndsAtEmptyEntry) {
  Store(BucketKey(0), 8, 1, HASH_EXACT);
  Store(BucketKey(1), 8, 2, HASH_EXACT);
  // The scan of a bucket stops at the first empty entry, so the entry in slot 1 can no longer be
  // found.
  Slot(0) = HashEntry{};  // entry 1 now lies behind an empty entry
  EXPECT_EQ(Probe(BucketKey(1), 4, -5, 5).bound, 0);
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(1), WHITE), 0u);
  // A store takes the empty entry rather than finding the old one.
  Store(BucketKey(1), 4, 3, HASH_EXACT);
  EXPECT_EQ(u64(Slot(0).Key), BucketKey(1));
  EXPECT_EQ(Slot(0).Score, 3);
}

TEST_F(TtTest, ReplaceShallowestCurrent) {
  const int depths[] = {20, 12, 12, 30};
  for (int k = 0; k < 4; k++) Store(BucketKey(k), depths[k], k, HASH_EXACT);
  // With every entry of the current generation, a store shallower than the shallowest entry (12)
  // is not written.
  Store(BucketKey(9), 10, 99, HASH_EXACT);
  for (int k = 0; k < 4; k++) EXPECT_EQ(u64(Slot(k).Key), BucketKey(k)) << "a shallower store is dropped";
  EXPECT_EQ(Probe(BucketKey(9), 0, -5, 5).bound, 0);
  // Depth 12 equals the shallowest, so it replaces slot 1, the first of the two depth-12 entries.
  Store(BucketKey(9), 12, 99, HASH_EXACT);
  EXPECT_EQ(u64(Slot(1).Key), BucketKey(9));
  EXPECT_EQ(u64(Slot(2).Key), BucketKey(2)) << "equal depths keep the earlier entry as victim";
}

TEST_F(TtTest, ReplaceOlderBeforeCurrent) {
  const int depths[] = {40, 60, 4, 2};
  hash_generation = 7;
  for (int k = 0; k < 4; k++) Store(BucketKey(k), depths[k], k, HASH_EXACT);
  Slot(1).Generation = 6;
  Slot(3).Generation = 6;
  hash_used = 0;
  // An older-generation entry is replaced even by a depth-1 store: here slot 3 (depth 2, against
  // slot 1's 60), and the write counts in hash_used.
  Store(BucketKey(9), 1, 99, HASH_EXACT);
  EXPECT_EQ(u64(Slot(3).Key), BucketKey(9));
  EXPECT_EQ(Slot(3).Generation, 7);
  EXPECT_EQ(hash_used, 1);
}

TEST_F(TtTest, SamePositionShallowerKeepsResultMergesFlags) {
  hash_generation = 3;
  Store(BucketKey(0), 20, 55, HASH_LOWER, 0, 11, 0, HASH_FLAG_NO_QUIET_CHECK);
  hash_generation = 4;
  hash_used = 0;
  // A shallower store of the same position keeps its depth, score and move, ORs its flags into the
  // entry and refreshes its generation, without counting in hash_used.
  Store(BucketKey(0), 8, -70, HASH_UPPER, 0, 22, 0, HASH_FLAG_NO_GOOD_CAPTURE);
  EXPECT_EQ(Slot(0).Depth, 20);
  EXPECT_EQ(Slot(0).Score, 55);
  EXPECT_EQ(HashEntryMove(Slot(0)), 11u);
  EXPECT_EQ(Slot(0).Flags, HASH_FLAG_NO_QUIET_CHECK | HASH_FLAG_NO_GOOD_CAPTURE);
  EXPECT_EQ(Slot(0).Generation, 4);
  EXPECT_EQ(hash_used, 0);
  // As deep or deeper: the result is replaced, the flags stay merged.
  Store(BucketKey(0), 20, -70, HASH_UPPER, 0, 22, 0, 0);
  EXPECT_EQ(Slot(0).Score, -70);
  EXPECT_EQ(HashEntryBound(Slot(0)), HASH_UPPER);
  EXPECT_EQ(Slot(0).Flags, HASH_FLAG_NO_QUIET_CHECK | HASH_FLAG_NO_GOOD_CAPTURE);
  EXPECT_EQ(Slot(1).Data, 0u) << "the position keeps one entry";
}

TEST_F(TtTest, HashUsedCountsNewAndOlderEntries) {
  hash_generation = 1;
  Store(BucketKey(0), 4, 0, HASH_EXACT);  // empty entry
  Store(BucketKey(1), 4, 0, HASH_EXACT);  // empty entry
  EXPECT_EQ(hash_used, 2);
  Store(BucketKey(0), 8, 0, HASH_EXACT);  // same position, current
  EXPECT_EQ(hash_used, 2);
  // An older entry of the same position is updated in place and does not add to hash_used.
  hash_generation = 2;
  Store(BucketKey(1), 8, 0, HASH_EXACT);  // same position, refreshed first
  EXPECT_EQ(hash_used, 2);
}

TEST_F(TtTest, ProbeRefreshesGenerationProbeMoveDoesNot) {
  Store(BucketKey(0), 8, 0, HASH_EXACT, 0, 42);
  hash_generation = 5;
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(0), WHITE), 42u);
  EXPECT_EQ(Slot(0).Generation, 0);
  Probe(BucketKey(0), 4, -5, 5);
  EXPECT_EQ(Slot(0).Generation, 5);
}

TEST_F(TtTest, ClearEmptiesAndResetsGeneration) {
  hash_generation = 9;
  Store(BucketKey(0), 8, 0, HASH_EXACT, 0, 42);
  ClearTranspositionTable();
  EXPECT_EQ(hash_generation, 0);
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(0), WHITE), 0u);
}

TEST_F(TtTest, NoEntriesDisablesTable) {
  tt_entries = 0;
  // With tt_entries at 0, stores and probes do nothing; restoring 64 shows that slot 0 was never
  // written.
  Store(BucketKey(0), 8, 0, HASH_EXACT, 0, 42);
  EXPECT_EQ(Probe(BucketKey(0), 4, -5, 5).bound, 0);
  EXPECT_EQ(ProbeHashMoveKey(BucketKey(0), WHITE), 0u);
  tt_entries = kEntries;
  EXPECT_EQ(Slot(0).Data, 0u);
}

TEST_F(TtTest, LastBucketStaysInsideAllocation) {
  // A bucket starting at the last index reads three spare entries.
  const u64 key = (u64(1) << 32) | (kEntries - 1);
  // The same low 32 bits with different high bits put four positions into the bucket that starts
  // at index 63, so the allocation must hold kEntries + 3 entries, and the fourth lands at 66.
  for (int k = 0; k < 4; k++) Store(key + (u64(k) << 40), 4 + k, k, HASH_EXACT);
  EXPECT_EQ(u64(hash_table[kEntries + 2].Key), key + (u64(3) << 40));
}

}  // namespace
