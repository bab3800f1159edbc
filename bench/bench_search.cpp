// Search benchmark: iterative deepening of a fixed set of positions to a fixed
// depth (default 11 plies; the first argument changes it), each from cleared
// tables. Prints the nodes and move of every position, then the total nodes,
// the time and the nodes per second. The node counts are the same on every run.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/clock.h"
#include "base/settings.h"
#include "bench/bench_setup.h"
#include "board/bitboards.h"
#include "board/keys.h"
#include "board/movelist.h"
#include "board/text.h"
#include "engine/tables.h"
#include "eval/bitbases.h"
#include "eval/material_table.h"
#include "eval/pst.h"
#include "eval/values_file.h"
#include "search/draw.h"
#include "search/iterate.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"
#include "tablebases/tablebases.h"

static const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 6 12",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3NP3/1BN5/PPP1QPPP/R4RK1 b - - 1 12",
    "4r1k1/pp3ppp/2p5/3pN3/3P1n2/2P2Q1P/PP3qP1/R4R1K w - - 0 24",
    "6k1/pp3pp1/2p1r2p/3q4/3P4/1Q3N1P/PP3PP1/4R1K1 w - - 0 28",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "2r3k1/5pp1/p3p2p/1p1rP3/3R4/P4P2/1P4PP/3R2K1 b - - 0 30",
};

int main(int argc, char** argv) {
  const i32 depth = argc > 1 ? std::atoi(argv[1]) : 11;
  BuildBenchTables();
  post = 0;
  uci_mode = 0;
  time_left = -1;
  target_time = max_time = 9999999;
  poll_interval = 50000;

  u64 totalNodes = 0;
  const i64 start = ElapsedMilliseconds();
  i32 index = 0;
  for (const char* fen : kPositions) {
    ClearAllTables();
    hash_generation = 0;
    moves_out_of_book = 0;
    SetPositionFromFen(fen);
    IterativeDeepening(depth, 0);
    char text[8];
    std::printf("position %2d  nodes %10llu  move %s  score %d\n", ++index, (unsigned long long)nodes,
                MoveToText(text, move_list[0].move), root_scores[0]);
    std::fflush(stdout);
    totalNodes += nodes;
  }
  const i64 ms = ElapsedMilliseconds() - start;
  std::printf("depth %d  positions %d  nodes %llu  time %lld ms  nps %lld\n", depth, index,
              (unsigned long long)totalNodes, (long long)ms, (long long)(ms > 0 ? i64(totalNodes) * 1000 / ms : 0));
  return 0;
}
