// Perft speed: counts, time and nodes per second for deeper depths of the
// standard positions. Usage: bench_perft [depth offset [position name]]
// (bench_perft 1 start counts the start position to depth 7).
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "board/bitboards.h"
#include "board/keys.h"
#include "board/movelist.h"
#include "board/perft.h"
#include "board/text.h"

namespace {

// Reads the monotonic clock, so a change of the wall-clock time during a run cannot distort the
// timings; the result is in seconds with nanosecond resolution.
double Seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One perft run: the name matched against the second argument, the position, and the base depth to
// which the first argument's offset is added.
struct Run {
  const char* name;
  const char* fen;
  int depth;
};

// Base depths of the runs; an offset of 1 raises them by one, so start counts to 7 and kiwipete to
// 6.
const Run kRuns[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6},
    {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5},
    {"position3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7},
    {"position4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5},
    {"position5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5},
    {"position6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 5},
};

}  // namespace

int main(int argc, char** argv) {
  const int extra = argc > 1 ? atoi(argv[1]) : 0;
  const char* only = argc > 2 ? argv[2] : nullptr;
  InitZobristKeys();
  InitBitMasks();
  InitAttackTables();
  double totalNodes = 0, totalTime = 0;
  for (const Run& r : kRuns) {
    // With a name given, every other run is skipped; a name that matches nothing leaves the totals
    // at zero, and the guards then print 0.00 instead of dividing by zero.
    if (only && strcmp(only, r.name) != 0) continue;
    SetPositionFromFen(r.fen);
    // Both counters are zeroed before each run so that the printed node count starts from zero
    // rather than from the previous run's figure.
    move_count = 0;
    perft_nodes = 0;
    const double t0 = Seconds();
    Perft(r.depth + extra);
    const double t = Seconds() - t0;
    totalNodes += double(perft_nodes);
    totalTime += t;
    printf("%-10s depth %d  nodes %13" PRIu64 "  time %8.3f s  %7.2f Mnodes/s\n", r.name, r.depth + extra, perft_nodes, t,
           t > 0 ? double(perft_nodes) / t / 1e6 : 0.0);
    fflush(stdout);
  }
  // The total rate is all nodes over all time, so the slow deep runs weigh more than a mean of the
  // per-run rates would.
  printf("total      nodes %.0f  time %.3f s  %.2f Mnodes/s\n", totalNodes, totalTime,
         totalTime > 0 ? totalNodes / totalTime / 1e6 : 0.0);
  return 0;
}
