// Endgame recognisers: known results end the evaluation with their verdict,
// other endings go on with the no-win flags and the mating terms.
#include <gtest/gtest.h>

#include "endings_fixture.h"

namespace {

class EndingsRecognisers : public EndingsFixture {};

// Runs EvaluateEnding alone with the record cleared as Evaluate clears it.
struct EndingRun {
  i32 returned;  // material-step score (BLACK's view) when not done
  i32 cell;      // the verdict (mover's view) when done
  i32 done;
};

EndingRun RunEnding(const std::string& fen, i32 cell = -INFINITE_SCORE) {
  EvalSetFenFresh(fen);
  EndingRun r{};
  r.cell = cell;
  r.returned = EvaluateEnding(&r.cell, INFINITE_SCORE, &r.done);
  return r;
}

struct VerdictCase {
  const char* name;
  const char* fen;
  i32 expected;  // the evaluation's result, side to move's view
};

// Positions whose recogniser gives the final score.
const VerdictCase kVerdicts[] = {
    // King and pawn against king: trunc((100 rank - 100) / 2) + 550 when won.
    {"kpk_e5_won_white_to_move", "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1", 700},
    {"kpk_e5_won_black_to_move", "4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", -700},
    {"kpk_e7_won", "4k3/4P3/4K3/8/8/8/8/8 w - - 0 1", 800},
    {"kpk_e7_stalemate", "4k3/4P3/4K3/8/8/8/8/8 b - - 0 1", 0},
    {"kpk_black_e4_won", "8/8/8/8/4p3/4k3/8/4K3 b - - 0 1", 700},
    {"kpk_rook_pawn_drawn", "k7/8/1K6/P7/8/8/8/8 w - - 0 1", 0},
    // Equal pieces without pawns.
    {"knights_no_pawns", "8/8/3k4/3n4/8/3K4/3N4/8 w - - 0 1", 0},
    {"rooks_no_pawns", "8/8/3k4/3r4/8/3K4/3R4/8 b - - 0 1", 0},
    // The lone pawn is held, an enemy passer runs: 550 - 100 + 100 + (300 - 50 rank).
    {"pawns_black_runner", "8/8/8/8/6k1/p7/6P1/5K2 b - - 0 1", 550 + 200},
    // Two connected pawns against the other bishop, the king on the blocking square.
    {"two_pawns_bishop_fortress", "8/8/8/2b1k3/1p6/pK6/8/5B2 w - - 0 1", 0},
    {"two_pawns_bishop_fortress_black_moves", "8/8/8/2b1k3/1p6/pK6/8/5B2 b - - 0 1", 0},
    // Bishop and pawn against a knight that takes the new queen.
    {"knight_takes_new_queen", "8/3kP1n1/8/8/8/8/8/KB6 w - - 0 1", 0},
    // One pawn, opposite bishops, the defending king in front.
    {"opposite_bishops_one_pawn", "8/3b4/8/3k4/8/2KP4/8/6B1 w - - 0 1", 0},
    // Lone king on a1 boxed in by the king on a3: stalemate with b1 covered.
    {"boxed_king_stalemate", "7n/8/8/8/4b3/k7/8/K7 w - - 0 1", 0},
    {"boxed_king_with_blocked_pawn_stalemate", "7n/8/8/8/4b3/k7/P7/K7 w - - 0 1", 0},
    // Rook against a pawn that holds (the tables give the draw).
    {"rook_against_held_pawn", "8/6KP/8/4k3/8/8/8/r7 b - - 0 1", 0},
    // Queen against a c-pawn on the seventh, the queen's king too far.
    {"queen_c2_pawn_drawn", "7Q/8/8/8/3K4/8/2p5/1k6 w - - 0 1", 0},
    {"queen_h2_pawn_drawn", "Q7/8/8/8/8/2K5/7p/6k1 b - - 0 1", 0},
};

TEST_F(EndingsRecognisers, VerdictsEndTheEvaluation) {
  for (const VerdictCase& c : kVerdicts) {
    EXPECT_EQ(EvalFull(c.fen), c.expected) << c.name;
    const EndingRun r = RunEnding(c.fen);
    EXPECT_EQ(r.done, 1) << c.name;
    EXPECT_EQ(r.cell, c.expected) << c.name;
  }
}

// Close relatives of the verdict positions where the recognisers must go on.
TEST_F(EndingsRecognisers, NearMissesGoOn) {
  // The queen's king on d3 is outside the drawn zone of the c-pawn.
  EXPECT_EQ(RunEnding("7Q/8/8/8/8/3K4/2p5/1k6 w - - 0 1").done, 0);
  EXPECT_GT(EvalFull("7Q/8/8/8/8/3K4/2p5/1k6 w - - 0 1"), 500);
  // The pawns' king stands next to the bishop and moves: it takes it.
  EXPECT_EQ(RunEnding("8/8/8/2b5/1p6/pK6/6k1/5B2 b - - 0 1").done, 0);
  // b1 is free: no stalemate.
  EXPECT_EQ(RunEnding("7n/8/8/8/8/k7/8/K3b3 w - - 0 1").done, 0);
  // The boxed side is not to move.
  EXPECT_EQ(RunEnding("7n/8/8/8/4b3/k7/8/K7 b - - 0 1").done, 0);
  // The held rook-against-pawn position with a bishop beside the rook: the
  // rook-only tables do not speak for it.
  EXPECT_EQ(RunEnding("8/6KP/8/4k3/8/8/8/rb6 b - - 0 1").done, 0);
}

// A pawn that can take gives the boxed side a move: no stalemate verdict.
TEST_F(EndingsRecognisers, BlockedPawnThatCanTakeIsAMove) {
  // a2 is blocked by the king on a3 and could take on b3.
  const EndingRun r = RunEnding("7n/8/8/8/4b3/kn6/P7/K7 w - - 0 1");
  EXPECT_EQ(r.done, 0);
  // Without the knight on b3 the same box is a stalemate.
  EXPECT_EQ(RunEnding("7n/8/8/8/4b3/k7/P7/K7 w - - 0 1").done, 1);
}

TEST_F(EndingsRecognisers, BoxingSquaresOfEdgeKings) {
  auto sq = [](const char* s) { return Sq(s); };
  auto set = [&](std::initializer_list<const char*> squares) {
    u64 b = 0;
    for (const char* s : squares) b |= SquareBit(sq(s));
    return b;
  };
  EXPECT_EQ(BoxingKingSquares(sq("a1")), set({"a3", "b3", "c2", "c1"}));
  EXPECT_EQ(BoxingKingSquares(sq("h8")), set({"h6", "g6", "f7", "f8"}));
  EXPECT_EQ(BoxingKingSquares(sq("h1")), set({"h3", "g3", "f2", "f1"}));
  EXPECT_EQ(BoxingKingSquares(sq("b1")), set({"b3"}));
  EXPECT_EQ(BoxingKingSquares(sq("a2")), set({"c2"}));
  EXPECT_EQ(BoxingKingSquares(sq("h7")), set({"f7"}));
  EXPECT_EQ(BoxingKingSquares(sq("e8")), set({"e6"}));
  EXPECT_EQ(BoxingKingSquares(sq("d4")), 0u);
  i32 edge = 0;
  for (i32 s = 0; s < 64; s++) edge += BoxingKingSquares(s) != 0;
  EXPECT_EQ(edge, 28);
}

// A mate found on the board: ply - 32700, for this ply alone. It is neither
// stored in the evaluation cache nor scaled by the fifty-move factor, and at
// ply 0 it does not pass for the cache's empty mark.
TEST_F(EndingsRecognisers, MateOnTheBoardIsExactAndNotCached) {
  const std::string fen = "8/8/8/8/8/k7/8/K6r w - - 0 1";
  EvalSetFen(fen);
  ply = 9;
  EXPECT_EQ(EvalFull(), 9 - 32700);
  EXPECT_EQ(thread_eval_info.cacheable, 0);

  thread_board.FiftyCounter = 40;  // the factor would be 192/256
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), 9 - 32700);
  const u64 key = thread_board.HashKey ^ zobrist_castle[thread_board.CastlingFlags];
  EXPECT_NE(eval_cache[EvalCacheIndex(key)].Key, key);
  ply = 4;
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), 4 - 32700);
  ply = 0;
  EXPECT_EQ(EvaluateLazy(-INFINITE_SCORE, INFINITE_SCORE), -32700);
  EXPECT_NE(eval_cache[EvalCacheIndex(key)].Key, key);

  // A blocked pawn does not save the king either.
  ply = 3;
  EXPECT_EQ(EvalFull("8/8/8/8/8/k7/P7/K6r w - - 0 1"), 3 - 32700);
  // The same box for BLACK.
  EXPECT_EQ(EvalFull(MirrorFen("8/8/8/8/8/k7/P7/K6r w - - 0 1")), 3 - 32700);
}

// The no-win flag of the side to move with a non-negative score cell: 0 and
// not cacheable. With the lazy gate's cell (-32700) the evaluation goes on.
TEST_F(EndingsRecognisers, NoWinFlagOfTheMover) {
  const std::string fen = "8/8/3k4/3p4/8/3K4/3N4/8 w - - 0 1";  // knight against pawn
  EvalSetFen(fen);
  ASSERT_TRUE(material_table[thread_board.MaterialIndex].FlagsWhite & MATERIAL_FLAG_NO_WIN);
  ASSERT_FALSE(material_table[thread_board.MaterialIndex].FlagsBlack & MATERIAL_FLAG_NO_WIN);
  const EndingRun zeroCell = RunEnding(fen, 0);
  EXPECT_EQ(zeroCell.done, 1);
  EXPECT_EQ(zeroCell.cell, 0);
  EXPECT_EQ(thread_eval_info.cacheable, 0);
  const EndingRun lazyCell = RunEnding(fen);
  EXPECT_EQ(lazyCell.done, 0);
  EXPECT_EQ(thread_eval_info.cacheable, 1);
  // The score may not favour the knight side.
  EXPECT_LE(EvalFull(fen), 9);
}

// Bishop and knight against the bare king: the corner of the bishop's colour,
// and no edge bonus on top.
TEST_F(EndingsRecognisers, BishopAndKnightSteerToTheRightCorner) {
  const auto& w = eval_weights;
  // Light bishop b1; the bare king on a8 (light corner) or a1 (dark corner).
  struct Case {
    const char* fen;
    i32 corner_distance;
    i32 king_distance;
  };
  const Case cases[] = {{"k7/8/8/8/8/8/8/1B1NK3 w - - 0 1", 0, 7}, {"8/8/8/8/8/8/8/kB1NK3 w - - 0 1", 7, 4}};
  for (const Case& c : cases) {
    const EndingRun r = RunEnding(c.fen);
    ASSERT_EQ(r.done, 0) << c.fen;
    const i32 mating = w.ending_weight_1 + w.ending_weight_2 + w.ending_weight_3 -
                       c.king_distance * w.ending_weight_4 + w.ending_weight_5 + w.ending_weight_6 -
                       c.corner_distance * w.ending_weight_7;
    EXPECT_EQ(r.returned, thread_eval_info.material_score - mating) << c.fen;
  }
  // A rook mates on any edge: the edge table is added.
  const EndingRun rook = RunEnding("k7/8/8/8/8/8/8/R3K3 w - - 0 1");
  const i32 rookTerms = w.ending_weight_1 + w.ending_weight_2 + w.ending_weight_3 - 7 * w.ending_weight_4 +
                         w.ending_weight_5 + lone_king_edge_bonus[Sq("a8")];
  EXPECT_EQ(rook.returned, thread_eval_info.material_score - rookTerms);
}

// Rook against pawns: the bitbase-backed verdicts and the start values.
TEST_F(EndingsRecognisers, RookAgainstPawns) {
  const auto& es = eval_weights.ending_scale;
  // One pawn that does not hold: ending_scale[2] for the rook side.
  const EndingRun lost = RunEnding("8/8/4k3/8/4P3/4K3/8/r7 b - - 0 1");
  ASSERT_EQ(lost.done, 0);
  EXPECT_EQ(lost.returned, thread_eval_info.material_score + es[2]);
  // Two pawns, one of them holding: the one-holding-pawn value, rook side's view.
  // Rear pawn a2 (rank index 1), far from the pawn side's king.
  const EndingRun oneHolds = RunEnding("8/6KP/8/4k3/8/8/P7/r7 b - - 0 1");
  ASSERT_EQ(oneHolds.done, 1);
  EXPECT_EQ(oneHolds.cell, es[7] - 2 * es[5] / 256 - 1 * es[6] / 256);
  // The same for WHITE's rook, mirrored.
  const EndingRun mirrored = RunEnding(MirrorFen("8/6KP/8/4k3/8/8/P7/r7 b - - 0 1"));
  ASSERT_EQ(mirrored.done, 1);
  EXPECT_EQ(mirrored.cell, oneHolds.cell);
}

// Classic king-and-pawn and rook-against-pawn positions (results checked with
// an independent engine): a won position scores well above a pawn for the
// winner, a drawn one exactly 0 where a recogniser knows it.
struct ClassicCase {
  const char* fen;
  i32 winner;  // WHITE, BLACK, or -1 for a draw
};

const ClassicCase kClassics[] = {
    {"4k3/8/8/4K3/8/4P3/8/8 b - - 0 1", WHITE},
    {"4k3/8/4K3/8/4P3/8/8/8 b - - 0 1", WHITE},
    {"7k/8/8/8/8/8/6PK/8 w - - 0 1", WHITE},
    {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", -1},
    {"8/8/8/8/4k3/8/4PK2/8 w - - 0 1", -1},
    {"8/8/8/3k4/8/8/3PK3/8 b - - 0 1", -1},
    {"8/8/8/8/8/2k5/2P5/2K5 w - - 0 1", -1},
    {"8/8/8/8/8/2k5/2P5/2K5 b - - 0 1", -1},
    {"8/8/8/8/k7/8/1P6/1K6 w - - 0 1", -1},
    {"2K5/2P1k3/8/8/8/8/8/7r w - - 0 1", BLACK},
    {"2K5/2P1k3/8/8/8/8/8/7r b - - 0 1", BLACK},
    {"8/8/4k3/8/4P3/4K3/8/r7 b - - 0 1", BLACK},
    {"8/8/8/8/2Pk4/1K6/8/7r b - - 0 1", BLACK},
    {"8/8/8/8/8/2k5/1p6/1K3R2 b - - 0 1", WHITE},
    {"8/6KP/8/4k3/8/8/8/r7 b - - 0 1", -1},
    {"8/1K6/8/2P5/8/8/k7/7r b - - 0 1", -1},
};

TEST_F(EndingsRecognisers, ClassicEndingsPointTheRightWay) {
  for (const ClassicCase& c : kClassics) {
    for (i32 mirror = 0; mirror < 2; mirror++) {
      const std::string fen = mirror ? MirrorFen(c.fen) : std::string(c.fen);
      const i32 v = EvalFull(fen);
      const i32 forWhite = thread_board.SideToMove == WHITE ? v : -v;
      if (c.winner < 0) {
        EXPECT_EQ(v, 0) << fen;
      } else {
        const i32 winner = mirror ? ChangeSide(c.winner) : c.winner;
        EXPECT_GT(winner == WHITE ? forWhite : -forWhite, 300) << fen;
      }
    }
  }
}

// The pawn bitbase decides every king-and-pawn ending: the evaluation is 0
// exactly when the table says the pawn does not win.
TEST_F(EndingsRecognisers, KingAndPawnFollowsTheBitbase) {
  i32 positions = 0, wins = 0;
  const char* files = "abcdefgh";
  for (i32 pawn = 8; pawn < 56; pawn += 5)
    for (i32 wk = 0; wk < 64; wk += 3)
      for (i32 bk = 1; bk < 64; bk += 7) {
        if (wk == pawn || bk == pawn || wk == bk || KingDistance(wk, bk) < 2) continue;
        for (i32 stm = WHITE; stm <= BLACK; stm++) {
          if (stm == WHITE && (pawn_attacks[WHITE][pawn] & SquareBit(bk))) continue;
          std::string board(64, '.');
          board[pawn] = 'P';
          board[wk] = 'K';
          board[bk] = 'k';
          const std::string fen = BoardToFen(board, stm);
          const i32 v = EvalFull(fen);
          const i32 won = ProbePawnBitbaseB(stm, pawn, wk, bk, nullptr);
          const i32 value = (100 * RankOf(pawn) - 100) / 2 + eval_weights.unstoppable_passer;
          EXPECT_EQ(v, won ? (stm == WHITE ? value : -value) : 0) << fen << " " << files[FileOf(pawn)];
          positions++;
          wins += won;
        }
      }
  EXPECT_GT(positions, 1000);
  EXPECT_GT(wins, 100);
}

}  // namespace
