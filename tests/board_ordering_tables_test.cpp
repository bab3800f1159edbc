// The capture-stamp rule shared by the ordering of captures and the update of
// the capture statistics.
#include <gtest/gtest.h>

#include "board/ordering_tables.h"

namespace {

const Move kCapture = MakeMove(28, 35, PAWN, PAWN);  // e4xd5

TEST(OrderingTables, CaptureStampKeepsAnEntryOfTheSameGeneration) {
  const i32 i = CaptureStatIndex(kCapture, WHITE);
  capture_stamp[i] = 12, capture_count[i] = 20, capture_sum[i] = 7;
  RefreshCaptureStamp(i, 12);
  EXPECT_EQ(capture_stamp[i], 12);
  EXPECT_EQ(capture_count[i], 20);
  EXPECT_EQ(capture_sum[i], 7);
}

TEST(OrderingTables, CaptureStampRestartsAnEntryOfAnotherGeneration) {
  const i32 i = CaptureStatIndex(kCapture, BLACK);
  capture_stamp[i] = 11, capture_count[i] = 20, capture_sum[i] = 7;
  RefreshCaptureStamp(i, 12);
  EXPECT_EQ(capture_stamp[i], 12);
  EXPECT_EQ(capture_count[i], 0);
  EXPECT_EQ(capture_sum[i], 0);
}

TEST(OrderingTables, CaptureStampsCompareAsSigned16Bits) {
  const i32 i = CaptureStatIndex(kCapture, WHITE);
  capture_stamp[i] = 0xFFFF, capture_count[i] = 5, capture_sum[i] = 3;
  RefreshCaptureStamp(i, u16(0xFFFF));
  EXPECT_EQ(capture_count[i], 5);
  EXPECT_EQ(capture_sum[i], 3);
  RefreshCaptureStamp(i, 0x10000);  // generation 0 in 16 bits
  EXPECT_EQ(capture_stamp[i], 0);
  EXPECT_EQ(capture_count[i], 0);
}

}  // namespace
