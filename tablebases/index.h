// Index functions of the tablebases: the entry number of a position in the
// file of its table and side to move.
#pragma once
#include "board/types.h"
#include "tablebases/tb_types.h"

// What an index function returns for a position that no table holds (touching
// kings, a man of the side to move on a square its class excludes, an
// en-passant square without a capturing pawn). It lies beyond every table's
// Size, so reading it gives no value.
inline constexpr u64 TB_INDEX_NONE = ~u64(0);

// Builds the enumeration tables when they are not built yet and fills
// tb_registry[id].IndexFn[0] and [1] of every table whose index functions
// exist; the others stay null. One call at start-up suffices; later calls
// change nothing.
void RegisterIndexFunctions();

// The number of indices the function of a table side can return for its
// positions (the registry's Size is this range or a few less); 0 when the
// function does not exist.
u64 TbIndexRange(i32 id, i32 side);
// The first index of the en-passant region, or the range when the function
// has none.
u64 TbIndexNormalSize(i32 id, i32 side);
