// The move stager: the order of the stages, what each stage holds, and the
// moves it leaves out, checked against the plain generators.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "board/gen_captures.h"
#include "board/gen_evasions.h"
#include "board/gen_quiet.h"
#include "search/stager.h"
#include "search_fixture.h"

namespace {

using search_test::SearchFixture;
using search_test::SetRoot;

struct Staged {
  std::string move;
  i32 stage;
  i32 score;
};

// Builds the std::string from MoveToText's result before returning, so the text no longer depends
// on the local buffer.
std::string Text(u32 move) {
  char buffer[16];
  return MoveToText(buffer, move);
}

// Every move the stager returns, in order, from the position at ply 0.
std::vector<Staged> WalkStages(i32 inCheck, const StagerSetup& setup) {
  // The stager fills move_list from index 0, so the count is cleared before the walk and again
  // afterwards, leaving an empty list for the next walk or for AllMoves.
  move_count = 0;
  MoveStager stager;
  InitStager(&stager, inCheck, setup);
  std::vector<Staged> out;
  i32 score = 0;
  while (const u32 move = NextStagedMove(&stager, &score)) {
    // Each returned move must be the entry at the stager's current index, and that index never
    // lies before the start of the current stage.
    EXPECT_EQ(move_list[stager.index].move, move);
    EXPECT_LE(stager.stageStart, stager.index);
    out.push_back({Text(move), stager.stage, score});
  }
  move_count = 0;
  return out;
}

// The pseudo-legal moves of the plain generators.
std::vector<std::string> AllMoves(i32 inCheck) {
  move_count = 0;
  // In check only the evasion generator runs; otherwise captures of the opponent's pieces,
  // promotion pushes and quiet moves together make up the full pseudo-legal set.
  if (inCheck) {
    GenerateEvasions();
  } else {
    GenerateCaptures(thread_board.ColourPieces[ChangeSide(thread_board.SideToMove)]);
    GeneratePromotionPushes();
    GenerateQuietMoves(1);
  }
  std::vector<std::string> out;
  for (i32 i = 0; i < move_count; i++) out.push_back(Text(move_list[i].move));
  move_count = 0;
  // Sorting without removing duplicates makes the comparison with Moves ignore order but still
  // catch a move that the stager returns twice.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Moves(const std::vector<Staged>& staged) {
  std::vector<std::string> out;
  for (const Staged& s : staged) out.push_back(s.move);
  std::sort(out.begin(), out.end());
  return out;
}

// Nxe5 wins a rook, Qxd5 loses the queen to exd5; the killers are Kf2 and Qd3.
constexpr const char* kMixed = "4k3/8/4p3/3pr3/8/5N2/8/3QK3 w - - 0 1";

class StagerTest : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    // Every stager test starts from kMixed at ply 0, with white's two killers set at that ply.
    SetRoot(kMixed);
    ply = 0;
    iteration_depth = 20;
    search_stack[0].Killer1[WHITE] = MoveFromText("e1f2");
    search_stack[0].Killer2[WHITE] = MoveFromText("d1d3");
  }
};

TEST_F(StagerTest, StagesComeInOrderAndHoldEveryMoveOnce) {
  const std::vector<Staged> staged = WalkStages(0, StagerSetup{});
  EXPECT_EQ(Moves(staged), AllMoves(0));
  // The stage sequence: captures, killer 1, killer 2, quiet moves, losing captures.
  const std::vector<i32> order = {STAGE_CAPTURES, STAGE_KILLER1, STAGE_KILLER2, STAGE_QUIET, STAGE_LOSING_CAPTURES};
  // The index only moves forward through the expected order, so a stage may be skipped, but a
  // stage that comes after a later one runs the index off the end and fails the assert.
  size_t at = 0;
  std::map<std::string, i32> stageOf;
  for (const Staged& s : staged) {
    while (at < order.size() && order[at] != s.stage) at++;
    ASSERT_LT(at, order.size()) << s.move << " out of order";
    stageOf[s.move] = s.stage;
    if (s.stage == STAGE_CAPTURES) {
      // Captures in the first stage score zero or more, and losing captures score below zero.
      EXPECT_GE(s.score, 0) << s.move;
    }
    if (s.stage == STAGE_LOSING_CAPTURES) {
      EXPECT_LT(s.score, 0) << s.move;
    }
  }
  EXPECT_EQ(stageOf["f3e5"], STAGE_CAPTURES);
  EXPECT_EQ(stageOf["d1d5"], STAGE_LOSING_CAPTURES);
  EXPECT_EQ(stageOf["e1f2"], STAGE_KILLER1);
  EXPECT_EQ(stageOf["d1d3"], STAGE_KILLER2);
  EXPECT_EQ(staged.front().move, "f3e5");
  // Quiet moves in falling history order.
  for (size_t i = 1; i < staged.size(); i++) {
    // Only neighbouring quiet moves are compared, so a killer or a capture between them does not
    // break the check.
    if (staged[i].stage == STAGE_QUIET && staged[i - 1].stage == STAGE_QUIET) {
      EXPECT_GE(staged[i - 1].score, staged[i].score);
    }
  }
}

TEST_F(StagerTest, SkippedMoveAndSettingsShapeTheStages) {
  struct Case {
    const char* name;
    StagerSetup setup;
    const char* absent;  // a move that must not come
  };
  // Each setup changes one field from the default, so each case tests one setting.
  StagerSetup skip;
  skip.skipMove = MoveFromText("f3e5");
  StagerSetup dropped;
  dropped.losingCaptures = LOSING_CAPTURES_DROPPED;
  StagerSetup checks;
  checks.quietChecksOnly = 1;
  const Case cases[] = {
      {"skip move", skip, "f3e5"},
      {"losing captures dropped", dropped, "d1d5"},
      {"quiet checks only", checks, "e1d2"},
  };
  const size_t all = AllMoves(0).size();
  for (const Case& c : cases) {
    const std::vector<Staged> staged = WalkStages(0, c.setup);
    const std::vector<std::string> moves = Moves(staged);
    EXPECT_EQ(std::count(moves.begin(), moves.end(), c.absent), 0) << c.name;
    // Fewer moves than the full set shows that the setting removed something.
    EXPECT_LT(moves.size(), all) << c.name;
    // Moves is sorted, so any duplicate would sit next to its twin.
    EXPECT_EQ(std::adjacent_find(moves.begin(), moves.end()), moves.end()) << c.name << ": a move came twice";
    for (const Staged& s : staged) {
      if (c.setup.losingCaptures == LOSING_CAPTURES_DROPPED) {
        EXPECT_NE(s.stage, STAGE_LOSING_CAPTURES) << c.name;
      }
      if (c.setup.quietChecksOnly && s.stage == STAGE_QUIET) {
        // e1d2 is a king step that gives no check, so it must be missing when only quiet checks
        // are allowed.
        EXPECT_TRUE(GivesCheck(MoveFromText(s.move.c_str()))) << c.name << " " << s.move;
      }
    }
  }
}

TEST_F(StagerTest, QuietLimitCountsTheQuietEntriesLookedAt) {
  StagerSetup limited;
  limited.quietLimit = 3;
  i32 quiet = 0;
  for (const Staged& s : WalkStages(0, limited)) quiet += s.stage == STAGE_QUIET;
  // The two killers stand in the quiet list too and count when looked at.
  EXPECT_GE(quiet, 1);
  // With a limit of 3, between one and three quiet-stage moves come out, because looking at a
  // killer in the quiet list uses up part of the limit.
  EXPECT_LE(quiet, 3);
}

TEST_F(StagerTest, InCheckOnlyTheEvasionsComeOnce) {
  SetRoot("4k3/8/8/8/8/8/3q4/4K3 w - - 0 1");
  const std::vector<Staged> staged = WalkStages(1, StagerSetup{});
  EXPECT_EQ(Moves(staged), AllMoves(1));
  for (const Staged& s : staged) EXPECT_EQ(s.stage, STAGE_EVASIONS);
  // Evasions already in the list are taken from there, not generated again.
  move_count = 0;
  GenerateEvasions();
  const i32 listed = move_count;
  StagerSetup given;
  // The evasions already sit in move_list from index 0; the count matches and move_count stays the
  // same, which shows that none were generated again.
  given.evasionsFrom = 0;
  MoveStager stager;
  InitStager(&stager, 1, given);
  i32 score = 0, count = 0;
  while (NextStagedMove(&stager, &score) != 0) count++;
  EXPECT_EQ(count, listed);
  EXPECT_EQ(move_count, listed);
}

TEST_F(StagerTest, NoCaptureIsReportedOnceBegun) {
  SetRoot("4k3/8/8/8/8/8/8/3QK3 w - - 0 1");
  move_count = 0;
  MoveStager stager;
  InitStager(&stager, 0, StagerSetup{});
  i32 score = 0;
  EXPECT_NE(NextStagedMove(&stager, &score), 0u);
  // A king and queen against a bare king give no captures, so the flag is already set by the first
  // returned move; in kMixed it stays 0.
  EXPECT_EQ(stager.noCaptures, 1);
  // The same stager object is set up again, so the flag has to be reset by InitStager.
  SetRoot(kMixed);
  move_count = 0;
  InitStager(&stager, 0, StagerSetup{});
  EXPECT_NE(NextStagedMove(&stager, &score), 0u);
  EXPECT_EQ(stager.noCaptures, 0);
}

}  // namespace
