// Self-check of the tablebase index functions for every build, the 32-bit
// ones included: the worked examples, the ranges against the registry's
// sizes, a fixed-seed sample of positions per function and the largest legal
// index of some 6-man functions. Exit code 0 when all hold.
#include <cstdio>
#include <cstdlib>

#include "tests/tb_index_check.h"
#include "tests/tb_index_examples.h"

using namespace tb_index_test;

namespace {

int failures = 0;

void Expect(bool ok, const char* what, const char* table, i32 side) {
  if (ok) return;
  ++failures;
  std::fprintf(stderr, "%s: %s side %d\n", what, table, side);
}

}  // namespace

int main() {
  RegisterIndexFunctions();
  for (const Example& x : kExamples) {
    const i32 id = TableId(x.table);
    const IndexFn fn = id ? tb_registry[id].IndexFn[x.side] : nullptr;
    if (fn == nullptr) {
      Expect(false, "no index function", x.table, x.side);
      continue;
    }
    const TbSquareList a = ListOf(x.first), b = ListOf(x.second);
    const u64 got = fn(&a, &b, x.ep ? Sq(x.ep) : NO_EP_SQUARE, x.flip);
    if (got != x.index)
      std::fprintf(stderr, "%s side %d: %llu, expected %llu\n", x.table, x.side, (unsigned long long)got,
                   (unsigned long long)x.index);
    Expect(got == x.index, "worked example", x.table, x.side);
  }
  int functions = 0, largestChecked = 0;
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id)
    for (i32 side = 0; side < 2; ++side) {
      if (tb_registry[id].IndexFn[side] == nullptr) continue;
      ++functions;
      const char* name = tb_registry[id].Name;
      Expect(TbIndexRange(id, side) - tb_registry[id].Size[side] == ExpectedSurplus(id, side), "range minus Size",
             name, side);
      Checker c = MakeChecker(id, side);
      std::mt19937_64 rng(0x3232u + u64(id) * 2 + u64(side));
      for (int taken = 0; taken < 500;) {
        Pos p;
        if (!RandomPosition(c, rng, &p)) continue;
        c.Check(p, false);
        ++taken;
      }
      Expect(c.failures == 0, "sampled positions", name, side);
      // The largest legal index, for every 37th table of six men (the index
      // arithmetic above 32 bits, in little time under an emulator).
      if (id >= 146 && id % 37 == 0 && !((tb_registry[id].Flags & TB_SYMMETRIC) && side == 1)) {
        const u64 largest = LargestLegalIndex(c);
        if (largest != tb_registry[id].Size[side] - 1)
          std::fprintf(stderr, "%s side %d: largest %llu\n", name, side, (unsigned long long)largest);
        Expect(largest == tb_registry[id].Size[side] - 1, "largest legal index", name, side);
        ++largestChecked;
      }
    }
  std::printf("%d index functions checked (%d largest indices), %d failures\n", functions, largestChecked, failures);
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
