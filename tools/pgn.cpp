#include "tools/pgn.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "engine/newgame.h"
#include "engine/platform.h"
#include "engine/startup.h"

i32 pgn_hits;

// Longest tag name and value kept; the rest is skipped.
static constexpr i32 TAG_TEXT_SIZE = 512;

static i32 PieceOfLetter(char c) {
  switch (c) {
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'N': return KNIGHT;
    default: return PIECE_NONE;
  }
}

u32 ResolveSanMove(const char* token, i32* ambiguous) {
  *ambiguous = 0;
  char t[SAN_TOKEN_MAX + 2] = {};
  bool capture = false;
  i32 n = 0;
  for (const char* s = token; *s != 0 && n <= SAN_TOKEN_MAX; s++) {
    if (*s == ':' || *s == 'x') capture = true;
    if (*s == ':' || *s == 'x' || *s == '=') continue;
    t[n++] = *s;
  }
  i32 piece = PIECE_NONE, promotion = PIECE_NONE;
  i32 fromFile = -1, fromRank = -1, toFile = -1, toRank = -1;
  const bool white = thread_board.SideToMove == WHITE;
  if ((t[0] == 'O' || t[0] == '0') && t[1] == '-' && (t[2] == 'O' || t[2] == '0')) {
    fromFile = 4;
    toFile = t[3] == '-' ? 2 : 6;
    fromRank = toRank = white ? 0 : 7;
  } else {
    const char* p = t;
    piece = PieceOfLetter(*p);
    if (piece != PIECE_NONE)
      p++;
    else
      piece = PAWN;
    i32 f1 = -1, r1 = -1, f2 = -1, r2 = -1;
    if (*p >= 'a' && *p <= 'h') f1 = *p++ - 'a';
    if (*p >= '1' && *p <= '8') r1 = *p++ - '1';
    if (*p >= 'a' && *p <= 'h') f2 = *p++ - 'a';
    if (*p >= '1' && *p <= '8') r2 = *p++ - '1';
    if (f2 >= 0 || r2 >= 0) {
      fromFile = f1, fromRank = r1, toFile = f2, toRank = r2;
    } else {
      toFile = f1, toRank = r1;
    }
    promotion = PieceOfLetter(*p);
  }

  const i32 saved = move_count;
  GenerateLegalMoves(saved);
  u32 found = 0;
  for (i32 i = saved; i < move_count; i++) {
    const u32 m = move_list[i].move;
    const i32 from = MoveFrom(m), to = MoveTo(m);
    if (fromFile >= 0 && FileOf(from) != fromFile) continue;
    if (fromRank >= 0 && RankOf(from) != fromRank) continue;
    if (toFile >= 0 && FileOf(to) != toFile) continue;
    if (toRank >= 0 && RankOf(to) != toRank) continue;
    if (piece != PIECE_NONE && i32(MovePiece(m)) != piece) continue;
    if (promotion != PIECE_NONE && i32(MovePromotion(m)) != promotion) continue;
    const bool enPassant = MovePiece(m) == PAWN && FileOf(from) != FileOf(to) && MoveCaptured(m) == PIECE_NONE;
    if (capture && MoveCaptured(m) == PIECE_NONE && !enPassant) continue;
    if (found != 0) *ambiguous = 1;
    found = m;
  }
  move_count = saved;
  return found;
}

namespace {

struct PgnReader {
  FILE* f;
  i32 error;  // a move of the current game was not understood: skip its other moves

  i32 Get() { return std::fgetc(f); }
  void Unget(i32 c) {
    if (c != EOF) std::ungetc(c, f);
  }

  // Skips a comment or variation whose opening character was read; nested
  // ones are skipped whole.
  void SkipNested(char open, char close) {
    i32 depth = 1, c;
    while (depth > 0 && (c = Get()) != EOF) {
      if (c == open) depth++;
      if (c == close) depth--;
    }
  }

  // Reads a tag whose "[" was read; a FEN tag sets the position.
  void ReadTag() {
    char text[TAG_TEXT_SIZE];
    i32 n = 0, c;
    while ((c = Get()) != EOF && c != ']')
      if (n < TAG_TEXT_SIZE - 1) text[n++] = char(c);
    text[n] = 0;
    if (strncasecmp(text, "FEN", 3) == 0) {
      const char* value = std::strchr(text, '"');
      if (value == nullptr) return;
      // A set-up that would corrupt the position ends the game's moves here.
      const char* why = FenRefusal(value + 1);
      if (why != nullptr) {
        std::printf("\nIllegal position: %s...\n", why);
        error = 1;
        return;
      }
      SetPositionFromFen(value + 1);
    }
  }

  void PlayToken(const char* token) {
    if (error) return;
    i32 ambiguous = 0;
    const u32 m = ResolveSanMove(token, &ambiguous);
    if (m == 0) {
      std::printf("\nCan't recognize: %s...\n", token);
      error = 1;
      return;
    }
    if (ambiguous) {
      std::printf("\nAmbigous move: %s...\n", token);
      error = 1;
    }
    if (game_ply >= GAME_PLY_LIMIT) {
      error = 1;  // the game history is full: the rest of the game is skipped
      return;
    }
    make_move(m, 1);
  }
};

bool IsSanChar(i32 c) { return std::strchr("abcdefgh012345678KQNBR=-O:x", c) != nullptr && c != 0; }

}  // namespace

i32 EvaluatePgnFile(const char* path) {
  FILE* f = OpenFile(path, "rb");
  if (f == nullptr) {
    std::printf("Error opening file %s...\n", path);
    std::fflush(stdout);
    return 0;
  }
  PgnReader r{f, 0};
  i32 games = 0, sinceReport = 0;
  bool inMoves = false, started = false;
  i32 c;
  while ((c = r.Get()) != EOF) {
    if (c == '[') {
      if (inMoves || !started) {
        if (inMoves) {
          games++;
          if (++sinceReport == PGN_REPORT_GAMES) {
            std::printf("Processed %d games, hit/game = %1.3f...              \r", games,
                        double(float(pgn_hits) / float(games)));
            std::fflush(stdout);
            if (games >= PGN_MAX_GAMES) break;
            sinceReport = 0;
          }
        }
        NewGame();
        r.error = 0;
        inMoves = false;
        started = true;
      }
      r.ReadTag();
    } else if (c == '{') {
      r.SkipNested('{', '}');
    } else if (c == '(') {
      r.SkipNested('(', ')');
    } else if (c == ';') {
      while ((c = r.Get()) != EOF && c != '\n') {
      }
    } else if (std::isdigit(c)) {
      // Move numbers and results are passed over; castling written with zeros
      // is a move.
      char text[SAN_TOKEN_MAX + 2];
      i32 n = 0;
      text[n++] = char(c);
      while ((c = r.Get()) != EOF && (std::isdigit(c) || c == '.' || c == '-' || c == '/'))
        if (n < SAN_TOKEN_MAX) text[n++] = char(c);
      r.Unget(c);
      text[n] = 0;
      if (std::strncmp(text, "0-0", 3) == 0 && started) {
        inMoves = true;
        r.PlayToken(text);
      }
    } else if (IsSanChar(c)) {
      char token[SAN_TOKEN_MAX + 2];
      i32 n = 0;
      token[n++] = char(c);
      while ((c = r.Get()) != EOF && IsSanChar(c)) {
        token[n++] = char(c);
        if (n > SAN_TOKEN_MAX) {
          token[n] = 0;
          std::printf("Error parsing move (move too long): %s...\n", token);
          std::fflush(stdout);
          std::fclose(f);
          FreeAllAndExit(2);
        }
      }
      token[n] = 0;
      if (started) {
        inMoves = true;
        r.PlayToken(token);
      }
    }
  }
  std::fclose(f);
  return 1;
}
