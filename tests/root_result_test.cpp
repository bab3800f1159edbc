// Game-result lines and the root move list of PrepareRootMoves, and the lookup
// of a typed move among the saved legal moves.
#include <algorithm>
#include <set>

#include "board/attacks.h"
#include "search/root.h"
#include "tests/root_fixture.h"

namespace {

// One parameter row holds the position and the moves played from it, plus the text and return
// value expected from PrepareRootMoves and the fifty-move counter applied after the FEN.
struct ResultCase {
  const char* name;
  const char* fen;
  std::vector<std::string> moves;
  const char* output;  // what PrepareRootMoves prints outside UCI
  i32 over;            // its result
  i32 fifty = 0;       // fifty-move counter set after the position
};

class RootResult : public RootFixture, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(RootResult, PrintsTheResultLineOutsideUciOnly) {
  const ResultCase& c = GetParam();
  // Each case runs twice, first in xboard mode and then in UCI mode. UCI mode must print nothing,
  // while the return value must not change.
  for (i32 uci = 0; uci <= 1; uci++) {
    // The state is reset on each pass because PrepareRootMoves refills move_list and the globals
    // it reads.
    ResetRootTestState();
    uci_mode = uci;
    RootSetFen(c.fen);
    // The counter is set after RootSetFen and before RootPlay, so the played moves start from this
    // value rather than from the FEN's.
    thread_board.FiftyCounter = c.fifty;
    RootPlay(c.moves);
    // over starts at -1 so that a call which never assigns it fails the check.
    i32 startDepth = 0, over = -1;
    const std::string out = RootCapture([&] { over = PrepareRootMoves(&startDepth); });
    EXPECT_EQ(out, uci ? "" : c.output) << c.name << " uci " << uci;
    // Only positions without a legal move (mate, stalemate) return 1. Draws by material,
    // repetition or fifty moves print their line but return 0, and for those the check below
    // requires root moves.
    EXPECT_EQ(over, c.over) << c.name;
    // No table entry exists in these positions, so no start iteration is taken.
    EXPECT_EQ(startDepth, 0);
    if (!c.over) {
      EXPECT_GT(move_count, 0);
    }
  }
}

// The knights go out and back twice, so the start position appears for the third time after eight
// plies.
const std::vector<std::string> kKnightDance = {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"};
// The kings walk out and back twice. From a FEN with castling rights the first position differs
// from the later two, because a king move drops those rights.
const std::vector<std::string> kKingWalk = {"e1e2", "e8e7", "e2e1", "e7e8", "e1e2", "e8e7", "e2e1", "e7e8"};

INSTANTIATE_TEST_SUITE_P(
    Root, RootResult,
    ::testing::Values(
        ResultCase{"white mates", "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3", {},
                   "1-0 {White mates}\n", 1},
        ResultCase{"black mates", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", {},
                   "0-1 {Black mates}\n", 1},
        ResultCase{"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "1/2-1/2 {Stalemate}\n", 1},
        ResultCase{"bare kings", "8/8/4k3/8/8/4K3/8/8 w - - 0 1", {},
                   "1/2-1/2 {Draw by insufficient material}\n", 0},
        ResultCase{"king and bishop", "8/8/4k3/8/8/4K3/8/5B2 b - - 0 1", {},
                   "1/2-1/2 {Draw by insufficient material}\n", 0},
        ResultCase{"king and knight against king", "8/8/4k3/8/8/4K3/8/6n1 w - - 0 1", {},
                   "1/2-1/2 {Draw by insufficient material}\n", 0},
        ResultCase{"bishop and pawn", "8/8/4k3/8/8/4K3/P7/5B2 b - - 0 1", {}, "", 0},
        ResultCase{"rook", "8/8/4k3/8/8/4K3/8/5R2 b - - 0 1", {}, "", 0},
        ResultCase{"knight against knight", "8/8/4k3/3n4/8/4K3/8/5N2 b - - 0 1", {}, "", 0},
        ResultCase{"third occurrence", START_FEN, kKnightDance, "1/2-1/2 {Draw by repetition}\n", 0},
        ResultCase{"second occurrence",
                   START_FEN,
                   {"g1f3", "g8f6", "f3g1", "f6g8"},
                   "",
                   0},
        ResultCase{"third occurrence after a pawn move",
                   START_FEN,
                   {"e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"},
                   "1/2-1/2 {Draw by repetition}\n",
                   0},
        ResultCase{"pawn move between the occurrences",
                   START_FEN,
                   {"g1f3", "g8f6", "f3g1", "f6g8", "e2e3", "e7e6", "g1f3", "g8f6", "f3g1", "f6g8"},
                   "",
                   0},
        // The same men on the same squares three times, but the first time with
        // castling rights.
        ResultCase{"castling rights lost", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", kKingWalk, "", 0},
        ResultCase{"no castling rights", "4k3/8/8/8/8/8/8/R3K2R w - - 0 1", kKingWalk,
                   "1/2-1/2 {Draw by repetition}\n", 0},
        ResultCase{"fifty moves", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80", {"a1a2"},
                   "1/2-1/2 {Draw by the 50-moves rule}\n", 0, 100},
        ResultCase{"fifty moves not yet", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {"a1a2"}, "", 0, 99},
        ResultCase{"fifty moves without a move", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80", {}, "", 0, 100},
        ResultCase{"fifty moves and a capture", "4k3/8/8/8/8/8/r7/2N1K3 w - - 100 80", {"c1a2"},
                   "1/2-1/2 {Draw by insufficient material}\n1/2-1/2 {Draw by the 50-moves rule}\n", 0, 100},
        ResultCase{"bare kings by repetition",
                   "8/8/4k3/8/8/4K3/8/8 w - - 0 1",
                   {"e3e2", "e6e7", "e2e3", "e7e6", "e3e2", "e6e7", "e2e3", "e7e6"},
                   "1/2-1/2 {Draw by insufficient material}\n1/2-1/2 {Draw by repetition}\n",
                   0}),
    [](const ::testing::TestParamInfo<ResultCase>& info) {
      // Parameter names may hold only letters, digits and underscores, so the case name keeps only
      // its alphanumeric characters: "white mates" becomes "whitemates".
      std::string name;
      for (const char* p = info.param.name; *p; p++)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

// The root list holds exactly the legal moves, with their check flags.
class RootMoves : public RootFixture {};

// For each position, the legal moves generated at SAVED_ROOT_START are compared as a multiset with
// the root list, so a missing, extra or duplicated move fails the check.
TEST_F(RootMoves, ListIsTheLegalMovesWithCheckFlags) {
  std::vector<std::string> fens = EvalMiddlegameFens();
  fens.push_back("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  fens.push_back("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1");
  fens.push_back("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1");
  fens.push_back("4k3/8/8/8/8/8/8/4K2R b K - 0 1");
  fens.push_back("3k4/8/8/8/8/8/3r4/R2K4 w - - 0 1");  // in check
  for (const std::string& fen : fens) {
    ResetRootTestState();
    RootSetFen(fen);
    GenerateLegalMoves(SAVED_ROOT_START);
    std::multiset<u32> legal;
    for (i32 i = SAVED_ROOT_START; i < move_count; i++) legal.insert(move_list[i].move);
    // The saved moves stay above SAVED_ROOT_START, while the count is reset so that
    // PrepareRootMoves builds its list from index 0.
    move_count = 0;

    i32 startDepth = 0;
    ASSERT_EQ(PrepareRootMoves(&startDepth), 0) << fen;
    std::multiset<u32> root;
    for (i32 i = 0; i < move_count; i++) {
      root.insert(move_list[i].move);
      // root_checks holds, at each index, the GivesCheck result for the move at that index.
      EXPECT_EQ(root_checks[i], GivesCheck(move_list[i].move)) << fen << " " << MoveText(move_list[i].move);
      if (i > 0) {
        // Only the first slot gets a score, from the table or from last_score; every other slot
        // starts at 0.
        EXPECT_EQ(root_scores[i], 0);
      }
    }
    EXPECT_EQ(root, legal) << fen;
    EXPECT_EQ(ply, 0);
    EXPECT_EQ(iteration_depth, ROOT_NO_HASH_ITERATION);  // no hash move
  }
}

TEST_F(RootMoves, CapturesComeBeforeQuietMoves) {
  RootSetFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  i32 startDepth = 0;
  ASSERT_EQ(PrepareRootMoves(&startDepth), 0);
  i32 i = 0;
  // Captures lead the list with non-increasing scores, and the loop stops at the first quiet move.
  while (i < move_count && MoveCaptured(move_list[i].move) != PIECE_NONE) {
    if (i > 0) {
      EXPECT_GE(move_list[i - 1].score, move_list[i].score);
    }
    i++;
  }
  // This position has captures, so an empty capture block would mean they were not placed first.
  EXPECT_GT(i, 0);
  // No capture may follow the first quiet move.
  for (; i < move_count; i++) EXPECT_EQ(MoveCaptured(move_list[i].move), PIECE_NONE);
}

TEST_F(RootMoves, SearchMovesKeepOnlyTheListedLegalMoves) {
  RootSetFen(START_FEN);
  search_moves[0] = MoveFromText("e2e4");
  search_moves[1] = MoveFromText("e2e5");  // not legal
  search_moves[2] = MoveFromText("g1f3");
  search_moves_count = 3;
  i32 startDepth = 0;
  ASSERT_EQ(PrepareRootMoves(&startDepth), 0);
  ASSERT_EQ(move_count, 2);
  // The illegal e2e5 is dropped, and the two kept moves come out in the order g1f3, e2e4.
  EXPECT_EQ(MoveText(move_list[0].move) + MoveText(move_list[1].move), "g1f3e2e4");

  // None legal: treated as a position without moves, no result line.
  search_moves[0] = MoveFromText("e2e5");
  search_moves_count = 1;
  i32 over = 0;
  const std::string out = RootCapture([&] { over = PrepareRootMoves(&startDepth); });
  // An empty filtered list counts as a position without legal moves: the call returns 1 and prints
  // the stalemate line.
  EXPECT_EQ(over, 1);
  EXPECT_EQ(out, "1/2-1/2 {Stalemate}\n");
}

TEST_F(RootMoves, HashMoveGoesFirstAndOpensWithAThinkingLine) {
  RootSetFen(START_FEN);
  const u32 hashMove = MoveFromText("b1c3");
  StoreHash(26, hashMove, 35, HASH_EXACT, 0, 0);
  post = 1;
  i32 startDepth = 0;
  const std::string out = RootCaptureAtElapsed(0, [&] { ASSERT_EQ(PrepareRootMoves(&startDepth), 0); });
  EXPECT_EQ(move_list[0].move, hashMove);
  EXPECT_EQ(root_scores[0], 35);
  // The start iteration comes from the entry depth: 26 / 4 + 1 = 7.
  EXPECT_EQ(startDepth, 26 / 4 + 1);
  // iteration_depth 0 is printed as depth 1 in the opening thinking line.
  EXPECT_EQ(iteration_depth, 0);
  // nodes of the last search: a fresh state has none.
  EXPECT_EQ(out, "1 35 0 0 b1c3\n");
}

TEST_F(RootMoves, RootScoreFromTheEntryBound) {
  struct Case {
    i32 bound, score, lastScore, expected, startDepth;
  };
  // An exact entry gives its score and a start iteration (40 / 4 + 1 = 11). Lower and upper bounds
  // fall back to last_score 50, except for 32700 as a lower bound and -32700 as an upper bound,
  // which are kept. Bound 0 gives -32700.
  const Case cases[] = {
      {HASH_EXACT, -120, 50, -120, 11},  {HASH_LOWER, 200, 50, 50, 0},     {HASH_UPPER, -200, 50, 50, 0},
      {HASH_LOWER, 32700, 50, 32700, 0}, {HASH_UPPER, -32700, 50, -32700, 0}, {0, 10, 50, -32700, 0},
  };
  for (const Case& c : cases) {
    ResetRootTestState();
    RootSetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
    last_score = c.lastScore;
    last_score_side = WHITE;
    // The d2d4 entry is written directly at depth 40, with the case's bound and score.
    RootWriteRawEntry(ComputePositionKey(), WHITE, 40, MoveFromText("d2d4"), c.score, c.bound);
    i32 startDepth = 0;
    RootCapture([&] { PrepareRootMoves(&startDepth); });
    EXPECT_EQ(root_scores[0], c.expected) << c.bound << " " << c.score;
    EXPECT_EQ(startDepth, c.startDepth);
  }
  // The last score is turned to the side now to move.
  ResetRootTestState();
  RootSetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
  last_score = 70;
  last_score_side = BLACK;
  i32 startDepth = 0;
  PrepareRootMoves(&startDepth);
  // A last score of 70 from black's side reads as -70 with white to move.
  EXPECT_EQ(root_scores[0], -70);
}

// A tablebase value at the root carries no move: it neither sets a start
// iteration nor leaves nothing to search; a deep exact entry starts at most at
// the last iteration.
TEST_F(RootMoves, StartIterationNeedsARootMoveAndLeavesOneIteration) {
  RootSetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
  // The entry has the tablebase depth and move 0.
  StoreHash(HASH_TABLEBASE_DEPTH, 0, 32500, HASH_EXACT, 0, 0);
  i32 startDepth = 0;
  RootCapture([&] { PrepareRootMoves(&startDepth); });
  EXPECT_EQ(startDepth, 0);
  EXPECT_EQ(root_scores[0], 32500);

  ResetRootTestState();
  RootSetFen("4k3/8/8/8/8/8/3P4/4K3 w - - 0 1");
  StoreHash(600, MoveFromText("d2d4"), 80, HASH_EXACT, 0, 0);
  RootCapture([&] { PrepareRootMoves(&startDepth); });
  // Depth 600 would give 600 / 4 + 1 = 151 by the rule above, but the start is capped at
  // MAX_START_ITERATION.
  EXPECT_EQ(startDepth, MAX_START_ITERATION);
  EXPECT_EQ(move_list[0].move, MoveFromText("d2d4"));
}

TEST_F(RootMoves, SingleRecaptureIsMarked) {
  // Black took on d4; only the knight on f3 (capture score above 0) retakes.
  RootSetFen("4k3/8/8/4p3/3P4/5N2/8/4K3 b - - 0 1");
  RootPlay({"e5d4"});
  i32 startDepth = 0;
  ASSERT_EQ(PrepareRootMoves(&startDepth), 0);
  // recapture_move holds the single move that retakes on the square of the last capture.
  EXPECT_EQ(MoveText(recapture_move), "f3d4");

  // Two men can retake: no single recapture.
  ResetRootTestState();
  RootSetFen("4k3/8/8/4p3/3P4/2Q2N2/8/4K3 b - - 0 1");
  RootPlay({"e5d4"});
  ASSERT_EQ(PrepareRootMoves(&startDepth), 0);
  // When two men can retake, it stays 0.
  EXPECT_EQ(recapture_move, 0u);
}

TEST_F(RootMoves, FindRootMoveMatchesSquaresAndPromotion) {
  RootSetFen("4k3/1P6/8/8/8/8/8/4K2R w K - 0 1");
  // Before any legal moves are saved, the lookup finds nothing.
  EXPECT_EQ(FindRootMove(MoveFromText("e1g1")), 0u);  // nothing saved
  GenerateLegalMoves(SAVED_ROOT_START);
  // saved_root_end marks the end of the saved list that FindRootMove searches.
  saved_root_end = move_count;
  move_count = 0;
  const u32 queen = FindRootMove(MoveFromText("b7b8q"));
  EXPECT_EQ(MoveText(queen), "b7b8q");
  // The returned move is the saved one, so it carries the moving piece that the typed move lacks.
  EXPECT_EQ(MovePiece(queen), PAWN);
  EXPECT_EQ(MoveText(FindRootMove(MoveFromText("b7b8n"))), "b7b8n");
  // Without a promotion letter, the pawn move matches none of the saved promotions.
  EXPECT_EQ(FindRootMove(MoveFromText("b7b8")), 0u);
  // Castling is found by its king squares, and the match carries KING as its piece.
  EXPECT_EQ(MovePiece(FindRootMove(MoveFromText("e1g1"))), KING);
  EXPECT_EQ(FindRootMove(MoveFromText("e1e3")), 0u);
}

}  // namespace
