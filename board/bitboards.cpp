/*
 * Fills, once at start-up, the global tables that the board code reads. InitBitMasks builds square
 * masks for files, ranks and pawn races, byte-level bit counts, and the edge-opposition and
 * rook-trap sets parsed from square names. InitAttackTables builds leaper attacks, empty-board
 * rays, the between and direction tables, and the rotated slider tables. A slider's attacks on one
 * line depend only on the line's 8-bit occupancy and its position on it: line_pattern_index maps
 * that pair to one of 70 patterns, each expanded to board squares for every rank, file, diagonal
 * and anti-diagonal. The lookups in bitboards.h read empty tables until InitAttackTables has run.
 */
#include "board/bitboards.h"

#include <cstdlib>
#include <cstring>

u8 case_fold[256];
u64 not_file_mask[8];
u64 adjacent_files[64];
u64 ranks_above[64];
u64 ranks_below[64];
u64 file_squares_above[64];
u64 file_squares_below[64];
u64 three_above[64];
u64 three_below[64];
u8 popcount16[65536];
u8 popcount8[256];
u8 lsb8[256];
u8 msb8[256];
u64 dark_squares;
u64 light_squares;
u64 pawn_square_white[2][64];
u64 pawn_square_black[2][64];
u64 edge_king_opposition[64];
u64 rook_trap_masks[4][3];

u64 knight_attacks[64];
u64 king_attacks[64];
u64 pawn_attacks[2][64];
u64 passed_pawn_mask[2][64];
u8 line_pattern_index[256][8];
u64 rank_attacks[LINE_PATTERNS][8];
u64 file_attacks[LINE_PATTERNS][8];
u64 diag_attacks[LINE_PATTERNS][16];
u64 antidiag_attacks[LINE_PATTERNS][16];
u64 between_table[64][64];
i8 direction_table[64][64];
u64 ray_table[8][64];
u64 bishop_rays[64];
u64 rook_rays[64];

static bool OnBoard(i32 file, i32 rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
static u64 BitAt(i32 file, i32 rank) { return OnBoard(file, rank) ? SquareBit(rank * 8 + file) : 0; }
static i32 KingDistance(i32 a, i32 b) {
  const i32 df = std::abs(FileOf(a) - FileOf(b)), dr = std::abs(RankOf(a) - RankOf(b));
  return df > dr ? df : dr;
}
// Two characters, file letter then rank digit: "a1" is 0 and "h8" is 63.
static i32 SquareFromText(const char* s) { return (s[0] - 'a') + 8 * (s[1] - '1'); }

// Squares (as text, blank separated) where the other king boxes in a king on an
// edge square; each entry is stored rotated by 180 degrees.
static const char* const edge_opposition_squares[][2] = {
    {"a1", "g6 h6 f7 f8"}, {"b1", "g6"}, {"c1", "f6"}, {"d1", "e6"}, {"e1", "d6"}, {"f1", "c6"},
    {"g1", "b6"},          {"h1", "a6 b6 c7 c8"}, {"a8", "f1 f2 g3 h3"}, {"b8", "g3"}, {"c8", "f3"},
    {"d8", "e3"},          {"e8", "d3"}, {"f8", "c3"}, {"g8", "b3"}, {"h8", "a3 b3 c1 c2"},
    {"a2", "f7"},          {"a3", "f6"}, {"a4", "f5"}, {"a5", "f4"}, {"a6", "f3"}, {"a7", "f2"},
    {"h2", "c7"},          {"h3", "c6"}, {"h4", "c5"}, {"h5", "c4"}, {"h6", "c3"}, {"h7", "c2"}};

static const char* const rook_trap_squares[4][3] = {
    {"a2", "a1 a2", "a1 b1 a2"},
    {"h2", "h1 h2", "g1 h1 h2"},
    {"a7", "a7 a8", "a7 a8 b8"},
    {"h7", "h7 h8", "h7 g8 h8"}};

// Takes each file letter together with the digit after it and skips the blanks, so "a1 b1 a2"
// gives squares 0, 1 and 8.
static u64 SquaresFromText(const char* s) {
  u64 set = 0;
  for (; *s; s++)
    if (*s >= 'a' && *s <= 'h') {
      set |= SquareBit(SquareFromText(s));
      s++;
    }
  return set;
}

void InitBitMasks() {
  for (i32 i = 0; i < 256; i++) case_fold[i] = u8(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);

  for (i32 f = 0; f < 8; f++) {
    not_file_mask[f] = ~0ULL;
    // All squares except those of file f.
    for (i32 r = 0; r < 8; r++) not_file_mask[f] &= ~BitAt(f, r);
  }

  for (i32 sq = 0; sq < 64; sq++) {
    const i32 f = FileOf(sq), r = RankOf(sq);
    adjacent_files[sq] = ranks_above[sq] = ranks_below[sq] = 0;
    file_squares_above[sq] = file_squares_below[sq] = 0;
    for (i32 rr = 0; rr < 8; rr++) {
      // Squares of the two neighbouring files on every rank, so the value depends only on the file
      // of sq.
      adjacent_files[sq] |= BitAt(f - 1, rr) | BitAt(f + 1, rr);
      for (i32 ff = 0; ff < 8; ff++) {
        if (rr > r) ranks_above[sq] |= BitAt(ff, rr);
        if (rr < r) ranks_below[sq] |= BitAt(ff, rr);
      }
      if (rr > r) file_squares_above[sq] |= BitAt(f, rr);
      if (rr < r) file_squares_below[sq] |= BitAt(f, rr);
    }
    // The three squares one rank ahead, straight and both diagonals, clipped at the board edges.
    three_above[sq] = BitAt(f - 1, r + 1) | BitAt(f, r + 1) | BitAt(f + 1, r + 1);
    three_below[sq] = BitAt(f - 1, r - 1) | BitAt(f, r - 1) | BitAt(f + 1, r - 1);
  }

  for (i32 i = 0; i < 65536; i++) popcount16[i] = u8(__builtin_popcount(u32(i)));
  for (i32 i = 0; i < 256; i++) {
    popcount8[i] = u8(__builtin_popcount(u32(i)));
    lsb8[i] = u8(i ? __builtin_ctz(u32(i)) : 8);
    msb8[i] = u8(i ? 31 - __builtin_clz(u32(i)) : 8);
  }

  dark_squares = light_squares = 0;
  for (i32 sq = 0; sq < 64; sq++) {
    if ((FileOf(sq) + RankOf(sq)) % 2 == 0)
      dark_squares |= SquareBit(sq);
    else
      light_squares |= SquareBit(sq);
  }

  // Rule of the square: a king outside the set cannot catch the pawn.
  std::memset(pawn_square_white, 0, sizeof pawn_square_white);
  std::memset(pawn_square_black, 0, sizeof pawn_square_black);
  for (i32 p = 8; p < 56; p++) {
    const i32 f = FileOf(p), r = RankOf(p);
    // A pawn on its starting rank needs 5 moves because of the double step: e2 reaches e8 in as
    // many moves as a pawn on e3.
    const i32 whiteMoves = r == 1 ? 5 : 7 - r;
    const i32 blackMoves = r == 6 ? 5 : r;
    const i32 whiteGoal = 56 + f, blackGoal = f;
    for (i32 s = 0; s < 64; s++) {
      const u64 bit = SquareBit(s);
      if (KingDistance(s, whiteGoal) <= whiteMoves) pawn_square_white[WHITE][p] |= bit;
      // With the defender to move its king gains a tempo, hence one more square of reach; e.g. a
      // white pawn on e2 with black to move gives every square within king distance 6 of e8.
      if (KingDistance(s, whiteGoal) <= whiteMoves + 1) pawn_square_white[BLACK][p] |= bit;
      if (KingDistance(s, blackGoal) <= blackMoves) pawn_square_black[BLACK][p] |= bit;
      if (KingDistance(s, blackGoal) <= blackMoves + 1) pawn_square_black[WHITE][p] |= bit;
    }
  }

  // Each of the 28 edge squares gets an entry below; every other square keeps an empty set.
  std::memset(edge_king_opposition, 0, sizeof edge_king_opposition);
  // The listed squares are already the rotated image: a king on b1 lists g6,
  // which a reader finds as bit 63 - b3 for the other king on b3.
  for (const auto& entry : edge_opposition_squares)
    edge_king_opposition[SquareFromText(entry[0])] = SquaresFromText(entry[1]);

  // The groups follow the corners a1, h1, a8 and h8 in that order.
  for (i32 g = 0; g < 4; g++)
    for (i32 i = 0; i < 3; i++) rook_trap_masks[g][i] = SquaresFromText(rook_trap_squares[g][i]);
}

// Positions (0..7) a slider on position p of a line attacks, given the line's occupancy.
static u32 LineAttackPositions(u32 occupancy, i32 p) {
  // Each side includes its first occupied position and stops after it.
  u32 set = 0;
  for (i32 q = p + 1; q < 8; q++) {
    set |= 1u << q;
    if (occupancy & (1u << q)) break;
  }
  for (i32 q = p - 1; q >= 0; q--) {
    set |= 1u << q;
    if (occupancy & (1u << q)) break;
  }
  return set;
}

// Numbers each pair (position, attacked positions) in order of first appearance.
static void BuildLinePatternIndex(i32 patternPosition[LINE_PATTERNS], u32 patternSet[LINE_PATTERNS]) {
  i32 count = 0;
  for (u32 occ = 0; occ < 256; occ++)
    for (i32 p = 0; p < 8; p++) {
      const u32 set = LineAttackPositions(occ, p);
      i32 n = 0;
      while (n < count && !(patternPosition[n] == p && patternSet[n] == set)) n++;
      if (n == count) {
        patternPosition[n] = p;
        patternSet[n] = set;
        count++;
      }
      line_pattern_index[occ][p] = u8(n);
    }
}

void InitAttackTables() {
  static const i32 knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  static const i32 rayFileRank[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

  for (i32 sq = 0; sq < 64; sq++) {
    const i32 f = FileOf(sq), r = RankOf(sq);
    knight_attacks[sq] = king_attacks[sq] = 0;
    for (const auto& s : knightSteps) knight_attacks[sq] |= BitAt(f + s[0], r + s[1]);
    for (i32 df = -1; df <= 1; df++)
      for (i32 dr = -1; dr <= 1; dr++)
        if (df || dr) king_attacks[sq] |= BitAt(f + df, r + dr);
    // White pawns capture toward higher ranks and black toward lower ones; BitAt drops squares
    // past the a- and h-files.
    pawn_attacks[WHITE][sq] = BitAt(f - 1, r + 1) | BitAt(f + 1, r + 1);
    pawn_attacks[BLACK][sq] = BitAt(f - 1, r - 1) | BitAt(f + 1, r - 1);
    passed_pawn_mask[WHITE][sq] = passed_pawn_mask[BLACK][sq] = 0;
    for (i32 df = -1; df <= 1; df++)
      for (i32 rr = 0; rr < 8; rr++) {
        // Own and neighbouring files, on all ranks strictly ahead of the pawn.
        if (rr > r) passed_pawn_mask[WHITE][sq] |= BitAt(f + df, rr);
        if (rr < r) passed_pawn_mask[BLACK][sq] |= BitAt(f + df, rr);
      }

    bishop_rays[sq] = rook_rays[sq] = 0;
    for (i32 d = 0; d < 8; d++) {
      u64 ray = 0;
      for (i32 ff = f + rayFileRank[d][0], rr = r + rayFileRank[d][1]; OnBoard(ff, rr);
           ff += rayFileRank[d][0], rr += rayFileRank[d][1])
        ray |= BitAt(ff, rr);
      ray_table[d][sq] = ray;
      // Steps that change both file and rank are diagonal and go to bishop_rays; the rest go to
      // rook_rays.
      if (rayFileRank[d][0] && rayFileRank[d][1])
        bishop_rays[sq] |= ray;
      else
        rook_rays[sq] |= ray;
    }
  }

  // between_table and direction_table follow the rays: b lies on the ray of
  // step d from a exactly when the step -d leads from b toward a.
  std::memset(between_table, 0, sizeof between_table);
  std::memset(direction_table, 0, sizeof direction_table);
  for (i32 a = 0; a < 64; a++)
    for (i32 d = 0; d < 8; d++) {
      u64 passed = SquareBit(a);
      const i32 df = rayFileRank[d][0], dr = rayFileRank[d][1];
      for (i32 ff = FileOf(a) + df, rr = RankOf(a) + dr; OnBoard(ff, rr); ff += df, rr += dr) {
        const i32 b = rr * 8 + ff;
        // passed holds a and the squares already stepped over, hence a plus those strictly
        // between; e.g. a = a1 along +9 gives between_table[a1][c3] = a1 | b2 and
        // direction_table[a1][c3] = -9.
        between_table[a][b] = passed;
        direction_table[a][b] = i8(-ray_steps[d]);
        passed |= SquareBit(b);
      }
    }

  i32 patternPosition[LINE_PATTERNS];
  u32 patternSet[LINE_PATTERNS];
  BuildLinePatternIndex(patternPosition, patternSet);

  // Square of position p on each line, -1 when the position is off the board.
  auto rankSquare = [](i32 line, i32 p) { return line * 8 + p; };
  auto fileSquare = [](i32 line, i32 p) { return p * 8 + line; };
  // The diagonal line f + r uses the rank as position, so the file is line - p; the anti-diagonal
  // line f - r + 7 gives the file line - 7 + p.
  auto diagSquare = [](i32 line, i32 p) { return OnBoard(line - p, p) ? p * 8 + line - p : -1; };
  auto antidiagSquare = [](i32 line, i32 p) { return OnBoard(line - 7 + p, p) ? p * 8 + line - 7 + p : -1; };
  auto lineSet = [](u32 positions, i32 line, auto squareOf) {
    u64 set = 0;
    for (i32 p = 0; p < 8; p++)
      if (positions & (1u << p)) {
        const i32 sq = squareOf(line, p);
        // LineAttackPositions knows nothing of line length, so on a short diagonal it can run into
        // positions off the board; those are dropped here.
        if (sq >= 0) set |= SquareBit(sq);
      }
    return set;
  };
  for (i32 n = 0; n < LINE_PATTERNS; n++) {
    for (i32 line = 0; line < 8; line++) {
      rank_attacks[n][line] = lineSet(patternSet[n], line, rankSquare);
      file_attacks[n][line] = lineSet(patternSet[n], line, fileSquare);
    }
    for (i32 line = 0; line < 16; line++) {
      // f + r and f - r + 7 top out at 14, so index 15 is never a line and stays empty.
      diag_attacks[n][line] = line < 15 ? lineSet(patternSet[n], line, diagSquare) : 0;
      antidiag_attacks[n][line] = line < 15 ? lineSet(patternSet[n], line, antidiagSquare) : 0;
    }
  }
}
