// Prints how long the generation of each bitbase takes.
#include <cstdio>
#include <ctime>
#include <vector>

#include "eval/bitbases.h"

static double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The clock is monotonic, so changes to the system time cannot distort the differences.
  // Nanoseconds are kept as a fraction of a millisecond.
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

int main() {
  // One buffer serves the KPK and pawn-run generators one after the other; the KRKP table holds
  // 64-bit words.
  std::vector<u8> pawnTable(65536);
  std::vector<u64> krkpTable(65536);

  double t0 = NowMs();
  GenerateKpkBitbase(pawnTable.data());
  double t1 = NowMs();
  GeneratePawnRunBitbase(pawnTable.data());
  double t2 = NowMs();
  GenerateKrkpBitbase(krkpTable.data(), 1);
  double t3 = NowMs();
  // This runs after the three separate generations, so its time covers the same three generations
  // done again together.
  InitBitbases();
  double t4 = NowMs();

  std::printf("kpk_bitbase       %8.1f ms\n", t1 - t0);
  std::printf("pawn_run_bitbase  %8.1f ms\n", t2 - t1);
  std::printf("krkp_bitbase      %8.1f ms\n", t3 - t2);
  std::printf("InitBitbases      %8.1f ms (all three)\n", t4 - t3);
  return 0;
}
