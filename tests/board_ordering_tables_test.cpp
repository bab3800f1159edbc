// The capture-stamp rule shared by the ordering of captures and the update of
// the capture statistics.
#include <gtest/gtest.h>

#include "board/ordering_tables.h"

namespace {

TEST(OrderingTables, CaptureStampKeepsOnlyAnEntryOfTheSameGeneration) {
  struct Case {
    const char* name;
    i32 stamp;       // stamp the entry holds
    i32 generation;  // generation of the refresh
    i32 newStamp;
    bool kept;
  };
  const Case cases[] = {
      {"same generation", 12, 12, 12, true},
      {"older generation", 11, 12, 12, false},
      {"stamps compare as signed 16 bits", 0xFFFF, 0xFFFF, 0xFFFF, true},
      {"generation wrapped to 0 in 16 bits", 0xFFFF, 0x10000, 0, false},
  };
  const Move capture = MakeMove(28, 35, PAWN, PAWN);  // e4xd5
  const i32 i = CaptureStatIndex(capture, WHITE);
  const i32 saved[3] = {capture_stamp[i], capture_count[i], capture_sum[i]};
  for (const Case& c : cases) {
    capture_stamp[i] = c.stamp, capture_count[i] = 20, capture_sum[i] = 7;
    RefreshCaptureStamp(i, c.generation);
    EXPECT_EQ(capture_stamp[i], c.newStamp) << c.name;
    EXPECT_EQ(capture_count[i], c.kept ? 20 : 0) << c.name;
    EXPECT_EQ(capture_sum[i], c.kept ? 7 : 0) << c.name;
  }
  capture_stamp[i] = saved[0], capture_count[i] = saved[1], capture_sum[i] = saved[2];
}

}  // namespace
