// Tablebase benchmark: the time of a probe whose block is cached, of a probe
// that reads a plain block and of one that decodes a compressed block, the
// time of decoding alone per compressed block, the time of the file search in
// a table folder that holds many other files, and the nodes per second of KRK
// searches with the tables on against off.
// Argument: the directory holding "plain" and "emd" with the 3-man tables
// (the tests make them in the build tree as tbdata); default "tbdata".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench/bench_setup.h"
#include "board/board.h"
#include "board/text.h"
#include "search/iterate.h"
#include "search/state.h"
#include "tablebases/cache.h"
#include "tablebases/compressed_file.h"
#include "tablebases/decoder.h"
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

// A compressed block read once into its own context, decoded again and again.
struct PackedBlock {
  CompressedFileInfo* info;
  DecodeContext* ctx;
  std::vector<u8> out;
};

// Reads every compressed (not stored) block of the .emd files in dir.
static std::vector<PackedBlock> ReadPackedBlocks(const std::string& dir, std::vector<CompressedFileInfo*>* infos) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".emd") names.push_back(entry.path().string());
  std::sort(names.begin(), names.end());
  std::vector<PackedBlock> blocks;
  for (const std::string& name : names) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    CompressedFileInfo* info = nullptr;
    if (file == nullptr || ReadCompressedHeader(&info, file) != 0) {
      std::printf("  (cannot read %s)\n", name.c_str());
      if (file != nullptr) std::fclose(file);
      continue;
    }
    infos->push_back(info);
    for (i32 block = 0; block < info->BlockCount; block++) {
      PackedBlock p{info, nullptr, std::vector<u8>(TB_SLOT_BYTES)};
      CreateDecodeContext(&p.ctx, TB_INPUT_BUFFER_SIZE);
      ResetDecodeContext(p.ctx, p.out.data());
      if (ReadCompressedBlock(p.ctx, info, file, block) != 0 || p.ctx->PackedLength == p.ctx->Length) {
        FreeDecodeContext(&p.ctx);
        continue;
      }
      blocks.push_back(std::move(p));
    }
    std::fclose(file);
  }
  return blocks;
}

// Microseconds per decode of a compressed block of dir's .emd files, each
// decoded rounds times (after one round untimed). *checksum sums the CRCs of
// the decoded blocks; a block that does not match its stored CRC is counted
// in *wrong.
static double TimeBlockDecodes(const std::string& dir, int rounds, i32* blockCount, u32* checksum, i32* wrong) {
  std::vector<CompressedFileInfo*> infos;
  std::vector<PackedBlock> blocks = ReadPackedBlocks(dir, &infos);
  // The state that ReadCompressedBlock leaves for a block to be decoded.
  auto decodeAll = [&blocks]() {
    for (PackedBlock& p : blocks) {
      p.ctx->OutPos = p.ctx->Output;
      p.ctx->MatchLeft = 0;
      DecodeBlockData(p.info, p.ctx, p.ctx->Output + p.ctx->Length);
    }
  };
  decodeAll();
  const double start = Now();
  for (int r = 0; r < rounds; r++) decodeAll();
  const double ms = Now() - start;
  *blockCount = i32(blocks.size());
  *checksum = 0;
  *wrong = 0;
  for (PackedBlock& p : blocks) {
    const u32 crc = ComputeCrc32(p.out.data(), u64(p.ctx->Length));
    *checksum += crc;
    if (p.ctx->Broken || p.ctx->OutPos < p.ctx->Output + p.ctx->Length || crc != p.info->BlockCrc[2 * p.ctx->Block])
      ++*wrong;
    FreeDecodeContext(&p.ctx);
  }
  for (CompressedFileInfo* info : infos) FreeCompressedInfo(info);
  return blocks.empty() ? 0 : ms * 1e3 / (double(rounds) * double(blocks.size()));
}

// Milliseconds of the file search (InitTablebases) in a folder that holds the
// 3-man tables of tables (as links) and `unrelated` other files: the best
// and the median of a few runs.
static void TimeFileSearch(const std::string& tables, int unrelated, double* best, double* median) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / ("vorn-bench-tb-" + std::to_string(unrelated));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(tables))
    fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
  for (int i = 0; i < unrelated; i++)
    if (std::FILE* f = std::fopen((folder / ("game" + std::to_string(i) + ".pgn")).c_str(), "w")) std::fclose(f);
  std::vector<double> ms;
  for (int run = 0; run < 7; run++) {
    const double start = Now();
    if (InitTablebases(folder.c_str()) != 3) std::printf("  (the tables in %s were not all found)\n", folder.c_str());
    ms.push_back(Now() - start);
  }
  std::sort(ms.begin(), ms.end());
  *best = ms.front();
  *median = ms[ms.size() / 2];
  fs::remove_all(folder);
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
  i32 packedBlocks = 0, wrong = 0;
  u32 checksum = 0;
  const int decodeRounds = 1000;
  const double decode = TimeBlockDecodes(emd, decodeRounds, &packedBlocks, &checksum, &wrong);
  std::printf("emd   decode of a compressed block %.3f us (%d blocks, %d rounds, checksum %08x%s)\n", decode,
              packedBlocks, decodeRounds, checksum, wrong ? ", WRONG BYTES" : "");

  for (int unrelated : {0, 2000, 20000}) {
    double best = 0, median = 0;
    TimeFileSearch(emd, unrelated, &best, &median);
    std::printf("file search, table folder with %5d other files: best %.1f ms, median %.1f ms\n", unrelated, best,
                median);
  }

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
