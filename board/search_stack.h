// The per-ply stack of the search, with the ply of the node being searched.
// It sits with the board because building the legal move list borrows a slot
// of it and the evaluation scores mates by ply; the search owns its contents.
#pragma once
#include "board/types.h"

inline constexpr i32 SEARCH_STACK_SIZE = 196;

// Bits of SearchStackEntry::Flags (about the move being searched from this ply).
enum : i32 {
  FLAG_CHECK = 1,          // the move gives check
  FLAG_THREAT = 2,         // the threat flag extended the hash move
  FLAG_RECAPTURE = 4,      // recapture (not flagged twice in a row)
  FLAG_PASSED_PUSH = 8,    // passed-pawn push
  FLAG_QUIET_CHECKS = 16,  // quiescence generated quiet checks here
  FLAG_ATTACK = 32,        // attacks a threatened man or two winnable men
  FLAG_REDUCED = 64,       // searched with a late-move reduction
  FLAG_PAWN_ENDING = 128,  // captures the last piece into a pawn ending
};

struct SearchStackEntry {
  i32 Flags;
  i32 InCheck;
  u32 Killer1[2];  // by side: last quiet move that cut off here
  u32 Killer2[2];  // by side: the Killer1 before it
  u32 BestMove;
};

// Ply of the node being searched: 0 at the root.
extern i32 ply;
extern SearchStackEntry search_stack[SEARCH_STACK_SIZE];
