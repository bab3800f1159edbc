// Prints the time of one tablebase index computation, per table size and for
// a few single tables, over random legal positions of each table.
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "tablebases/index_tables.h"
#include "tests/tb_index_check.h"

using namespace tb_index_test;

namespace {

// The arguments of one index call: the two square lists that Lists fills from a position, and that
// position's en-passant value.
struct Call {
  TbSquareList a, b;
  u32 ep;
};

// Generates count random legal positions of one table side, retrying whenever RandomPosition
// fails; the generator is seeded from id * 2 + side (id 3, side 1 gives seed 7), so each table
// side gets the same positions on every run.
std::vector<Call> Positions(i32 id, i32 side, int count) {
  Checker c = MakeChecker(id, side);
  std::mt19937_64 rng(u64(id) * 2 + u64(side));
  std::vector<Call> calls;
  while (int(calls.size()) < count) {
    Pos p;
    if (!RandomPosition(c, rng, &p)) continue;
    Call call;
    Lists(c.m, p, 0, &call.a, &call.b);
    call.ep = u32(p.ep);
    calls.push_back(call);
  }
  return calls;
}

// Nanoseconds per call of the table side's function over its positions.
double NsPerCall(i32 id, i32 side, const std::vector<Call>& calls, int rounds, u64* sink) {
  // The function is looked up once, outside the timed loop, so only the calls themselves are
  // measured.
  const IndexFn fn = tb_registry[id].IndexFn[side];
  const auto t0 = std::chrono::steady_clock::now();
  u64 sum = 0;
  for (int r = 0; r < rounds; ++r)
    for (const Call& call : calls) sum += fn(&call.a, &call.b, call.ep, 0);
  const auto t1 = std::chrono::steady_clock::now();
  *sink += sum;
  // Elapsed nanoseconds over the number of calls; with 50 rounds of 4096 positions that is 204800
  // calls.
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / (double(rounds) * double(calls.size()));
}

}  // namespace

int main() {
  const auto t0 = std::chrono::steady_clock::now();
  // Registration is timed on its own because it builds the enumeration tables that the later index
  // calls rely on.
  RegisterIndexFunctions();
  const auto t1 = std::chrono::steady_clock::now();
  std::printf("RegisterIndexFunctions (enumeration tables included): %.1f ms\n",
              std::chrono::duration<double, std::milli>(t1 - t0).count());

  u64 sink = 0;
  const int kPositions = 4096, kRounds = 50;
  const char* singles[] = {"kpk", "krkp", "kpkp", "kbnk", "kppkp", "knpkp", "kbnkr", "kqrbk", "kpppk"};
  for (const char* name : singles)
    for (i32 side = 0; side < 2; ++side) {
      const i32 id = TableId(name);
      // A side with no registered function is skipped.
      if (tb_registry[id].IndexFn[side] == nullptr) continue;
      const std::vector<Call> calls = Positions(id, side, kPositions);
      std::printf("%-8s side %d  %6.2f ns per index\n", name, side, NsPerCall(id, side, calls, kRounds, &sink));
    }

  // Averages over every function of a size.
  const struct {
    const char* label;
    i32 from, to;
  } groups[] = {{"3 men", 1, 5}, {"4 men", 6, 35}, {"5 men", 36, 145}, {"6 men", 146, 440}};
  for (const auto& g : groups) {
    double total = 0;
    int functions = 0;
    for (i32 id = g.from; id <= g.to; ++id)
      for (i32 side = 0; side < 2; ++side) {
        if (tb_registry[id].IndexFn[side] == nullptr) continue;
        // Fewer positions and rounds than for the single tables (1024 × 20), since every function
        // of the group is measured.
        const std::vector<Call> calls = Positions(id, side, 1024);
        total += NsPerCall(id, side, calls, 20, &sink);
        ++functions;
      }
    // The mean is over the per-function averages; a group with no functions prints nothing.
    if (functions) std::printf("%-6s %3d functions, mean %6.2f ns per index\n", g.label, functions, total / functions);
  }
  // Only the low 16 bits are printed.
  std::printf("(checksum %llu)\n", (unsigned long long)(sink & 0xffff));
  return 0;
}
