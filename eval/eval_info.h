// The record of the last static evaluation: phases, ending flags, accumulators,
// attack and threat sets, king danger and the running scale factor.
#pragma once
#include "board/types.h"
#include "eval/pawn_hash.h"

// First index of thread_eval_info.check_squares: the kind of checking piece.
enum : i32 { CHECK_ROOK = 0, CHECK_QUEEN = 1, CHECK_BISHOP = 2, CHECK_KNIGHT = 3 };

// Start value of scale_trace: a reader divides by it to learn the total scale.
inline constexpr i32 SCALE_TRACE_START = 6300;

// Every per-colour array is indexed WHITE, BLACK. "BLACK's view": positive favours black.
struct EvalInfo {
  i32 no_win[2];          // colour cannot win: the final score may not favour it
  i32 white_phase;        // 0 (all pieces) .. 256 (none), white's own material
  i32 black_phase;
  i32 current_phase;      // both colours together
  u64 all_pawns;
  PawnHashEntry pawn_entry;  // entry of the current pawn structure; one-entry cache of pawn_hash
  // Evaluate clears everything from here to scale_trace.
  i32 score;              // running score, BLACK's view; final score incl. tempo at the end
  i32 opening_score;      // opening accumulator, BLACK's view
  i32 endgame_score;      // endgame accumulator, BLACK's view
  i32 side_opening[2];    // terms in the colour's own favour, blended by its own phase
  i32 side_endgame[2];
  i32 attack_tempo[2];    // king_attack / 8, added to the tempo of the side to move
  u64 queen_attacks[2];
  u64 knight_attacks[2];
  u64 bishop_attacks[2];
  u64 rook_attacks[2];
  u64 black_pawn_attacks;
  u64 white_pawn_attacks;
  u64 blocked_pawns[2];   // pawns whose square ahead holds an own pawn or any enemy man
  u64 mobility_class[4][2];  // classes 1..4 (index 0..3) for the mobility of minors
  u64 king_zone[2];       // king attack set of the colour's king square
  u64 minor_attacks[2];   // knight and bishop attacks
  i32 loose_men[2];
  u64 check_squares[4][2];  // [CHECK_*][colour of the king]
  i32 danger[2];          // danger index of the colour's attack on the enemy king, 0..127
  i32 shelter_penalty[2]; // shelter penalty index of the colour's own king
  i32 ending[2];          // ENDING(colour): nonzero when its king shelter is not evaluated
  i32 material_score;     // material with imbalance, BLACK's view
  i32 swap_side_valid;    // swap_side_base may be used
  i32 cacheable;          // the result may be stored in eval_cache
  i32 swap_side_base;     // score with the other side to move = swap_side_base - result
  i32 king_attack[2];     // value of the colour's attack on the enemy king
  i32 king_attackers[2];  // pieces attacking the enemy king zone or able to check safely
  u64 attacked_by[2];     // squares attacked by pawns and pieces (king excluded)
  u64 threatened[2];      // passed pawns, attacked king zone squares, pinned men
  u64 passed_pawns[2];
  i32 scale_trace;        // SCALE_TRACE_START times every scale factor / 256 applied
};

extern EvalInfo thread_eval_info;
