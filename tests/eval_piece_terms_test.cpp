// Single piece terms measured one at a time: the piece loops run twice on the
// same position, once with the weight at 0 and once at a chosen value, and the
// difference of one accumulator (BLACK's view) is compared with a count worked
// out by hand from the position.
#include <gtest/gtest.h>

#include "eval/king_attack.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval_fixture.h"

class EvalPieceTerms : public EvalFixture {};

namespace {

enum Accumulator { ON_SCORE, ON_OPENING, ON_ENDGAME, WHITE_DANGER };

i32 Read(Accumulator acc) {
  const EvalInfo& ei = thread_eval_info;
  switch (acc) {
    case ON_SCORE: return ei.score;
    case ON_OPENING: return ei.opening_score;
    case ON_ENDGAME: return ei.endgame_score;
    case WHITE_DANGER: return ei.danger[WHITE];
  }
  return 0;
}

// What Evaluate has ready when the piece loops start, without the ending steps
// that may end an evaluation early.
void PrepareForPieces(const char* fen) {
  EvalFull(fen);
  EvalSetFen(fen);
  LoadMaterialInfo();
  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  SetupKingZones();
}

i32 TermDelta(const char* fen, i32* weight, i32 value, Accumulator acc) {
  PrepareForPieces(fen);
  const i32 saved = *weight;
  auto run = [&](i32 w) {
    *weight = w;
    EvalInfo& ei = thread_eval_info;
    ei.score = ei.opening_score = ei.endgame_score = 0;
    ei.danger[WHITE] = ei.danger[BLACK] = 0;
    EvaluatePieces();
    return Read(acc);
  };
  const i32 delta = run(value) - run(0);
  *weight = saved;
  return delta;
}

}  // namespace

TEST_F(EvalPieceTerms, SingleTermsFromBlacksView) {
  EvalWeights& w = eval_weights;
  // Rook h1 beside its king g1 on an open h-file; black rook a8 boxed by its queen.
  const char* openFile = "r2q2k1/pp3pp1/8/8/8/8/PP3PP1/3Q2KR w - - 0 1";
  // Rook d7 and queen b7 on the seventh, black king on its first rank, white passer f2.
  const char* seventh = "2r3k1/pQ1R3p/1q6/8/8/8/P4PPP/6K1 w - - 0 1";
  // Bishops a2 and h2 both shut in by pawns b3 and g3.
  const char* shutIn = "r2qk2r/p1pppp1p/8/8/8/1p4p1/B6B/3QK2R w - - 0 1";
  // Lone dark bishop c1 with pawns b2, c3, d4 on dark squares; c3 and d4 fixed.
  // Black king g8 behind f7, g7, h7; white rook f1 on a file with a black pawn only.
  const char* darkBishop = "r2q2k1/p4ppp/8/3p4/3PP3/2P5/1P4P1/2BQ1RK1 w - - 0 1";
  // Knight a1 whose two squares hold its own blocked pawns; black pawn b4 blocked.
  const char* cornerKnight = "r2q2k1/p4ppp/8/8/1p6/1Pb5/2P5/N2Q2K1 w - - 0 1";
  const char* fianchetto = "r2q2k1/p4ppp/8/8/8/6P1/5PBP/3Q1RK1 w - - 0 1";
  // White: king, bishop and pawns on both wings; black without bishops.
  const char* bothWings = "r2q2k1/p5p1/8/8/2B5/8/P6P/6K1 w - - 0 1";
  // White pawns f5 and h5 attack g6 beside the black king g7.
  const char* pawnStorm = "r2q4/p5k1/8/5P1P/8/8/8/3QR1K1 w - - 0 1";

  struct Case {
    const char* name;
    const char* fen;
    i32* weight;
    i32 value;
    Accumulator acc;
    i32 expected;
  };
  const Case cases[] = {
      {"trapped by king", openFile, &w.rook_trapped_by_king, 1, ON_SCORE, +1},
      {"open h-file", openFile, &w.rook_open_file[7], 1, ON_SCORE, -1},
      // Black rook a8 alone: b8, c8, m = -5.
      {"rook mobility", bothWings, &w.rook_mobility_opening, 1, ON_OPENING, -5},
      {"rook mobility endgame", bothWings, &w.rook_mobility_endgame, 1, ON_ENDGAME, -5},
      // Black queen d8 alone: 18 squares, m = 5.
      {"queen mobility", bothWings, &w.queen_mobility_opening, 1, ON_OPENING, +5},
      // White bishop c4 alone: 9 empty squares, m = 3.
      {"bishop mobility", bothWings, &w.bishop_mobility_endgame, 1, ON_ENDGAME, -3},
      // White rook h1: 7 squares, m = 0, against the black rook's -5.
      {"rook mobility both sides", openFile, &w.rook_mobility_opening, 1, ON_OPENING, -5},
      {"rook on seventh", seventh, &w.rook_on_seventh, 1, ON_SCORE, -1},
      {"rook on seventh doubled", seventh, &w.rook_on_seventh_doubled, 1, ON_SCORE, -1},
      {"rook on seventh passer", seventh, &w.rook_on_seventh_passer, 1, ON_SCORE, -1},
      {"queen on seventh", seventh, &w.queen_on_seventh, 1, ON_SCORE, -1},
      {"bishop shut in once", shutIn, &w.bishop_trapped, 1, ON_SCORE, +1},
      {"pawns on the bishop's colour", darkBishop, &w.bishop_colour_pawn_opening, 1, ON_OPENING, +3},
      {"fixed pawns on the bishop's colour", darkBishop, &w.bishop_fixed_pawn_endgame, 1, ON_ENDGAME, +2},
      {"no luft", darkBishop, &w.back_rank_no_luft, 1, ON_SCORE, -1},
      {"half-open file", darkBishop, &w.rook_half_open_file, 1, ON_SCORE, -1},
      // (120 * knight_mobility_penalty[0] = 85) >> 6.
      {"knight without squares", cornerKnight, &w.minor_trap_factor[0], 120, ON_SCORE, +159},
      {"knight and blocked pawns", cornerKnight, &w.knight_blocked_pawn_bonus, 1, ON_SCORE, -1},
      {"fianchetto", fianchetto, &w.fianchetto_bishop, 1, ON_SCORE, -1},
      {"bishop on both wings", bothWings, &w.bishop_both_wings, 1, ON_SCORE, -1},
      {"pawns beside the king", pawnStorm, &w.pawn_attack_danger, 1, WHITE_DANGER, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TermDelta(c.fen, c.weight, c.value, c.acc), c.expected) << c.name;
    // The colour mirror gives the same term to the other side.
    const std::string mirrored = MirrorFen(c.fen);
    if (c.acc == WHITE_DANGER) continue;
    i32* mirroredWeight = c.weight == &w.minor_trap_factor[0] ? &w.minor_trap_factor[56] : c.weight;
    EXPECT_EQ(TermDelta(mirrored.c_str(), mirroredWeight, c.value, c.acc), -c.expected) << c.name << " (mirrored)";
  }
}
