/*
 * Keeps searched results per key and side in buckets of HASH_BUCKET_SIZE adjacent entries.
 * HashIndex picks the bucket and FindHashEntry scans it. ProbeHashKey turns a hit into a cutoff
 * decision and a tightened alpha, and leaves score, depth, flags and a singular hint in the
 * hash_probe_* globals. StoreHashKey writes into the matching entry, an empty one or a chosen
 * victim. Exact mate scores are shifted by ply on store and shifted back on probe.
 */
#include "search/tt.h"

#include "base/settings.h"
#include "board/board.h"
#include "board/keys.h"
#include "search/tables.h"

HashEntry* hash_table;
i32 hash_used;

i32 hash_probe_score;
i32 hash_probe_depth;
u16 hash_probe_flags;
i32 hash_singular_candidate;

// For side 1 the XOR flips bit 2 of the key. bucket + 3 may run past tt_entries, into the spare
// entries after the table.
u32 HashIndex(u64 key, i32 side) { return (u32(4 * side) ^ u32(key)) % tt_entries; }

HashEntry* FindHashEntry(u64 key, i32 side) {
  HashEntry* bucket = hash_table + HashIndex(key, side);
  for (i32 k = 0; k < HASH_BUCKET_SIZE; k++) {
    HashEntry* e = bucket + k;
    // Stores fill a bucket front to back, so no matching entry lies after an empty one.
    if (e->Data == 0) return nullptr;
    if (e->Key == key && HashEntrySide(*e) == side) return e;
  }
  return nullptr;
}

i32 ProbeHashKey(u64 key, i32 side, i32 atPly, i32 depth, i32* alpha, i32* beta, i32* threat,
                 u32* move, i32* nullOk, i32* cut) {
  HashEntry* e = tt_entries == 0 ? nullptr : FindHashEntry(key, side);
  if (e == nullptr) {
    hash_probe_flags = 0;
    hash_singular_candidate = 0;
    return 0;
  }
  // A hit marks the entry current, which ranks it last for replacement in this search.
  e->Generation = hash_generation;
  hash_probe_flags = e->Flags;
  hash_probe_score = e->Score;
  hash_probe_depth = e->Depth;
  if (HashEntryThreat(*e)) *threat = 1;
  *move = HashEntryMove(*e);
  i32 b = HashEntryBound(*e);
  i32 v = e->Score;
  // Only an entry searched at least as deep decides the node. A shallower one still supplies the
  // move and the threat flag, and may clear nullOk.
  if (depth <= e->Depth) {
    if ((b == HASH_UPPER || b == HASH_EXACT) && v < *beta) *nullOk = 0;
    if (b == HASH_UPPER) {
      // An upper bound at or below alpha proves a fail-low. With alpha 50 and a stored upper 30,
      // cut is set and alpha becomes 30.
      if (v <= *alpha) {
        *cut = 1;
        *alpha = v;
      } else {
        *cut = 0;
      }
      hash_singular_candidate = 0;
      return HASH_UPPER;
    }
    hash_singular_candidate = 1;
    if (b == HASH_LOWER) {
      if (v >= *beta) {
        *cut = 1;
        *alpha = v;
      } else {
        *cut = 0;
      }
      return HASH_LOWER;
    }
    if (b == HASH_EXACT) {
      *cut = 1;
      // Undoes the store-time shift: a mate score s stored at ply 5 is kept as s + 5 and read at
      // ply 3 as s + 2.
      if (v > MATE_THRESHOLD)
        *alpha = v - atPly;
      else if (v < -MATE_THRESHOLD)
        *alpha = v + atPly;
      else
        *alpha = v;
      return HASH_EXACT;
    }
    return b;
  }
  // A lower or exact result up to 8 quarter plies (two plies) shallower still marks a singular
  // candidate.
  hash_singular_candidate = depth <= e->Depth + 8 && (b == HASH_LOWER || b == HASH_EXACT);
  if ((b == HASH_UPPER || b == HASH_EXACT) && v < *beta) *nullOk = 0;
  *cut = 0;
  return b;
}

void StoreHashKey(u64 key, i32 side, i32 atPly, i32 depth, u32 move, i32 score, i32 bound,
                  i32 threat, u16 flags) {
  if (tt_entries == 0) return;
  const u16 g = hash_generation;
  HashEntry* bucket = hash_table + HashIndex(key, side);
  HashEntry* victim = nullptr;
  for (i32 k = 0; k < HASH_BUCKET_SIZE; k++) {
    HashEntry* e = bucket + k;
    if (e->Data == 0) {
      victim = e;
      break;
    }
    if (e->Key == key && HashEntrySide(*e) == side) {
      // Flags accumulate and the generation is refreshed even when the new result is too shallow
      // to overwrite.
      flags |= e->Flags;
      e->Flags = flags;
      e->Generation = g;
      // For the same position, a shallower result never replaces a deeper one.
      if (depth < e->Depth) return;
      victim = e;
      break;
    }
  }
  if (victim == nullptr) {
    // Replace an entry of an earlier search before a current one, and among
    // entries of the same kind the shallowest (the earlier one on equal depth).
    victim = bucket;
    for (i32 k = 1; k < HASH_BUCKET_SIZE; k++) {
      HashEntry* e = bucket + k;
      const bool victimCurrent = victim->Generation == g;
      const bool entryCurrent = e->Generation == g;
      if ((victimCurrent && !entryCurrent) || (victimCurrent == entryCurrent && e->Depth < victim->Depth))
        victim = e;
    }
  }
  const bool occupied = victim->Data != 0;
  // If the chosen victim is current and deeper, the new result is dropped. Deeper results of this
  // search survive shallow ones of other positions.
  if (occupied && victim->Generation == g && depth < victim->Depth) return;
  // Counts only entries that were empty or from an earlier search, so rewriting a current entry
  // adds nothing.
  if (!occupied || victim->Generation != g) hash_used++;

  // Upper bounds at or below -MATE_THRESHOLD and lower bounds above MATE_THRESHOLD are clamped to
  // the threshold. Only exact mates carry the ply shift.
  if (bound == HASH_UPPER) {
    if (score <= -MATE_THRESHOLD) score = -MATE_THRESHOLD;
  } else if (bound == HASH_LOWER) {
    if (score > MATE_THRESHOLD) score = MATE_THRESHOLD;
  } else if (bound == HASH_EXACT) {
    if (score > MATE_THRESHOLD)
      score += atPly;
    else if (score < -MATE_THRESHOLD)
      score -= atPly;
  }
  victim->Key = key;
  victim->Depth = i16(depth);
  // With bound 1 to 3, Data is never 0, so a stored entry never reads as empty in FindHashEntry.
  victim->Data = move | u32(bound) << HASH_BOUND_SHIFT | u32(side) << HASH_SIDE_SHIFT |
                 u32(threat) << HASH_THREAT_SHIFT;
  victim->Score = i16(score);
  victim->Generation = g;
  victim->Flags = flags;
}

u32 ProbeHashMoveKey(u64 key, i32 side) {
  if (tt_entries == 0) return 0;
  HashEntry* e = FindHashEntry(key, side);
  return e == nullptr ? 0 : HashEntryMove(*e);
}

i32 ProbeHash(i32 depth, i32* alpha, i32* beta, i32* threat, u32* move, i32* nullOk, i32* cut) {
  return ProbeHashKey(ComputePositionKey(), thread_board.SideToMove, ply, depth, alpha, beta, threat, move, nullOk,
                      cut);
}

void StoreHash(i32 depth, u32 move, i32 score, i32 bound, i32 threat, u16 flags) {
  StoreHashKey(ComputePositionKey(), thread_board.SideToMove, ply, depth, move, score, bound, threat, flags);
}

u32 ProbeHashMove() { return ProbeHashMoveKey(ComputePositionKey(), thread_board.SideToMove); }
