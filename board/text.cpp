#include "board/text.h"

#include <cstring>

#include "board/board.h"
#include "board/keys.h"
#include "board/last_score.h"
#include "board/makemove.h"

char position_text[POSITION_TEXT_SIZE];
i32 position_text_length = 0;
char move_text_buffer[192];

static inline char FileChar(i32 sq) { return char('a' + FileOf(sq)); }
static inline char RankChar(i32 sq) { return char('1' + RankOf(sq)); }
static inline i32 FoldFile(char c) { return FoldCase(c) - 'a'; }

char* MoveToText(char* buffer, u32 move) {
  if (move == 0) {
    std::strcpy(buffer, "0000");
    return buffer;
  }
  const i32 from = MoveFrom(move), to = MoveTo(move);
  buffer[0] = FileChar(from);
  buffer[1] = RankChar(from);
  buffer[2] = FileChar(to);
  buffer[3] = RankChar(to);
  buffer[4] = promotion_letters[MovePromotion(move)];
  buffer[5] = '\0';
  return buffer;
}

char* MoveToText4(char* buffer, u32 move) {
  const i32 from = MoveFrom(move), to = MoveTo(move);
  buffer[0] = FileChar(from);
  buffer[1] = RankChar(from);
  buffer[2] = FileChar(to);
  buffer[3] = RankChar(to);
  buffer[4] = '\0';
  return buffer;
}

char* MoveToDebugText(char* buffer, u32 move) {
  if (move == 0) {
    std::strcpy(buffer, "-");
    return buffer;
  }
  buffer[0] = piece_letters[MovePiece(move)];
  MoveToText4(buffer + 1, move);
  return buffer;
}

int IsMoveText(const char* text) {
  auto isFile = [](char c) { return FoldCase(c) >= 'a' && FoldCase(c) <= 'h'; };
  auto isRank = [](char c) { return c >= '1' && c <= '8'; };
  return isFile(text[0]) && isRank(text[1]) && isFile(text[2]) && isRank(text[3]) ? 1 : 0;
}

u32 MoveFromChars(char fromFile, char fromRank, char toFile, char toRank, char promotionChar) {
  const i32 from = FoldFile(fromFile) + 8 * (fromRank - '1');
  const i32 to = FoldFile(toFile) + 8 * (toRank - '1');
  i32 promotion = PIECE_NONE;
  switch (promotionChar) {
    case 'q': promotion = QUEEN; break;
    case 'r': promotion = ROOK; break;
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    default: break;
  }
  return MakeMove(from, to, i32(thread_board.PieceOn[from]), i32(thread_board.PieceOn[to]), promotion);
}

u32 MoveFromText(const char* text) {
  // The promotion character is read only when the text goes on past the squares.
  return MoveFromChars(text[0], text[1], text[2], text[3], text[4]);
}

void AppendPositionText(const char* s) {
  const size_t n = std::strlen(s);
  std::memcpy(position_text + position_text_length, s, n);
  position_text_length += i32(n);
}

void WritePositionText(u32 move) {
  const ThreadBoard& b = thread_board;
  char piece[2] = {0, 0};
  position_text_length = 0;
  for (i32 rank = 7; rank >= 0; rank--) {
    i32 empty = 0;
    for (i32 file = 0; file < 8; file++) {
      const i32 sq = rank * 8 + file;
      const i32 t = i32(b.PieceOn[sq]);
      if (t == PIECE_NONE) {
        empty++;
        continue;
      }
      if (empty) {
        piece[0] = char('0' + empty);
        AppendPositionText(piece);
        empty = 0;
      }
      piece[0] = piece_letters[t];
      if (b.ColourPieces[BLACK] & SquareBit(sq)) piece[0] = char(piece[0] - 'A' + 'a');
      AppendPositionText(piece);
    }
    if (empty) {
      piece[0] = char('0' + empty);
      AppendPositionText(piece);
    }
    if (rank > 0) AppendPositionText("/");
  }
  AppendPositionText(b.SideToMove == WHITE ? " w " : " b ");
  if (b.CastlingFlags & 15) {
    if (b.CastlingFlags & 1) AppendPositionText("K");
    if (b.CastlingFlags & 2) AppendPositionText("Q");
    if (b.CastlingFlags & 4) AppendPositionText("k");
    if (b.CastlingFlags & 8) AppendPositionText("q");
    AppendPositionText(" ");
  } else {
    AppendPositionText("- ");
  }
  const i32 epFile = EnPassantFile();
  if (epFile >= 0) {
    // The side to move captures: the passed square is on rank 6 for white, 3 for black.
    const char ep[4] = {char('a' + epFile), b.SideToMove == WHITE ? '6' : '3', ' ', '\0'};
    AppendPositionText(ep);
  } else {
    AppendPositionText("- ");
  }
  if (move != 0) AppendPositionText(MoveToText4(move_text_buffer, move));
  position_text[position_text_length++] = '\0';
}

static i32 PieceTypeOfLetter(char c) {
  switch (c) {
    case 'p': return PAWN;
    case 'n': return KNIGHT;
    case 'b': return BISHOP;
    case 'r': return ROOK;
    case 'q': return QUEEN;
    case 'k': return KING;
    default: return PIECE_NONE;
  }
}

// Records the double step that the en-passant field names, with the state
// before it, so that the move can also be taken back.
static void RecordDoubleStep(i32 colour, i32 from, i32 to) {
  const ThreadBoard& b = thread_board;
  const u32 move = MakeMove(from, to, PAWN);
  GameHistoryEntry& h = game_history[0];
  h.Move = move;
  h.HashKey = b.HashKey ^ zobrist_piece[colour][PAWN][from] ^ zobrist_piece[colour][PAWN][to];
  h.FiftyCounter = 0;
  h.CastlingFlags = b.CastlingFlags;
  h.MaterialIndex = b.MaterialIndex;
  const i32 sign = colour == BLACK ? 1 : -1;
  const i32 iFrom = PstIndex(PAWN, colour, from), iTo = PstIndex(PAWN, colour, to);
  h.PstOpeningSum = i16(b.PstOpeningSum + sign * (pst_opening[iFrom] - pst_opening[iTo]));
  h.PstEndgameSum = i16(b.PstEndgameSum + sign * (pst_endgame[iFrom] - pst_endgame[iTo]));
  game_ply = 1;
}

// The fields of a FEN text as the reader takes them.
struct FenFields {
  i32 type[64];    // piece type on each square, PIECE_NONE for none
  i32 colour[64];
  bool overflow;   // a rank covered more than eight files (its extra men are not placed)
  i32 side;
  i32 rights;      // as written, before the test against the board
  i32 ep_square;   // the square of the en-passant field, -1 for none
};

// Reads text into f. The end of the text ends the reading wherever it comes;
// what has not been read keeps its default.
static void ReadFen(const char* text, FenFields& f) {
  for (i32 sq = 0; sq < 64; sq++) f.type[sq] = PIECE_NONE, f.colour[sq] = WHITE;
  f.overflow = false;
  f.ep_square = -1;
  const char* p = text;

  // Placement; men beyond the eighth file of a rank are skipped.
  i32 rank = 7, file = 0;
  for (; *p; p++) {
    const char c = *p;
    if (c == ' ') break;
    if (c == '/') {
      if (rank == 0) {
        p++;
        break;
      }
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) f.overflow = true;
    } else {
      const i32 blackType = PieceTypeOfLetter(c);
      const i32 whiteType = c >= 'A' && c <= 'Z' ? PieceTypeOfLetter(char(c - 'A' + 'a')) : PIECE_NONE;
      if (blackType == PIECE_NONE && whiteType == PIECE_NONE) continue;
      if (file < 8) {
        const i32 sq = file + 8 * rank;
        f.type[sq] = blackType != PIECE_NONE ? blackType : whiteType;
        f.colour[sq] = blackType != PIECE_NONE ? BLACK : WHITE;
      } else {
        f.overflow = true;
      }
      file++;
    }
  }

  while (*p == ' ') p++;
  f.side = *p == 'w' ? WHITE : BLACK;
  if (*p) p++;

  while (*p == ' ') p++;
  f.rights = 0;
  if (*p == '-') {
    p++;
  } else {
    for (; *p && *p != ' '; p++) {
      if (*p == 'K') f.rights |= 1;
      if (*p == 'Q') f.rights |= 2;
      if (*p == 'k') f.rights |= 4;
      if (*p == 'q') f.rights |= 8;
    }
  }

  while (*p == ' ') p++;
  if (p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8') f.ep_square = (p[0] - 'a') + 8 * (p[1] - '1');
}

// The double step that the en-passant field names, -1 when it names none that
// can have been played: the square must be on the rank the side to move
// captures on (6 for white, 3 for black), the pawn must stand where it arrived
// and the squares it passed and came from must be empty. Any other field is
// ignored, as if it were "-".
static i32 EnPassantStepTo(const FenFields& f) {
  if (f.ep_square < 0) return -1;
  if (RankOf(f.ep_square) != (f.side == WHITE ? 5 : 2)) return -1;
  const i32 to = f.side == WHITE ? f.ep_square - 8 : f.ep_square + 8;
  const i32 from = 2 * f.ep_square - to;
  if (f.type[to] != PAWN || f.colour[to] != ChangeSide(f.side)) return -1;
  if (f.type[f.ep_square] != PIECE_NONE || f.type[from] != PIECE_NONE) return -1;
  return to;
}

void SetPositionFromFen(const char* text) {
  FenFields f;
  ReadFen(text, f);
  ThreadBoard& b = thread_board;
  last_score = 0;
  last_score_side = 0;
  game_ply = 0;
  ClearBoard();
  for (i32 rank = 7; rank >= 0; rank--)
    for (i32 file = 0; file < 8; file++) {
      const i32 sq = file + 8 * rank;
      if (f.type[sq] != PIECE_NONE) AddPiece(sq, f.colour[sq], f.type[sq]);
    }
  b.SideToMove = f.side;

  // Rights that the king and rook placement cannot hold are dropped.
  i32 rights = f.rights;
  if (b.KingSq[WHITE] != 4 || !(b.PieceBB[KING][WHITE] & SquareBit(4))) rights &= ~3;
  if (b.KingSq[BLACK] != 60 || !(b.PieceBB[KING][BLACK] & SquareBit(60))) rights &= ~12;
  if (!(b.PieceBB[ROOK][WHITE] & SquareBit(0))) rights &= ~2;
  if (!(b.PieceBB[ROOK][WHITE] & SquareBit(7))) rights &= ~1;
  if (!(b.PieceBB[ROOK][BLACK] & SquareBit(56))) rights &= ~8;
  if (!(b.PieceBB[ROOK][BLACK] & SquareBit(63))) rights &= ~4;
  b.CastlingFlags = rights;

  const i32 to = EnPassantStepTo(f);
  if (to >= 0) RecordDoubleStep(ChangeSide(f.side), 2 * f.ep_square - to, to);
}

// Reasons a position is refused: each would leave a record that the move
// generators, make_move or the search cannot work with.
static const char FEN_RANK_OVERFLOW[] = "a rank covers more than eight files";
static const char FEN_KING_COUNT[] = "a side without exactly one king";
static const char FEN_PAWN_ON_END_RANK[] = "a pawn on the first or last rank";
static const char FEN_TOO_MANY_MEN[] = "more than 16 men of one side";
static const char FEN_KING_CAPTURABLE[] = "the side not to move is in check";

static constexpr i32 MAX_MEN_PER_SIDE = 16;

static bool HasMan(const i32 type[64], const i32 colour[64], i32 file, i32 rank, i32 t, i32 c) {
  if (file < 0 || file > 7 || rank < 0 || rank > 7) return false;
  const i32 sq = file + 8 * rank;
  return type[sq] == t && colour[sq] == c;
}

// Whether a man of colour by attacks square sq of the placement.
static bool PlacementAttacks(const i32 type[64], const i32 colour[64], i32 sq, i32 by) {
  const i32 f = FileOf(sq), r = RankOf(sq);
  const i32 pawnRank = by == WHITE ? r - 1 : r + 1;
  if (HasMan(type, colour, f - 1, pawnRank, PAWN, by) || HasMan(type, colour, f + 1, pawnRank, PAWN, by)) return true;
  static constexpr i32 knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (const auto& d : knight)
    if (HasMan(type, colour, f + d[0], r + d[1], KNIGHT, by)) return true;
  static constexpr i32 lines[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (i32 i = 0; i < 8; i++) {
    const i32 slider = i < 4 ? ROOK : BISHOP;
    for (i32 step = 1; step < 8; step++) {
      const i32 ff = f + step * lines[i][0], rr = r + step * lines[i][1];
      if (ff < 0 || ff > 7 || rr < 0 || rr > 7) break;
      const i32 t = type[ff + 8 * rr];
      if (t == PIECE_NONE) continue;
      if (colour[ff + 8 * rr] == by && (t == slider || t == QUEEN || (step == 1 && t == KING))) return true;
      break;
    }
  }
  return false;
}

const char* PlacementRefusal(const i32 type[64], const i32 colour[64], i32 sideToMove) {
  i32 kings[2] = {0, 0}, men[2] = {0, 0}, kingSq[2] = {-1, -1};
  for (i32 sq = 0; sq < 64; sq++) {
    if (type[sq] == PIECE_NONE) continue;
    men[colour[sq]]++;
    if (type[sq] == KING) kings[colour[sq]]++, kingSq[colour[sq]] = sq;
    if (type[sq] == PAWN && (RankOf(sq) == 0 || RankOf(sq) == 7)) return FEN_PAWN_ON_END_RANK;
  }
  if (kings[WHITE] != 1 || kings[BLACK] != 1) return FEN_KING_COUNT;
  if (men[WHITE] > MAX_MEN_PER_SIDE || men[BLACK] > MAX_MEN_PER_SIDE) return FEN_TOO_MANY_MEN;
  // The side to move could take the king.
  const i32 other = ChangeSide(sideToMove);
  if (PlacementAttacks(type, colour, kingSq[other], sideToMove)) return FEN_KING_CAPTURABLE;
  return nullptr;
}

const char* FenRefusal(const char* text) {
  FenFields f;
  ReadFen(text, f);
  if (f.overflow) return FEN_RANK_OVERFLOW;
  return PlacementRefusal(f.type, f.colour, f.side);
}
