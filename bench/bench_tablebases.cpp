// Tablebase benchmark: the time of a probe whose block is cached, of a probe
// that reads a plain block and of one that decodes a compressed block, and
// the nodes per second of KRK searches with the tables on against off.
// Argument: the directory holding "plain" and "emd" with the 3-man tables
// (the tests make them in the build tree as tbdata); default "tbdata".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench/bench_setup.h"
#include "board/board.h"
#include "board/text.h"
#include "search/iterate.h"
#include "search/state.h"
#include "tablebases/cache.h"
#include "tablebases/tablebases.h"

static double Now() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Nanoseconds per probe, alternating over the positions.
static double TimeProbes(const std::vector<const char*>& fens, int rounds) {
  const double start = Now();
  int found = 0, score = 0;
  for (int r = 0; r < rounds; r++) {
    for (const char* fen : fens) {
      SetPositionFromFen(fen);
      found += ProbeTablebase(1 - thread_board.SideToMove, &score);
    }
  }
  const double ms = Now() - start;
  if (found != rounds * int(fens.size())) std::printf("  (only %d of %d probes found a value)\n", found, rounds * int(fens.size()));
  return ms * 1e6 / (double(rounds) * double(fens.size()));
}

// The same loop without probing: the cost of setting up the positions.
static double TimeSetup(const std::vector<const char*>& fens, int rounds) {
  const double start = Now();
  for (int r = 0; r < rounds; r++)
    for (const char* fen : fens) SetPositionFromFen(fen);
  return (Now() - start) * 1e6 / (double(rounds) * double(fens.size()));
}

// KRK positions: the white king on each of a few squares, the rook and the
// black king spread over the board, both sides to move.
static std::vector<std::string> KrkPositions() {
  std::vector<std::string> fens;
  for (int wk : {0, 9, 18, 27, 4, 36})
    for (int r = 0; r < 64; r += 7)
      for (int bk = 3; bk < 64; bk += 11) {
        const int dk = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
        if (r == wk || r == bk || (dk * dk <= 1 && dr * dr <= 1)) continue;
        char board[64];
        for (char& c : board) c = '.';
        board[wk] = 'K';
        board[bk] = 'k';
        board[r] = 'R';
        std::string fen;
        for (int rank = 7; rank >= 0; rank--) {
          for (int file = 0; file < 8; file++) fen += board[rank * 8 + file];
          if (rank) fen += '/';
        }
        std::string packed;
        for (size_t i = 0; i < fen.size(); i++) {
          if (fen[i] != '.') {
            packed += fen[i];
            continue;
          }
          int n = 0;
          while (i < fen.size() && fen[i] == '.') n++, i++;
          packed += char('0' + n);
          i--;
        }
        // Either side to move, where the position is legal (white to move
        // with the black king in check is not).
        for (const char* side : {" w - - 0 1", " b - - 0 1"})
          if (FenRefusal((packed + side).c_str()) == nullptr) fens.push_back(packed + side);
      }
  return fens;
}

// Searches of the KRK positions; only the searches are timed.
static void SearchKrk(const std::vector<std::string>& fens, i32 depth, u64* totalNodes, double* ms) {
  *totalNodes = 0;
  *ms = 0;
  for (const std::string& fen : fens) {
    ClearTablesAndSetPosition(fen.c_str());
    const double start = Now();
    IterativeDeepening(depth, 0);
    *ms += Now() - start;
    *totalNodes += nodes;
  }
}

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "tbdata";
  BuildBenchTables();

  const std::string plain = dir + "/plain", emd = dir + "/emd";
  if (InitTablebases(plain.c_str()) != 3 || InitTablebases(emd.c_str()) != 3) {
    std::printf("no 3-man tables in %s/plain and %s/emd\n", dir.c_str(), dir.c_str());
    return 1;
  }
  // Two KQK positions whose entries lie in different blocks of the white-to-move table.
  const std::vector<const char*> twoBlocks = {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1", "k7/8/8/8/8/8/8/Q6K b - - 0 1"};
  const std::vector<const char*> one = {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1"};
  const u32 oneEntry = u32(sizeof(CacheEntry) + TB_SLOT_BYTES);
  const double setup = TimeSetup(twoBlocks, 200000);

  for (const std::string& kind : {plain, emd}) {
    egtb_pieces = InitTablebases(kind.c_str());
    egtb_cache_bytes = 1 << 20;
    AllocateTablebaseCache();
    const double cached = TimeProbes(one, 1000000) - setup;
    SetTablebaseCache(tb_cache_buffer, oneEntry);
    const u64 reads = tb_block_reads;
    const double missed = TimeProbes(twoBlocks, 20000) - setup;
    std::printf("%-5s cached probe %.0f ns; probe that %s a block %.0f ns (%llu block reads)\n",
                kind == plain ? "plain" : "emd", cached, kind == plain ? "reads" : "decodes", missed,
                (unsigned long long)(tb_block_reads - reads));
  }
  std::printf("(position set-up of %.0f ns per probe subtracted)\n", setup);

  // Keep the depth small: without the tables KRK trees grow fast.
  const i32 depth = argc > 2 ? std::atoi(argv[2]) : 10;
  egtb_pieces = InitTablebases(plain.c_str());
  SetTablebaseCacheSizeMb(1);
  u64 onNodes = 0, offNodes = 0;
  double onMs = 0, offMs = 0;
  const std::vector<std::string> krk = KrkPositions();
  SearchKrk(krk, depth, &onNodes, &onMs);
  egtb_pieces = 0;
  SearchKrk(krk, depth, &offNodes, &offMs);
  const double onNps = onMs > 0 ? double(onNodes) * 1000.0 / onMs : 0;
  const double offNps = offMs > 0 ? double(offNodes) * 1000.0 / offMs : 0;
  std::printf("%d KRK positions, depth %d: tables on %llu nodes %.0f ms %.0f nps; off %llu nodes %.0f ms %.0f nps; on/off %.0f%%\n",
              int(krk.size()), depth, (unsigned long long)onNodes, onMs, onNps, (unsigned long long)offNodes, offMs, offNps,
              offNps > 0 ? 100.0 * onNps / offNps : 0.0);
  FreeTablebaseCache();
  return 0;
}
