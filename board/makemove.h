// Making and taking back moves, with the game history.
#pragma once
#include "board/board.h"
#include "board/types.h"

struct GameHistoryEntry {
  u64 HashKey;        // thread_board.HashKey before the move
  i32 FiftyCounter;   // before the move
  u32 Move;           // the move played from that position (0: null move)
  i32 CastlingFlags;  // before the move
  i32 MaterialIndex;  // before the move
  i16 PstOpeningSum;  // before the move
  i16 PstEndgameSum;  // before the move
};

// The game plus the plies of a running search must fit in the history. A game
// as long as the longest "position ... moves" line the input takes (some 13,000
// plies) fits; a legal game can pass 10,000 plies.
inline constexpr i32 GAME_HISTORY_SIZE = 16384;
// Plies kept free for a search (its stack depth plus the legality tests made
// at its deepest ply); callers that add moves to the game stop at GAME_PLY_LIMIT.
inline constexpr i32 GAME_HISTORY_SEARCH_RESERVE = 208;
inline constexpr i32 GAME_PLY_LIMIT = GAME_HISTORY_SIZE - GAME_HISTORY_SEARCH_RESERVE;

extern GameHistoryEntry game_history[GAME_HISTORY_SIZE];
extern i32 game_ply;

// File of the en-passant square when the last move was a double step that a
// pawn of the side to move stands beside; -1 otherwise.
inline i32 EnPassantFile() {
  if (game_ply <= 0) return -1;
  const u32 m = game_history[game_ply - 1].Move;
  const i32 from = MoveFrom(m), to = MoveTo(m);
  if (MovePiece(m) != PAWN || ((from ^ to) & 8) != 0) return -1;
  const u64 ownPawns = thread_board.PieceBB[PAWN][thread_board.SideToMove];
  const i32 f = FileOf(to);
  if ((f > 0 && (ownPawns & SquareBit(to - 1))) || (f < 7 && (ownPawns & SquareBit(to + 1)))) return f;
  return -1;
}

// Stores in h the state of the board that taking back a move (or a null move)
// restores; h.Move is left to the caller.
inline void SaveUndoState(GameHistoryEntry& h, const ThreadBoard& b) {
  h.HashKey = b.HashKey;
  h.FiftyCounter = b.FiftyCounter;
  h.CastlingFlags = b.CastlingFlags;
  h.MaterialIndex = b.MaterialIndex;
  h.PstOpeningSum = b.PstOpeningSum;
  h.PstEndgameSum = b.PstEndgameSum;
}

// Rights kept when a king or rook leaves, or a rook is captured on, the square.
extern const u8 castle_mask[64];

// Plays move for the side to move; save = 0 only when game_history[game_ply]
// already holds the current state (another move of the same ply was taken back).
void make_move(u32 move, int save);
// Takes back game_history[game_ply - 1].Move, which must be a real move.
void unmake_move();
// Signature from the piece counts, or MATERIAL_INDEX_NONE.
void RecomputeMaterialIndex();
