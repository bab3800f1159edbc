// Killers, history, check replies and capture statistics: the update rules.
#include <gtest/gtest.h>

#include "board/makemove.h"
#include "search/tables.h"
#include "tests/attacks_support.h"

using namespace attacks_test;

namespace {

// Squares count from a1 = 0 along the ranks, so g1 is 6, f3 is 21, e4 is 28 and d5 is 35.
const Move kQuiet = MakeMove(6, 21, KNIGHT);          // g1f3
const Move kOther = MakeMove(1, 18, KNIGHT);          // b1c3
const Move kCapture = MakeMove(28, 35, PAWN, PAWN);   // e4xd5

TEST(SearchTables, HistoryBonusAndMalus) {
  ClearHistory();
  i32* h = HistoryEntry(0, kQuiet, WHITE);
  HistoryBonus(0, kQuiet, WHITE, 40);
  // Starting from 0, a depth-40 bonus gives 8366 and a second one adds only 6226, so each gain
  // shrinks as the entry grows.
  EXPECT_EQ(*h, 8366);
  HistoryBonus(0, kQuiet, WHITE, 40);
  EXPECT_EQ(*h, 14592);
  *h = 10000;
  HistoryMalus(0, kQuiet, WHITE, 4);
  EXPECT_EQ(*h, 9444);
  // For depths 0, 1, 3 and -4, a malus followed by a bonus leaves the entry at 9444.
  for (i32 depth : {0, 1, 3, -4}) {
    HistoryMalus(0, kQuiet, WHITE, depth);
    HistoryBonus(0, kQuiet, WHITE, depth);
    EXPECT_EQ(*h, 9444) << depth;
  }
  // Depth 60 and beyond use the last weight.
  *h = 0;
  HistoryBonus(0, kQuiet, WHITE, 60);
  // 32700 * 298 = 9744600, and shifting right by 10 gives 9516; depth 4000 gives the same value,
  // so the depth is capped at the table's end.
  EXPECT_EQ(*h, 32700 * 298 >> 10);
  *h = 0;
  HistoryBonus(0, kQuiet, WHITE, 4000);
  EXPECT_EQ(*h, 32700 * 298 >> 10);
  // The bonus never passes the ceiling.
  for (int i = 0; i < 200; ++i) HistoryBonus(0, kQuiet, WHITE, 100);
  EXPECT_LE(*h, HISTORY_MAX);
  EXPECT_GT(*h, 32000);
}

TEST(SearchTables, HistoryIndexing) {
  ClearHistory();
  HistoryBonus(1, kQuiet, BLACK, 8);
  const i32 from = MoveFrom(kQuiet), to = MoveTo(kQuiet);
  // The entry sits at [first argument][piece class][from + 64 * to][colour]; for g1f3 that middle
  // index is 6 + 64 * 21 = 1350.
  EXPECT_GT(history_table[1][history_class[KNIGHT]][from + 64 * to][BLACK], 0);
  EXPECT_EQ(history_table[1][history_class[KNIGHT]][from + 64 * to][WHITE], 0);
  EXPECT_EQ(history_table[0][history_class[KNIGHT]][from + 64 * to][BLACK], 0);
  // King and knight share a class, as do pawn and bishop.
  EXPECT_EQ(HistoryEntry(1, MakeMove(6, 21, KING), BLACK), HistoryEntry(1, kQuiet, BLACK));
  EXPECT_EQ(HistoryEntry(0, MakeMove(6, 21, PAWN), WHITE), HistoryEntry(0, MakeMove(6, 21, BISHOP), WHITE));
  EXPECT_NE(HistoryEntry(0, MakeMove(6, 21, ROOK), WHITE), HistoryEntry(0, MakeMove(6, 21, QUEEN), WHITE));
}

TEST(SearchTables, AgeingAndClearingAtSearchStart) {
  ClearHistory();
  *HistoryEntry(0, kQuiet, WHITE) = 12345;
  *HistoryEntry(1, kOther, BLACK) = 255;
  // With an argument of 71 each entry shifts right by 8 (12345 becomes 48, 255 becomes 0), while
  // 70 clears them.
  PrepareOrderingTables(71);
  EXPECT_EQ(*HistoryEntry(0, kQuiet, WHITE), 12345 >> 8);
  EXPECT_EQ(*HistoryEntry(1, kOther, BLACK), 0);
  *HistoryEntry(0, kQuiet, WHITE) = 12345;
  PrepareOrderingTables(70);
  EXPECT_EQ(*HistoryEntry(0, kQuiet, WHITE), 0);
}

TEST(SearchTables, KillerUpdate) {
  ClearKillers();
  UpdateKillers(3, WHITE, kQuiet);
  EXPECT_EQ(search_stack[3].Killer1[WHITE], kQuiet);
  EXPECT_EQ(search_stack[3].Killer2[WHITE], 0u);
  // A new killer goes into slot 1 and pushes the old first killer into slot 2; each colour has its
  // own pair.
  UpdateKillers(3, WHITE, kOther);
  EXPECT_EQ(search_stack[3].Killer1[WHITE], kOther);
  EXPECT_EQ(search_stack[3].Killer2[WHITE], kQuiet);
  // The move already first changes nothing.
  UpdateKillers(3, WHITE, kOther);
  EXPECT_EQ(search_stack[3].Killer1[WHITE], kOther);
  EXPECT_EQ(search_stack[3].Killer2[WHITE], kQuiet);
  EXPECT_EQ(search_stack[3].Killer1[BLACK], 0u);
  // Plies outside the stack are ignored.
  UpdateKillers(SEARCH_STACK_SIZE, WHITE, kQuiet);
  UpdateKillers(-1, WHITE, kQuiet);
  ClearKillers();
  EXPECT_EQ(search_stack[3].Killer1[WHITE], 0u);
  EXPECT_EQ(search_stack[3].Killer2[WHITE], 0u);
}

TEST(SearchTables, ShiftKillers) {
  ClearKillers();
  UpdateKillers(2, WHITE, kQuiet);
  UpdateKillers(3, BLACK, kOther);
  UpdateKillers(3, BLACK, kQuiet);
  for (i32 p = 192; p < SEARCH_STACK_SIZE; ++p) UpdateKillers(p, WHITE, Move(1000 + p));
  // Killers move down two plies: ply 2 goes to 0 and ply 3 to 1, plies 2 and 3 take the empty
  // entries from 4 and 5, and plies 192 and up keep their own values.
  ShiftKillers();
  EXPECT_EQ(search_stack[0].Killer1[WHITE], kQuiet);
  EXPECT_EQ(search_stack[1].Killer1[BLACK], kQuiet);
  EXPECT_EQ(search_stack[1].Killer2[BLACK], kOther);
  EXPECT_EQ(search_stack[2].Killer1[WHITE], 0u);
  EXPECT_EQ(search_stack[3].Killer1[BLACK], 0u);
  EXPECT_EQ(search_stack[190].Killer1[WHITE], Move(1192));
  EXPECT_EQ(search_stack[191].Killer1[WHITE], Move(1193));
  for (i32 p = 192; p < SEARCH_STACK_SIZE; ++p) EXPECT_EQ(search_stack[p].Killer1[WHITE], Move(1000 + p)) << p;
}

TEST(SearchTables, CheckReply) {
  ClearCheckReplies();
  // Black checks with Bb4+; the reply c2c3 is remembered for white.
  SetFen("rnbqkbnr/pppp1ppp/8/4p3/8/3P4/PPP1PPPP/RNBQKBNR b KQkq - 0 1");
  make_move(TextMove("f8b4"), 1);
  const Move reply = TextMove("c2c3");
  UpdateCheckReply(reply);
  // The reply is stored under the checking piece's square, the checked king's square and the side
  // in check.
  EXPECT_EQ(check_reply_table[Sq("b4")][Sq("e1")][WHITE], reply);
  // Nothing when no move has been played.
  SetFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  ClearCheckReplies();
  UpdateCheckReply(reply);
  // With no move made, no entry for the white king on e1 is written.
  for (i32 to = 0; to < 64; ++to) EXPECT_EQ(check_reply_table[to][Sq("e1")][WHITE], 0u);
}

TEST(SearchTables, CaptureStatistics) {
  ClearCaptureStatistics();
  const i32 i = CaptureStatIndex(kCapture, WHITE);
  // The two piece codes take the low six bits, the to-square the next six and the from-square the
  // six above those.
  EXPECT_EQ(i, PAWN << 3 | PAWN | 35 << 6 | 28 << 12);
  EXPECT_NE(CaptureStatIndex(kCapture, BLACK), i);
  EXPECT_LT(CaptureStatIndex(MakeMove(63, 62, QUEEN, QUEEN), BLACK), CAPTURE_STAT_SIZE);

  // 64 searches with 40 successes, then a successful 65th: 65 and 41 halved.
  for (int n = 0; n < 64; ++n) UpdateCaptureStatistics(kCapture, WHITE, n < 40, 7);
  EXPECT_EQ(capture_count[i], 64);
  EXPECT_EQ(capture_sum[i], 40);
  UpdateCaptureStatistics(kCapture, WHITE, 1, 7);
  // The 65th update would give 65 and 41; both halve with truncation, to 32 and 20, which keeps
  // the count at 64 or below.
  EXPECT_EQ(capture_count[i], 32);
  EXPECT_EQ(capture_sum[i], 20);

  // A new search starts the entry afresh.
  UpdateCaptureStatistics(kCapture, WHITE, 0, 8);
  // A stamp different from the stored one starts the entry again, with count 1 and sum equal to
  // the result.
  EXPECT_EQ(capture_count[i], 1);
  EXPECT_EQ(capture_sum[i], 0);
  EXPECT_EQ(capture_stamp[i], 8);

  // Stamps compare as signed 16-bit values.
  UpdateCaptureStatistics(kCapture, WHITE, 1, 0xFFFF);
  // 0xFFFF is stored as the signed 16-bit value -1, so a second update with the same stamp adds to
  // the entry.
  EXPECT_EQ(capture_stamp[i], -1);
  UpdateCaptureStatistics(kCapture, WHITE, 1, 0xFFFF);
  EXPECT_EQ(capture_count[i], 2);
  EXPECT_EQ(capture_sum[i], 2);
  // A stamp stored without sign extension still matches.
  capture_stamp[i] = 0xFFFF;
  UpdateCaptureStatistics(kCapture, WHITE, 0, -1);
  EXPECT_EQ(capture_count[i], 3);
  EXPECT_EQ(capture_sum[i], 2);

  ClearCaptureStatistics();
  EXPECT_EQ(capture_count[i], 0);
  EXPECT_EQ(capture_sum[i], 0);
  EXPECT_EQ(capture_stamp[i], 0);
}

TEST(SearchTables, CaptureStatisticsStayBounded) {
  ClearCaptureStatistics();
  const i32 i = CaptureStatIndex(kCapture, BLACK);
  for (int n = 0; n < 1000; ++n) {
    UpdateCaptureStatistics(kCapture, BLACK, n % 3 != 0, 3);
    ASSERT_LE(capture_count[i], 64);
    // Across 1000 updates with one stamp, the halving keeps the count at 64 or below, and the sum
    // never exceeds the count.
    ASSERT_LE(capture_sum[i], capture_count[i]);
  }
}

}  // namespace
