// One callable per table and side to move, each bound to its description, and
// their registration in the table registry.
#include <array>
#include <utility>

#include "tablebases/index.h"
#include "tablebases/index_layout.h"
#include "tablebases/index_tables.h"
#include "tablebases/registry.h"

namespace {

// Builds one index callable per table id and side to move, each reading that table's layout, and
// stores them in the registry. RegisterIndexFunctions first makes sure the shared enumeration
// tables exist, then fills index_layouts, which the callables and both size queries read by id and
// side. TbIndexRange and TbIndexNormalSize return 0 for an id outside 1 to TB_TABLE_COUNT, a side
// other than 0 or 1, or a layout not built.
TbIndexLayout index_layouts[TB_TABLE_COUNT + 1][2];

// The tables whose index functions are built.
constexpr i32 LAST_INDEXED_ID = TB_TABLE_COUNT;

template <i32 Id, i32 Side>
u64 IndexOfTable(const TbSquareList* first, const TbSquareList* second, u32 epSquare, i32 flip) {
  return ComputeTbIndex(index_layouts[Id][Side], first, second, epSquare, flip);
}

template <i32... Ids>
constexpr std::array<std::array<IndexFn, 2>, sizeof...(Ids)> MakeEntries(std::integer_sequence<i32, Ids...>) {
  return {{{IndexOfTable<Ids, 0>, IndexOfTable<Ids, 1>}...}};
}

// Covers ids 0 to TB_TABLE_COUNT so that index_entries[id] lines up with tb_registry[id]; entry 0
// is never registered.
constexpr auto index_entries = MakeEntries(std::make_integer_sequence<i32, TB_TABLE_COUNT + 1>{});

bool registered = false;

}  // namespace

void RegisterIndexFunctions() {
  InitEnumerationTables();
  // The enumeration tables are checked first on every call; that call itself returns at once once
  // they are built.
  if (registered) return;
  for (i32 id = 1; id <= LAST_INDEXED_ID; ++id) {
    TablebaseRecord& rec = tb_registry[id];
    const bool symmetric = (rec.Flags & TB_SYMMETRIC) != 0;
    for (i32 side = 0; side < 2; ++side) {
      // When a layout cannot be built, the registry's IndexFn for that side is left as it was.
      if (!BuildIndexLayout(rec.Name, side, symmetric, &index_layouts[id][side])) continue;
      rec.IndexFn[side] = index_entries[id][side];
    }
  }
  registered = true;
}

u64 TbIndexRange(i32 id, i32 side) {
  if (id < 1 || id > TB_TABLE_COUNT || side < 0 || side > 1) return 0;
  const TbIndexLayout& l = index_layouts[id][side];
  return l.built ? l.range : 0;
}

u64 TbIndexNormalSize(i32 id, i32 side) {
  if (id < 1 || id > TB_TABLE_COUNT || side < 0 || side > 1) return 0;
  const TbIndexLayout& l = index_layouts[id][side];
  return l.built ? l.normal_size : 0;
}
