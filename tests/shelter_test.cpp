// Shelter codes and defect values of the pawn entry, and the king shelter.
#include <algorithm>

#include "tests/pawns_fixture.h"

namespace {

enum : i32 { A2 = 8, B2, C2, D2, E2, F2, G2, H2 };
enum : i32 { A7 = 48, B7, C7, D7, E7, F7, G7, H7 };

i32 Defects(i32 inner, i32 middle, i32 outer) { return shelter_code_table[inner + 8 * middle + 64 * outer] & 0xFF; }

using ShelterCode = PawnEvalTest;

TEST_F(ShelterCode, CodesByAdvanceAndEnemyPawns) {
  // White f3 (one ahead), g4 (two ahead), h2 (home); black pawns on f, g, h.
  SetPositionFromFen("4k3/5ppp/8/8/6P1/5P2/7P/4K3 w - - 0 1");
  EXPECT_EQ(ClassifyWhiteShelterPawn(F2), 1);
  EXPECT_EQ(ClassifyWhiteShelterPawn(G2), 2);
  EXPECT_EQ(ClassifyWhiteShelterPawn(H2), 0);
  EXPECT_EQ(ClassifyWhiteShelterPawn(A2), 7);  // no pawn, no enemy pawn
  EXPECT_EQ(ClassifyBlackShelterPawn(F7), 0);  // home, and white has an f pawn
  EXPECT_EQ(ClassifyBlackShelterPawn(C7), 7);
}

TEST_F(ShelterCode, WorkedExamples) {
  ZeroPawnWeights();  // no storms
  // a2 b2 c2 without black pawns on those files: codes 4, 4, 4.
  PawnHashEntry e = PawnEntryOf("4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_q, 1);
  EXPECT_EQ(e.white_defects_q, Defects(4, 4, 4));
  e = PawnEntryOf("4k3/ppp5/8/8/8/8/PPP5/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_q, 0);
  // Bare king side: 7, 7, 7 -> 14; black pawns only: 3, 3, 3 -> 13.
  e = PawnEntryOf("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_k, 14);
  e = PawnEntryOf("4k3/5ppp/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_k, 13);
  EXPECT_EQ(e.black_defects_k, Defects(4, 4, 4));
  // Codes 1, 2, 0 on f, g, h.
  e = PawnEntryOf("4k3/5ppp/8/8/6P1/5P2/7P/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_k, Defects(1, 2, 0));
}

struct StormCase {
  const char* fen;
  i32 inner, middle, outer;  // white king-side codes
  i32 storm;                 // 0 free, 1 blocked, 2 lever
  i32 rank;                  // own rank of the storming pawn
};

TEST_F(ShelterCode, StormsAddToTheWing) {
  EvalWeights& w = eval_weights;
  for (i32 r = 0; r < 8; r++) {
    w.storm_free_pawn[r] = 10 + r;
    w.storm_blocked_pawn[r] = 20 + r;
    w.storm_lever_pawn[r] = 30 + r;
  }
  const StormCase cases[] = {
      {"4k3/8/8/8/6p1/8/5PPP/4K3 w - - 0 1", 4, 0, 4, 0, 5},   // g4 free
      {"4k3/8/8/8/8/6p1/5PPP/4K3 w - - 0 1", 4, 0, 4, 2, 6},   // g3 attacks f2 and h2
      {"4k3/8/8/8/8/6p1/6P1/4K3 w - - 0 1", 7, 0, 7, 1, 6},    // g3 stopped by g2
      {"4k3/8/8/8/8/4p3/5PPP/4K3 w - - 0 1", 0 + 4, 4, 4, 2, 6},  // e3 attacks f2
      {"4k3/8/8/8/4p3/8/5PPP/4K3 w - - 0 1", 4, 4, 4, 0, 5},  // e4 free on the wing
  };
  for (const StormCase& c : cases) {
    SCOPED_TRACE(c.fen);
    PawnHashEntry e = PawnEntryOf(c.fen);
    i32 add = c.storm == 0 ? w.storm_free_pawn[c.rank] : c.storm == 1 ? w.storm_blocked_pawn[c.rank] : w.storm_lever_pawn[c.rank];
    EXPECT_EQ(e.white_defects_k, Defects(c.inner, c.middle, c.outer) + add);
  }
  // Pawns on the third rank or behind do not storm.
  PawnHashEntry e = PawnEntryOf("4k3/6p1/8/8/8/8/5PPP/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_k, Defects(4, 0, 4));
  // The defect value is a byte and the storm is added modulo 256.
  w.storm_free_pawn[5] = 250;
  e = PawnEntryOf("4k3/8/8/8/6p1/8/5PPP/4K3 w - - 0 1");
  EXPECT_EQ(e.white_defects_k, u8(Defects(4, 0, 4) + 250));
}

// King shelter with the settings of a test.
class KingShelter : public PawnEvalTest {
 protected:
  // Sets the position, computes its pawn entry and returns the white king's value.
  static i32 White(const char* fen) {
    SetPositionFromFen(fen);
    ComputePawnStructure(&thread_eval_info.pawn_entry);
    return EvaluateKingShelterWhite();
  }
  static i32 Black(const char* fen) {
    SetPositionFromFen(fen);
    ComputePawnStructure(&thread_eval_info.pawn_entry);
    return EvaluateKingShelterBlack();
  }
  static i32 WhitePenalty() { return thread_eval_info.shelter_penalty[WHITE]; }
};

TEST_F(KingShelter, CastledBehindIntactPawns) {
  aggressivity_half = cowardice_half = 100;
  EXPECT_EQ(White("3q2k1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 1"), 0);
  EXPECT_EQ(WhitePenalty(), 0);
}

TEST_F(KingShelter, UncastledKingWithRights) {
  aggressivity_half = cowardice_half = 50;
  const char* home = "3qk3/8/8/8/8/8/3PPP2/R2QK2R w KQ - 0 1";
  EXPECT_EQ(White(home), -12);
  EXPECT_EQ(WhitePenalty(), 3);
  // The queen has left d1 while castling is still possible.
  EXPECT_EQ(White("3qk3/8/8/8/8/8/3PPP2/R1Q1K2R w KQ - 0 1"), -12 - eval_weights.shelter_queen_moved);
  // Without the enemy queen the index is scaled before the lookup: 3 * 128 >> 8 = 1.
  EXPECT_EQ(White("4k3/8/8/8/8/8/3PPP2/R2QK2R w KQ - 0 1"), -(50 * shelter_table[1]) / 100);
  EXPECT_EQ(WhitePenalty(), 1);
}

TEST_F(KingShelter, OpenCentreFilesWithRights) {
  aggressivity_half = cowardice_half = 50;
  // e-file without pawns, d pawn advanced one square, f pawn on f2; the
  // queen-side wing is intact and the king-side one thin.
  White("3qk3/8/8/8/8/3P4/PPP2P2/R2QK2R w KQ - 0 1");
  const PawnHashEntry& e = thread_eval_info.pawn_entry;
  i32 z = 1 + eval_weights.shelter_open_king_file + 0;
  i32 m = std::min({z, i32(e.white_defects_q), i32(e.white_defects_k)});
  ASSERT_LT(e.white_defects_q, e.white_defects_k);
  EXPECT_EQ(WhitePenalty(), king_shelter_base[4] + (z >> 1) + (m >> 1));
  // Only the king-side right left: the queen side no longer limits m.
  White("3qk3/8/8/8/8/3P4/PPP2P2/3QK2R w K - 0 1");
  m = std::min(z, i32(e.white_defects_k));
  EXPECT_EQ(WhitePenalty(), king_shelter_base[4] + (z >> 1) + (m >> 1));
}

TEST_F(KingShelter, KingInTheCentreWithoutRights) {
  // King e1 without rights pays the central files plus 1.
  White("3qk3/8/8/8/8/8/3P1P2/3QK3 w - - 0 1");
  const PawnHashEntry& e = thread_eval_info.pawn_entry;
  EXPECT_EQ(WhitePenalty(), 3 + e.white_defects_k + 0 + eval_weights.shelter_open_king_file + 0 + 1);
  // King d1 looks at c, d, e and its queen-side wing; e-file half open for white.
  White("3qk3/4p3/8/8/8/8/2PP4/3K4 w - - 0 1");
  EXPECT_EQ(WhitePenalty(), 3 + e.white_defects_q + 0 + 0 + (eval_weights.shelter_open_side_file >> 1) + 1);
}

TEST_F(KingShelter, HoleBesideTheFianchetto) {
  const char* without = "3qk3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1";
  const char* withBishop = "3qk3/8/8/8/8/5bP1/5P1P/6K1 w - - 0 1";
  const char* withPawn = "3qk3/8/8/8/8/5pP1/5P1P/6K1 w - - 0 1";
  White(without);
  const i32 base = WhitePenalty();
  White(withBishop);
  EXPECT_EQ(WhitePenalty(), base + eval_weights.shelter_wing_hole);
  // A pawn on f3 also changes the pawn entry; compare with its own defects.
  White(withPawn);
  EXPECT_EQ(WhitePenalty(), king_shelter_base[6] + thread_eval_info.pawn_entry.white_defects_k + eval_weights.shelter_wing_hole);
  // The hole counts only while the enemy has a queen.
  White("4k3/8/8/8/8/5bP1/5P1P/6K1 w - - 0 1");
  EXPECT_EQ(WhitePenalty(), ((king_shelter_base[6] + thread_eval_info.pawn_entry.white_defects_k) *
                             eval_weights.shelter_queenless_scale) >> 8);
}

TEST_F(KingShelter, CowardiceForTheRootSideAggressivityForTheOther) {
  // Both kings badly sheltered, no castling rights, queens on.
  const char* fen = "3qk3/8/8/8/8/8/8/3QK3 w - - 0 1";
  root_side = WHITE;
  cowardice_half = 100;  // cowardice 200
  aggressivity_half = 0;
  const i32 white = White(fen);
  const i32 whiteIndex = WhitePenalty();
  EXPECT_EQ(white, -shelter_table[whiteIndex]);
  EXPECT_EQ(Black(fen), 0);
  cowardice_half = aggressivity_half = 50;
  EXPECT_EQ(White(fen), -(50 * shelter_table[whiteIndex]) / 100);
  // The same king seen as the opponent's: aggressivity applies.
  root_side = BLACK;
  aggressivity_half = 150;
  EXPECT_EQ(White(fen), -(150 * shelter_table[whiteIndex]) / 100);
}

// Storms can push the index past the 64 entries of the shelter tables; weights
// from the values file can push it below 0. It stays inside 0..63.
TEST_F(KingShelter, PenaltyIndexStaysInsideTheTables) {
  aggressivity_half = cowardice_half = 50;
  for (i32 r = 0; r < 8; r++) eval_weights.storm_free_pawn[r] = eval_weights.storm_lever_pawn[r] = 60;
  const char* stormed = "3qk3/8/8/8/5ppp/8/5PPP/6K1 w - - 0 1";
  EXPECT_EQ(White(stormed), -(50 * shelter_table[SHELTER_PENALTY_MAX]) / 100);
  EXPECT_EQ(WhitePenalty(), SHELTER_PENALTY_MAX);

  ResetEvalWeights();
  eval_weights.shelter_open_king_file = -1000;
  eval_weights.shelter_open_side_file = -1000;
  White("3qk3/8/8/8/8/8/8/R2QK2R w KQ - 0 1");
  EXPECT_EQ(WhitePenalty(), 0);

  ResetEvalWeights();
  eval_weights.shelter_queenless_scale = -256;
  White("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(WhitePenalty(), 0);
  eval_weights.shelter_queenless_scale = 1 << 30;
  White("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  EXPECT_EQ(WhitePenalty(), SHELTER_PENALTY_MAX);

  ResetEvalWeights();
  eval_weights.shelter_open_king_file = 1 << 30;
  eval_weights.shelter_open_side_file = 1 << 30;
  White("3qk3/8/8/8/8/8/8/R2QK2R w KQ - 0 1");
  EXPECT_EQ(WhitePenalty(), SHELTER_PENALTY_MAX);
}

TEST_F(KingShelter, MirroredPositionsGiveTheSameValue) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r4rk1/1b3ppp/p2p1n2/1pp1p3/4P3/1BPP1N1P/PP3PP1/R4RK1 b - - 0 15",
      "2kr3r/ppp2ppp/8/3P4/1P4P1/P1P2p2/5P1P/R3K2R w KQ - 0 20",
      "r2q1rk1/pp2ppbp/2np1np1/8/3NP1b1/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
      "1k1r3r/pp3ppp/8/8/6p1/5bP1/5P1P/q4RK1 w - - 0 1",
      "3qk3/8/8/8/5ppp/8/5PPP/6K1 w - - 0 1",
      "r3k2r/pppq1ppp/8/8/8/8/PP3PPP/R3K2R b KQkq - 0 1",
      "4k3/8/8/8/8/8/PPP5/1K6 w - - 0 1",
  };
  aggressivity_half = 70;
  cowardice_half = 30;
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    root_side = WHITE;
    const i32 white = White(fen);
    const i32 whiteIndex = thread_eval_info.shelter_penalty[WHITE];
    const i32 black = EvaluateKingShelterBlack();
    const i32 blackIndex = thread_eval_info.shelter_penalty[BLACK];
    root_side = BLACK;
    std::string mirrored = MirrorFen(fen);
    EXPECT_EQ(Black(mirrored.c_str()), white);
    EXPECT_EQ(thread_eval_info.shelter_penalty[BLACK], whiteIndex);
    EXPECT_EQ(EvaluateKingShelterWhite(), black);
    EXPECT_EQ(thread_eval_info.shelter_penalty[WHITE], blackIndex);
  }
}

}  // namespace
