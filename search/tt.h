// The transposition table: per position and side to move, the result of an
// earlier search (score and bound, depth, best move, threat flag, facts that
// spare generation work). A bucket is four adjacent entries.
#pragma once
#include "board/ordering_tables.h"
#include "board/types.h"

#pragma pack(push, 4)
struct HashEntry {
  u64 Key;         // the position's table key
  i16 Depth;       // quarter plies; 0 quiescence, 788 tablebase value
  i16 Score;       // exact mates relative to the stored position, bounds clamped
  u32 Data;        // move 0-20, bound 21-22, side to move 23, threat 30; 0 = empty
  u16 Generation;  // hash_generation when last written or found
  u16 Flags;       // HASH_FLAG_* ORed together by successive stores
};
#pragma pack(pop)
static_assert(sizeof(HashEntry) == 20, "a transposition entry takes 20 bytes");

enum : i32 { HASH_UPPER = 1, HASH_LOWER = 2, HASH_EXACT = 3 };
enum : u16 { HASH_FLAG_NO_QUIET_CHECK = 1, HASH_FLAG_NO_GOOD_CAPTURE = 2 };

inline constexpr u32 HASH_MOVE_MASK = 0x1FFFFF;
inline constexpr i32 HASH_BOUND_SHIFT = 21;
inline constexpr i32 HASH_SIDE_SHIFT = 23;
inline constexpr i32 HASH_THREAT_SHIFT = 30;
inline constexpr i32 HASH_TABLEBASE_DEPTH = 788;
inline constexpr i32 HASH_BUCKET_SIZE = 4;

inline constexpr u32 HashEntryMove(const HashEntry& e) { return e.Data & HASH_MOVE_MASK; }
inline constexpr i32 HashEntryBound(const HashEntry& e) { return (e.Data >> HASH_BOUND_SHIFT) & 3; }
inline constexpr i32 HashEntrySide(const HashEntry& e) { return (e.Data >> HASH_SIDE_SHIFT) & 1; }
inline constexpr i32 HashEntryThreat(const HashEntry& e) { return (e.Data >> HASH_THREAT_SHIFT) & 1; }

extern HashEntry* hash_table;   // tt_entries entries plus spare ones (engine/tables.h)
extern i32 hash_used;           // entries taken this search that were empty or older
// hash_generation, which also stamps the capture statistics: board/ordering_tables.h.

// Results of the last probe.
extern i32 hash_probe_score;
extern i32 hash_probe_depth;
extern u16 hash_probe_flags;
extern i32 hash_singular_candidate;

// First entry of the bucket of a position: ((4 * side) XOR low 32 key bits) mod tt_entries.
u32 HashIndex(u64 key, i32 side);
// The entry of a position in its bucket, or null; the scan ends at the first
// empty entry. tt_entries must not be 0.
HashEntry* FindHashEntry(u64 key, i32 side);

// The operations on the position on the board (key from ComputePositionKey,
// side from thread_board, mate distances from ply). With tt_entries 0 they do
// nothing and every probe misses.
i32 ProbeHash(i32 depth, i32* alpha, i32* beta, i32* threat, u32* move, i32* nullOk, i32* cut);
void StoreHash(i32 depth, u32 move, i32 score, i32 bound, i32 threat, u16 flags);
u32 ProbeHashMove();

// The same operations for an explicit key, side to move and ply.
i32 ProbeHashKey(u64 key, i32 side, i32 atPly, i32 depth, i32* alpha, i32* beta, i32* threat,
                 u32* move, i32* nullOk, i32* cut);
void StoreHashKey(u64 key, i32 side, i32 atPly, i32 depth, u32 move, i32 score, i32 bound,
                  i32 threat, u16 flags);
u32 ProbeHashMoveKey(u64 key, i32 side);
