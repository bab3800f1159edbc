// Hand cases: exact generation orders, the rules of the single generators,
// ordering scores and the legality test.
#include <cstring>

#include "board/gen_captures.h"
#include "board/gen_checks.h"
#include "board/gen_evasions.h"
#include "board/gen_quiet.h"
#include "board/legal.h"
#include "board/ordering.h"
#include "board/perft.h"
#include "movegen_util.h"
#include "search/tables.h"
#include "search/tt.h"

using namespace movegen_test;

namespace {

// One tag per generator entry point; RunGenerator maps each tag to its call.
enum Generator { CAPTURES_ALL, CAPTURES_NONE, GOOD_CAPTURES, PROMOTION_PUSHES, QUIESCENCE_PROMOTIONS,
                 SELECTIVE_PROMOTIONS, QUIET, QUIET_CHECKS, EVASIONS, LEGAL };

// Runs one generator on the current thread_board and returns what it produced. CAPTURES_NONE
// passes an empty target set, so only moves that the target set does not filter appear, such as en
// passant in the cases below.
std::vector<ScoredMove> RunGenerator(Generator g) {
  // Read before the switch, so every capture generator gets the same target set: the men of the
  // side not to move.
  const u64 enemy = thread_board.ColourPieces[ChangeSide(thread_board.SideToMove)];
  switch (g) {
    case CAPTURES_ALL: return Generated([&] { GenerateCaptures(enemy); });
    case CAPTURES_NONE: return Generated([] { GenerateCaptures(0); });
    case GOOD_CAPTURES: return Generated([&] { GenerateGoodCaptures(enemy); });
    case PROMOTION_PUSHES: return Generated([] { GeneratePromotionPushes(); });
    case QUIESCENCE_PROMOTIONS: return Generated([] { GenerateQuiescencePromotions(); });
    case SELECTIVE_PROMOTIONS: return Generated([] { GenerateSelectivePromotionPushes(); });
    case QUIET: return Generated([] { GenerateQuietMoves(0); });
    case QUIET_CHECKS: return Generated([] { GenerateQuietChecks(0); });
    case EVASIONS: return Generated([] { GenerateEvasions(); });
    case LEGAL: return Generated([] { GenerateLegalMoves(move_count); });
  }
  // Reached only for a value outside the enum, and then gives an empty list.
  return {};
}

// Move texts in list order, separated by spaces. An empty list yields an empty string, which is
// what the cases expecting no moves compare against.
std::string Joined(const std::vector<ScoredMove>& list) {
  std::string out;
  for (const ScoredMove& s : list) {
    if (!out.empty()) out += ' ';
    out += MoveText(s.move);
  }
  return out;
}

// One exact-order case: a label for the failure output, the position, the generator under test and
// the expected list.
struct OrderCase {
  const char* what;
  const char* fen;
  Generator generator;
  const char* expected;  // moves in list order
};

// Each case pins the full output order, so any change to a loop direction or to the grouping
// inside a generator fails here. For example, white pawns run from a2 upward, but black quiet
// pawns run from h7 downward.
const OrderCase kOrderCases[] = {
    {"legal list of the start position: knights, then pawns file by file", START_FEN, LEGAL,
     "b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4"},
    {"black quiet moves of the start position: pawns from the h-file down",
     "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", QUIET,
     "b8a6 b8c6 g8f6 g8h6 h7h6 h7h5 g7g6 g7g5 f7f6 f7f5 e7e6 e7e5 d7d6 d7d5 c7c6 c7c5 b7b6 b7b5 a7a6 a7a5"},
    {"capture-promotions Q N R B per target, targets ascending", "r1r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1",
     CAPTURES_ALL, "b7a8q b7a8n b7a8r b7a8b b7c8q b7c8n b7c8r b7c8b"},
    {"white pawn captures from the lowest pawn", "4k3/8/4p3/1p3P2/2P5/8/8/4K3 w - - 0 1", CAPTURES_ALL,
     "c4b5 f5e6"},
    {"black pawn captures from the highest pawn", "4k3/8/8/2p5/1P3p2/4P3/8/4K3 b - - 0 1", CAPTURES_ALL,
     "c5b4 f4e3"},
    {"en passant whatever the targets, left pawn first", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1", CAPTURES_NONE,
     "c5d6 e5d6"},
    {"no en passant without a recorded double push", "4k3/8/8/2PpP3/8/8/8/4K3 w - - 0 1", CAPTURES_NONE, ""},
    {"promotion pushes Q R N B, pawns from the h-file down, blocked pawn skipped",
     "3rk3/P2P3P/8/8/8/8/8/4K3 w - - 0 1", PROMOTION_PUSHES, "h7h8q h7h8r h7h8n h7h8b a7a8q a7a8r a7a8n a7a8b"},
    {"black promotion pushes from h2 down", "4k3/8/8/8/8/8/p5p1/4K3 b - - 0 1", PROMOTION_PUSHES,
     "g2g1q g2g1r g2g1n g2g1b a2a1q a2a1r a2a1n a2a1b"},
    {"quiescence promotions only where the queen is safe", "3rk3/P2P3P/8/8/8/8/8/4K3 w - - 0 1",
     QUIESCENCE_PROMOTIONS, "h7h8q"},
    {"selective promotions: every queen, the checking knight", "8/P6P/1k6/8/8/8/8/4K3 w - - 0 1",
     SELECTIVE_PROMOTIONS, "h7h8q a7a8q a7a8n"},
    {"good captures never underpromote", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", GOOD_CAPTURES, "a7b8q"},
    {"castling comes first, even in check", "4r2k/8/8/8/8/8/8/4K2R w K - 0 1", QUIET,
     "e1g1 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 e1d1 e1f1 e1d2 e1e2 e1f2"},
    {"queen-side castling with b1 attacked", "4k3/8/8/8/8/8/b7/R3K3 w Q - 0 1", QUIET,
     "e1c1 a1b1 a1c1 a1d1 e1d1 e1f1 e1d2 e1e2 e1f2"},
    {"pawn pushes: blocked double step, blocked pawn, seventh rank", "4k3/P7/8/8/4p3/3p4/3PP3/4K3 w - - 0 1",
     QUIET, "e2e3 e1d1 e1f1 e1f2"},
    {"rook check along the open rank and file", "4k3/8/8/8/8/8/8/R5K1 w - - 0 1", QUIET_CHECKS, "a1e1 a1a8"},
    {"rook check blocked by a man on c8", "2n1k3/8/8/8/8/8/8/R5K1 w - - 0 1", QUIET_CHECKS, "a1e1"},
    {"front-man knight: every safe move", "8/6k1/8/8/3N4/8/1B6/4K3 w - - 0 1", QUIET_CHECKS,
     "d4c2 d4e2 d4b3 d4f3 d4b5 d4f5 d4c6 d4e6"},
    {"pawn uncovers a rook on the rank", "8/8/8/R3P2k/8/8/8/4K3 w - - 0 1", QUIET_CHECKS, "e5e6"},
    {"pawn on the file between rook and king gives nothing", "4k3/8/8/8/4P3/8/8/K3R3 w - - 0 1", QUIET_CHECKS, ""},
    {"double push checks a king on the fifth rank", "8/8/8/4k3/8/2P5/3P4/K7 w - - 0 1", QUIET_CHECKS, "d2d4"},
    {"no double push check against a king on the sixth rank", "8/8/4k3/8/8/2P5/3P4/K7 w - - 0 1", QUIET_CHECKS,
     ""},
    {"king steps off the file it shields, unsafe squares included", "4k3/8/8/8/8/8/4K3/4R3 w - - 0 1",
     QUIET_CHECKS, "e2d1 e2f1 e2d2 e2f2 e2d3 e2f3"},
    {"castling checks along the f-file", "8/5k2/8/8/8/8/8/4K2R w K - 0 1", QUIET_CHECKS, "h1f1 h1h7 e1g1"},
    {"castling blocked on the f-file gives no check", "8/5k2/8/8/5P2/8/8/4K2R w K - 0 1", QUIET_CHECKS,
     "h1h7"},
    {"black pawn checks in ascending order", "4k3/8/2pp1pp1/8/4K3/8/8/8 b - - 0 1", QUIET_CHECKS,
     "d6d5 f6f5"},
    {"double check: king moves only", "4r2k/8/8/8/8/3n4/8/4K3 w - - 0 1", EVASIONS, "e1d1 e1f1 e1d2"},
    {"no king step behind the king on the checking file", "4r2k/8/8/8/4K3/8/8/8 w - - 0 1", EVASIONS,
     "e4d3 e4f3 e4d4 e4f4 e4d5 e4f5"},
    {"a pinned bishop does not interpose", "4r2k/8/8/8/1b6/8/3B4/4K3 w - - 0 1", EVASIONS,
     "e1d1 e1f1 e1f2"},
    {"en passant of the checking pawn, left pawn first", "7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1", EVASIONS,
     "e4d3 e4e3 e4f3 e4d4 e4f4 e4d5 e4f5 c5d6 e5d6"},
    {"interposing promotion Q R B N", "r6K/6P1/8/8/8/8/8/k7 w - - 0 1", EVASIONS,
     "h8h7 g7g8q g7g8r g7g8b g7g8n"},
    {"interposing double pushes before single pushes", "8/8/8/8/r6K/2P5/6P1/k7 w - - 0 1", EVASIONS,
     "h4g3 h4h3 h4g5 h4h5 g2g4 c3c4"},
    {"knight check: the knight's square is the only target", "4k3/8/8/8/8/5n2/6B1/R3K2R w KQ - 0 1", EVASIONS,
     "e1d1 e1f1 e1e2 e1f2 g2f3"},
    {"captures by group: pawns, en passant, knights, bishops, rooks, queens, king",
     "4k3/4b3/8/r2pP3/2Pn3Q/1N6/3n2B1/3RK3 w - d6 0 1", CAPTURES_ALL,
     "c4d5 e5d6 b3d2 b3d4 b3a5 g2d5 d1d2 h4d4 h4e7 e1d2"},
    {"good captures: en passant tested as a push, the queen lost to the king left out",
     "4k3/4b3/8/r2pP3/2Pn3Q/1N6/3n2B1/3RK3 w - d6 0 1", GOOD_CAPTURES,
     "c4d5 b3d2 b3d4 b3a5 g2d5 d1d2 h4d4 e1d2"},
    {"legal list: capture-promotions, captures, promotion pushes, castling, quiet moves",
     "r3k3/1P6/8/8/8/8/8/R3K2R w KQq - 0 1", LEGAL,
     "b7a8q b7a8n b7a8r b7a8b a1a8 b7b8q b7b8r b7b8n b7b8b e1g1 e1c1 a1b1 a1c1 a1d1 a1a2 a1a3 a1a4 a1a5 "
     "a1a6 a1a7 h1f1 h1g1 h1h2 h1h3 h1h4 h1h5 h1h6 h1h7 h1h8 e1d1 e1f1 e1d2 e1e2 e1f2"},
    {"queen checks: diagonal squares before rank and file squares", "4k3/8/8/8/8/8/2Q5/7K w - - 0 1",
     QUIET_CHECKS, "c2a4 c2c6 c2g6 c2e2 c2e4 c2c8"},
    {"check groups: queen, rook, bishop, knight, castling; unsafe squares next to the king left out",
     "8/5k2/2N5/8/8/3B4/8/Q3K2R w K - 0 1", QUIET_CHECKS, "a1a2 a1a7 h1f1 h1h7 d3c4 c6e5 c6d8 e1g1"},
    {"pawn checks: single push, double push, uncovered rank, uncovered diagonal",
     "7B/8/5P2/R1P1k3/8/2P2PP1/3P4/7K w - - 0 1", QUIET_CHECKS, "f3f4 d2d4 c5c6 f6f7"},
    {"evasions by group: king, knights, bishops, rooks, queens, double pushes, single pushes, pawn captures",
     "7Q/k7/4B3/8/r6K/1PP2P2/1N2P1P1/3R4 w - - 0 1", EVASIONS,
     "h4g3 h4h3 h4g5 h4h5 b2a4 b2c4 e6c4 e6g4 d1d4 h8d4 e2e4 g2g4 b3b4 c3c4 f3f4 b3a4"},
    {"checkmate: empty legal list", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", LEGAL, ""},
};

class MovegenOrder : public ::testing::TestWithParam<OrderCase> {};

// Besides the order, the global move_count must read 0 after the run.
TEST_P(MovegenOrder, AppendsExactly) {
  const OrderCase& c = GetParam();
  SetFen(c.fen);
  // The label and FEN are streamed so that a failing case can be told apart from the other
  // instances.
  EXPECT_EQ(Joined(RunGenerator(c.generator)), c.expected) << c.what << "\n" << c.fen;
  EXPECT_EQ(move_count, 0);
}

// One test instance per entry of kOrderCases.
INSTANTIATE_TEST_SUITE_P(Movegen, MovegenOrder, ::testing::ValuesIn(kOrderCases));

// Returns the first entry whose text matches. A missing move is recorded as a non-fatal failure
// and yields the zero move with score 0, so the caller's score check still runs and fails as well.
ScoredMove Find(const std::vector<ScoredMove>& list, const char* text) {
  for (const ScoredMove& s : list)
    if (MoveText(s.move) == text) return s;
  ADD_FAILURE() << text << " not generated";
  return {0, 0};
}

// The expected scores follow fixed forms. A capture passing the exchange test gets 10 * victim -
// attacker + 100000, and a queen promotion gets -100 + 108000. Underpromotions fall in the -128000
// band, and en passant and quiet moves score 100901.
TEST(MovegenScores, CaptureAndPromotionScores) {
  SetFen("4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 1");
  // Both en passant captures record no captured type and score like a quiet move.
  for (const ScoredMove& s : RunGenerator(CAPTURES_NONE)) {
    EXPECT_EQ(MoveCaptured(s.move), PIECE_NONE);
    EXPECT_EQ(s.score, 100901);
  }
  SetFen("1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  // Capture with queen promotion: 10 * 500 - 100 + 108000 = 112900.
  EXPECT_EQ(Find(RunGenerator(GOOD_CAPTURES), "a7b8q").score, 10 * 500 - 100 + 108000);
  SetFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const std::vector<ScoredMove> promos = RunGenerator(PROMOTION_PUSHES);
  EXPECT_EQ(Find(promos, "a7a8q").score, -100 + 108000);
  EXPECT_EQ(Find(promos, "a7a8n").score, -100 - 128000);
  EXPECT_EQ(Find(promos, "a7a8r").score, -100 - 128000);
  // A pawn takes a queen, a queen takes an undefended pawn: both safe.
  SetFen("4k3/8/8/3q4/2P5/8/8/Q3K3 w - - 0 1");
  // Pawn takes queen: 10 * 900 - 100 + 100000 = 108900.
  EXPECT_EQ(Find(RunGenerator(CAPTURES_ALL), "c4d5").score, 10 * 900 - 100 + 100000);
  SetFen("4k3/8/8/3p4/8/8/8/3QK3 w - - 0 1");
  // Queen takes pawn: 1000 - 900 + 100000 = 100100, which is still below the quiet score of
  // 100901.
  EXPECT_EQ(Find(RunGenerator(CAPTURES_ALL), "d1d5").score, 10 * 100 - 900 + 100000);
  // Quiet moves and castling score 100901, one above a pawn taking a pawn.
  SetFen(START_FEN);
  EXPECT_EQ(CaptureOrderScore(MakeMove(Sq("e2"), Sq("e4"), PAWN)), 100901);
  EXPECT_EQ(CaptureOrderScore(MakeMove(Sq("e1"), Sq("g1"), KING)), 100901);
}

// Uses the same position as the grouped-capture order case, so each expected value can be checked
// against that list.
TEST(MovegenScores, ScoresAlongTheGroups) {
  struct Expect {
    const char* move;
    i32 score;
  };
  // Safe captures by victim, then attacker; en passant as a quiet move; the
  // queen taking a bishop guarded by the king fails without statistics.
  SetFen("4k3/4b3/8/r2pP3/2Pn3Q/1N6/3n2B1/3RK3 w - d6 0 1");
  const std::vector<ScoredMove> captures = RunGenerator(CAPTURES_ALL);
  const Expect captureScores[] = {
      {"c4d5", 10 * 100 - 100 + 100000}, {"e5d6", 100901},
      {"b3d2", 10 * 300 - 300 + 100000}, {"b3d4", 10 * 300 - 300 + 100000},
      {"b3a5", 10 * 500 - 300 + 100000}, {"g2d5", 10 * 100 - 300 + 100000},
      {"d1d2", 10 * 300 - 500 + 100000}, {"h4d4", 10 * 300 - 900 + 100000},
      {"h4e7", 10 * 300 - 900 - 128000}, {"e1d2", 10 * 300 - 950 + 100000},
  };
  for (const Expect& e : captureScores) EXPECT_EQ(Find(captures, e.move).score, e.score) << e.move;
  // Scoring can reset the per-search capture statistics (see the next test), so they are cleared
  // to keep later positions independent.
  ClearCaptureStatistics();

  // Evasions: captures lifted above all, a safe interposition by history, a
  // push onto a square the rook wins in the losing band.
  SetFen("7Q/k7/4B3/8/r6K/1PP2P2/1N2P1P1/3R4 w - - 0 1");
  const std::vector<ScoredMove> evasions = RunGenerator(EVASIONS);
  // King moves and interpositions that are not lost score 0 here. Captures add
  // EVASION_CAPTURE_LIFT to their capture score, and f3f4 lands in the losing band as -100 -
  // 100000.
  const Expect evasionScores[] = {
      {"h4g3", 0},
      {"b2a4", EVASION_CAPTURE_LIFT + 10 * 500 - 300 + 100000},
      {"b3a4", EVASION_CAPTURE_LIFT + 10 * 500 - 100 + 100000},
      {"c3c4", 0},
      {"e2e4", 0},  // f3 guards e4
      {"f3f4", -100 - 100000},
  };
  for (const Expect& e : evasionScores) EXPECT_EQ(Find(evasions, e.move).score, e.score) << e.move;
}

TEST(MovegenScores, LosingCapturesUseThisSearchStatistics) {
  // The queen takes a pawn that a pawn defends: the exchange test fails.
  SetFen("4k3/8/2p5/3p4/8/8/8/3QK3 w - - 0 1");
  // Queen takes pawn: 10 * 100 - 900 = 100 before the band is added.
  const Move qxd5 = MakeMove(Sq("d1"), Sq("d5"), QUEEN, PAWN);
  const i32 index = CaptureStatIndex(qxd5, WHITE);
  const u16 savedGeneration = hash_generation;
  hash_generation = 0xFFFF;  // -1 as a signed 16-bit stamp

  // Stamp 7 does not match the generation -1, so the element's old count and sum are dropped
  // before scoring.
  capture_stamp[index] = 7, capture_count[index] = 30, capture_sum[index] = 30;
  EXPECT_EQ(CaptureOrderScore(qxd5), 10 * 100 - 900 - 128000);  // new search: restarted
  EXPECT_EQ(capture_stamp[index], -1);
  EXPECT_EQ(capture_count[index], 0);
  EXPECT_EQ(capture_sum[index], 0);

  // With the stamp now current, the recorded ratio picks the band: +50000 for the high ratio and
  // -64000 for the low one. A count of 8 keeps the -128000 default.
  capture_count[index] = 16, capture_sum[index] = 8;  // rate 128, index 8
  EXPECT_EQ(CaptureOrderScore(qxd5), 10 * 100 - 900 + 50000);
  capture_count[index] = 16, capture_sum[index] = 1;  // rate 16, index 1
  EXPECT_EQ(CaptureOrderScore(qxd5), 10 * 100 - 900 - 64000);
  capture_count[index] = 8, capture_sum[index] = 8;  // too few searches
  EXPECT_EQ(CaptureOrderScore(qxd5), 10 * 100 - 900 - 128000);

  // The same capture by black uses its own element.
  EXPECT_NE(CaptureStatIndex(qxd5, BLACK), index);

  // A queen promotion failing the test uses statistics, a rook promotion never.
  SetFen("3rk3/P7/8/8/8/8/8/4K3 w - - 0 1");
  const Move queen = MakeMove(Sq("a7"), Sq("a8"), PAWN, PIECE_NONE, QUEEN);
  const Move rook = MakeMove(Sq("a7"), Sq("a8"), PAWN, PIECE_NONE, ROOK);
  // Stamp -1 matches the generation, and a count and sum of 64 give the best ratio; only the queen
  // promotion profits from it.
  for (Move m : {queen, rook}) {
    const i32 i = CaptureStatIndex(m, WHITE);
    capture_stamp[i] = -1, capture_count[i] = 64, capture_sum[i] = 64;
  }
  EXPECT_EQ(CaptureOrderScore(queen), -100 + 50000);
  EXPECT_EQ(CaptureOrderScore(rook), -100 - 128000);

  ClearCaptureStatistics();
  // Restores the global generation, so later tests see the value this test started with.
  hash_generation = savedGeneration;
}

TEST(MovegenScores, EvasionScores) {
  // Black d7-d5 checks the white king on e4; en passant is lifted above all quiet moves.
  SetFen("7k/8/8/2PpP3/4K3/8/8/8 w - d6 0 1");
  const std::vector<ScoredMove> list = RunGenerator(EVASIONS);
  EXPECT_EQ(Find(list, "c5d6").score, EVASION_CAPTURE_LIFT + 100901);
  EXPECT_EQ(Find(list, "e5d6").score, EVASION_CAPTURE_LIFT + 100901);
  // The king takes the pawn on d5 in the capture band: 10 * 100 - 950 + 100000 = 100050, plus the
  // lift.
  EXPECT_EQ(Find(list, "e4d5").score, EVASION_CAPTURE_LIFT + 10 * 100 - 950 + 100000);
  EXPECT_EQ(Find(list, "e4f4").score, 0);

  // The remembered reply to this check gets 10000 more, history included.
  SetFen("7k/8/r7/8/8/8/3R4/4K3 b - - 0 1");
  // Black's rook goes from a6 to e6 and checks the king on e1, leaving white to move with one move
  // of game history.
  make_move(MakeMove(Sq("a6"), Sq("e6"), ROOK), 1);
  const Move reply = MakeMove(Sq("d2"), Sq("e2"), ROOK);
  // MoveOrderScore reads history table 1 here, so this 300 becomes the reply's score.
  history_table[1][history_class[ROOK]][Sq("d2") + 64 * Sq("e2")][WHITE] = 300;
  EXPECT_EQ(MoveOrderScore(reply), 300);
  // The reply table is indexed by the checker's square e6, the king's square e1 and the side to
  // move.
  check_reply_table[Sq("e6")][Sq("e1")][WHITE] = reply;
  EXPECT_EQ(MoveOrderScore(reply), 300 + 10000);
  EXPECT_EQ(Find(RunGenerator(EVASIONS), "d2e2").score, 300 + 10000);
  unmake_move();
  // Interposing where an enemy knight wins the rook: the losing band.
  check_reply_table[Sq("e6")][Sq("e1")][WHITE] = 0;
  SetFen("4r2k/8/8/8/8/2n5/3R4/4K3 w - - 0 1");
  // The rook on e2 can be taken by the knight on c3: -500 - 100000 = -100500.
  EXPECT_EQ(Find(RunGenerator(EVASIONS), "d2e2").score, -500 - 100000);
  // Without a game history no reply bonus is given.
  SetFen("7k/8/8/8/8/8/8/4K3 w - - 0 1");
  // With no move played since SetFen, the reply stored in the table earns nothing.
  check_reply_table[0][Sq("e1")][WHITE] = MakeMove(Sq("e1"), Sq("f1"), KING);
  EXPECT_EQ(MoveOrderScore(MakeMove(Sq("e1"), Sq("f1"), KING)), 0);
  check_reply_table[0][Sq("e1")][WHITE] = 0;
  // Resets the history entry set above, since the table is shared by all later tests.
  history_table[1][history_class[ROOK]][Sq("d2") + 64 * Sq("e2")][WHITE] = 0;
}

TEST(MovegenQuiet, HistoryScoresBySelectorBit) {
  SetFen(START_FEN);
  // History index of b1-c3: the from square plus 64 times the to square, as in EvasionScores.
  const i32 index = Sq("b1") + 64 * Sq("c3");
  history_table[0][history_class[KNIGHT]][index][WHITE] = 111;
  history_table[1][history_class[KNIGHT]][index][WHITE] = 222;
  // Argument 2 reads table 0 and argument 3 reads table 1, so the lowest bit of the argument
  // chooses the table.
  EXPECT_EQ(Find(Generated([] { GenerateQuietMoves(2); }), "b1c3").score, 111);
  EXPECT_EQ(Find(Generated([] { GenerateQuietMoves(3); }), "b1c3").score, 222);
  history_table[0][history_class[KNIGHT]][index][WHITE] = 0;
  history_table[1][history_class[KNIGHT]][index][WHITE] = 0;
}

TEST(MovegenKillers, AddMoveIfValidRules) {
  // Runs AddMoveIfValid alone and returns what it added: one move when the move is accepted, none
  // when it is rejected.
  auto added = [](Move m) { return Generated([m] { AddMoveIfValid(m); }); };
  // Castling by the rule alone, also while the king stands in check.
  SetFen("4r2k/8/8/8/8/8/8/4K2R w K - 0 1");
  const std::vector<ScoredMove> castle = added(MakeMove(Sq("e1"), Sq("g1"), KING));
  ASSERT_EQ(castle.size(), 1u);
  EXPECT_EQ(castle[0].score, 0);
  EXPECT_TRUE(added(MakeMove(Sq("e1"), Sq("c1"), KING)).empty());  // no right
  SetFen("4k3/8/8/8/8/8/8/4K1NR w K - 0 1");
  EXPECT_TRUE(added(MakeMove(Sq("e1"), Sq("g1"), KING)).empty());  // g1 occupied
  SetFen("4k3/8/8/8/8/8/6r1/4K2R w K - 0 1");
  EXPECT_TRUE(added(MakeMove(Sq("e1"), Sq("g1"), KING)).empty());  // g1 attacked

  // Bishop on b1, rook on a1, pawn on a3: each rejection below trips a different rule.
  SetFen("4k3/8/8/8/8/P7/8/RB2K3 w - - 0 1");
  EXPECT_TRUE(added(MakeMove(Sq("b1"), Sq("c3"), KNIGHT)).empty());  // a bishop stands on b1
  EXPECT_TRUE(added(MakeMove(Sq("a1"), Sq("a5"), ROOK)).empty());    // path blocked on a3
  EXPECT_TRUE(added(MakeMove(Sq("b1"), Sq("a2"), BISHOP)).size() == 1);
  EXPECT_TRUE(added(MakeMove(Sq("a1"), Sq("a2"), ROOK)).size() == 1);
  EXPECT_TRUE(added(MakeMove(Sq("e1"), Sq("e8"), KING)).empty());  // capture word does not match
  SetFen("4k3/8/8/8/8/8/N7/R3K3 w - - 0 1");
  EXPECT_TRUE(added(MakeMove(Sq("a1"), Sq("a2"), ROOK)).empty());  // own man on the to-square
  EXPECT_TRUE(added(MakeMove(Sq("e8"), Sq("e7"), KING)).empty());  // not a man of the side to move
}

TEST(MovegenKillers, QueenSideCastlingAndPawnPaths) {
  struct KillerCase {
    const char* fen;
    const char* move;
    i32 piece;
    bool added;
    const char* what;
  };
  // Queen-side castling ignores an attack on b1 but not one on d1, and b1 must still be empty.
  const KillerCase cases[] = {
      {"4k3/8/8/8/8/8/b7/R3K3 w Q - 0 1", "e1c1", KING, true, "b1 may be attacked"},
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", KING, false, "b1 must be empty"},
      {"3rk3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", KING, false, "d1 attacked"},
      {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", "e1c1", KING, false, "only the king-side right"},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", KING, true, "black queen side"},
      {"r3k3/8/8/8/8/8/8/4K3 b k - 0 1", "e8c8", KING, false, "black without the right"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e2e4", PAWN, true, "double push on a free file"},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e4", PAWN, false, "double push over a man"},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", "e2e3", PAWN, false, "push onto an enemy man"},
  };
  for (const KillerCase& c : cases) {
    SetFen(c.fen);
    // c.move + 2 points at the to-square half of the text, so "e2e4" gives e2 and then e4. No
    // captured type is given.
    const Move m = MakeMove(Sq(c.move), Sq(c.move + 2), c.piece);
    const std::vector<ScoredMove> list = Generated([m] { AddMoveIfValid(m); });
    EXPECT_EQ(list.size(), c.added ? 1u : 0u) << c.what;
  }
}

TEST(MovegenLegal, IsLegalMoveMatchesWholeWords) {
  SetFen("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  // Nonzero move_count and ply, checked afterwards, show that the legality test leaves the search
  // state as it was.
  move_count = 17;
  ply = 3;
  const ThreadBoard before = thread_board;
  // IsLegalMove returns 1 only when the move matches a legal move in every field, including the
  // promotion, moving and captured types.
  EXPECT_EQ(IsLegalMove(MakeMove(Sq("a7"), Sq("a8"), PAWN, PIECE_NONE, QUEEN)), 1);
  EXPECT_EQ(IsLegalMove(MakeMove(Sq("a7"), Sq("a8"), PAWN)), 0);  // promotion missing
  EXPECT_EQ(IsLegalMove(MakeMove(Sq("e1"), Sq("d1"), KING)), 1);
  EXPECT_EQ(IsLegalMove(MakeMove(Sq("e1"), Sq("d1"), QUEEN)), 0);  // wrong moving type
  EXPECT_EQ(IsLegalMove(MakeMove(Sq("e1"), Sq("d2"), KING, PAWN)), 0);  // wrong captured type
  EXPECT_EQ(move_count, 17);
  EXPECT_EQ(ply, 3);
  EXPECT_EQ(game_ply, 0);
  // Byte comparison of the whole board: the legality test must leave no trace on it.
  EXPECT_EQ(std::memcmp(&before, &thread_board, sizeof before), 0);
  // Resets the globals for later tests.
  move_count = 0;
  ply = 0;
}

TEST(MovegenLegal, KingCaptureIsNeverLegal) {
  // White to move can take the black king: an illegal position.
  SetFen("4k3/8/8/8/8/8/8/4R1K1 w - - 0 1");
  const Move takeKing = MakeMove(Sq("e1"), Sq("e8"), ROOK, KING);
  const ThreadBoard before = thread_board;
  // Rejected even though the move is otherwise well formed, and the board stays byte-identical.
  EXPECT_EQ(IsLegalMove(takeKing), 0);
  EXPECT_EQ(std::memcmp(&before, &thread_board, sizeof before), 0);
  EXPECT_EQ(game_ply, 0);
}

TEST(MovegenLegal, PinsAndCheckFlag) {
  // The knight on e2 is pinned by the rook on e8: none of its moves is legal.
  SetFen("4r1k1/8/8/8/8/8/3RN3/4K3 w - - 0 1");
  // The legal list is written from index 0 of move_list.
  GenerateLegalMoves(0);
  const std::vector<std::string> moves = ListTexts(0);
  // No legal move starts on e2, because moving the knight would expose the king to the rook on e8.
  for (const std::string& m : moves) EXPECT_NE(m.substr(0, 2), "e2") << m;
  // GenerateLegalMoves sets InCheck in this search_stack entry: 0 here, and 1 once the knight is
  // gone and the rook checks e1.
  EXPECT_EQ(search_stack[160].InCheck, 0);
  SetFen("4r1k1/8/8/8/8/8/3R4/4K3 w - - 0 1");
  GenerateLegalMoves(0);
  EXPECT_EQ(search_stack[160].InCheck, 1);
  // The only evasions are the interposition d2e2 and three king steps; e2 and the other e-file
  // squares stay out.
  EXPECT_EQ(Joined(std::vector<ScoredMove>(move_list, move_list + move_count)), "d2e2 e1d1 e1f1 e1f2");
  move_count = 0;
}

// With a full game history, generation adds nothing: the list count stays at the starting index
// passed in, game_ply is unchanged, and Perft(1) counts zero nodes.
TEST(MovegenLegal, FullGameHistoryGivesNoMovesInsteadOfOverrunning) {
  SetFen(START_FEN);
  game_ply = GAME_HISTORY_SIZE;
  GenerateLegalMoves(SCRATCH_LIST_START);
  EXPECT_EQ(move_count, SCRATCH_LIST_START);
  EXPECT_EQ(game_ply, GAME_HISTORY_SIZE);
  perft_nodes = 0;
  Perft(1);
  EXPECT_EQ(perft_nodes, 0u);
  game_ply = 0;
  move_count = 0;
}

TEST(MovegenListing, PrintsDebugTextAndScores) {
  SetFen(START_FEN);
  move_list[0] = {MakeMove(Sq("e2"), Sq("e4"), PAWN), 12};
  move_list[1] = {MakeMove(Sq("g1"), Sq("f3"), KNIGHT), -5};
  testing::internal::CaptureStdout();
  // Each entry prints as piece letter, from square, to square and the score in parentheses,
  // followed by "; ", and one newline ends the list.
  PrintMoveList(0, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Pe2e4 (12); Ng1f3 (-5); \n");
}

}  // namespace

namespace {

// Set-up text may put pawns on the first and last ranks; the generators must
// stay on the board (the sanitizer build checks every shift and index).
TEST(MovegenRobustness, PawnsOnBackRanks) {
  // Pawns stand on the back ranks with each side to move, and in two of the positions there are
  // rooks beside them.
  for (const char* fen : {"P3k2p/8/8/8/8/8/8/p3K2P w - - 0 1", "P3k2p/8/8/8/8/8/8/p3K2P b - - 0 1",
                          "Pr2k2p/8/8/8/8/8/8/pR2K2P w - - 0 1", "Pr2k2p/8/8/8/8/8/8/pR2K2P b - - 0 1"}) {
    SetFen(fen);
    for (Generator g : {CAPTURES_ALL, GOOD_CAPTURES, PROMOTION_PUSHES, QUIESCENCE_PROMOTIONS, SELECTIVE_PROMOTIONS,
                        QUIET, QUIET_CHECKS, EVASIONS, LEGAL})
      for (const ScoredMove& s : RunGenerator(g)) {
        // Every generated move must start from a square on the board and actually move somewhere.
        EXPECT_LT(MoveFrom(s.move), 64);
        EXPECT_NE(MoveFrom(s.move), MoveTo(s.move)) << fen;
      }
    perft_nodes = 0;
    // Perft to depth 3 exercises make and unmake on these positions, and some nodes must be
    // counted.
    Perft(3);
    EXPECT_GT(perft_nodes, 0u) << fen;
  }
}

}  // namespace
