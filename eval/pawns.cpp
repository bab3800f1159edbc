#include "eval/pawns.h"

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/eval_info.h"
#include "eval/weights.h"

PawnHashEntry* pawn_hash = nullptr;

// Defect value of a wing by shelter codes (inner + 8 * middle + 64 * outer).
// Rows: outer code, then middle code; eight inner codes per row.
const i32 shelter_code_table[512] = {
    0, 1, 1, 3, 1, 2, 2, 4,      0, 1, 2, 4, 1, 2, 3, 5,      2, 3, 3, 5, 3, 4, 4, 6,      5, 6, 6, 10, 6, 7, 7, 11,
    1, 4, 2, 6, 2, 3, 3, 5,      1, 2, 3, 5, 2, 3, 4, 6,      3, 4, 4, 6, 4, 5, 5, 7,      6, 7, 7, 11, 7, 8, 8, 12,
    0, 1, 1, 3, 1, 2, 3, 5,      1, 3, 3, 5, 2, 4, 4, 6,      3, 4, 4, 6, 4, 5, 5, 7,      6, 7, 7, 11, 7, 8, 8, 12,
    1, 2, 3, 5, 2, 3, 4, 6,      2, 4, 4, 6, 3, 5, 5, 7,      4, 5, 5, 7, 5, 6, 6, 8,      7, 8, 8, 12, 8, 9, 9, 13,
    2, 3, 3, 5, 3, 4, 4, 6,      3, 4, 4, 6, 4, 5, 5, 7,      4, 5, 5, 7, 5, 6, 6, 8,      7, 8, 8, 12, 8, 9, 9, 13,
    3, 4, 4, 6, 4, 5, 5, 7,      4, 5, 5, 7, 5, 6, 6, 8,      5, 6, 6, 8, 6, 7, 7, 9,      8, 9, 9, 13, 9, 10, 10, 14,
    5, 6, 6, 10, 6, 7, 7, 11,    6, 7, 7, 11, 7, 8, 8, 12,    7, 8, 8, 12, 8, 9, 9, 13,    12, 13, 13, 13, 13, 14, 14, 14,
    6, 7, 7, 11, 7, 8, 8, 12,    7, 8, 8, 12, 8, 9, 9, 13,    8, 9, 9, 13, 9, 10, 10, 14,  13, 14, 14, 14, 14, 15, 15, 15,
    2, 3, 2, 5, 2, 3, 3, 5,      1, 2, 3, 5, 2, 3, 4, 6,      3, 4, 4, 6, 4, 5, 5, 7,      6, 7, 7, 11, 7, 8, 8, 12,
    2, 3, 3, 5, 1, 5, 6, 5,      2, 3, 4, 6, 3, 7, 7, 9,      4, 5, 5, 7, 7, 6, 6, 12,     7, 8, 8, 12, 7, 9, 8, 10,
    1, 2, 3, 5, 2, 3, 4, 6,      2, 4, 4, 6, 3, 5, 5, 7,      3, 5, 5, 7, 5, 6, 6, 8,      9, 8, 9, 10, 8, 9, 9, 12,
    2, 3, 7, 5, 0, 3, 3, 4,      3, 5, 5, 7, 1, 7, 4, 7,      5, 6, 6, 8, 5, 7, 7, 9,      8, 9, 9, 13, 5, 10, 5, 10,
    3, 4, 4, 4, 4, 5, 5, 7,      4, 5, 5, 7, 5, 6, 6, 8,      5, 6, 6, 8, 6, 7, 7, 9,      8, 9, 9, 13, 9, 10, 10, 14,
    4, 5, 5, 7, 4, 6, 8, 3,      5, 6, 6, 8, 3, 7, 7, 7,      6, 7, 7, 9, 7, 8, 8, 10,     9, 10, 10, 14, 10, 11, 12, 15,
    5, 7, 7, 11, 7, 8, 8, 12,    9, 8, 8, 13, 8, 9, 9, 13,    7, 9, 9, 13, 9, 10, 10, 14,  13, 14, 14, 14, 14, 15, 15, 15,
    8, 8, 8, 12, 4, 4, 6, 6,     9, 9, 9, 13, 2, 6, 10, 10,   9, 10, 10, 14, 6, 9, 7, 14,  14, 15, 15, 15, 8, 10, 14, 14,
};

namespace {

constexpr u64 FILE_A = 0x0101010101010101ull;
constexpr u64 FILE_H = FILE_A << 7;

inline u64 FileMask(i32 f) { return FILE_A << f; }
inline u64 RankMask(i32 r) { return u64(0xFF) << (8 * r); }

// Squares of the files set in an 8-bit file mask.
inline u64 FilesOf(u8 files) { return u64(files) * FILE_A; }

// Squares attacked by the pawns of a colour. The edge files are masked before
// the diagonal shifts so that no attack wraps to the other side of the board.
inline u64 PawnAttackSet(i32 colour, u64 pawns) {
  if (colour == WHITE) return ((pawns & ~FILE_A) << 7) | ((pawns & ~FILE_H) << 9);
  return ((pawns & ~FILE_A) >> 9) | ((pawns & ~FILE_H) >> 7);
}

inline i32 LowestFile(u8 files) { return lsb8[files]; }
inline i32 HighestFile(u8 files) { return msb8[files]; }

// The colour's own rank of a square, 1 for its first rank.
inline i32 OwnRank(i32 colour, i32 sq) { return colour == WHITE ? RankOf(sq) + 1 : 8 - RankOf(sq); }

// Squares of the rank of sq and the ranks ahead of it, from the colour's view.
inline u64 RankAndAhead(i32 colour, i32 sq) { return colour == WHITE ? ~ranks_below[sq] : ~ranks_above[sq]; }
// Squares of the rank of sq and the ranks behind it.
inline u64 RankAndBehind(i32 colour, i32 sq) { return colour == WHITE ? ~ranks_above[sq] : ~ranks_below[sq]; }

// Does a breakthrough pawn on sq have a helper beside it toward file sideFile
// (one file away from sq), with no enemy pawn on that file or the next one out
// at sq's rank or ahead?
bool BreakthroughSide(i32 colour, i32 sq, i32 sideFile, u64 own, u64 enemy) {
  if (sideFile < 0 || sideFile > 7) return false;
  i32 helperRank = RankOf(sq) + (colour == WHITE ? -1 : 1);
  if (!(own & SquareBit(helperRank * 8 + sideFile))) return false;
  u64 zone = RankAndAhead(colour, sq);
  if (enemy & FileMask(sideFile) & zone) return false;
  i32 outerFile = sideFile + (sideFile > FileOf(sq) ? 1 : -1);
  if (outerFile >= 0 && outerFile <= 7 && (enemy & FileMask(outerFile) & zone)) return false;
  return true;
}

// Terms of one colour's pawns, accumulated in the pawn owner's favour.
void ScorePawns(i32 colour, PawnHashEntry* entry, i64* opening, i64* endgame) {
  const i32 enemyColour = ChangeSide(colour);
  const u64 own = thread_board.PieceBB[PAWN][colour];
  const u64 enemy = thread_board.PieceBB[PAWN][enemyColour];
  const u64 all = own | enemy;
  const u64 enemyAttacks = PawnAttackSet(enemyColour, enemy);

  u64 pawns = own;
  while (pawns) {
    const i32 sq = PopLowestBit(&pawns);
    const i32 f = FileOf(sq);
    const i32 rank = OwnRank(colour, sq);
    const u64 ahead = colour == WHITE ? file_squares_above[sq] : file_squares_below[sq];
    const u64 behind = colour == WHITE ? file_squares_below[sq] : file_squares_above[sq];
    const u64 attacks = pawn_attacks[colour][sq];
    const u64 defenders = pawn_attacks[enemyColour][sq] & own;
    const u64 attackers = attacks & enemy;
    const u64 support = adjacent_files[sq] & RankAndBehind(colour, sq) & own;
    const bool open = !(ahead & all);

    entry->PawnFiles[colour] |= u8(1 << f);

    // Chain: a neighbour on the same rank or a defender.
    if ((adjacent_files[sq] & RankMask(RankOf(sq)) & own) || defenders) {
      i32 bonus = chained_pawn_table[colour == BLACK ? sq : 63 - sq];
      *opening += bonus;
      *endgame += bonus;
    }

    if (behind & own) {
      *opening -= eval_weights.doubled_pawn_opening[f];
      *endgame -= eval_weights.doubled_pawn_endgame[f];
    }

    if (!(adjacent_files[sq] & own)) {
      *endgame -= eval_weights.isolated_pawn_endgame[f];
      if (open) {
        *opening -= eval_weights.isolated_open_pawn_opening[f];
        entry->WeakPawnFiles[colour] |= u8(1 << f);
      } else {
        *opening -= eval_weights.isolated_pawn_opening[f];
      }
    } else if (!support) {
      // No neighbour level with it or behind: backward, unless it can still
      // catch up with its neighbours, in which case only a pawn tied to an
      // enemy pawn it attacks counts as backward.
      const i32 step = colour == WHITE ? 8 : -8;
      bool backward = true;
      if (rank >= 2 && rank <= 7) {
        const u64 front = SquareBit(sq + step);
        if ((attacks & own) && !(front & all) && !(front & enemyAttacks)) {
          backward = attackers != 0;
        } else if (!(attacks & own) && rank == 2) {
          const u64 fourthRank = RankMask(colour == WHITE ? 3 : 4);
          const u64 twoAhead = front | SquareBit(sq + 2 * step);
          if ((adjacent_files[sq] & fourthRank & own) && !(twoAhead & all) && !(twoAhead & enemyAttacks))
            backward = attackers != 0;
        }
      }
      if (backward) {
        *endgame -= eval_weights.backward_pawn_endgame[f];
        if (open) {
          *opening -= eval_weights.backward_open_pawn_opening[f];
          entry->WeakPawnFiles[colour] |= u8(1 << f);
        } else {
          *opening -= eval_weights.backward_pawn_opening[f];
        }
      }
    }

    if (open) {
      const u64 frontSpan = passed_pawn_mask[colour][sq];
      if (!(frontSpan & enemy)) {
        entry->PassedVector[colour] |= u8(1 << f);
      } else if (PopCount(support) >= PopCount(frontSpan & adjacent_files[sq] & enemy) &&
                 PopCount(defenders) >= PopCount(attackers)) {
        const i64 k = eval_weights.passer_rank_factor[rank - 1];
        *opening += eval_weights.candidate_passer_opening_base +
                    ((i64(eval_weights.candidate_passer_opening_top) - eval_weights.candidate_passer_opening_base) * k + 128) / 256;
        *endgame += eval_weights.candidate_passer_endgame_base +
                    ((i64(eval_weights.candidate_passer_endgame_top) - eval_weights.candidate_passer_endgame_base) * k + 128) / 256;
      }
    }

    // Breakthrough: a blocked pawn on the sixth or seventh rank with a helper
    // that can force its way through beside it.
    if (rank == 6 || rank == 7) {
      const i32 blocker = sq + (colour == WHITE ? 8 : -8);
      if ((enemy & SquareBit(blocker)) && !(passed_pawn_mask[enemyColour][blocker] & enemy & ~SquareBit(blocker))) {
        if (BreakthroughSide(colour, sq, f + 1, own, enemy) || BreakthroughSide(colour, sq, f - 1, own, enemy))
          *endgame += eval_weights.pawn_breakthrough[rank - 6];
      }
    }
  }
}

// Adds the storm of enemy pawns against one wing to its defect value.
u8 StormAdjust(i32 colour, u8 defects, u64 wingFiles, u64 shelterFiles) {
  const i32 enemyColour = ChangeSide(colour);
  const u64 own = thread_board.PieceBB[PAWN][colour] & shelterFiles;
  u64 stormers = thread_board.PieceBB[PAWN][enemyColour] & wingFiles;
  while (stormers) {
    const i32 sq = PopLowestBit(&stormers);
    const i32 rank = OwnRank(enemyColour, sq);
    if (rank < 4 || rank > 7) continue;
    const i32 front = sq + (enemyColour == WHITE ? 8 : -8);
    i32 weight;
    if (pawn_attacks[enemyColour][sq] & own)
      weight = eval_weights.storm_lever_pawn[rank];
    else if (own & SquareBit(front))
      weight = eval_weights.storm_blocked_pawn[rank];
    else
      weight = eval_weights.storm_free_pawn[rank];
    defects = u8(defects + u8(weight));
  }
  return defects;
}

// Defect value of the wing whose shelter pawns start on outer, middle, inner.
u8 WingDefects(i32 colour, i32 inner, i32 middle, i32 outer) {
  i32 index = ClassifyShelterPawn(colour, inner) + 8 * ClassifyShelterPawn(colour, middle) +
              64 * ClassifyShelterPawn(colour, outer);
  return u8(shelter_code_table[index] & 0xFF);
}

}  // namespace

i32 ClassifyShelterPawn(i32 colour, i32 square) {
  const u64 own = thread_board.PieceBB[PAWN][colour];
  const u64 enemy = thread_board.PieceBB[PAWN][ChangeSide(colour)];
  const i32 step = colour == WHITE ? 8 : -8;
  i32 code;
  if (own & SquareBit(square))
    code = 0;
  else if (own & SquareBit(square + step))
    code = 1;
  else if (own & SquareBit(square + 2 * step))
    code = 2;
  else
    code = 3;
  if (!(enemy & FileMask(FileOf(square)))) code += 4;
  return code;
}

void ComputePawnStructure(PawnHashEntry* entry) {
  *entry = PawnHashEntry{};
  i64 opening[2] = {0, 0}, endgame[2] = {0, 0};

  ScorePawns(BLACK, entry, &opening[BLACK], &endgame[BLACK]);
  ScorePawns(WHITE, entry, &opening[WHITE], &endgame[WHITE]);

  i64 op = opening[BLACK] - opening[WHITE];
  i64 eg = endgame[BLACK] - endgame[WHITE];

  const u8 bf = entry->PawnFiles[BLACK], wf = entry->PawnFiles[WHITE];
  eg += i64(eval_weights.pawn_span_bonus) * ((HighestFile(bf) - LowestFile(bf)) - (HighestFile(wf) - LowestFile(wf)));

  // Shelter defect values: squares f2 g2 h2 / c2 b2 a2 and f7 g7 h7 / c7 b7 a7.
  entry->white_defects_k = WingDefects(WHITE, 13, 14, 15);
  entry->white_defects_q = WingDefects(WHITE, 10, 9, 8);
  entry->black_defects_k = WingDefects(BLACK, 53, 54, 55);
  entry->black_defects_q = WingDefects(BLACK, 50, 49, 48);

  const u64 queenWing = FileMask(0) | FileMask(1) | FileMask(2) | FileMask(3);
  const u64 kingWing = ~queenWing;
  const u64 queenShelter = FileMask(0) | FileMask(1) | FileMask(2);
  const u64 kingShelter = FileMask(5) | FileMask(6) | FileMask(7);
  entry->white_defects_q = StormAdjust(WHITE, entry->white_defects_q, queenWing, queenShelter);
  entry->white_defects_k = StormAdjust(WHITE, entry->white_defects_k, kingWing, kingShelter);
  entry->black_defects_q = StormAdjust(BLACK, entry->black_defects_q, queenWing, queenShelter);
  entry->black_defects_k = StormAdjust(BLACK, entry->black_defects_k, kingWing, kingShelter);

  entry->Key = thread_board.PawnKey;
  entry->OpeningScore = i16(op);
  entry->EndgameScore = i16(eg);
}

void EvaluatePawnStructure(i32* opening, i32* endgame) {
  PawnHashEntry* current = &thread_eval_info.pawn_entry;
  const u64 key = thread_board.PawnKey;

  if (pawn_hash_entries == 0 || pawn_hash == nullptr) {
    ComputePawnStructure(current);
  } else if (current->Key != key) {
    PawnHashEntry* slot = &pawn_hash[PawnHashIndex(key)];
    if (slot->Key == key) {
      *current = *slot;
    } else {
      ComputePawnStructure(current);
      *slot = *current;
    }
  }

  *opening += current->OpeningScore;
  *endgame += current->EndgameScore;

  for (i32 c = WHITE; c <= BLACK; ++c)
    thread_eval_info.passed_pawns[c] = thread_board.PieceBB[PAWN][c] & FilesOf(current->PassedVector[c]);
}
