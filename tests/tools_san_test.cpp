// Standard Algebraic Notation tokens of the PGN reader resolved against the
// legal moves of a position.
#include <gtest/gtest.h>

#include <string>

#include "board/text.h"
#include "tests/test_util.h"
#include "tools/pgn.h"

namespace {

struct SanCase {
  const char* fen;
  const char* token;
  const char* move;  // "" when no legal move matches
  int ambiguous;
};

TEST(SanMoves, TokensResolveToTheLegalMoveTheyMean) {
  InitBoardTestTables();
  const char* const twoKnights = "4k3/8/8/8/8/1N6/8/1N2K3 w - - 0 1";
  const char* const knightsOnFiles = "r3k3/8/8/8/8/8/8/1N3N1K w q - 0 1";
  const SanCase cases[] = {
      {START_FEN, "e4", "e2e4", 0},
      {START_FEN, "Nf3", "g1f3", 0},
      {START_FEN, "Ng1f3", "g1f3", 0},
      {START_FEN, "Nf6", "", 0},          // no knight reaches f6
      {START_FEN, "", "", 1},             // a bare pawn move: every pawn move matches
      {START_FEN, "Kf2", "", 0},
      // Disambiguation by file and by rank.
      {knightsOnFiles, "Nbd2", "b1d2", 0},
      {knightsOnFiles, "Nfd2", "f1d2", 0},
      {knightsOnFiles, "Nd2", "f1d2", 1},  // ambiguous: the last match is taken
      {twoKnights, "N1d2", "b1d2", 0},
      {twoKnights, "N3d2", "b3d2", 0},
      // Captures: x and ":" demand one, a capture written without x is accepted.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exd5", "e4d5", 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "e:d5", "e4d5", 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "ed5", "e4d5", 0},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1", "exe5", "", 0},
      {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 1", "Kxd2", "", 0},
      // En passant counts as a capture.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6", 0},
      // Castling with letters and with zeros; long castling by its fourth character.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "0-0", "e8g8", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O-O", "e8c8", 0},
      // Promotions: the piece chooses; without one all four match; a king never.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=N", "e7e8n", 0},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8Q", "e7e8q", 0},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=K", "", 0},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8", "", 1},
  };
  for (const SanCase& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " / " + c.token);
    SetPositionFromFen(c.fen);
    i32 ambiguous = 0;
    const u32 m = ResolveSanMove(c.token, &ambiguous);
    EXPECT_EQ(ambiguous, c.ambiguous);
    if (c.move[0] == 0 && !c.ambiguous) {
      EXPECT_EQ(m, 0u) << MoveText(m);
    } else if (c.move[0] != 0) {
      EXPECT_EQ(MoveText(m), c.move);
    } else {
      EXPECT_NE(m, 0u);
    }
  }
}

}  // namespace
