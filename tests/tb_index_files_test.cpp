// Positions of wide and split 6-man tables read back through the probe: sparse
// table files (made by extending empty files, not written out) with a value
// planted at the offset that the table's index function gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/settings.h"
#include "board/text.h"
#include "tablebases/cache.h"
#include "tablebases/index.h"
#include "tablebases/probe.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"
#include "tests/saved_globals.h"
#include "tests/tb_index_util.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using namespace tb_index_test;

struct PlantCase {
  const char* table;
  i32 side;
  const char* first;   // side A's men
  const char* second;  // side B's men
  i32 flip;
  const char* fen;     // the same position on the board
};

// kpppkq: 16-bit entries, one file of 3.4 GB; krbknp: 16-bit entries in 17
// parts; knnpkq: byte entries in 4 parts.
const PlantCase kCases[] = {
    {"kpppkq", 1, "Kb1 Pa2 Pc3 Ph4", "Kg8 Qd5", 0, "6k1/8/8/3q4/7P/2P5/P7/1K6 b - - 0 1"},
    {"kpppkq", 1, "Kg8 Pa7 Pc6 Ph5", "Kb1 Qd4", 1, "6k1/p7/2p5/7p/3Q4/8/8/1K6 w - - 0 1"},
    {"krbknp", 0, "Kg1 Rh7 Bb2", "Kc8 Nf6 Pa4", 0, "2k5/7R/5n2/8/p7/8/1B6/6K1 w - - 0 1"},
    {"krbknp", 0, "Kh1 Ra7 Bd2", "Kd8 Ng5 Pg4", 0, "3k4/R7/8/6n1/6p1/8/3B4/7K w - - 0 1"},
    {"knnpkq", 0, "Kc1 Nd3 Ne5 Pg2", "Kh8 Qa8", 0, "q6k/8/8/4N3/8/3N4/6P1/2K5 w - - 0 1"},
    {"knnpkq", 0, "Kf6 Nb1 Nh2 Pc7", "Kh7 Qa1", 0, "8/2P4k/5K2/8/8/8/7N/qN6 w - - 0 1"},
};

void Plant(const std::string& path, u64 offset, const std::vector<u8>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fseeko(f, off_t(offset), SEEK_SET), 0);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
}

constexpr u64 kPartBytes = u64(1) << 31;

// The name of a part's file as the file search looks for it.
std::string PartName(const std::string& dir, i32 id, i32 side, i32 part) {
  std::string name = dir + "/" + tb_registry[id].Name;
  if (tb_registry[id].Flags & TB_SPLIT) name += std::string(".") + "0123456789abcdefgh"[part];
  return name + (side == 0 ? ".nbw" : ".nbb");
}

TEST(TbIndexFiles, PlantedValuesAreReadBackThroughTheProbe) {
  RegisterIndexFunctions();
  SavedGlobals saved;
  saved.Save(egtb_pieces, egtb_cache_bytes);
  TempDir t("vorn-tbindex");
  u64 farthest = 0;
  bool partsBeyondTheFirst = false;
  // Every part of every table side of the cases, as sparse files.
  for (const PlantCase& c : kCases) {
    const i32 id = TableId(c.table);
    const u64 entryBytes = (tb_registry[id].Flags & TB_WIDE) ? 2 : 1;
    const u64 bytes = tb_registry[id].Size[c.side] * entryBytes;
    const i32 parts = (tb_registry[id].Flags & TB_SPLIT) ? i32(bytes / kPartBytes) + 1 : 1;
    for (i32 part = 0; part < parts; ++part) {
      const std::string name = PartName(t.path, id, c.side, part);
      if (fs::exists(name)) continue;
      std::FILE* f = std::fopen(name.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
      fs::resize_file(name, parts == 1 ? bytes : std::min(kPartBytes, bytes - u64(part) * kPartBytes));
    }
  }
  // A distinct value per case at its index.
  std::vector<i32> planted;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const PlantCase& c = kCases[i];
    const i32 id = TableId(c.table);
    const TbSquareList a = ListOf(c.first), b = ListOf(c.second);
    const u64 index = tb_registry[id].IndexFn[c.side](&a, &b, NO_EP_SQUARE, c.flip);
    ASSERT_LT(index, tb_registry[id].Size[c.side]) << c.table;
    const bool wide = tb_registry[id].Flags & TB_WIDE;
    const u64 offset = index * (wide ? 2 : 1);
    const i32 part = (tb_registry[id].Flags & TB_SPLIT) ? i32(offset / kPartBytes) : 0;
    const u64 within = (tb_registry[id].Flags & TB_SPLIT) ? offset % kPartBytes : offset;
    farthest = std::max(farthest, offset);
    partsBeyondTheFirst |= part > 0;
    if (wide) {
      const i32 value = 1000 + 37 * i32(i);
      Plant(PartName(t.path, id, c.side, part), within, {u8(value & 255), u8(value >> 8)});
      planted.push_back(value);
    } else {
      const i32 e = 3 + i32(i);
      Plant(PartName(t.path, id, c.side, part), within, {u8(e)});
      planted.push_back(ByteEntryValue(e));
    }
  }
  EXPECT_GT(farthest, u64(1) << 32);  // offsets beyond 32 bits
  EXPECT_TRUE(partsBeyondTheFirst);

  EXPECT_EQ(InitTablebases(t.path.c_str()), 6);
  egtb_cache_bytes = 1 << 20;
  AllocateTablebaseCache();
  for (size_t i = 0; i < std::size(kCases); ++i) {
    const PlantCase& c = kCases[i];
    SetPositionFromFen(c.fen);
    i32 score = 0;
    // The side not to move: WHITE when BLACK is to move.
    const i32 toMove = c.fen[std::string(c.fen).find(' ') + 1] == 'w' ? 0 : 1;
    ASSERT_EQ(ProbeTablebase(1 - toMove, &score), 1) << c.fen;
    EXPECT_EQ(score, TablebaseScore(planted[i])) << c.fen;
  }
  InitTablebases(nullptr);
  FreeTablebaseCache();
  egtb_pieces = 0;
}

}  // namespace
