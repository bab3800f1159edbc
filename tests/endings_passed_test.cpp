// Passed pawns and passed-pawn races, step by step on small positions.
#include <gtest/gtest.h>

#include "endings_fixture.h"

namespace {

class EndingsPassed : public EndingsFixture {};

TEST_F(EndingsPassed, InterpolateByTableRoundsTowardZero) {
  // passer_rank_factor: 0, 0, 0, 26, 77, 154, 256, 0
  EXPECT_EQ(InterpolateByTable(11, 75, 1), 11);
  EXPECT_EQ(InterpolateByTable(11, 75, 6), 75);
  EXPECT_EQ(InterpolateByTable(11, 75, 4), 11 + (64 * 77 + 128) / 256);
  EXPECT_EQ(InterpolateByTable(0, -100, 3), (-100 * 26 + 128) / 256);  // -9, not -10
}

// A passer on its second rank gets its base values only.
TEST_F(EndingsPassed, PasserOnSecondRankGetsBaseValues) {
  const PasserTerms t = RunPassedPawns("r3k3/8/8/8/8/8/1P6/4K3 w - - 0 1");
  EXPECT_EQ(t.side_opening[BLACK], -eval_weights.passer_opening_base[1]);
  EXPECT_EQ(t.side_endgame[BLACK], -eval_weights.passer_endgame_base[1]);
  EXPECT_EQ(t.side_opening[WHITE], 0);
  EXPECT_EQ(t.side_endgame[WHITE], 0);
}

// A passer on its seventh rank with a free path: the free-path value and its
// half in the king-distance term, and the extra opening quarter.
TEST_F(EndingsPassed, FreePathOnTheSeventhRank) {
  const auto& w = eval_weights;
  const PasserTerms t = RunPassedPawns("8/4P3/8/3K4/8/8/r7/7k w - - 0 1");
  const i32 v = w.passer_endgame_top[4] - w.passer_endgame_base[4] + w.passer_free_path + (w.passer_free_path >> 1) -
                3 * w.passer_own_king_distance + 7 * w.passer_enemy_king_distance;
  EXPECT_EQ(t.side_endgame[BLACK], -w.passer_endgame_base[4] - v);
  EXPECT_EQ(t.side_opening[BLACK], -w.passer_opening_top[4] - (w.passer_free_path >> 1) - (w.passer_free_path >> 2));
  EXPECT_EQ(t.score, 0);
  // A blocked stop square: no free path.
  const PasserTerms blocked = RunPassedPawns("4n3/4P3/8/3K4/8/8/r7/7k w - - 0 1");
  EXPECT_EQ(blocked.side_opening[BLACK], -w.passer_opening_top[4]);
}

// Doubled passers: only the most advanced pawn of the file is scored.
TEST_F(EndingsPassed, DoubledPassersScoreOnce) {
  const PasserTerms doubled = RunPassedPawns("r3k3/8/8/4P3/4P3/8/8/4K3 w - - 0 1");
  const PasserTerms single = RunPassedPawns("r3k3/8/8/4P3/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(doubled.score, single.score);
  EXPECT_EQ(doubled.side_opening[BLACK], single.side_opening[BLACK]);
  EXPECT_EQ(doubled.side_endgame[BLACK], single.side_endgame[BLACK]);
}

// The term of step 11 alone: the score with the weight minus the score with it at 0.
i32 StepElevenTerm(const std::string& fen, i32 EvalWeights::*weight) {
  const i32 with = RunPassedPawns(fen).score;
  const i32 saved = eval_weights.*weight;
  eval_weights.*weight = 0;
  const i32 without = RunPassedPawns(fen).score;
  eval_weights.*weight = saved;
  return with - without;
}

TEST_F(EndingsPassed, PassersAgainstBareKingLoneKnightOrLoneBishop) {
  const auto& w = eval_weights;
  // Bare king: files - 1 times the weight; doubled pawns count one file.
  EXPECT_EQ(StepElevenTerm("7k/8/8/4P3/4P3/8/8/K7 w - - 0 1", &EvalWeights::passer_vs_bare_king), 0);
  EXPECT_EQ(StepElevenTerm("7k/8/8/3PP3/8/8/8/K7 w - - 0 1", &EvalWeights::passer_vs_bare_king),
            -w.passer_vs_bare_king);
  EXPECT_EQ(StepElevenTerm("7k/8/8/8/3pp3/8/8/K7 b - - 0 1", &EvalWeights::passer_vs_bare_king),
            w.passer_vs_bare_king);
  // Lone knight: the weight per passer file.
  EXPECT_EQ(StepElevenTerm("7k/8/8/3PP3/8/8/8/K5n1 w - - 0 1", &EvalWeights::passer_vs_knight),
            -2 * w.passer_vs_knight);
  // Lone bishop: nothing.
  EXPECT_EQ(StepElevenTerm("7k/8/8/3PP3/8/8/8/K5b1 w - - 0 1", &EvalWeights::passer_vs_knight), 0);
  EXPECT_EQ(StepElevenTerm("7k/8/8/3PP3/8/8/8/K5b1 w - - 0 1", &EvalWeights::passer_vs_bare_king), 0);
}

TEST_F(EndingsPassed, SupportedPasser) {
  // Enemy with 14 units (queen and rook): 0.
  EvalSetFen("qr2k3/8/8/3KP3/8/8/8/8 w - - 0 1");
  EXPECT_EQ(EvaluateSupportedPassed(WHITE, Sq("e5")), 0);
  // A lone rook (5 units); pawn e6 and own king d7 (relative ranks 5 and 6),
  // the enemy king on a1, seven steps from e8 against the own king's one.
  EvalSetFen("8/3K4/4P3/8/8/8/8/k6r w - - 0 1");
  const auto& w = eval_weights;
  EXPECT_EQ(EvaluateSupportedPassed(WHITE, Sq("e6")),
            (w.supported_opponent_pieces_coeff[5] * w.supported_passed[5] * w.supported_king_hor_coeff[2 + 6 - 5] *
             w.supported_king_dist_diff_coeff[7 + 7 - 1]) >>
                13);
  EXPECT_EQ(EvaluateSupportedPassed(WHITE, Sq("e6")), (32 * 48 * 16 * 32) >> 13);
  // Far from the king ranges of the table: 0, never an index outside it.
  EvalSetFen("4k3/8/8/8/8/8/P7/7K w - - 0 1");
  EXPECT_EQ(EvaluateSupportedPassed(WHITE, Sq("a7")), 0);
}

// The own rook behind the passer is scored, not the enemy's; halved when an
// enemy man stands on the stop square.
TEST_F(EndingsPassed, RooksBehindThePasser) {
  const auto& w = eval_weights;
  const i32 own = w.rook_behind_passer[63 - Sq("e5")];
  const i32 enemy = w.enemy_rook_behind_passer[63 - Sq("e5")];
  auto scoreWithout = [](const std::string& fen, i32 (EvalWeights::*table)[64]) {
    const i32 with = RunPassedPawns(fen).score;
    i32 saved[64];
    std::memcpy(saved, eval_weights.*table, sizeof saved);
    std::memset(eval_weights.*table, 0, sizeof saved);
    const i32 without = RunPassedPawns(fen).score;
    std::memcpy(eval_weights.*table, saved, sizeof saved);
    return with - without;
  };
  // WHITE rook e1 behind e5; BLACK's rook far.
  EXPECT_EQ(scoreWithout("r5k1/8/8/4P3/8/8/8/K3R3 w - - 0 1", &EvalWeights::rook_behind_passer), -own);
  EXPECT_EQ(scoreWithout("r5k1/8/8/4P3/8/8/8/K3R3 w - - 0 1", &EvalWeights::enemy_rook_behind_passer), 0);
  // BLACK rook e1 behind WHITE's e5.
  EXPECT_EQ(scoreWithout("6k1/8/8/4P3/8/8/8/K3r3 w - - 0 1", &EvalWeights::enemy_rook_behind_passer), enemy);
  // An enemy man on e6 halves the own rook's value.
  EXPECT_EQ(scoreWithout("r5k1/8/4n3/4P3/8/8/8/K3R3 w - - 0 1", &EvalWeights::rook_behind_passer), -(own >> 1));
}

// A lone WHITE passer on e5 that the bare king cannot catch: -566 with either
// side to move; with the king in front, nothing.
TEST_F(EndingsPassed, RaceAgainstTheBareKing) {
  const auto& w = eval_weights;
  for (const char* fen : {"8/8/8/4P3/8/8/8/K6k w - - 0 1", "8/8/8/4P3/8/8/8/K6k b - - 0 1"}) {
    const PasserTerms t = RunPassedPawns(fen);
    EXPECT_EQ(t.score, -(w.unstoppable_passer + 40 - 8 * 3)) << fen;
    EXPECT_EQ(t.swap_side_valid, 0) << fen;
    const PasserTerms mirrored = RunPassedPawns(MirrorFen(fen));
    EXPECT_EQ(mirrored.score, w.unstoppable_passer + 40 - 8 * 3) << fen;
  }
  EXPECT_EQ(-566, -(550 + 40 - 8 * 3));
  const PasserTerms caught = RunPassedPawns("4k3/8/8/4P3/8/8/8/K7 w - - 0 1");
  EXPECT_EQ(caught.score, 0);
}

// Two passers four files apart: the king that stops each alone cannot stop the pair.
TEST_F(EndingsPassed, SplitPassersRaceAsAPair) {
  const auto& w = eval_weights;
  const PasserTerms t = RunPassedPawns("8/2k5/8/P3P3/8/8/8/7K w - - 0 1");
  // Counts 7 - 4 = 3 each, one less with WHITE to move, one more in the race.
  EXPECT_EQ(t.score, -w.passer_vs_bare_king - (w.unstoppable_passer + 40 - 8 * 3));
  EXPECT_EQ(t.swap_side_valid, 0);
  // Closer together: the king standing on one passer catches the other.
  const PasserTerms near = RunPassedPawns("8/2k5/8/P1P5/8/8/8/7K w - - 0 1");
  EXPECT_EQ(near.score, -w.passer_vs_bare_king);
}

// A passer with an enemy man in front never races but may earn the
// king-and-pawn bonus while every enemy pawn is blocked.
TEST_F(EndingsPassed, KingAndPawnBonusWithEnemyPawnsBlocked) {
  const PasserTerms t = RunPassedPawns("4k3/8/3K4/p3P3/P7/8/8/8 w - - 0 1");
  EXPECT_EQ(t.score, -kpk_passer_bonus[63 - Sq("e5")]);
  EXPECT_EQ(kpk_passer_bonus[63 - Sq("e5")], 150);
  // An enemy pawn that can still move: no bonus.
  const PasserTerms freePawn = RunPassedPawns("4k3/8/3K4/p3P3/8/8/8/8 w - - 0 1");
  EXPECT_GT(freePawn.score, -150);
  // Only a pawn in front counts as a block: the same pawn held by a knight
  // (b2 keeps both a-pawns from being passers) earns nothing.
  const PasserTerms byPawn = RunPassedPawns("4k3/8/3K4/p3P3/P7/8/1P6/8 w - - 0 1");
  EXPECT_EQ(byPawn.score, -150);
  const PasserTerms byKnight = RunPassedPawns("4k3/8/3K4/p3P3/N7/8/1P6/8 w - - 0 1");
  EXPECT_EQ(byKnight.score, 0);
}

// Against knights: a knight that reaches the pawn's path in time stops the race.
TEST_F(EndingsPassed, KnightStopsTheRace) {
  const auto& w = eval_weights;
  const PasserTerms far = RunPassedPawns("k7/8/8/7P/8/8/8/n6K w - - 0 1");
  EXPECT_EQ(far.score, -w.passer_vs_knight - (w.unstoppable_passer + 40 - 8 * 3));
  const PasserTerms near = RunPassedPawns("k7/8/5n2/8/7P/8/8/7K w - - 0 1");
  EXPECT_EQ(near.score, -w.passer_vs_knight);
}

// Equal races: the side to move queens first. A first queen that checks wins
// the close value; the other side's later queen counts nothing extra.
TEST_F(EndingsPassed, EqualRaceFirstQueenChecks) {
  const auto& w = eval_weights;
  // WHITE to move: e6-e7-e8 with check along e8-h5 against d3-d2-d1.
  const PasserTerms t = RunPassedPawns("K7/8/4P3/7k/8/3p4/8/8 w - - 0 1");
  EXPECT_EQ(t.score, -(w.unstoppable_passer_close + 40 - 8 * 2));
  // With the black king off the diagonal, no extra value.
  const PasserTerms quiet = RunPassedPawns("K7/8/4P3/8/7k/3p4/8/8 w - - 0 1");
  EXPECT_EQ(quiet.score, 0);
}

// BLACK queens first by one tempo: the race's win value counts BLACK's moves
// after the mover's tempo is taken back (so it differs by 8 from the mirror).
TEST_F(EndingsPassed, OneTempoRaceValuesAsWritten) {
  const auto& w = eval_weights;
  const PasserTerms whiteFirst = RunPassedPawns("K7/8/4P3/7k/8/3p4/8/8 w - - 0 1");
  const PasserTerms blackFirst = RunPassedPawns(MirrorFen("K7/8/4P3/7k/8/3p4/8/8 w - - 0 1"));
  EXPECT_EQ(whiteFirst.score, -(w.unstoppable_passer_close + 40 - 8 * 2));
  EXPECT_EQ(blackFirst.score, w.unstoppable_passer_close + 40 - 8 * 1);
}

// Passers on the edge files and kings on the edge: every table index stays on
// the board (run under the sanitizers).
TEST_F(EndingsPassed, EdgeFilesAndEdgeKings) {
  const char* fens[] = {
      "8/P6P/8/8/8/8/p6p/K6k w - - 0 1", "k7/P7/K7/8/8/8/8/8 b - - 0 1",   "7k/7P/7K/8/8/8/8/8 w - - 0 1",
      "8/8/8/8/8/K7/P6p/7k b - - 0 1",   "K7/P7/8/8/8/8/p6k/8 w - - 0 1",  "k7/8/8/8/8/8/P6P/K6n w - - 0 1",
      "8/7P/7K/8/8/8/p7/k7 b - - 0 1",   "K6k/PP4pp/8/8/8/8/8/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    RunPassedPawns(fen);
    RunPassedPawns(MirrorFen(fen));
    EvalFull(fen);
  }
}

}  // namespace
