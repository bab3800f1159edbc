/*
 * Plays and takes back moves on thread_board by updating its bitboards, square contents, line
 * occupancy masks, piece-square sums, material counters, Zobrist keys and material signature
 * incrementally. make_move saves the scalars that are hard to reverse into game_history[game_ply],
 * moves the man, removes any captured man, and then handles promotion, en passant and castling.
 * unmake_move reverses the sets and counters step by step and copies the saved scalars back from
 * the same entry. The two calls must therefore pair in stack order.
 */
#include "board/makemove.h"

#include <cstdio>
#include <cstdlib>

#include "board/board.h"
#include "board/keys.h"

// One entry per ply played; game_history[game_ply] is the next entry to be filled.
GameHistoryEntry game_history[GAME_HISTORY_SIZE];
i32 game_ply = 0;

// 253 a1, 252 e1, 254 h1, 247 a8, 243 e8, 251 h8, 255 elsewhere.
const u8 castle_mask[64] = {
    253, 255, 255, 255, 252, 255, 255, 254,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    255, 255, 255, 255, 255, 255, 255, 255,  //
    247, 255, 255, 255, 243, 255, 255, 251};

// Each table stores one bit per square along a line: files and both diagonals index that bit by
// rank, ranks by file. For example, e2 (f 4, r 1) sets bit 1 of DiagOccupancy[5] and bit 1 of
// AntiDiagOccupancy[10]. Both diagonal indices run from 0 to 14.
static inline void SetOccupancy(ThreadBoard& b, i32 sq) {
  const i32 f = FileOf(sq), r = RankOf(sq);
  b.FileOccupancy[f] |= 1u << r;
  b.RankOccupancy[r] |= 1u << f;
  b.DiagOccupancy[f + r] |= 1u << r;
  b.AntiDiagOccupancy[f - r + 7] |= 1u << r;
}

// Exact inverse of SetOccupancy; clearing an empty square changes nothing.
static inline void ClearOccupancy(ThreadBoard& b, i32 sq) {
  const i32 f = FileOf(sq), r = RankOf(sq);
  b.FileOccupancy[f] &= ~(1u << r);
  b.RankOccupancy[r] &= ~(1u << f);
  b.DiagOccupancy[f + r] &= ~(1u << r);
  b.AntiDiagOccupancy[f - r + 7] &= ~(1u << r);
}

// Adds (sign +1) or removes (sign -1) the piece-square contribution of a man;
// black men count positive, white men negative.
static inline void AddPst(ThreadBoard& b, i32 type, i32 colour, i32 sq, i32 sign) {
  const i32 i = PstIndex(type, colour, sq);
  // White's terms are subtracted, so each sum is black minus white. For example, removing a white
  // man (sign -1) adds its table value.
  if (colour == WHITE) sign = -sign;
  // Sums wrap to 16 bits, the width the history entry keeps.
  b.PstOpeningSum = i16(b.PstOpeningSum + sign * pst_opening[i]);
  b.PstEndgameSum = i16(b.PstEndgameSum + sign * pst_endgame[i]);
}

// Rook squares of a castling king move, by the king's to-square.
static inline bool IsCastling(i32 from, i32 to) {
  // A king move counts as castling only from e1 or e8 with a two-file step; for example, 4 to 6 is
  // e1 to g1.
  return (from == 4 || from == 60) && (to - from == 2 || from - to == 2);
}
static inline void CastlingRookSquares(i32 kingTo, i32* rookFrom, i32* rookTo) {
  // If the king lands on file g the rook goes from h to f (king to 6: rook 7 to 5). Otherwise it
  // is the long side (king to 2: rook 0 to 3).
  if (FileOf(kingTo) == 6) {
    *rookFrom = kingTo + 1;
    *rookTo = kingTo - 1;
  } else {
    *rookFrom = kingTo - 2;
    *rookTo = kingTo + 1;
  }
}

// Moves the castling rook of colour c from leave to arrive: bitboards, board
// and occupancy (keys and piece-square sums are the caller's).
static inline void ShiftRook(ThreadBoard& b, i32 c, i32 leave, i32 arrive) {
  // XOR toggles both squares, so calling again with leave and arrive swapped undoes the move. This
  // needs leave to hold the rook and arrive to be empty.
  const u64 rookBits = SquareBit(leave) | SquareBit(arrive);
  b.PieceBB[ROOK][c] ^= rookBits;
  b.ColourPieces[c] ^= rookBits;
  b.OrthoSliders ^= rookBits;
  b.PieceOn[leave] = PIECE_NONE;
  b.PieceOn[arrive] = ROOK;
  ClearOccupancy(b, leave);
  SetOccupancy(b, arrive);
}

// Signature bookkeeping of a man of type t and colour c leaving the board.
static inline void RemoveFromSignature(ThreadBoard& b, i32 t, i32 c) {
  // With a valid signature, subtracting the removed man's digit weight is enough. With none, a
  // non-pawn type dropping to two men may make the signature representable again, so it is rebuilt
  // from the counts. The caller must already have decremented PieceCount.
  if (b.MaterialIndex != MATERIAL_INDEX_NONE)
    b.MaterialIndex -= material_digit_weight[t][c];
  else if (t != PAWN && b.PieceCount[t][c] == 2)
    RecomputeMaterialIndex();
}

void RecomputeMaterialIndex() {
  ThreadBoard& b = thread_board;
  // Kings carry no digit. The first four types are limited to two men each here; pawns are checked
  // against eight below.
  static const i32 countedTypes[5] = {QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
  for (i32 c = WHITE; c <= BLACK; c++)
    for (i32 k = 0; k < 4; k++)
      if (b.PieceCount[countedTypes[k]][c] > 2) {
        b.MaterialIndex = MATERIAL_INDEX_NONE;
        return;
      }
  // The signature is the weighted sum of the ten counts, one weight per type and colour.
  i32 sum = 0;
  for (i32 t : countedTypes)
    for (i32 c = WHITE; c <= BLACK; c++) sum += b.PieceCount[t][c] * material_digit_weight[t][c];
  // An overflowing sum is reported on the console and then mapped to MATERIAL_INDEX_NONE below.
  if (sum > MATERIAL_INDEX_NONE) {
    std::printf("Error when indexing material!\n");
    std::fflush(stdout);
  }
  // More than eight pawns of a colour do not fit their digit.
  if (sum > MATERIAL_INDEX_NONE || b.PieceCount[PAWN][WHITE] > 8 || b.PieceCount[PAWN][BLACK] > 8)
    sum = MATERIAL_INDEX_NONE;
  b.MaterialIndex = sum;
}

void make_move(u32 move, int save) {
  ThreadBoard& b = thread_board;
  // Checked before game_history[game_ply] is written; the program exits rather than write past the
  // array.
  if (game_ply >= GAME_HISTORY_SIZE) {
    // Callers keep the game below GAME_PLY_LIMIT; never write past the history.
    std::printf("Game history full!\n");
    std::fflush(stdout);
    std::exit(1);
  }
  GameHistoryEntry& h = game_history[game_ply];
  // With save 0 the entry keeps the state stored by the earlier make of this ply. That state is
  // still valid because unmake_move only reads the entry.
  if (save) SaveUndoState(h, b);
  const i32 s = b.SideToMove, o = s ^ 1;
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 P = MovePiece(move), C = MoveCaptured(move), R = MovePromotion(move);
  const u64 fromBit = SquareBit(from), toBit = SquareBit(to), fromTo = fromBit | toBit;

  // Types with the 4 bit set are sliders. Bit 1 selects the orthogonal set and bit 2 the diagonal
  // set, so a type with both bits is in both.
  if (P & 4) {
    if (P & 1) b.OrthoSliders ^= fromTo;
    if (P & 2) b.DiagSliders ^= fromTo;
  }
  // The mover's sets are toggled, not set, so unmake_move reverses them with the same XOR.
  b.PieceBB[P][s] ^= fromTo;
  b.ColourPieces[s] ^= fromTo;
  b.HashKey ^= zobrist_piece[s][P][from] ^ zobrist_piece[s][P][to];
  ClearOccupancy(b, from);
  SetOccupancy(b, to);
  b.PieceOn[from] = PIECE_NONE;
  b.PieceOn[to] = u32(P);
  AddPst(b, P, s, from, -1);
  AddPst(b, P, s, to, +1);

  if (C != PIECE_NONE) {
    // The captured man's piece-square term is removed even when it is a king.
    AddPst(b, C, o, to, -1);
    b.PieceTotal -= 1;
    // Cleared rather than toggled, since the opponent's bit at to is known to be set.
    b.ColourPieces[o] &= ~toBit;
    b.FiftyCounter = 0;
    // A king capture occurs only in pseudo-legal lists. It changes just the colour set, the total
    // and the piece-square sum, leaving PieceBB, HashKey and the counts alone.
    if (C != KING) {
      // The slider sets are toggled: a slider that captured a slider of its
      // own kind has already toggled the bit away in step one.
      b.PieceBB[C][o] &= ~toBit;
      b.HashKey ^= zobrist_piece[o][C][to];
      b.PieceCount[C][o] -= 1;
      b.Material[o] -= piece_value[C];
      switch (C) {
        case KNIGHT:
        case BISHOP:
          // PieceMaterial counts minors as 3, rooks as 5 and queens as 9. HeavyUnits counts a rook
          // as 1 and a queen as 2.
          b.PieceMaterial[o] -= 3;
          b.MinorCount[o] -= 1;
          if (C == BISHOP) b.DiagSliders ^= toBit;
          break;
        case ROOK:
          b.PieceMaterial[o] -= 5;
          b.HeavyUnits[o] -= 1;
          b.OrthoSliders ^= toBit;
          // A rook taken on its corner drops its owner's right there; every other square maps to
          // 255 and changes nothing.
          b.CastlingFlags &= castle_mask[to];
          break;
        case QUEEN:
          b.PieceMaterial[o] -= 9;
          b.HeavyUnits[o] -= 2;
          b.OrthoSliders ^= toBit;
          b.DiagSliders ^= toBit;
          break;
        case PAWN:
          // PawnKey holds pawn terms only, so it changes just for pawn captures and pawn moves.
          b.PawnKey ^= zobrist_piece[o][PAWN][to];
          break;
      }
      // Must follow the PieceCount decrement above, which RemoveFromSignature relies on.
      RemoveFromSignature(b, C, o);
    }
  } else {
    // A non-capture advances the fifty-move counter; a pawn move resets it below.
    b.FiftyCounter += 1;
  }

  switch (P) {
    case PAWN:
      // This runs after the increment above, so every pawn move, en passant included, leaves the
      // counter at 0.
      b.FiftyCounter = 0;
      // The from-square term leaves PawnKey for every pawn move. The to-square term enters only
      // when the pawn does not promote.
      b.PawnKey ^= zobrist_piece[s][PAWN][from];
      if (R != PIECE_NONE) {
        // The general step put a pawn on to; here it becomes R, with its bit, key and piece-square
        // terms swapped in.
        b.PieceCount[PAWN][s] -= 1;
        b.PieceBB[PAWN][s] &= ~toBit;
        b.PieceOn[to] = u32(R);
        b.HashKey ^= zobrist_piece[s][PAWN][to] ^ zobrist_piece[s][R][to];
        AddPst(b, PAWN, s, to, -1);
        AddPst(b, R, s, to, +1);
        b.PieceBB[R][s] |= toBit;
        b.Material[s] += piece_value[R] - piece_value[PAWN];
        b.PieceMaterial[s] += piece_units[R];
        if (R == QUEEN) {
          b.HeavyUnits[s] += 2;
          b.OrthoSliders |= toBit;
          b.DiagSliders |= toBit;
        } else if (R == ROOK) {
          b.HeavyUnits[s] += 1;
          b.OrthoSliders |= toBit;
        } else {
          b.MinorCount[s] += 1;
          if (R == BISHOP) b.DiagSliders |= toBit;
        }
        b.PieceCount[R][s] += 1;
        // The signature stays valid only while R has at most two men; a third queen, for example,
        // makes it MATERIAL_INDEX_NONE. A signature that is already NONE stays NONE here.
        if (b.MaterialIndex != MATERIAL_INDEX_NONE && b.PieceCount[R][s] < 3)
          b.MaterialIndex += material_digit_weight[R][s] - material_digit_weight[PAWN][s];
        else
          b.MaterialIndex = MATERIAL_INDEX_NONE;
      } else {
        b.PawnKey ^= zobrist_piece[s][PAWN][to];
        // A pawn that changes file with no recorded capture is en passant. A diagonal step is ±7
        // or ±9, so bit 0 of the square flips, while pushes of ±8 or ±16 keep it.
        if (C == PIECE_NONE && ((from ^ to) & 1)) {
          // En passant: the captured pawn stands beside from, on to's file.
          const i32 cap = (from & 56) | (to & 7);
          const u64 capBit = SquareBit(cap);
          AddPst(b, PAWN, o, cap, -1);
          b.PieceTotal -= 1;
          b.Material[o] -= piece_value[PAWN];
          b.PieceCount[PAWN][o] -= 1;
          b.PieceBB[PAWN][o] &= ~capBit;
          b.ColourPieces[o] &= ~capBit;
          b.HashKey ^= zobrist_piece[o][PAWN][cap];
          b.PawnKey ^= zobrist_piece[o][PAWN][cap];
          if (b.MaterialIndex != MATERIAL_INDEX_NONE) b.MaterialIndex -= material_digit_weight[PAWN][o];
          b.PieceOn[cap] = PIECE_NONE;
          ClearOccupancy(b, cap);
        }
      }
      break;
    case ROOK:
      // A rook leaving a corner drops that corner's right. The king case below uses the e1 and e8
      // entries, which clear two bits each.
      b.CastlingFlags &= castle_mask[from];
      break;
    case KING:
      b.KingSq[s] = to;
      b.CastlingFlags &= castle_mask[from];
      if (IsCastling(from, to)) {
        i32 rookFrom, rookTo;
        CastlingRookSquares(to, &rookFrom, &rookTo);
        // ShiftRook leaves keys and piece-square sums to the caller, which updates them on the
        // next lines.
        ShiftRook(b, s, rookFrom, rookTo);
        b.HashKey ^= zobrist_piece[s][ROOK][rookFrom] ^ zobrist_piece[s][ROOK][rookTo];
        AddPst(b, ROOK, s, rookFrom, -1);
        AddPst(b, ROOK, s, rookTo, +1);
      }
      break;
  }

  // Written last, so EnPassantFile and unmake_move find the move in entry game_ply - 1.
  h.Move = move;
  game_ply += 1;
  b.SideToMove = o;
}

void unmake_move() {
  ThreadBoard& b = thread_board;
  if (game_ply <= 0) return;  // nothing to take back
  // After the decrement, game_ply indexes the entry that make_move filled.
  game_ply -= 1;
  const GameHistoryEntry& h = game_history[game_ply];
  // Flipped first so that s is again the side that made the move.
  b.SideToMove ^= 1;
  const i32 s = b.SideToMove, o = s ^ 1;
  const u32 move = h.Move;
  const i32 from = MoveFrom(move), to = MoveTo(move);
  const i32 P = MovePiece(move), C = MoveCaptured(move), R = MovePromotion(move);
  const u64 fromBit = SquareBit(from), toBit = SquareBit(to), fromTo = fromBit | toBit;

  switch (P) {
    case PAWN:
      // PawnKey is not in the history entry, so its changes are undone with the same XORs as in
      // make_move.
      b.PawnKey ^= zobrist_piece[s][PAWN][from];
      if (R != PIECE_NONE) {
        // Back to a pawn on to; the general step below moves it to from.
        b.PieceBB[R][s] &= ~toBit;
        b.PieceBB[PAWN][s] |= toBit;
        b.PieceCount[R][s] -= 1;
        b.PieceCount[PAWN][s] += 1;
        b.Material[s] -= piece_value[R] - piece_value[PAWN];
        b.PieceMaterial[s] -= piece_units[R];
        if (R == QUEEN) {
          b.HeavyUnits[s] -= 2;
          b.OrthoSliders &= ~toBit;
          b.DiagSliders &= ~toBit;
        } else if (R == ROOK) {
          b.HeavyUnits[s] -= 1;
          b.OrthoSliders &= ~toBit;
        } else {
          b.MinorCount[s] -= 1;
          if (R == BISHOP) b.DiagSliders &= ~toBit;
        }
      } else {
        b.PawnKey ^= zobrist_piece[s][PAWN][to];
        if (C == PIECE_NONE && ((from ^ to) & 1)) {
          const i32 cap = (from & 56) | (to & 7);
          const u64 capBit = SquareBit(cap);
          // No key, piece-square or signature update here: HashKey, both sums and MaterialIndex
          // are copied back from the entry at the end.
          b.PieceTotal += 1;
          b.Material[o] += piece_value[PAWN];
          b.PieceCount[PAWN][o] += 1;
          b.PieceBB[PAWN][o] |= capBit;
          b.ColourPieces[o] |= capBit;
          b.PawnKey ^= zobrist_piece[o][PAWN][cap];
          b.PieceOn[cap] = PAWN;
          SetOccupancy(b, cap);
        }
      }
      break;
    case KING:
      b.KingSq[s] = from;
      if (IsCastling(from, to)) {
        i32 rookFrom, rookTo;
        CastlingRookSquares(to, &rookFrom, &rookTo);
        // Squares are passed swapped, so ShiftRook's XOR carries the rook back to its corner.
        ShiftRook(b, s, rookTo, rookFrom);
      }
      break;
  }

  // These are the same toggles as in make_move. They run after a promoted man has been turned back
  // into a pawn, so the pawn bit moves from to back to from.
  if (P & 4) {
    if (P & 1) b.OrthoSliders ^= fromTo;
    if (P & 2) b.DiagSliders ^= fromTo;
  }
  b.PieceBB[P][s] ^= fromTo;
  b.ColourPieces[s] ^= fromTo;
  // make_move emptied from, so its occupancy bit is set again. to is handled below.
  SetOccupancy(b, from);
  b.PieceOn[from] = u32(P);

  // A captured man returns to to, which keeps its occupancy bit; only after a quiet move is to
  // cleared.
  if (C != PIECE_NONE) {
    b.PieceOn[to] = u32(C);
    b.ColourPieces[o] |= toBit;
    b.PieceTotal += 1;
    if (C != KING) {
      b.PieceBB[C][o] |= toBit;
      b.PieceCount[C][o] += 1;
      b.Material[o] += piece_value[C];
      switch (C) {
        case KNIGHT:
        case BISHOP:
          b.PieceMaterial[o] += 3;
          b.MinorCount[o] += 1;
          if (C == BISHOP) b.DiagSliders |= toBit;
          break;
        case ROOK:
          b.PieceMaterial[o] += 5;
          b.HeavyUnits[o] += 1;
          // Castling rights are not restored per piece; they come back whole from the entry.
          b.OrthoSliders |= toBit;
          break;
        case QUEEN:
          b.PieceMaterial[o] += 9;
          b.HeavyUnits[o] += 2;
          b.OrthoSliders |= toBit;
          b.DiagSliders |= toBit;
          break;
        case PAWN:
          b.PawnKey ^= zobrist_piece[o][PAWN][to];
          break;
      }
    }
  } else {
    b.PieceOn[to] = PIECE_NONE;
    ClearOccupancy(b, to);
  }

  // These scalars change in ways that are hard to reverse, so they are copied back from the state
  // saved before the move.
  b.CastlingFlags = h.CastlingFlags;
  b.FiftyCounter = h.FiftyCounter;
  b.PstOpeningSum = h.PstOpeningSum;
  b.PstEndgameSum = h.PstEndgameSum;
  b.HashKey = h.HashKey;
  b.MaterialIndex = h.MaterialIndex;
}
