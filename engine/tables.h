// Allocation and clearing of the engine's large tables: the transposition
// table, the pawn hash, the evaluation cache and the reversible-move table.
#pragma once
#include <cstddef>

#include "board/types.h"

// Bytes of one table entry and the spare entries allocated past the count.
inline constexpr u32 TT_ENTRY_BYTES = 20;
inline constexpr u32 TT_SPARE_ENTRIES = 10;
inline constexpr u32 PAWN_HASH_SPARE_ENTRIES = 2;
inline constexpr u32 EVAL_CACHE_SPARE_ENTRIES = 2;
inline constexpr u32 REVERSIBLE_MOVE_TABLE_BYTES = 327680;

// Sizes in megabytes beyond this are taken as this, so that every entry and
// byte count fits in 32 bits.
inline constexpr i32 MAX_TABLE_MEGABYTES = 2047;
// The smallest tables a size in megabytes can give: one bucket each.
inline constexpr u32 TT_MIN_ENTRIES = 4;
inline constexpr u32 PAWN_HASH_MIN_ENTRIES = 1;

// Bytes of one pawn hash entry: 22 in the 64-bit build, 24 in the 32-bit builds.
u32 PawnHashEntryBytes();

// (megabytes * 1048576) / entryBytes, megabytes clamped to 0..MAX_TABLE_MEGABYTES,
// at least minEntries.
u32 MegabytesToEntries(i32 megabytes, u32 entryBytes, u32 minEntries);

void AllocateTables();
void AllocateTranspositionTable();
void AllocatePawnHash();
void AllocateEvalCache();
void AllocateReversibleMoveTable();

void ClearTranspositionTable();
void ClearPawnHash();
void ClearEvalCache();

void SetHashSizeMb(i32 megabytes);
void SetPawnHashSizeMb(i32 megabytes);

// Clears every table the search learns into (hash tables, killers, history,
// check replies, capture statistics) and the last score.
void ClearAllTables();

// Where a folder list (folders separated by ',' or ';') cut at index bound
// keeps its whole folders: the index of the last separator at or before
// bound; -1 when the first folder is cut.
i64 WholeFoldersEnd(const char* text, size_t bound);

// Copies the directory list text into tb_path. A list too long for it keeps
// the folders that fit whole and leaves out the one that would be cut.
void SetTablebasePath(const char* text);

// Frees the four tables (each may be absent).
void FreeTables();
