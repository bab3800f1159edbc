#include "engine/newgame.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/last_score.h"
#include "board/makemove.h"
#include "board/text.h"
#include "book/book.h"
#include "book/learning.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/uci.h"
#include "eval/evaluate.h"
#include "search/game_state.h"
#include "search/input_hook.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/tt.h"

// Start position: back-rank types from file a to h.
static constexpr i32 back_rank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
static constexpr i32 ALL_CASTLING = 15;
// Editor rebuilds lose the tables' older entries: they count as this many
// generations old.
static constexpr i32 EDIT_GENERATION_STEP = 3;

static bool KeepsGameMemory() { return fritz_mode || uci_mode; }

void NewGame() {
  if (!KeepsGameMemory()) {
    last_score = 0;
    last_score_side = 0;
  }
  game_ply = 0;
  ClearBoard();
  for (i32 f = 0; f < 8; f++) AddPiece(f, WHITE, back_rank[f]);
  for (i32 f = 0; f < 8; f++) AddPiece(8 + f, WHITE, PAWN);
  for (i32 f = 0; f < 8; f++) AddPiece(56 + f, BLACK, back_rank[f]);
  for (i32 f = 0; f < 8; f++) AddPiece(48 + f, BLACK, PAWN);
  thread_board.KingSq[WHITE] = 4;
  thread_board.KingSq[BLACK] = 60;
  thread_board.SideToMove = WHITE;
  thread_board.CastlingFlags = ALL_CASTLING;
  max_depth = NO_DEPTH_LIMIT;
  move_time = 0;
  mate_in = 0;
  engine_side = BLACK;
  force_mode = 0;
  position_refused = 0;
  if (!KeepsGameMemory()) ResetGameMemory();
}

void ResetGameMemory() {
  ClearHistory();
  ClearKillers();
  last_score = 0;
  last_score_side = 0;
  moves_out_of_book = 0;
  book_learned = 0;
  ClearLearnQueue();
}

void LearnAbandonedGame(i32 withDrawScore) {
  if (!use_book_learning || book_file == nullptr || book_learned != 0) return;
  if (withDrawScore && root_scores[0] != 0) return;
  if (thread_board.SideToMove == root_side || game_ply <= 0) return;
  unmake_move();
  LearnBookFromGame(2);
}

// ---- Board editor ---------------------------------------------------------

// Next character of the editor's input, -1 at the end of input. The editor
// takes its characters from the same buffer as every other reader, so that
// nothing an interface sends right after "edit" is lost or read twice.
static i32 NextEditChar() { return TakeInputChar(); }

// Rebuilds the record from a placement that PlacementRefusal accepts (one king
// of each colour), so that every redundant form (counts, material, signature,
// keys) matches the men on the board.
static void RebuildBoard(const i32 type[64], const i32 colour[64]) {
  ClearBoard();
  for (i32 sq = 0; sq < 64; sq++)
    if (type[sq] != PIECE_NONE && type[sq] != KING) AddPiece(sq, colour[sq], type[sq]);
  // Kings last, white first.
  for (i32 c = WHITE; c <= BLACK; c++)
    for (i32 sq = 0; sq < 64; sq++)
      if (type[sq] == KING && colour[sq] == c) AddPiece(sq, c, KING);
}

static i32 PieceTypeOfLetter(char c) {
  switch (c) {
    case 'k': return KING;
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    case 'p': return PAWN;
    default: return PIECE_NONE;  // 'x': empty the square
  }
}

void EditBoard() {
  i32 type[64], colour[64];
  for (i32 sq = 0; sq < 64; sq++) {
    type[sq] = i32(thread_board.PieceOn[sq]);
    colour[sq] = (thread_board.ColourPieces[BLACK] & SquareBit(sq)) ? BLACK : WHITE;
  }
  i32 side = WHITE;
  for (;;) {
    const i32 raw = NextEditChar();
    if (raw < 0) break;  // the input ended: finish the edit
    const char c = FoldCase(char(raw));
    if (c == '.') break;
    if (c == ' ' || c == '\r' || c == '\n') continue;
    if (c == 'c') {
      side = ChangeSide(side);
    } else if (c == '#') {
      for (i32 sq = 0; sq < 64; sq++) type[sq] = PIECE_NONE;
    } else if (std::strchr("kqrbnpx", c) != nullptr && c != 0) {
      const i32 fileChar = NextEditChar();
      const i32 rankChar = fileChar < 0 ? -1 : NextEditChar();
      const char file = FoldCase(char(fileChar));
      if (file < 'a' || file > 'h' || rankChar < '1' || rankChar > '8') {
        std::printf("Error\n");
        std::fflush(stdout);
        if (rankChar < 0) break;
        continue;
      }
      const i32 sq = (file - 'a') + 8 * (rankChar - '1');
      type[sq] = PieceTypeOfLetter(c);
      colour[sq] = side;
    } else {
      std::printf("Error\n");
      std::fflush(stdout);
    }
  }
  // A placement the engine cannot play from is refused; the position stays.
  const char* refusal = PlacementRefusal(type, colour, thread_board.SideToMove);
  if (refusal != nullptr) {
    ReportPositionRefusal(refusal);
    return;
  }
  RebuildBoard(type, colour);
  position_refused = 0;

  i32 flags = 0;
  auto has = [&](i32 t, i32 c, i32 sq) { return type[sq] == t && colour[sq] == c; };
  if (has(KING, WHITE, 4)) {
    if (has(ROOK, WHITE, 0)) flags |= 2;
    if (has(ROOK, WHITE, 7)) flags |= 1;
  }
  if (has(KING, BLACK, 60)) {
    if (has(ROOK, BLACK, 56)) flags |= 8;
    if (has(ROOK, BLACK, 63)) flags |= 4;
  }
  thread_board.CastlingFlags = flags;
  game_ply = 0;
  ClearHistory();
  ClearKillers();
  hash_generation = u16(hash_generation + EDIT_GENERATION_STEP);
}

// ---- Board print ----------------------------------------------------------

void PrintBoard() {
  for (i32 rank = 7; rank >= 0; rank--) {
    for (i32 file = 0; file < 8; file++) {
      const i32 sq = rank * 8 + file;
      const bool black = (thread_board.ColourPieces[BLACK] & SquareBit(sq)) != 0;
      std::printf(black ? "*%c" : " %c", piece_letters[thread_board.PieceOn[sq] & 7]);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void PrintByteBits(i32 value) {
  for (i32 bit = 0; bit < 8; bit++) std::putchar((value >> bit) & 1 ? '1' : '0');
}

// ---- Game end by rule -----------------------------------------------------

static constexpr i32 FIFTY_MOVE_PLIES = 100;
static constexpr i32 MINOR_PIECE_VALUE = 300;

i32 IsGameDrawn() {
  const ThreadBoard& b = thread_board;
  if (b.FiftyCounter >= FIFTY_MOVE_PLIES) return 1;
  for (i32 c = WHITE; c <= BLACK; c++) {
    const i32 o = ChangeSide(c);
    if (b.Material[c] == 0 && b.PieceBB[PAWN][o] == 0 && b.Material[o] <= MINOR_PIECE_VALUE) return 1;
  }
  i32 seen = 0;
  for (i32 k = game_ply - 2; k >= 0 && k >= game_ply - b.FiftyCounter; k -= 2) {
    if (game_history[k].HashKey == b.HashKey && game_history[k].CastlingFlags == b.CastlingFlags) seen++;
    if (seen >= 2) return 1;
  }
  return 0;
}
