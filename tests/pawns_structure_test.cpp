// Pawn-structure terms on small hand positions, one group of weights at a time.
#include "tests/pawns_fixture.h"

namespace {

enum class Term { Doubled, Isolated, Backward, Chain, Candidate, Breakthrough, Span };

// Gives the weights of one term distinct values per file (all others zero).
void EnableTerm(Term term) {
  EvalWeights& w = eval_weights;
  switch (term) {
    case Term::Doubled:
      for (i32 f = 0; f < 8; f++) w.doubled_pawn_opening[f] = 10 + f, w.doubled_pawn_endgame[f] = 20 + f;
      break;
    case Term::Isolated:
      for (i32 f = 0; f < 8; f++)
        w.isolated_pawn_opening[f] = 10 + f, w.isolated_open_pawn_opening[f] = 30 + f, w.isolated_pawn_endgame[f] = 50 + f;
      break;
    case Term::Backward:
      for (i32 f = 0; f < 8; f++)
        w.backward_pawn_opening[f] = 10 + f, w.backward_open_pawn_opening[f] = 30 + f, w.backward_pawn_endgame[f] = 50 + f;
      break;
    case Term::Chain:
      BuildChainedPawnTable();  // the compiled chain bonuses
      break;
    case Term::Candidate:
      w.candidate_passer_opening_base = 5, w.candidate_passer_opening_top = 55;
      w.candidate_passer_endgame_base = 10, w.candidate_passer_endgame_top = 110;
      break;
    case Term::Breakthrough:
      w.pawn_breakthrough[0] = 30, w.pawn_breakthrough[1] = 70;
      break;
    case Term::Span:
      w.pawn_span_bonus = 3;
      break;
  }
}

struct TermCase {
  const char* name;
  Term term;
  const char* fen;
  i32 opening, endgame;  // black's view
  u8 weak_white, weak_black;
  u8 passed_white, passed_black;
};

// Kings stand on a1/h8 or e1/e8 out of the way; only pawns matter here.
const TermCase kTermCases[] = {
    // Doubled: one penalty per pawn with an own pawn behind it on its file.
    {"doubled pair", Term::Doubled, "4k3/8/8/8/8/4P3/4P3/4K3 w - -", 14, 24, 0x10, 0x00, 0x10, 0},
    {"tripled", Term::Doubled, "4k3/8/8/8/4P3/4P3/4P3/4K3 w - -", 28, 48, 0x10, 0x00, 0x10, 0},
    {"doubled both colours", Term::Doubled, "4k3/3p4/3p4/8/8/4P3/4P3/4K3 w - -", 1, 1, 0x10, 0x08, 0, 0},
    // Isolated: open (nothing ahead on the file) or with a pawn ahead.
    {"isolated open", Term::Isolated, "4k3/8/8/8/3P4/8/8/4K3 w - -", 33, 53, 0x08, 0x00, 0x08, 0},
    {"isolated closed", Term::Isolated, "4k3/4p3/3p4/8/3P4/8/8/4K3 w - -", 13, 53, 0x00, 0x00, 0, 0},
    // a3 and h2 lie on neighbouring bit indices but not on neighbouring files.
    {"isolated edge files", Term::Isolated, "4k3/8/8/8/8/P7/7P/4K3 w - -", 67, 107, 0x81, 0x00, 0x81, 0},
    // Backward: no neighbour level with it or behind.
    {"backward open", Term::Backward, "4k3/8/8/4P3/8/3P4/8/4K3 w - -", 33, 53, 0x08, 0x00, 0x18, 0},
    {"backward closed", Term::Backward, "4k3/2p5/3p4/4P3/8/3P4/8/4K3 w - -", 13, 53, 0x00, 0x00, 0, 0},
    // It defends a neighbour and can step up to it.
    {"chain base can advance", Term::Backward, "4k3/8/8/8/4P3/3P4/8/4K3 w - -", 0, 0, 0x00, 0x00, 0x18, 0},
    {"chain base, front attacked", Term::Backward, "4k3/8/8/2p5/4P3/3P4/8/4K3 w - -", 33, 53, 0x08, 0x04, 0x10, 0},
    {"chain base attacks a pawn", Term::Backward, "4k3/8/8/8/2p1P3/3P4/8/4K3 w - -", 33, 53, 0x08, 0x04, 0x10, 0},
    // On its second rank with a neighbour on the fourth: it can catch up by a double step.
    {"double step catches up", Term::Backward, "4k3/8/8/8/4P3/8/3P4/4K3 w - -", 0, 0, 0x00, 0x00, 0x18, 0},
    {"double step path attacked", Term::Backward, "4k3/8/8/2p5/4P3/8/3P4/4K3 w - -", 33, 53, 0x08, 0x04, 0x10, 0},
    {"double step but attacks a pawn", Term::Backward, "4k3/8/8/8/4P3/2p5/3P4/4K3 w - -", 33, 53, 0x08, 0x04, 0x10, 0},
    // h5 + wrap would cover a5 and spoil the advance of the a4 pawn.
    {"front attack no wrap", Term::Backward, "4k3/8/8/1P5p/P7/8/8/4K3 w - -", 0, 0, 0x00, 0x80, 0x03, 0x80},
    {"backward black", Term::Backward, "4k3/8/3p4/8/4p3/8/8/4K3 w - -", -33, -53, 0x00, 0x08, 0, 0x18},
    // Chain: beside on the rank or defended; the compiled table by own rank and file.
    {"chain side by side", Term::Chain, "4k3/8/8/8/3PP3/8/8/4K3 w - -", -12, -12, 0, 0, 0x18, 0},
    {"chain defended", Term::Chain, "4k3/8/8/8/3P4/4P3/8/4K3 w - -", -6, -6, 0, 0, 0x18, 0},
    {"chain black", Term::Chain, "4k3/8/8/3pp3/8/8/8/4K3 w - -", 12, 12, 0, 0, 0, 0x18},
    {"chain black seventh rank", Term::Chain, "4k3/8/8/8/8/8/2pp4/K7 w - -", 98, 98, 0, 0, 0, 0x0C},
    {"chain white sixth rank", Term::Chain, "4k3/8/PP6/8/8/8/8/4K3 w - -", -38, -38, 0, 0, 0x03, 0},
    {"chain second rank", Term::Chain, "4k3/8/8/8/8/8/3PP3/4K3 w - -", 0, 0, 0, 0, 0x18, 0},
    // h4/a5 are neighbouring bit indices on opposite edges; h3 + 9 is a5.
    {"chain no wrap", Term::Chain, "4k3/8/8/P7/7P/8/8/4K3 w - -", 0, 0, 0x81, 0x00, 0x81, 0},
    {"chain no wrap defence", Term::Chain, "4k3/8/8/P7/8/7P/8/4K3 w - -", 0, 0, 0x81, 0x00, 0x81, 0},
    // Candidate passers.
    {"candidate", Term::Candidate, "4k3/3p4/8/4P3/5P2/8/8/4K3 w - -", -20, -40, 0x00, 0x08, 0x20, 0},
    {"no candidate without support", Term::Candidate, "4k3/3p4/8/4P3/8/8/8/4K3 w - -", 0, 0, 0x10, 0x08, 0, 0},
    {"candidate sixth rank", Term::Candidate, "4k3/2p5/1P6/P7/8/8/8/4K3 w - -", -35, -70, 0x00, 0x04, 0x01, 0},
    {"candidate outnumbered", Term::Candidate, "4k3/3p4/3p4/4P3/5P2/8/8/4K3 w - -", 0, 0, 0x00, 0x08, 0x20, 0},
    // Breakthrough on the sixth rank. The helper beside it is itself backward
    // (its front square is covered by the blocker).
    {"breakthrough h side", Term::Breakthrough, "4k3/4p3/4P3/5P2/8/8/8/K7 w - -", 0, -30, 0x20, 0, 0, 0},
    {"breakthrough a side", Term::Breakthrough, "4k3/4p3/4P3/3P4/8/8/8/K7 w - -", 0, -30, 0x08, 0, 0, 0},
    {"breakthrough once", Term::Breakthrough, "4k3/4p3/4P3/3P1P2/8/8/8/K7 w - -", 0, -30, 0x28, 0, 0, 0},
    {"breakthrough guarded", Term::Breakthrough, "4k3/4p1p1/4P3/5P2/8/8/8/K7 w - -", 0, 0, 0x20, 0x40, 0, 0},
    {"breakthrough blocker supported", Term::Breakthrough, "4k3/4p3/3pP3/5P2/8/8/8/K7 w - -", 0, 0, 0x20, 0, 0, 0x08},
    {"breakthrough h-file pawn", Term::Breakthrough, "k7/7p/7P/6P1/8/8/8/K7 w - -", 0, -30, 0x40, 0, 0, 0},
    {"breakthrough no wrap h", Term::Breakthrough, "k7/7p/P6P/8/8/8/8/4K3 w - -", 0, 0, 0x01, 0x00, 0x01, 0},
    {"breakthrough no wrap a", Term::Breakthrough, "4k3/p7/P7/8/7P/8/8/4K3 w - -", 0, 0, 0x80, 0x00, 0x80, 0},
    {"breakthrough black", Term::Breakthrough, "k7/8/8/8/2p5/3p4/3P4/K7 w - -", 0, 30, 0, 0x04, 0, 0},
    // Span of the pawn files.
    {"span", Term::Span, "4k3/3p4/8/8/8/8/P6P/4K3 w - -", 0, -21, 0x81, 0x08, 0x81, 0x08},
    {"span one colour", Term::Span, "4k3/p1p5/8/8/8/8/8/4K3 w - -", 0, 6, 0x00, 0x05, 0, 0x05},
};

void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name << " [" << c.fen << "]"; }

class PawnStructureTerms : public PawnEvalTest, public ::testing::WithParamInterface<TermCase> {};

TEST_P(PawnStructureTerms, ScoresAndFileMasks) {
  const TermCase& c = GetParam();
  ZeroPawnWeights();
  EnableTerm(c.term);
  PawnHashEntry e = PawnEntryOf(c.fen);
  EXPECT_EQ(e.OpeningScore, c.opening);
  EXPECT_EQ(e.EndgameScore, c.endgame);
  EXPECT_EQ(e.WeakPawnFiles[WHITE], c.weak_white);
  EXPECT_EQ(e.WeakPawnFiles[BLACK], c.weak_black);
  EXPECT_EQ(e.PassedVector[WHITE], c.passed_white);
  EXPECT_EQ(e.PassedVector[BLACK], c.passed_black);
  EXPECT_EQ(e.Key, thread_board.PawnKey);
}

INSTANTIATE_TEST_SUITE_P(PawnStructure, PawnStructureTerms, ::testing::ValuesIn(kTermCases),
                         [](const ::testing::TestParamInfo<TermCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p; p++)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

using PawnStructure = PawnEvalTest;

TEST_F(PawnStructure, PawnFilesOfBothColours) {
  PawnHashEntry e = PawnEntryOf("4k3/p4p2/8/8/8/8/1P4PP/4K3 w - -");
  EXPECT_EQ(e.PawnFiles[WHITE], 0xC2);
  EXPECT_EQ(e.PawnFiles[BLACK], 0x21);
}

TEST_F(PawnStructure, PassedPawnsCoverEveryPawnOfAPasserFile) {
  ZeroPawnWeights();
  SetPositionFromFen("4k3/8/8/8/8/4P3/4P3/4K3 w - -");
  i32 opening = 0, endgame = 0;
  pawn_hash_entries = 0;
  EvaluatePawnStructure(&opening, &endgame);
  EXPECT_EQ(thread_eval_info.passed_pawns[WHITE], SquareBit(12) | SquareBit(20));
  EXPECT_EQ(thread_eval_info.passed_pawns[BLACK], 0u);
}

// The compiled weights on a small structure, summed by hand.
TEST_F(PawnStructure, DefaultWeightsOnMixedStructure) {
  PawnHashEntry e = PawnEntryOf("4k3/8/4p3/8/3P4/8/P7/4K3 w - -");
  const EvalWeights& w = eval_weights;
  // White a2 and d4 and black e6 are isolated on open files; only a2 is
  // passed, and neither d4 nor e6 has the support of a candidate.
  i32 opening = -(-w.isolated_open_pawn_opening[0] - w.isolated_open_pawn_opening[3]) - w.isolated_open_pawn_opening[4];
  i32 endgame = -(-w.isolated_pawn_endgame[0] - w.isolated_pawn_endgame[3]) - w.isolated_pawn_endgame[4];
  endgame += w.pawn_span_bonus * (0 - 3);
  EXPECT_EQ(e.OpeningScore, opening);
  EXPECT_EQ(e.EndgameScore, endgame);
  EXPECT_EQ(e.PassedVector[WHITE], 0x01);
  EXPECT_EQ(e.WeakPawnFiles[WHITE], 0x09);
  EXPECT_EQ(e.WeakPawnFiles[BLACK], 0x10);
}

}  // namespace
