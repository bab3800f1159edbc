/*
 * Builds the piece-square tables for both colours and two knight lookup tables.
 * ExpandPieceSquareTables fills the knight and king entries from eval_weights and the remaining
 * entries from fixed tables, writing each white value together with its rank mirror for black.
 * InitKnightDistance finds knight move counts by breadth-first search. InitKnightStopsPawn then
 * reads those counts, so it must run after InitKnightDistance.
 */
#include "eval/pst.h"

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/weights.h"

i32 knight_distance[64][64];
u64 knight_stops_pawn[64][64];

namespace {

// Fixed white halves, rank 8 in the first row, file a in the first column.
constexpr i16 kPawnOpening[8][8] = {
    {-15, -5, 0, 5, 5, 0, -5, -15},   {-15, -5, 0, 5, 5, 0, -5, -15},   {-15, -5, 0, 5, 5, 0, -5, -15},
    {-15, -5, 0, 15, 15, 0, -5, -15}, {-15, -5, 0, 25, 25, 0, -5, -15}, {-15, -5, 0, 15, 15, 0, -5, -15},
    {-15, -5, 0, 5, 5, 0, -5, -15},   {-15, -5, 0, 5, 5, 0, -5, -15}};
constexpr i16 kPawnEndgame[8][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},         {6, 7, 8, 9, 9, 8, 7, 6},         {6, 7, 8, 9, 9, 8, 7, 6},
    {2, 3, 4, 5, 5, 4, 3, 2},         {-1, 0, 1, 2, 2, 1, 0, -1},       {-3, -2, -1, 0, 0, -1, -2, -3},
    {-3, -2, -1, 0, 0, -1, -2, -3},   {0, 0, 0, 0, 0, 0, 0, 0}};
constexpr i16 kRookOpeningRank[8] = {-6, -3, 0, 3, 3, 0, -3, -6};
constexpr i16 kBishopOpening[8][8] = {
    {-8, -8, -6, -4, -4, -6, -8, -8},         {-8, 0, -2, 0, 0, -2, 0, -8},   {-6, -2, 4, 2, 2, 4, -2, -6},
    {-4, 0, 2, 8, 8, 2, 0, -4},               {-4, 0, 2, 8, 8, 2, 0, -4},     {-6, -2, 4, 2, 2, 4, -2, -6},
    {-8, 0, -2, 0, 0, -2, 0, -8},             {-18, -18, -16, -14, -14, -16, -18, -18}};
constexpr i16 kBishopEndgame[8][8] = {
    {-18, -12, -9, -6, -6, -9, -12, -18}, {-12, -6, -3, 0, 0, -3, -6, -12}, {-9, -3, 0, 3, 3, 0, -3, -9},
    {-6, 0, 3, 6, 6, 3, 0, -6},           {-6, 0, 3, 6, 6, 3, 0, -6},       {-9, -3, 0, 3, 3, 0, -3, -9},
    {-12, -6, -3, 0, 0, -3, -6, -12},     {-18, -12, -9, -6, -6, -9, -12, -18}};
constexpr i16 kQueenEndgame[8][8] = {
    {-24, -16, -12, -8, -8, -12, -16, -24}, {-16, -8, -4, 0, 0, -4, -8, -16}, {-12, -4, 0, 4, 4, 0, -4, -12},
    {-8, 0, 4, 8, 8, 4, 0, -8},             {-8, 0, 4, 8, 8, 4, 0, -8},       {-12, -4, 0, 4, 4, 0, -4, -12},
    {-16, -8, -4, 0, 0, -4, -8, -16},       {-24, -16, -12, -8, -8, -12, -16, -24}};

// Folds a file onto its mirror pair, so a/h give 0, b/g 1, c/f 2 and d/e 3; file 5 (f) returns 7 -
// 5 = 2.
constexpr i32 FilePair(i32 file) { return file < 4 ? file : 7 - file; }

// Stores the white value of square sq and its mirror for black.
void Store(i16* table, i32 type, i32 sq, i32 whiteValue) {
  table[PstIndex(type, WHITE, sq)] = i16(whiteValue);
  // sq ^ 56 keeps the file and flips the rank, so black reads the white value from its own side of
  // the board.
  table[PstIndex(type, BLACK, sq ^ 56)] = i16(whiteValue);
}

void ExpandFilePairs(i16* table, i32 type, const i32* ah, const i32* bg, const i32* cf, const i32* de) {
  const i32* pairs[4] = {ah, bg, cf, de};
  // Each weight array is indexed by the row sq >> 3, and the file pair picks which array is used.
  for (i32 sq = 0; sq < 64; sq++) Store(table, type, sq, pairs[FilePair(sq & 7)][sq >> 3]);
}

void ExpandFixed(i16* table, i32 type, const i16 (&rows)[8][8]) {
  // Row 7 - (sq >> 3) turns the top-first layout of the fixed tables into square order, so square
  // 0 reads rows[7][0].
  for (i32 sq = 0; sq < 64; sq++) Store(table, type, sq, rows[7 - (sq >> 3)][sq & 7]);
}

}  // namespace

void ExpandPieceSquareTables() {
  const EvalWeights& w = eval_weights;
  ExpandFilePairs(pst_opening, KNIGHT, w.knight_opening_ah, w.knight_opening_bg, w.knight_opening_cf,
                  w.knight_opening_de);
  ExpandFilePairs(pst_endgame, KNIGHT, w.knight_endgame_ah, w.knight_endgame_bg, w.knight_endgame_cf,
                  w.knight_endgame_de);
  ExpandFilePairs(pst_opening, KING, w.king_opening_ah, w.king_opening_bg, w.king_opening_cf, w.king_opening_de);
  ExpandFilePairs(pst_endgame, KING, w.king_endgame_ah, w.king_endgame_bg, w.king_endgame_cf, w.king_endgame_de);

  ExpandFixed(pst_opening, PAWN, kPawnOpening);
  ExpandFixed(pst_endgame, PAWN, kPawnEndgame);
  ExpandFixed(pst_opening, BISHOP, kBishopOpening);
  ExpandFixed(pst_endgame, BISHOP, kBishopEndgame);
  ExpandFixed(pst_endgame, QUEEN, kQueenEndgame);
  for (i32 sq = 0; sq < 64; sq++) {
    // This value is indexed by sq & 7, the file, so every square on a file gets the same entry.
    Store(pst_opening, ROOK, sq, kRookOpeningRank[sq & 7]);
    Store(pst_endgame, ROOK, sq, 0);
    // Only row 0 gets -5, and Store mirrors it onto black's first row.
    Store(pst_opening, QUEEN, sq, (sq >> 3) == 0 ? -5 : 0);
  }
}

void InitKnightDistance() {
  for (i32 s = 0; s < 64; s++) {
    // Clears column s before the search. Every square is reachable by a knight, so no -1 survives.
    for (i32 t = 0; t < 64; t++) knight_distance[t][s] = -1;
    knight_distance[s][s] = 0;
    u64 reached = SquareBit(s), ring = SquareBit(s);
    for (i32 d = 1; ring; d++) {
      u64 next = 0;
      for (u64 r = ring; r; r &= r - 1) next |= knight_attacks[LowestBitIndex(r)];
      // Dropping squares already reached means each square keeps the smallest ring number d at
      // which it first appears.
      next &= ~reached;
      for (u64 n = next; n; n &= n - 1) knight_distance[LowestBitIndex(n)][s] = d;
      reached |= next;
      ring = next;
    }
  }
}

void InitKnightStopsPawn() {
  for (i32 k = 0; k < 64; k++) {
    for (i32 p = 0; p < 64; p++) knight_stops_pawn[p][k] = 0;
    // Pawn squares on the first and last rows are skipped, so those rows stay at the zero set just
    // above.
    for (i32 p = 8; p < 56; p++) {
      u64 stops = 0;
      for (i32 n = 0; n < 64; n++) {
        // Walks the pawn's path one row toward row 0 at a time. At step i the pawn has made i
        // moves and the knight has had i + 1.
        for (i32 i = 0, s = p; s >= 0; i++, s -= 8) {
          const i32 m = i + 1;  // the knight moves first
          bool caught = knight_distance[s][n] <= m;
          if (!caught && knight_distance[s][n] == m + 1) {
            // A route through a check on the pawn side's king gains a move.
            for (u64 x = knight_attacks[k]; x && !caught; x &= x - 1) {
              const i32 xs = LowestBitIndex(x);
              // A route through xs, a knight check on the king square k, costs the pawn side one
              // move for the king's reply. One knight move is therefore regained. For example, a
              // distance of 3 against m = 2 is caught when some xs has distances summing to 3.
              caught = knight_distance[xs][n] + knight_distance[s][xs] - 1 <= m;
            }
          }
          if (caught) {
            stops |= SquareBit(n);
            // The first path square the knight catches is enough, so the walk stops there.
            break;
          }
        }
      }
      knight_stops_pawn[p][k] = stops;
    }
  }
}
