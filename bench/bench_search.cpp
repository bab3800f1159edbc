// Search benchmark: iterative deepening of a fixed set of positions to a fixed
// depth (default 11 plies; the first argument changes it), each from cleared
// tables. Prints the nodes and move of every position, then the total nodes,
// the time and the nodes per second. The node counts are the same on every run.
#include <cstdio>
#include <cstdlib>

#include "base/clock.h"
#include "bench/bench_setup.h"
#include "board/movelist.h"
#include "board/text.h"
#include "search/state.h"

int main(int argc, char** argv) {
  const i32 depth = argc > 1 ? std::atoi(argv[1]) : 11;
  BuildBenchTables();

  u64 totalNodes = 0;
  const i64 start = ElapsedMilliseconds();
  i32 index = 0;
  for (const char* fen : kBenchPositions) {
    SearchFromClearedTables(fen, depth);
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
