/*
 * Probes the board position. Each colour's men are gathered into square lists and counts, and the
 * counts are looked up in the material trie. A negative id means the colours are reversed: the
 * lists are then swapped, the side is flipped, and flip is set. The table's index function gives
 * the entry's position, ReadTableEntry reads it through the block cache, and TablebaseScore turns
 * the value into a search score.
 */
#include "tablebases/probe.h"

#include "board/bitboards.h"
#include "board/board.h"
#include "board/makemove.h"
#include "tablebases/cache.h"
#include "tablebases/material_trie.h"
#include "tablebases/registry.h"
#include "tablebases/tablebases.h"
#include "tablebases/tb_types.h"

// Seven kppkp positions, second side to move, whose value -32639 no byte can hold.
static constexpr u64 KPPKP_SPECIAL_INDEX[7] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
static constexpr i32 KPPKP_ID = 36;
static constexpr i32 KPPKP_SPECIAL_VALUE = -32639;

// 0 is a draw and 127 means no value; the other bytes are offset by 32640 away from zero. Example:
// 5 gives 32645 and -3 gives -32643.
i32 ByteEntryValue(i32 e) {
  if (e == 0) return 0;
  if (e == 127) return TB_NO_VALUE;
  if (e == -127) return -32640;
  if (e == -128) return 32640;
  return e > 0 ? 32640 + e : e - 32640;
}

// Example: 32645 gives 65290 - 32834 = 32456, and -32643 gives -65286 + 32832 = -32454.
i32 TablebaseScore(i32 value) {
  if (value > 0) return 2 * value - 32834;
  if (value < 0) return 2 * value + 32832;
  return 0;
}

i32 ReadTableEntry(i32 id, i32 side, u64 index) {
  const TablebaseRecord* record = &tb_registry[id];
  // A symmetric table keeps only side 0.
  const i32 s = (record->Flags & TB_SYMMETRIC) ? 0 : side;
  // The cache is read only when it is on and the side has its chains.
  if (tb_cache_entries == 0 || record->Buckets[s] == nullptr) return TB_NO_VALUE;
  // No position lies beyond the table; such an index has no value and costs no read.
  if (index >= record->Size[s]) return TB_NO_VALUE;
  if (record->Flags & TB_WIDE) {
    // A wide block holds half as many entries as it holds bytes.
    const i32 block = i32(index / (TB_BLOCK_BYTES / 2));
    const i32 k = i32(index % (TB_BLOCK_BYTES / 2));
    const u8* data = CachedTableBlock(id, s, block);
    if (data == nullptr) return TB_NO_VALUE;
    // The high byte is sign-extended and the low byte masked, which reads a signed 16-bit
    // little-endian value.
    const i32 lo = i8(data[2 * k]), hi = i8(data[2 * k + 1]);
    return hi * 256 + (lo & 255);
  }
  // These indices are answered before any block is read.
  if (id == KPPKP_ID && s == 1)
    for (u64 special : KPPKP_SPECIAL_INDEX)
      if (index == special) return KPPKP_SPECIAL_VALUE;
  const u8* data = CachedTableBlock(id, s, i32(index / TB_BLOCK_BYTES));
  return data == nullptr ? TB_NO_VALUE : ByteEntryValue(i8(data[index % TB_BLOCK_BYTES]));
}

u32 TablebaseEpSquare() {
  if (EnPassantFile() < 0) return NO_EP_SQUARE;
  // The square passed over is the midpoint of the last move. Example: e2 (12) to e4 (28) gives 20,
  // which is e3.
  const Move last = game_history[game_ply - 1].Move;
  return u32((MoveFrom(last) + MoveTo(last)) / 2);
}

static constexpr i32 PROBE_KINDS[5] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
static constexpr i32 PROBE_SLOTS[5] = {TB_SLOT_PAWN, TB_SLOT_KNIGHT, TB_SLOT_BISHOP, TB_SLOT_ROOK, TB_SLOT_QUEEN};

i32 ProbeTablebase(i32 xside, i32* score) {
  TbSquareList lists[2];
  i32 counts[10];
  for (i32 colour = WHITE; colour <= BLACK; colour++)
    for (i32 kind = 0; kind < 5; kind++) {
      u64 men = thread_board.PieceBB[PROBE_KINDS[kind]][colour];
      const i32 count = PopCount(men);
      counts[colour * 5 + kind] = count;
      // No table has more than three men of a kind.
      if (count > 3) return 0;
      // The count limit keeps each kind within its three slots, filled lowest square first.
      for (i32 slot = PROBE_SLOTS[kind]; men != 0; slot++) lists[colour].Sq[slot] = u32(PopLowestBit(&men));
    }
  i32 id = LookupMaterial(counts);
  if (id == 0) return 0;
  lists[WHITE].Sq[TB_SLOT_KING] = u32(thread_board.KingSq[WHITE]);
  lists[BLACK].Sq[TB_SLOT_KING] = u32(thread_board.KingSq[BLACK]);

  const i32 stm = 1 - xside;
  const TbSquareList *first = &lists[WHITE], *second = &lists[BLACK];
  // side counts from the first-named side, as the registry's IndexFn does.
  i32 side = stm, flip = 0;
  if (id < 0) {
    id = -id;
    first = &lists[BLACK];
    second = &lists[WHITE];
    side = 1 - stm;
    flip = 1;
  }
  if (!IsTableAvailable(id, side)) return 0;
  const IndexFn index = tb_registry[id].IndexFn[side];
  if (index == nullptr) return 0;
  const i32 v = ReadTableEntry(id, side, index(first, second, TablebaseEpSquare(), flip));
  if (v == TB_NO_VALUE) return 0;
  *score = TablebaseScore(v);
  return 1;
}
