// Cost of the learning-file probe in the search: the first positions of the
// search benchmark searched to a fixed depth (default 10 plies; first argument) with
// UseLearningData off and then on, against a learning file filled with
// random records (default 100000; second argument) in a temporary directory.
// Prints nodes per second of both runs and their ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>

#include "base/clock.h"
#include "base/settings.h"
#include "bench/bench_setup.h"
#include "book/learn_file.h"
#include "search/state.h"

static constexpr i32 LEARNING_POSITIONS = 6;
static constexpr i32 BENCH_ROUNDS = 3;

// Nodes per second over the position set; prints the set's nodes, time and
// nodes per second.
static i64 RunSet(i32 depth, const char* label) {
  u64 totalNodes = 0;
  const i64 start = ElapsedMilliseconds();
  for (const char* fen : std::span(kBenchPositions).first(LEARNING_POSITIONS)) {
    SearchFromClearedTables(fen, depth);
    totalNodes += nodes;
  }
  const i64 ms = ElapsedMilliseconds() - start;
  const i64 nps = ms > 0 ? i64(totalNodes) * 1000 / ms : 0;
  std::printf("%-22s nodes %11llu  time %6lld ms  nps %lld\n", label, (unsigned long long)totalNodes, (long long)ms,
              (long long)nps);
  std::fflush(stdout);
  return nps;
}

int main(int argc, char** argv) {
  const i32 depth = argc > 1 ? std::atoi(argv[1]) : 10;
  const i32 records = argc > 2 ? std::atoi(argv[2]) : 100000;
  BuildBenchTables();

  std::string dir = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  const std::string path = dir + "/Learn.vn1";
  OpenLearningFile(path.c_str());
  std::mt19937_64 random(12345);
  for (i32 i = 0; i < records; i++) {
    const u64 key = random();
    AppendLearnRecord(u32(key), u32(key >> 16), 4 * 60, i32(key % 200) - 100, 0);
  }
  std::printf("depth %d, learning file of %d records\n", depth, records);

  // Alternating runs, the best of each kept: the machine's load varies.
  i64 off = 0, on = 0;
  for (i32 round = 0; round < BENCH_ROUNDS; round++) {
    use_learning_data = 0;
    off = std::max(off, RunSet(depth, "UseLearningData off"));
    use_learning_data = 1;
    on = std::max(on, RunSet(depth, "UseLearningData on"));
  }
  std::printf("best nps: off %lld, on %lld, on / off = %.1f%%\n", (long long)off, (long long)on,
              off > 0 ? 100.0 * double(on) / double(off) : 0.0);

  // The probe alone: lookups of absent positions.
  const i32 probes = 200000;
  const i64 start = ElapsedMilliseconds();
  u32 d, m, offset, found = 0;
  i32 score;
  for (i32 i = 0; i < probes; i++) {
    const u64 key = random();
    FindLearnRecord(u32(key), u32(key >> 16), &d, &score, &m, &offset);
    found += offset != 0;
  }
  const i64 ms = ElapsedMilliseconds() - start;
  std::printf("%d probes in %lld ms: %.2f us per probe (%u found)\n", probes, (long long)ms,
              1000.0 * double(ms) / probes, found);

  CloseLearningFile();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
