// The pawn hash and its one-entry cache give what a fresh computation gives;
// the pawn evaluation is colour-symmetric.
#include <cstring>
#include <vector>

#include "tests/pawns_fixture.h"

namespace {

const char* const kStructures[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pp3ppp/2n1pn2/2pp4/3P4/2PBPN2/PP3PPP/RNBQK2R w KQkq - 0 6",
    "r4rk1/1b3ppp/p2p1n2/1pp1p3/4P3/1BPP1N1P/PP3PP1/R4RK1 b - - 0 15",
    "8/5pk1/6p1/2pP3p/2P4P/6P1/5PK1/8 w - - 0 40",
    "8/p7/1p2k3/2pP4/P1P5/6K1/8/8 b - - 0 50",
    "2kr3r/ppp2ppp/8/3P4/1P4P1/P1P2p2/5P1P/R3K2R w KQ - 0 20",
    "6k1/pp3ppp/4p3/3pP3/1P1P4/P4PP1/6KP/8 w - - 0 30",
    "4k3/4p1p1/4P3/5P2/2p5/3p4/3P4/K7 w - - 0 1",
    "r2q1rk1/pp2ppbp/2np1np1/8/3NP1b1/2N1BP2/PPPQ2PP/R3KB1R w KQ - 0 9",
    "k7/1p6/1P1p4/3P1p2/5P1p/7P/8/K7 w - - 0 1",
    "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
    "rnbqkbnr/8/8/8/8/8/8/RNBQKBNR w - - 0 1",
    "8/PPPPPPPP/8/8/8/8/pppppppp/8 w - - 0 1",
};

bool SameEntry(const PawnHashEntry& a, const PawnHashEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

using PawnHash = PawnEvalTest;

TEST_F(PawnHash, EntrySizeOfThisBuild) {
  EXPECT_EQ(sizeof(PawnHashEntry), sizeof(void*) == 8 ? 22u : 24u);
}

TEST_F(PawnHash, IndexMasksTheDefaultSizeAndReducesOthers) {
  pawn_hash_entries = 262144;
  EXPECT_EQ(PawnHashIndex(0x12345678ABCDEF01ull), 0xABCDEF01u & 0x3FFFF);
  pawn_hash_entries = 333637;
  EXPECT_EQ(PawnHashIndex(0x12345678ABCDEF01ull), 0xABCDEF01u % 333637);
}

// A miss computes and stores the entry; the same structure then comes from the
// one-entry cache, and from the table once that cache holds something else.
TEST_F(PawnHash, HitEqualsFreshComputation) {
  eval_weights.pawn_breakthrough[0] = 30;
  eval_weights.pawn_breakthrough[1] = 70;
  std::vector<PawnHashEntry> table(1024);
  pawn_hash = table.data();
  pawn_hash_entries = 1024;

  for (const char* fen : kStructures) {
    SCOPED_TRACE(fen);
    PawnHashEntry fresh = PawnEntryOf(fen);
    const u64 key = thread_board.PawnKey;

    thread_eval_info.pawn_entry = PawnHashEntry{};
    thread_eval_info.pawn_entry.Key = ~key;
    table[PawnHashIndex(key)] = PawnHashEntry{};
    table[PawnHashIndex(key)].Key = ~key;

    i32 opening = 100, endgame = -100;
    EvaluatePawnStructure(&opening, &endgame);  // miss
    EXPECT_EQ(opening, 100 + fresh.OpeningScore);
    EXPECT_EQ(endgame, -100 + fresh.EndgameScore);
    EXPECT_TRUE(SameEntry(thread_eval_info.pawn_entry, fresh));
    EXPECT_TRUE(SameEntry(table[PawnHashIndex(key)], fresh));
    const u64 passedWhite = thread_eval_info.passed_pawns[WHITE];
    const u64 passedBlack = thread_eval_info.passed_pawns[BLACK];

    opening = endgame = 0;
    thread_eval_info.passed_pawns[WHITE] = thread_eval_info.passed_pawns[BLACK] = 0;
    EvaluatePawnStructure(&opening, &endgame);  // one-entry cache
    EXPECT_EQ(opening, fresh.OpeningScore);
    EXPECT_EQ(endgame, fresh.EndgameScore);
    EXPECT_EQ(thread_eval_info.passed_pawns[WHITE], passedWhite);
    EXPECT_EQ(thread_eval_info.passed_pawns[BLACK], passedBlack);

    thread_eval_info.pawn_entry.Key = ~key;
    opening = endgame = 0;
    thread_eval_info.passed_pawns[WHITE] = thread_eval_info.passed_pawns[BLACK] = 0;
    EvaluatePawnStructure(&opening, &endgame);  // table hit
    EXPECT_EQ(opening, fresh.OpeningScore);
    EXPECT_EQ(endgame, fresh.EndgameScore);
    EXPECT_TRUE(SameEntry(thread_eval_info.pawn_entry, fresh));
    EXPECT_EQ(thread_eval_info.passed_pawns[WHITE], passedWhite);
    EXPECT_EQ(thread_eval_info.passed_pawns[BLACK], passedBlack);
  }
}

// A slot with the key is believed whatever it holds: the key is the only check.
TEST_F(PawnHash, SlotWithTheKeyIsTaken) {
  std::vector<PawnHashEntry> table(64);
  pawn_hash = table.data();
  pawn_hash_entries = 64;
  SetPositionFromFen(kStructures[1]);
  PawnHashEntry planted{};
  planted.Key = thread_board.PawnKey;
  planted.OpeningScore = 1234;
  planted.EndgameScore = -321;
  planted.PassedVector[WHITE] = 0x08;
  table[PawnHashIndex(planted.Key)] = planted;
  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  EXPECT_EQ(opening, 1234);
  EXPECT_EQ(endgame, -321);
  EXPECT_EQ(thread_eval_info.passed_pawns[WHITE], thread_board.PieceBB[PAWN][WHITE] & (0x0101010101010101ull << 3));
}

TEST_F(PawnHash, SwitchedOffComputesEveryTimeAndStoresNothing) {
  std::vector<PawnHashEntry> table(16);
  pawn_hash = table.data();
  pawn_hash_entries = 0;
  for (const char* fen : kStructures) {
    PawnHashEntry fresh = PawnEntryOf(fen);
    // Even a one-entry cache with the right key but other contents is ignored.
    thread_eval_info.pawn_entry = PawnHashEntry{};
    thread_eval_info.pawn_entry.Key = thread_board.PawnKey;
    i32 opening = 0, endgame = 0;
    EvaluatePawnStructure(&opening, &endgame);
    EXPECT_EQ(opening, fresh.OpeningScore) << fen;
    EXPECT_EQ(endgame, fresh.EndgameScore) << fen;
    EXPECT_TRUE(SameEntry(thread_eval_info.pawn_entry, fresh)) << fen;
  }
  for (const PawnHashEntry& slot : table) EXPECT_TRUE(SameEntry(slot, PawnHashEntry{}));
}

// Pawn key 0 meets the cleared one-entry cache and cleared slots: all zero.
// Computed, the same pawnless position has bare wings on all four sides.
TEST_F(PawnHash, PawnlessPositionAndClearedEntries) {
  std::vector<PawnHashEntry> table(256);
  pawn_hash = table.data();
  pawn_hash_entries = 256;
  SetPositionFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  ASSERT_EQ(thread_board.PawnKey, 0u);

  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  EXPECT_EQ(opening, 0);
  EXPECT_EQ(endgame, 0);
  EXPECT_TRUE(SameEntry(thread_eval_info.pawn_entry, PawnHashEntry{}));

  thread_eval_info.pawn_entry.Key = 1;  // the cleared slot still answers
  EvaluatePawnStructure(&opening, &endgame);
  EXPECT_EQ(thread_eval_info.pawn_entry.white_defects_k, 0);

  PawnHashEntry computed;
  ComputePawnStructure(&computed);
  EXPECT_EQ(computed.white_defects_k, 14);
  EXPECT_EQ(computed.white_defects_q, 14);
  EXPECT_EQ(computed.black_defects_k, 14);
  EXPECT_EQ(computed.black_defects_q, 14);
  EXPECT_EQ(computed.OpeningScore, 0);
  EXPECT_EQ(computed.EndgameScore, 0);
}

// Scores beyond 16 bits are stored cut, and a miss adds what a hit would add.
TEST_F(PawnHash, ScoresAreCutTo16Bits) {
  ZeroPawnWeights();
  for (i32 f = 0; f < 8; f++) eval_weights.isolated_pawn_endgame[f] = 20000;
  std::vector<PawnHashEntry> table(64);
  pawn_hash = table.data();
  pawn_hash_entries = 64;
  SetPositionFromFen("4k3/8/8/8/8/8/P1P1P3/4K3 w - - 0 1");  // three isolated white pawns
  i32 opening = 0, endgame = 0;
  EvaluatePawnStructure(&opening, &endgame);
  EXPECT_EQ(endgame, i32(i16(60000)));
  EXPECT_EQ(table[PawnHashIndex(thread_board.PawnKey)].EndgameScore, i16(60000));
}

using PawnMirror = PawnEvalTest;

TEST_F(PawnMirror, MirroredStructureGivesNegatedScoresAndSwappedColours) {
  eval_weights.pawn_breakthrough[0] = 30;
  eval_weights.pawn_breakthrough[1] = 70;
  for (const char* fen : kStructures) {
    SCOPED_TRACE(fen);
    PawnHashEntry a = PawnEntryOf(fen);
    PawnHashEntry b = PawnEntryOf(MirrorFen(fen));
    EXPECT_EQ(a.OpeningScore, -b.OpeningScore);
    EXPECT_EQ(a.EndgameScore, -b.EndgameScore);
    EXPECT_EQ(a.white_defects_k, b.black_defects_k);
    EXPECT_EQ(a.white_defects_q, b.black_defects_q);
    EXPECT_EQ(a.black_defects_k, b.white_defects_k);
    EXPECT_EQ(a.black_defects_q, b.white_defects_q);
    for (i32 c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(a.PassedVector[c], b.PassedVector[ChangeSide(c)]);
      EXPECT_EQ(a.PawnFiles[c], b.PawnFiles[ChangeSide(c)]);
      EXPECT_EQ(a.WeakPawnFiles[c], b.WeakPawnFiles[ChangeSide(c)]);
    }
  }
}

// Flipping the board left to right changes nothing: every by-file weight and
// the chain table are mirrored by file, and the wings swap their names only.
TEST_F(PawnMirror, FileFlipKeepsScores) {
  for (const char* fen : kStructures) {
    SCOPED_TRACE(fen);
    std::string s(fen), flipped;
    size_t space = s.find(' ');
    std::string placement = s.substr(0, space);
    size_t start = 0;
    while (true) {
      size_t slash = placement.find('/', start);
      std::string rank = placement.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      flipped += std::string(rank.rbegin(), rank.rend());
      if (slash == std::string::npos) break;
      flipped += '/';
      start = slash + 1;
    }
    PawnHashEntry a = PawnEntryOf(s);
    PawnHashEntry b = PawnEntryOf(flipped + " w - - 0 1");
    EXPECT_EQ(a.OpeningScore, b.OpeningScore);
    EXPECT_EQ(a.EndgameScore, b.EndgameScore);
  }
}

}  // namespace
