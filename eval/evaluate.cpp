// The full static evaluation: material step, phases, pawn structure, shelters,
// piece and king terms, the phase blend, endgame scaling and the tempo.
// Everything inside is summed from BLACK's view; the result is turned to the
// side to move's view at the end.
#include "eval/evaluate.h"

#include <cstddef>
#include <cstring>

#include "board/bitboards.h"
#include "board/board.h"
#include "eval/material_table.h"
#include "eval/king_attack.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval/shelter.h"
#include "eval/weights.h"

EvalInfo thread_eval_info;
i32 root_side;
i32 lazy_eval_lower;
i32 lazy_eval_upper;

i32 ScaleScore(i32 score, i32 factor) {
  thread_eval_info.scale_trace = thread_eval_info.scale_trace * factor / 256;
  return score * factor / 256;
}

static inline i32 PhaseUnits(i32 colour) {
  return thread_board.MinorCount[colour] + 2 * thread_board.HeavyUnits[colour];
}

static inline i32 MaxZero(i32 x) { return x > 0 ? x : 0; }

void ComputeGamePhase() {
  i32 uW = PhaseUnits(WHITE), uB = PhaseUnits(BLACK);
  thread_eval_info.white_phase = (MaxZero(12 - uW) * 256 + 6) / 12;
  thread_eval_info.black_phase = (MaxZero(12 - uB) * 256 + 6) / 12;
  thread_eval_info.current_phase = (MaxZero(24 - uW - uB) * 256 + 12) / 24;
}

// ENDING(colour) from the thresholds: the enemy has at most eval_weights.ending_units units,
// or no queen and at most eval_weights.ending_units_without_queen units.
static void SetEndingFlagsFromThresholds() {
  for (i32 c = WHITE; c <= BLACK; c++) {
    i32 e = ChangeSide(c);
    i32 units = thread_board.PieceMaterial[e];
    bool queen = thread_board.PieceBB[QUEEN][e] != 0;
    thread_eval_info.ending[c] = !(units > eval_weights.ending_units && (queen || units > eval_weights.ending_units_without_queen));
  }
}

static void LoadPhasesFromEntry(const MaterialEntry& entry) {
  thread_eval_info.current_phase = entry.CurrentPhase;
  thread_eval_info.black_phase = entry.BlackPhase;
  thread_eval_info.white_phase = entry.WhitePhase;
  thread_eval_info.ending[WHITE] = entry.FlagsWhite & 2;
  thread_eval_info.ending[BLACK] = entry.FlagsBlack & 2;
}

void LoadMaterialInfo() {
  if (thread_board.MaterialIndex != MATERIAL_INDEX_NONE) {
    LoadPhasesFromEntry(material_table[thread_board.MaterialIndex]);
  } else {
    ComputeGamePhase();
    SetEndingFlagsFromThresholds();
  }
}

// Lowest / highest file of a file mask, 8 for an empty mask.
static inline i32 LowFile(u32 mask) { return mask ? __builtin_ctz(mask) : 8; }
static inline i32 HighFile(u32 mask) { return mask ? 31 - __builtin_clz(mask) : 8; }

// Pawn endings: a king standing between the enemy king and all the enemy's pawns.
static void PawnEndingKingCutoff() {
  EvalInfo& ei = thread_eval_info;
  i32 wk = FileOf(thread_board.KingSq[WHITE]);
  i32 bk = FileOf(thread_board.KingSq[BLACK]);
  i32 s = thread_board.SideToMove == BLACK ? 1 : 0;
  u32 pw = ei.pawn_entry.PawnFiles[WHITE];
  u32 pb = ei.pawn_entry.PawnFiles[BLACK];
  if (pb != 0 && ((bk < wk - s && wk < LowFile(pb) && wk < HighFile(pw)) ||
                  (bk > wk + s && wk > HighFile(pb) && wk > LowFile(pw))))
    ei.score -= eval_weights.pawn_ending_king_cutoff;
  if (pw != 0 && ((bk > wk - s + 1 && bk < LowFile(pw) && bk < HighFile(pb)) ||
                  (bk < wk + s - 1 && bk > HighFile(pw) && bk > LowFile(pb))))
    ei.score += eval_weights.pawn_ending_king_cutoff;
}

// Opening and endgame values blended by the phases; each colour's own terms by its own phase.
static i32 BlendPhases(i32 loose) {
  const EvalInfo& ei = thread_eval_info;
  i32 s = ei.score + loose;
  i32 cp = ei.current_phase, bp = ei.black_phase, wp = ei.white_phase;
  return ((256 - cp) * (ei.opening_score + s) + cp * (ei.endgame_score + s)) / 256 +
         (bp * ei.side_endgame[BLACK] + (256 - bp) * ei.side_opening[BLACK]) / 256 -
         (wp * ei.side_endgame[WHITE] + (256 - wp) * ei.side_opening[WHITE]) / 256;
}

static inline bool Occupied(i32 sq) { return thread_board.PieceOn[sq] != PIECE_NONE; }
static inline bool PawnOf(i32 colour, i32 sq) {
  return (thread_board.PieceBB[PAWN][colour] & SquareBit(sq)) != 0;
}

// Centre pawns that cannot advance because their square ahead is taken.
static i32 CentrePawnsBlocked(i32 v) {
  constexpr i32 D2 = 11, E2 = 12, D3 = 19, E3 = 20, D7 = 51, E7 = 52, D6 = 43, E6 = 44;
  if (PawnOf(WHITE, E2) && Occupied(E3)) v += eval_weights.centre_pawn_blocked;
  if (PawnOf(WHITE, D2) && Occupied(D3)) v += eval_weights.centre_pawn_blocked;
  if (PawnOf(BLACK, E7) && Occupied(E6)) v -= eval_weights.centre_pawn_blocked;
  if (PawnOf(BLACK, D7) && Occupied(D6)) v -= eval_weights.centre_pawn_blocked;
  return v;
}

void Evaluate(i32* scoreIo, i32 bound) {
  (void)bound;
  EvalInfo& ei = thread_eval_info;
  std::memset(&ei.score, 0, offsetof(EvalInfo, scale_trace) + sizeof(ei.scale_trace) - offsetof(EvalInfo, score));
  ei.scale_trace = SCALE_TRACE_START;
  ei.swap_side_valid = 1;
  ei.cacheable = 1;

  const i32 uW = thread_board.PieceMaterial[WHITE];
  const i32 uB = thread_board.PieceMaterial[BLACK];

  // Material step.
  if (uW >= eval_weights.ending_units && uB >= eval_weights.ending_units) {
    if (thread_board.MaterialIndex != MATERIAL_INDEX_NONE) {
      const MaterialEntry& entry = material_table[thread_board.MaterialIndex];
      ei.material_score = thread_board.Material[BLACK] - thread_board.Material[WHITE] + entry.Value;
      LoadPhasesFromEntry(entry);
    } else {
      ei.material_score = EvaluateMaterial();
      ComputeGamePhase();
      SetEndingFlagsFromThresholds();
    }
    ei.score = ei.material_score;
    ei.all_pawns = thread_board.PieceBB[PAWN][WHITE] | thread_board.PieceBB[PAWN][BLACK];
    ei.no_win[WHITE] = ei.no_win[BLACK] = 0;
  } else {
    ei.material_score = thread_board.Material[BLACK] - thread_board.Material[WHITE];
    i32 done = 0;
    ei.score = EvaluateEnding(scoreIo, INFINITE_SCORE, &done);
    if (done) return;
  }

  // Pawn structure.
  ei.opening_score = thread_board.PstOpeningSum;
  ei.endgame_score = thread_board.PstEndgameSum;
  EvaluatePawnStructure(&ei.opening_score, &ei.endgame_score);
  ei.threatened[WHITE] |= ei.passed_pawns[WHITE];
  ei.threatened[BLACK] |= ei.passed_pawns[BLACK];

  // Endgame material adjustments.
  if (ei.ending[WHITE] || ei.ending[BLACK]) {
    if (uW == 5 && uB == 6 && thread_board.PieceBB[KNIGHT][BLACK]) {
      ei.score -= eval_weights.rook_vs_minors_passer_bonus[PopCount(ei.pawn_entry.PassedVector[WHITE])];
    } else if (uW == 6 && uB == 5 && thread_board.PieceBB[KNIGHT][WHITE]) {
      ei.score += eval_weights.rook_vs_minors_passer_bonus[PopCount(ei.pawn_entry.PassedVector[BLACK])];
    } else if (uW == 0 && uB == 0) {
      ei.swap_side_valid = 0;
      PawnEndingKingCutoff();
    }
  }

  // Passed pawns; a pawn each with a small endgame estimate is a draw.
  if (ei.pawn_entry.PassedVector[BLACK] || ei.pawn_entry.PassedVector[WHITE])
    ei.score = EvaluatePassedPawns(ei.score, ei.side_opening, ei.side_endgame);
  if (thread_board.Material[WHITE] == 100 && thread_board.Material[BLACK] == 100) {
    i32 estimate = ei.score + ei.endgame_score + ei.side_endgame[BLACK] - ei.side_endgame[WHITE];
    if (estimate > -100 && estimate < 100) {
      *scoreIo = 0;
      return;
    }
  }

  // King shelters: a poor shelter becomes an opening term of the enemy.
  if (!ei.ending[BLACK])
    ei.side_opening[WHITE] -= EvaluateKingShelterBlack();
  else
    ei.shelter_penalty[BLACK] = 0;
  if (!ei.ending[WHITE])
    ei.side_opening[BLACK] -= EvaluateKingShelterWhite();
  else
    ei.shelter_penalty[WHITE] = 0;

  SetupKingZones();

  i32 v;
  if (uW == 0 && uB == 0) {
    v = BlendPhases(0);
    if (ei.no_win[BLACK] && v > 0)
      v = 0;
    else if (ei.no_win[WHITE] && v < 0)
      v = 0;
  } else {
    i32 loose = EvaluatePieces();
    EvaluateKingDanger();
    v = BlendPhases(loose);
    v = EvaluateQueenChecks(v);
    if (uW > eval_weights.ending_units_without_queen && uB > eval_weights.ending_units_without_queen)
      v = CentrePawnsBlocked(v);
    else if (v != 0)
      v = ScaleEndgame(v);
  }

  // Tempo: the side to move's attack tempo plus 9 .. 5 by phase.
  i32 side = thread_board.SideToMove;
  i32 t = ei.attack_tempo[side] + 8 - ((ei.current_phase - 1) >> 6);
  if (side == BLACK) {
    ei.score = v + t;
    ei.swap_side_base += 2 * t;
    *scoreIo = v + t;
  } else {
    ei.score = v - t;
    ei.swap_side_base = 2 * t - ei.swap_side_base;
    *scoreIo = t - v;
  }
}
