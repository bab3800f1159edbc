// Checks at every node of the perft trees of the standard positions: the
// staged generators against the legal list, evasions in check, quiet checks
// against a make-and-test oracle, the quiescence subsets and killer re-admission.
#include <set>

#include "board/attacks.h"
#include "board/exchange.h"
#include "board/gen_captures.h"
#include "board/gen_checks.h"
#include "board/gen_evasions.h"
#include "board/gen_quiet.h"
#include "board/legal.h"
#include "board/ordering.h"
#include "movegen_util.h"

using namespace movegen_test;

namespace {

struct Tally {
  i64 nodes = 0, inCheck = 0, quietChecks = 0, failures = 0;
};

std::vector<Move> MovesOf(const std::vector<ScoredMove>& list) {
  std::vector<Move> out;
  for (const ScoredMove& s : list) out.push_back(s.move);
  return out;
}

bool HasDuplicates(std::vector<Move> v) {
  v = Sorted(v);
  return std::adjacent_find(v.begin(), v.end()) != v.end();
}

bool IsCastling(Move m) { return MovePiece(m) == KING && (MoveTo(m) - MoveFrom(m) == 2 || MoveFrom(m) - MoveTo(m) == 2); }

// Pseudo-legal moves kept when the mover's king is safe afterwards (castling
// dropped in check), as the legality filter does.
std::vector<Move> LegalSubset(const std::vector<Move>& moves, bool inCheck) {
  const i32 side = thread_board.SideToMove;
  std::vector<Move> out;
  for (Move m : moves) {
    if (inCheck && IsCastling(m)) continue;
    make_move(m, 1);
    if (!IsSquareAttacked(thread_board.SideToMove, thread_board.KingSq[side])) out.push_back(m);
    unmake_move();
  }
  return out;
}

// Whether the move checks the enemy king with a pawn, knight or slider (a
// king next to the enemy king is an illegal move, not a check).
bool GivesCheckAfterMaking(Move m) {
  const i32 side = thread_board.SideToMove;
  make_move(m, 1);
  const i32 k = thread_board.KingSq[ChangeSide(side)];
  const auto& men = thread_board.PieceBB;
  const bool check = (pawn_attacks[ChangeSide(side)][k] & men[PAWN][side]) || (knight_attacks[k] & men[KNIGHT][side]) ||
                     (RookAttacks(k) & (men[ROOK][side] | men[QUEEN][side])) ||
                     (BishopAttacks(k) & (men[BISHOP][side] | men[QUEEN][side]));
  unmake_move();
  return check;
}

// The quiet checks the generator is meant to find among the quiet moves:
// those that check and keep the man safe (king moves and castling need no
// exchange test), except discovered checks by a queen, by a rook uncovering a
// rank or file, or by a bishop uncovering a diagonal, which it leaves out.
std::set<Move> ExpectedQuietChecks(const std::vector<Move>& quiet) {
  const i32 side = thread_board.SideToMove;
  const i32 k = thread_board.KingSq[ChangeSide(side)];
  const u64 D = BishopAttacks(k), O = RookAttacks(k);
  std::set<Move> out;
  for (Move m : quiet) {
    const i32 from = MoveFrom(m), to = MoveTo(m), piece = MovePiece(m);
    if (!GivesCheckAfterMaking(m)) continue;
    if (piece != KING && !ExchangeIsNotLosing(to, from, piece, PIECE_NONE, PIECE_NONE)) continue;
    if (piece == QUEEN || piece == ROOK || piece == BISHOP) {
      make_move(m, 1);
      const bool direct = (PieceAttacks(to, side, piece) & SquareBit(k)) != 0;
      unmake_move();
      if (!direct) {
        const bool covered = (piece == ROOK && (D & SquareBit(from))) || (piece == BISHOP && (O & SquareBit(from)));
        if (!covered) continue;
      }
    }
    out.insert(m);
  }
  return out;
}

void CheckNode(Tally* t, const std::vector<Move>& parentQuiet) {
  const i32 side = thread_board.SideToMove;
  const i32 enemy = ChangeSide(side);
  const bool inCheck = IsSquareAttacked(enemy, thread_board.KingSq[side]) != 0;
  const std::string where = std::string(position_text);
  t->nodes++;

  const i32 base = move_count;
  GenerateLegalMoves(base);
  const std::vector<Move> legal = ListMoves(base, move_count);
  move_count = base;

  const std::vector<ScoredMove> captures = Generated([&] { GenerateCaptures(thread_board.ColourPieces[enemy]); });
  const std::vector<ScoredMove> promotions = Generated([] { GeneratePromotionPushes(); });
  const std::vector<ScoredMove> quietScored = Generated([] { GenerateQuietMoves(0); });
  const std::vector<Move> quiet = MovesOf(quietScored);
  std::vector<Move> all = MovesOf(captures);
  for (const ScoredMove& s : promotions) all.push_back(s.move);
  all.insert(all.end(), quiet.begin(), quiet.end());

  EXPECT_FALSE(HasDuplicates(all)) << where;
  EXPECT_EQ(LegalSubset(all, inCheck), legal) << where;
  for (Move m : quiet) EXPECT_TRUE(MoveCaptured(m) == PIECE_NONE && MovePromotion(m) == PIECE_NONE) << where;

  if (inCheck) {
    t->inCheck++;
    const std::vector<Move> evasions = MovesOf(Generated([] { GenerateEvasions(); }));
    EXPECT_FALSE(HasDuplicates(evasions)) << where;
    EXPECT_EQ(Sorted(LegalSubset(evasions, true)), Sorted(legal)) << where;
    const std::set<Move> pseudo(all.begin(), all.end());
    const std::set<Move> legalSet(legal.begin(), legal.end());
    for (Move m : evasions) {
      EXPECT_TRUE(pseudo.count(m)) << where << " evasion " << MoveText(m);
      // Pinned men and unsafe king squares are left out; only an en-passant
      // capture can still expose the king.
      const bool enPassant = MovePiece(m) == PAWN && FileOf(MoveFrom(m)) != FileOf(MoveTo(m)) &&
                             MoveCaptured(m) == PIECE_NONE;
      if (!enPassant) {
        EXPECT_TRUE(legalSet.count(m)) << where << " illegal evasion " << MoveText(m);
      }
    }
    if (::testing::Test::HasFailure()) t->failures++;
    return;
  }

  // Quiescence subsets of the capture and promotion generators.
  std::vector<ScoredMove> expectedGood;
  for (const ScoredMove& s : captures)
    if (ExchangeIsNotLosing(MoveTo(s.move), MoveFrom(s.move), MovePiece(s.move), MoveCaptured(s.move),
                            MovePromotion(s.move)))
      expectedGood.push_back(s);
  const std::vector<ScoredMove> good = Generated([&] { GenerateGoodCaptures(thread_board.ColourPieces[enemy]); });
  ASSERT_EQ(good.size(), expectedGood.size()) << where;
  for (size_t i = 0; i < good.size(); i++) {
    EXPECT_EQ(good[i].move, expectedGood[i].move) << where;
    EXPECT_EQ(good[i].score, expectedGood[i].score) << where;
    EXPECT_TRUE(MovePromotion(good[i].move) == PIECE_NONE || MovePromotion(good[i].move) == QUEEN) << where;
  }
  std::vector<Move> queenPushes, selective;
  for (const ScoredMove& s : promotions) {
    const Move m = s.move;
    if (MovePromotion(m) == QUEEN) {
      selective.push_back(m);
      if (ExchangeIsNotLosing(MoveTo(m), MoveFrom(m), PAWN, PIECE_NONE, QUEEN)) queenPushes.push_back(m);
    }
    if (MovePromotion(m) == KNIGHT && (knight_attacks[MoveTo(m)] & thread_board.PieceBB[KING][enemy]))
      selective.push_back(m);
  }
  EXPECT_EQ(MovesOf(Generated([] { GenerateQuiescencePromotions(); })), queenPushes) << where;
  EXPECT_EQ(MovesOf(Generated([] { GenerateSelectivePromotionPushes(); })), selective) << where;

  // Killer re-admission: every quiet move of the node is accepted as it is;
  // none of the other side's quiet moves from the parent is.
  for (Move m : quiet) {
    const std::vector<ScoredMove> added = Generated([m] { AddMoveIfValid(m); });
    EXPECT_TRUE(added.size() == 1 && added[0].move == m && added[0].score == 0) << where << " " << MoveText(m);
  }
  for (Move m : parentQuiet)
    EXPECT_TRUE(Generated([m] { AddMoveIfValid(m); }).empty()) << where << " parent " << MoveText(m);

  // Quiet checks: quiet, pseudo-legal, checking, and exactly the expected set.
  const std::vector<Move> checks = MovesOf(Generated([] { GenerateQuietChecks(0); }));
  t->quietChecks += i64(checks.size());
  EXPECT_FALSE(HasDuplicates(checks)) << where;
  const std::set<Move> quietSet(quiet.begin(), quiet.end());
  for (Move m : checks) {
    EXPECT_TRUE(quietSet.count(m)) << where << " not a quiet move: " << MoveText(m);
    EXPECT_TRUE(GivesCheckAfterMaking(m)) << where << " no check: " << MoveText(m);
  }
  EXPECT_EQ(std::set<Move>(checks.begin(), checks.end()), ExpectedQuietChecks(quiet)) << where;
  if (::testing::Test::HasFailure()) t->failures++;
}

void Walk(i32 depth, Tally* t, const std::vector<Move>& parentQuiet) {
  WritePositionText(0);
  CheckNode(t, parentQuiet);
  if (depth == 0 || t->failures > 0) return;
  const i32 base = move_count;
  GenerateLegalMoves(base);
  const std::vector<Move> legal = ListMoves(base, move_count);
  const std::vector<Move> quiet = MovesOf(Generated([] { GenerateQuietMoves(0); }));
  move_count = base;
  for (Move m : legal) {
    make_move(m, 1);
    Walk(depth - 1, t, quiet);
    unmake_move();
  }
}

struct TreeCase {
  const char* name;
  const char* fen;
  i32 depth;
  bool reachesQuietChecks;
};

class MovegenTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(MovegenTree, GeneratorsAgreeAtEveryNode) {
  SetFen(GetParam().fen);
  Tally t;
  Walk(GetParam().depth, &t, {});
  EXPECT_EQ(t.failures, 0);
  EXPECT_GT(t.inCheck, 0);
  if (GetParam().reachesQuietChecks) {
    EXPECT_GT(t.quietChecks, 0);
  }
}

const TreeCase kTrees[] = {
    {"Start", START_FEN, 3, true},
    {"Kiwipete", KIWIPETE, 3, true},
    {"Position3", POSITION_3, 4, true},
    {"Position4", POSITION_4, 3, true},
    {"Position4Mirrored", POSITION_4_MIRRORED, 3, true},
    {"Position5", POSITION_5, 2, true},
    {"Position6", POSITION_6, 2, false},
    {"Promotions", PROMOTIONS, 3, true},
};

INSTANTIATE_TEST_SUITE_P(Movegen, MovegenTree, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

}  // namespace
