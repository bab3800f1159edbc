// Piece terms and the attack on the kings.
#include <gtest/gtest.h>

#include "board/exchange.h"
#include "eval/king_attack.h"
#include "eval/pieces.h"
#include "eval_fixture.h"

class EvalPieces : public EvalFixture {};
class EvalKingAttack : public EvalFixture {};

TEST_F(EvalPieces, Outposts) {
  struct Case {
    const char* fen;
    i32 colour;
    const char* square;
    i32 expected;
  };
  const Case cases[] = {
      // Knight d5 defended by one pawn, black without a light-squared bishop: 12 + 25 + 12.
      {"r2qk2r/pp3ppp/3p4/3N4/4P3/8/PPP2PPP/R2QK2R w KQkq - 0 1", WHITE, "d5", 49},
      // The same with a black light-squared bishop: 12 + 25.
      {"r2qk2r/pp3ppp/3pb3/3N4/4P3/8/PPP2PPP/R2QK2R w KQkq - 0 1", WHITE, "d5", 37},
      // Two defenders.
      {"r2qk2r/pp3ppp/3pb3/3N4/2P1P3/8/PP3PPP/R2QK2R w KQkq - 0 1", WHITE, "d5", 49},
      // No defender: half the value.
      {"r2qk2r/pp3ppp/3p4/3N4/8/8/PPP2PPP/R2QK2R w KQkq - 0 1", WHITE, "d5", 12},
      // A black pawn on e7 can still drive the knight away.
      {"r2qk2r/pp2pppp/3p4/3N4/4P3/8/PPP2PPP/R2QK2R w KQkq - 0 1", WHITE, "d5", 0},
      // The black mirror image.
      {"r2qk2r/ppp2ppp/8/4p3/3n4/3P4/PP3PPP/R2QK2R b KQkq - 0 1", BLACK, "d4", 49},
      // Black bishop on e4 (its own rank 5), one defender, no white bishop: 6 + 13 + 6.
      {"r2qk2r/ppp2ppp/8/3p4/4b3/8/PP4PP/R2QK2R b KQkq - 0 1", BLACK, "e4", 25},
  };
  for (const Case& c : cases) {
    EvalFull(c.fen);
    i32 sq = Sq(c.square);
    i32 type = static_cast<i32>(thread_board.PieceOn[sq]);
    EXPECT_EQ(OutpostBonus(c.colour, sq, type), c.expected) << c.fen;
  }
}

TEST_F(EvalPieces, LooseMenCount) {
  // White knights b5 and d5 and the bishop f5 stand where black pawns attack them;
  // the black pawns are defended or next to their king.
  EvalFull("6k1/3p1p2/2p1p3/1N1N1B2/8/8/5PPP/6K1 w - - 0 1");
  EXPECT_EQ(thread_eval_info.loose_men[WHITE], 3);
  EXPECT_EQ(thread_eval_info.loose_men[BLACK], 0);
  EXPECT_EQ(loose_men_table[3 - 0 + 8], 40);
}

TEST_F(EvalPieces, PinnedManIsThreatened) {
  EvalFull("4k3/pp4pp/8/4n3/8/8/PP3PPP/4R1K1 w - - 0 1");
  EXPECT_NE(thread_eval_info.threatened[BLACK] & SquareBit(Sq("e5")), 0u);
  EvalFull("4k3/pp4pp/8/4n3/8/4P3/PP3PPP/4R1K1 w - - 0 1");
  EXPECT_EQ(thread_eval_info.threatened[BLACK] & SquareBit(Sq("e5")), 0u);
}

// Sets up what the piece loops need before one piece's share is taken.
static void PrepareKingAttack(const char* fen) {
  EvalSetFen(fen);
  LoadMaterialInfo();
  SetupKingZones();
  for (i32 c = WHITE; c <= BLACK; c++) {
    thread_eval_info.danger[c] = 0;
    thread_eval_info.king_attackers[c] = 0;
    thread_eval_info.threatened[c] = 0;
  }
}

TEST_F(EvalKingAttack, RookWithASafeEntryIntoTheZone) {
  // The rook attacks f7, g7 and h7; the knight makes f7 safe to enter: n = 3 + 3.
  PrepareKingAttack("6k1/R7/8/6N1/8/8/8/Q5K1 w - - 0 1");
  ASSERT_FALSE(ENDING(BLACK));
  i32 a7 = Sq("a7");
  KingAttackOfPiece(WHITE, a7, ROOK, RookAttacks(a7) & ~thread_board.ColourPieces[WHITE]);
  EXPECT_EQ(thread_eval_info.danger[WHITE], rook_attack_danger[6] + eval_weights.rook_king_file_danger[6]);
  EXPECT_EQ(rook_attack_danger[6], 8);
  EXPECT_EQ(thread_eval_info.king_attackers[WHITE], 1);
  EXPECT_EQ(thread_eval_info.threatened[BLACK], SquareBit(Sq("f7")) | SquareBit(Sq("g7")) | SquareBit(Sq("h7")));
}

TEST_F(EvalKingAttack, KnightWithASafeCheck) {
  PrepareKingAttack("6k1/8/8/3N4/8/8/8/QR4K1 w - - 0 1");
  i32 d5 = Sq("d5");
  KingAttackOfPiece(WHITE, d5, KNIGHT, knight_attacks[d5]);
  EXPECT_EQ(thread_eval_info.danger[WHITE], knight_attack_danger[1]);
  EXPECT_EQ(thread_eval_info.king_attackers[WHITE], 1);
}

TEST_F(EvalKingAttack, NoAttackOnAKingWhoseEnemyHasLittleMaterial) {
  // Black has a rook and a bishop only: ENDING(WHITE).
  EvalFull("6k1/5ppp/8/8/8/5b2/5PPP/r2Q1RK1 w - - 0 1");
  EXPECT_TRUE(ENDING(WHITE));
  EXPECT_EQ(thread_eval_info.danger[BLACK], 0);
  EXPECT_EQ(thread_eval_info.king_attackers[BLACK], 0);
  EXPECT_EQ(thread_eval_info.shelter_penalty[WHITE], 0);
  EXPECT_EQ(thread_eval_info.king_attack[BLACK], 0);
}

TEST_F(EvalKingAttack, DangerIndexStaysInItsTable) {
  for (const std::string& fen : EvalMiddlegameFens()) {
    EvalFull(fen);
    for (i32 c = WHITE; c <= BLACK; c++) {
      EXPECT_GE(thread_eval_info.danger[c], 0) << fen;
      EXPECT_LE(thread_eval_info.danger[c], 127) << fen;
    }
  }
}

// Weights from values.txt are not range-tested; negative king-file dangers must
// not push the danger index below the table.
TEST_F(EvalKingAttack, NegativeDangerWeightsAreClampedAtZero) {
  for (i32& x : eval_weights.rook_king_file_danger) x = -1000;
  for (i32& x : eval_weights.queen_king_distance_danger) x = -1000;
  for (i32& x : eval_weights.queen_king_file_danger) x = -1000;
  eval_weights.pawn_attack_danger = -1000;
  for (const std::string& fen : EvalMiddlegameFens()) {
    EvalFull(fen);
    for (i32 c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(thread_eval_info.danger[c] >= 0 && thread_eval_info.danger[c] <= 127, true) << fen;
      EXPECT_GE(thread_eval_info.king_attack[c], 0) << fen;
    }
  }
  ResetEvalWeights();
}
