// The evaluation cache: one slot per position (placement and castling rights),
// holding the static score for each side to move.
#pragma once
#include "board/types.h"

// A Score of EVAL_CACHE_NO_SCORE means no value for that side to move.
inline constexpr i32 EVAL_CACHE_NO_SCORE = -32700;
inline constexpr u32 EVAL_CACHE_DEFAULT_ENTRIES = 524288;

// 48 bytes in every build (u64 fields 4-aligned), as the table allocation assumes.
#pragma pack(push, 4)
struct EvalCacheEntry {
  u64 Key;            // HashKey ^ zobrist_castle[CastlingFlags]
  i16 Score[2];       // score with WHITE / BLACK to move, mover's view, before the fifty-move factor
  u64 threatened[2];
  u64 attacked_by[2];
  i16 MaterialScore;
  i16 ScaleTrace;
};
#pragma pack(pop)
static_assert(sizeof(EvalCacheEntry) == 48, "EvalCacheEntry must take 48 bytes");

// Allocated and cleared by the table allocation (AllocateEvalCache / ClearEvalCache);
// an all-zero slot is empty.
extern EvalCacheEntry* eval_cache;
// Number of slots; fixed for the run, never 0 (a setting, defined with the other settings).
extern u32 eval_cache_entries;

// Slot of a cache key.
inline u32 EvalCacheIndex(u64 key) {
  if (eval_cache_entries == EVAL_CACHE_DEFAULT_ENTRIES) return u32(key & 0x7FFFF);
  return u32(key) % eval_cache_entries;
}
