// PGN moves: a Standard Algebraic Notation token resolved against the legal
// moves, and the evaluation statistics of the positions after a capture.
#include <cstdio>
#include <cstdlib>

#include "base/file_open.h"
#include "board/bitboards.h"
#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "tools/pgn.h"

namespace {

// What a token asks of the move; -1 (or PIECE_NONE) leaves a part free.
struct SanTarget {
  bool capture;
  i32 piece, promotion;
  i32 fromFile, fromRank, toFile, toRank;
};

i32 PieceOfLetter(char c) {
  switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return PIECE_NONE;
  }
}

bool IsFileChar(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankChar(char c) { return c >= '1' && c <= '8'; }

// Takes a token apart; at most SAN_TOKEN_MAX + 1 of its characters are read.
SanTarget ParseSanToken(const char* token) {
  SanTarget t{false, PIECE_NONE, PIECE_NONE, -1, -1, -1, -1};
  // The token without its capture and promotion marks.
  char s[SAN_TOKEN_MAX + 2];
  char* w = s;
  for (i32 i = 0; i < SAN_TOKEN_MAX + 1 && token[i] != 0; i++) {
    const char c = token[i];
    if (c == ':' || c == 'x') t.capture = true;
    if (c != ':' && c != 'x' && c != '=') *w++ = c;
  }
  *w = 0;
  if ((s[0] == 'O' || s[0] == '0') && s[1] == '-' && (s[2] == 'O' || s[2] == '0')) {
    const i32 rank = thread_board.SideToMove == WHITE ? 0 : 7;
    t.fromFile = 4;
    t.toFile = s[3] == '-' ? 2 : 6;
    t.fromRank = t.toRank = rank;
    return t;
  }
  const char* p = s;
  t.piece = PieceOfLetter(*p);
  if (t.piece != PIECE_NONE)
    p++;
  else
    t.piece = PAWN;
  i32 f1 = -1, r1 = -1, f2 = -1, r2 = -1;
  if (IsFileChar(*p)) f1 = *p++ - 'a';
  if (IsRankChar(*p)) r1 = *p++ - '1';
  if (IsFileChar(*p)) f2 = *p++ - 'a';
  if (IsRankChar(*p)) r2 = *p++ - '1';
  if (f2 >= 0 || r2 >= 0) {
    t.fromFile = f1, t.fromRank = r1, t.toFile = f2, t.toRank = r2;
  } else {
    t.toFile = f1, t.toRank = r1;
  }
  t.promotion = PieceOfLetter(*p);
  return t;
}

bool IsEnPassant(u32 m) {
  return MovePiece(m) == PAWN && FileOf(MoveFrom(m)) != FileOf(MoveTo(m)) && MoveCaptured(m) == PIECE_NONE;
}

bool Matches(const SanTarget& t, u32 m) {
  const i32 from = MoveFrom(m), to = MoveTo(m);
  if (t.fromFile >= 0 && FileOf(from) != t.fromFile) return false;
  if (t.fromRank >= 0 && RankOf(from) != t.fromRank) return false;
  if (t.toFile >= 0 && FileOf(to) != t.toFile) return false;
  if (t.toRank >= 0 && RankOf(to) != t.toRank) return false;
  if (t.piece != PIECE_NONE && MovePiece(m) != t.piece) return false;
  if (t.promotion != PIECE_NONE && MovePromotion(m) != t.promotion) return false;
  if (t.capture && MoveCaptured(m) == PIECE_NONE && !IsEnPassant(m)) return false;
  return true;
}

// The legal moves that match, in generation order, from SCRATCH_LIST_START on;
// returns how many there are (move_count is left as found).
i32 ListMatches(const SanTarget& t, u32* last, const char* tokenForMessages) {
  const i32 saved = move_count;
  GenerateLegalMoves(SCRATCH_LIST_START);
  i32 matches = 0;
  *last = 0;
  for (i32 i = SCRATCH_LIST_START; i < move_count; i++) {
    const u32 m = move_list[i].move;
    if (!Matches(t, m)) continue;
    if (matches > 0 && tokenForMessages != nullptr) {
      std::printf("\nAmbigous move: %s...\n", tokenForMessages);
      pgn_error = 1;
    }
    matches++;
    *last = m;
  }
  move_count = saved;
  return matches;
}

bool IsCaptureOrPromotion(u32 m) { return MoveCaptured(m) != PIECE_NONE || MovePromotion(m) != PIECE_NONE || IsEnPassant(m); }

// Outcome of the game for the side to move: 1 won, 2 lost, 0 drawn.
i32 OutcomeForSideToMove() {
  if (pgn_result == PGN_RESULT_DRAW) return 0;
  const i32 winner = pgn_result == PGN_RESULT_WHITE ? WHITE : BLACK;
  return thread_board.SideToMove == winner ? 1 : 2;
}

// Men of one colour for the statistics row: pawns, bishops on dark and on
// light squares, knights, rooks, queens.
void CountMen(i32 colour, i32 out[6]) {
  const auto& bb = thread_board.PieceBB;
  out[0] = PopCount(bb[PAWN][colour]);
  out[1] = PopCount(bb[BISHOP][colour] & dark_squares);
  out[2] = PopCount(bb[BISHOP][colour] & light_squares);
  out[3] = PopCount(bb[KNIGHT][colour]);
  out[4] = PopCount(bb[ROOK][colour]);
  out[5] = PopCount(bb[QUEEN][colour]);
}

// A position after a capture or promotion whose next move is quiet: scored
// statically and, when the score is a usable one, written as a row (pgneval)
// or counted as a tuning hit.
void RecordPosition(u32 next) {
  if (pgn_result == PGN_RESULT_NONE || game_ply == 0) return;
  if (game_ply < PGN_STATS_FIRST_PLY || IsCaptureOrPromotion(next) ||
      !IsCaptureOrPromotion(game_history[game_ply - 1].Move))
    return;
  const i32 own = thread_board.SideToMove, opp = ChangeSide(own);
  i32 ownMen[6], oppMen[6];
  CountMen(own, ownMen);
  CountMen(opp, oppMen);
  EvalInfo& ei = thread_eval_info;
  ei.king_attack[WHITE] = ei.king_attack[BLACK] = 0;
  i32 score = -INFINITE_SCORE;
  Evaluate(&score, INFINITE_SCORE);
  const i32 material = own == WHITE ? -ei.material_score : ei.material_score;
  const i32 scaled = i32(i64(material) * ei.scale_trace / SCALE_TRACE_START);
  if (ei.no_win[WHITE] || ei.no_win[BLACK] || std::abs(score) > 30000 || (score == 0 && std::abs(scaled) >= 250))
    return;
  const i32 outcome = OutcomeForSideToMove();
  pgn_positions++;
  if ((outcome == 1 && score > 0) || (outcome == 2 && score < 0) || (outcome == 0 && score == 0)) pgn_hits++;
  if (pgn_tuning_pass) return;
  FILE* csv = OpenFile(PGN_STATS_FILE, "a");
  if (csv == nullptr) return;
  WritePositionText(0);
  LoadMaterialInfo();
  std::fprintf(csv, "%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%s;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d;%d\n",
               pgn_ply_count - game_ply, score, material, score - scaled, ei.scale_trace, outcome, ownMen[0],
               ownMen[1], ownMen[2], ownMen[3], ownMen[4], ownMen[5], oppMen[0], oppMen[1], oppMen[2], oppMen[3],
               oppMen[4], oppMen[5], position_text, ei.current_phase, ei.king_attack[own], ei.danger[own],
               ei.king_attackers[own], ei.shelter_penalty[own], ei.king_attack[opp], ei.danger[opp],
               ei.king_attackers[opp], ei.shelter_penalty[opp], 0, own == BLACK ? 1 : -1, 0, 0);
  std::fclose(csv);
}

}  // namespace

void PgnPlayMove() {
  const SanTarget t = ParseSanToken(san_token);
  if (pgn_error) return;
  u32 m = 0;
  if (ListMatches(t, &m, san_token) == 0) {
    std::printf("\nCan't recognize: %s...\n", san_token);
    std::fflush(stdout);
    pgn_error = 1;
    return;
  }
  std::fflush(stdout);
  // The game history is full: the rest of the game is skipped.
  if (game_ply >= GAME_PLY_LIMIT) {
    pgn_error = 1;
    return;
  }
  RecordPosition(m);
  make_move(m, 1);
}

u32 ResolveSanMove(const char* token, i32* ambiguous) {
  const SanTarget t = ParseSanToken(token);
  u32 m = 0;
  *ambiguous = ListMatches(t, &m, nullptr) > 1;
  return m;
}
