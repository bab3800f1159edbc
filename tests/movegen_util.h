// Shared helpers of the move generator tests: table start-up, positions by
// FEN, move lists as text.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/bitboards.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "tests/test_util.h"

namespace movegen_test {

inline void SetFen(const char* fen) {
  InitBoardTestTables();
  SetPositionFromFen(fen);
  move_count = 0;
}

// The moves of move_list[start .. move_count - 1] as coordinate text, in list order.
inline std::vector<std::string> ListTexts(i32 start) {
  std::vector<std::string> out;
  for (i32 i = start; i < move_count; i++) out.push_back(MoveText(move_list[i].move));
  return out;
}

inline std::vector<Move> ListMoves(i32 start, i32 end) {
  std::vector<Move> out;
  for (i32 i = start; i < end; i++) out.push_back(move_list[i].move);
  return out;
}

inline std::vector<Move> Sorted(std::vector<Move> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Runs a generator on a fresh list and returns the moves it appended.
template <typename Generate>
inline std::vector<ScoredMove> Generated(Generate generate) {
  const i32 start = move_count;
  generate();
  std::vector<ScoredMove> out(move_list + start, move_list + move_count);
  move_count = start;
  return out;
}

inline const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
inline const char* const POSITION_3 = "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1";
inline const char* const POSITION_4 = "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1";
inline const char* const POSITION_4_MIRRORED = "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1";
inline const char* const POSITION_5 = "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8";
inline const char* const POSITION_6 = "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10";
inline const char* const PROMOTIONS = "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1";

}  // namespace movegen_test
