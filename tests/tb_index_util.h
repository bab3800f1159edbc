// Helpers of the tablebase index tests: square lists from text and the
// registry's tables by name.
#pragma once
#include <cstring>
#include <string>

#include "tablebases/index.h"
#include "tablebases/registry.h"

namespace tb_index_test {

inline u32 Sq(const char* s) { return u32((s[0] - 'a') + 8 * (s[1] - '1')); }

inline i32 SlotOfKind(char kind) {
  switch (kind) {
    case 'P': return TB_SLOT_PAWN;
    case 'N': return TB_SLOT_KNIGHT;
    case 'B': return TB_SLOT_BISHOP;
    case 'R': return TB_SLOT_ROOK;
    case 'Q': return TB_SLOT_QUEEN;
    default: return TB_SLOT_KING;
  }
}

// "Ke1 Pe2 Pd4": each man into the next slot of its kind, in the order given.
// Unused slots hold a square no function may read (they are poisoned).
inline TbSquareList ListOf(const char* men) {
  TbSquareList list;
  for (u32& s : list.Sq) s = 0xdead;
  i32 used[16] = {};
  for (const char* p = men; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    const i32 base = SlotOfKind(p[0]);
    list.Sq[base + used[base]++] = Sq(p + 1);
    p += 3;
  }
  return list;
}

inline i32 TableId(const char* name) {
  for (i32 id = 1; id <= TB_TABLE_COUNT; ++id)
    if (std::strcmp(tb_registry[id].Name, name) == 0) return id;
  return 0;
}

}  // namespace tb_index_test
