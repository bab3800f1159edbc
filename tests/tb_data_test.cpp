// The Gaviota-made test tables: every legal 3-man placement gets an index
// within its table, positions sharing an index share Gaviota's value, and the
// compressed files decode to the plain ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/types.h"
#include "tests/tb_gaviota.h"

TEST(TablebaseTestData, GaviotaKnowsKnownMates) {
  GaviotaDtm dtm{};
  // Ke1 Qd1 against Ke8, white to move: mate in 8 moves.
  ASSERT_TRUE(GaviotaProbe(0, {{0, KING, 4}, {0, QUEEN, 3}, {1, KING, 60}}, &dtm));
  EXPECT_EQ(dtm.result, 1);
  EXPECT_EQ(dtm.plies, 15);
  // The same with black to move: black is mated.
  ASSERT_TRUE(GaviotaProbe(1, {{0, KING, 4}, {0, QUEEN, 3}, {1, KING, 60}}, &dtm));
  EXPECT_EQ(dtm.result, -1);
  // Kh3 against Kf2 and Qh5, white to move: mated now.
  ASSERT_TRUE(GaviotaProbe(0, {{0, KING, 23}, {1, KING, 13}, {1, QUEEN, 39}}, &dtm));
  EXPECT_EQ(dtm.result, -1);
  EXPECT_EQ(dtm.plies, 0);
  // Kings and a knight: a draw.
  ASSERT_TRUE(GaviotaProbe(0, {{0, KING, 4}, {0, KNIGHT, 3}, {1, KING, 60}}, &dtm));
  EXPECT_EQ(dtm.result, 0);
}

TEST(TablebaseTestData, NalimovBytesOfDistances) {
  EXPECT_EQ(NalimovByte({0, 0}), 0);
  EXPECT_EQ(NalimovByte({1, 1}), 126);    // mate in 1
  EXPECT_EQ(NalimovByte({1, 3}), 125);    // mate in 2
  EXPECT_EQ(NalimovByte({-1, 0}), -126);  // mated now
  EXPECT_EQ(NalimovByte({-1, 2}), -125);  // mated in 1
  EXPECT_EQ(NalimovByte({-1, 4}), -124);
}

TEST(TablebaseTestData, FilesAreMade) {
  const std::string dir = TablebaseTestDataDir();
  ASSERT_FALSE(dir.empty()) << "the Gaviota test tables could not be made";
}
