// Pawn hash: one entry per pawn placement with the pawn-structure scores,
// the shelter defect values of both wings of both colours and the file masks
// of passed, present and weak pawns.
#pragma once
#include <cstdint>

#include "base/settings.h"
#include "board/types.h"

// The 64-bit build packs the entry into the sum of its fields (22 bytes); the
// 32-bit builds keep the compiler's natural layout, which rounds it up to 24.
#if UINTPTR_MAX > 0xFFFFFFFFu
#define VORN_PAWN_ENTRY_PACKED 1
#pragma pack(push, 1)
#else
#define VORN_PAWN_ENTRY_PACKED 0
#endif

struct PawnHashEntry {
  u64 Key;           // thread_board.PawnKey of the placement
  i16 OpeningScore;  // opening value of the structure, black's view
  i16 EndgameScore;  // endgame value, black's view
  u8 white_defects_k;  // shelter defect value of white's king side (f, g, h)
  u8 white_defects_q;  // white's queen side (c, b, a)
  u8 black_defects_k;
  u8 black_defects_q;
  u8 PassedVector[2];   // by colour: file mask (bit f = file f) of passed pawns
  u8 PawnFiles[2];      // by colour: files holding a pawn of the colour
  u8 WeakPawnFiles[2];  // by colour: files with an isolated or backward pawn and nothing ahead of it
};

#if VORN_PAWN_ENTRY_PACKED
#pragma pack(pop)
static_assert(sizeof(PawnHashEntry) == 22, "64-bit pawn hash entries take 22 bytes");
#else
static_assert(sizeof(PawnHashEntry) == 24, "32-bit pawn hash entries take 24 bytes");
#endif

// The table itself; allocated, cleared and resized by the engine's table
// management. A cleared slot reads as an entry for pawn key 0 with all values 0.
extern PawnHashEntry* pawn_hash;

// Slot of pawn_hash for a pawn key; the table has pawn_hash_entries slots (a
// setting), which must be non-zero. 0 entries switch the pawn hash off.
inline u32 PawnHashIndex(u64 key) {
  u32 low = u32(key);
  return pawn_hash_entries == 0x40000 ? (low & 0x3FFFF) : low % pawn_hash_entries;
}
