// Cost of the learning-file probe in the search: the positions of the search
// benchmark searched to a fixed depth (default 10 plies; first argument) with
// UseLearningData off and then on, against a learning file filled with
// random records (default 100000; second argument) in a temporary directory.
// Prints nodes per second of both runs and their ratio.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/settings.h"
#include "bench/bench_setup.h"
#include "board/bitboards.h"
#include "board/keys.h"
#include "board/movelist.h"
#include "board/text.h"
#include "book/learn_file.h"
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
};

static constexpr i32 BENCH_ROUNDS = 3;

// Nodes per second over the position set; prints per-position nodes.
static i64 RunSet(i32 depth, const char* label) {
  u64 totalNodes = 0;
  const i64 start = ElapsedMilliseconds();
  for (const char* fen : kPositions) {
    ClearAllTables();
    hash_generation = 0;
    moves_out_of_book = 0;
    SetPositionFromFen(fen);
    IterativeDeepening(depth, 0);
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
  post = 0;
  uci_mode = 0;
  time_left = -1;
  target_time = max_time = 9999999;
  poll_interval = 50000;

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
