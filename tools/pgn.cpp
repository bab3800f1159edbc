// The PGN scanner: a hand-written reader over a binary stream that looks one
// character ahead and sets the stream back where it read too far.
#include "tools/pgn.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/file_open.h"
#include "board/text.h"
#include "engine/newgame.h"
#include "engine/startup.h"

i32 pgn_ply_count;
i32 pgn_result;
i32 pgn_error;
char san_token[SAN_TOKEN_MAX + 2];
i32 pgn_hits;
i32 pgn_positions;
i32 pgn_tuning_pass;

// The FEN tag of the current game was refused: its moves are skipped.
static i32 fen_refused;

// A blank is any byte of at most 32 taken as a signed byte (so bytes 128 and
// up count as blanks).
static bool IsPgnBlank(i32 c) { return static_cast<signed char>(c) <= 32; }

static i32 PeekChar(FILE* f) {
  const i32 c = std::fgetc(f);
  if (c != EOF) std::ungetc(c, f);
  return c;
}

static void StepBack(FILE* f, long count) { std::fseek(f, -count, SEEK_CUR); }

// Reads up to and including the next c: 0 found, 1 end of file.
static i32 SkipToChar(FILE* f, i32 c) {
  i32 d;
  while ((d = std::fgetc(f)) != EOF)
    if (d == c) return 0;
  return 1;
}

static i32 StartPgnGame(FILE* f) {
  pgn_ply_count = 0;
  return SkipToChar(f, '[');
}

// Rest of an overlong tag name: 4 at "]", 0 at a blank, 1 end of file.
static i32 SkipTagName(FILE* f) {
  i32 c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == ']') return 4;
    if (IsPgnBlank(c)) return 0;
  }
  return 1;
}

// Blanks: 0 before a non-blank (not consumed), 1 end of file.
static i32 SkipBlanks(FILE* f) {
  for (;;) {
    const i32 c = std::fgetc(f);
    if (c == EOF) return 1;
    if (!IsPgnBlank(c)) {
      std::ungetc(c, f);
      return 0;
    }
  }
}

// Blanks inside a tag: 4 when a "]" was read, 0 before a non-blank, 1 end of file.
static i32 SkipBlanksInTag(FILE* f) {
  if (SkipBlanks(f) != 0) return 1;
  if (PeekChar(f) != ']') return 0;
  std::fgetc(f);
  return 4;
}

// A comment or variation whose opening character is next; nested ones are
// skipped whole. 0, or 1 at end of file.
static i32 SkipNested(FILE* f, i32 open, i32 close) {
  i32 depth = 0, c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == open) depth++;
    if (c == close && --depth == 0) return 0;
  }
  return 1;
}

static i32 SkipPgnComment(FILE* f) { return SkipNested(f, '{', '}'); }
static i32 SkipPgnVariation(FILE* f) { return SkipNested(f, '(', ')'); }

static void InterpretTag(const char* name, const char* value) {
  if (strncasecmp(name, "Result", 6) == 0) {
    if (*value == '"') value++;
    if (value[0] == '*') pgn_result = PGN_RESULT_NONE;
    else if (value[0] == '1' && value[1] == '-') pgn_result = PGN_RESULT_WHITE;
    else if (value[0] == '1' && value[1] == '/') pgn_result = PGN_RESULT_DRAW;
    else if (value[0] == '0' && value[1] == '-') pgn_result = PGN_RESULT_BLACK;
  } else if (strncasecmp(name, "PlyCount", 8) == 0) {
    if (*value == ' ') value++;
    if (*value == '"') value++;
    i32 n = 0;
    for (; *value >= '0' && *value <= '9' && n < 100000000; value++) n = n * 10 + (*value - '0');
    pgn_ply_count = n;
  } else if (strncasecmp(name, "FEN", 3) == 0) {
    if (*value == ' ') value++;
    if (*value == '"') value++;
    // A set-up that would corrupt the position is not taken: the game's moves
    // are skipped.
    const char* why = FenRefusal(value);
    if (why != nullptr) {
      std::printf("\nIllegal position: %s...\n", why);
      std::fflush(stdout);
      fen_refused = 1;
      return;
    }
    SetPositionFromFen(value);
  }
}

// After a tag: 1 end of file, 2 another tag follows, 3 the moves follow.
static i32 AfterTag(FILE* f) {
  if (SkipBlanks(f) != 0) return 1;
  return PeekChar(f) == '[' ? 2 : 3;
}

// A tag (its "[" next or already read): 1 end of file, 2 another tag follows,
// 3 the moves follow.
static i32 ReadPgnTag(FILE* f) {
  if (PeekChar(f) == '[') std::fgetc(f);
  char name[PGN_TAG_NAME_MAX + 1];
  i32 n = 0;
  // A tag that ends without a value ([Event]) is looked past like any other,
  // so that the next tag is read whole and the moves are not taken for one.
  for (;;) {
    if (n == PGN_TAG_NAME_MAX) {
      const i32 r = SkipTagName(f);
      if (r == 4) return AfterTag(f);
      if (r == 1) return 1;
      break;
    }
    const i32 c = std::fgetc(f);
    if (c == EOF) return 1;
    if (c == ']') return AfterTag(f);
    if (c == ' ') break;
    name[n++] = char(c);
  }
  name[n] = 0;
  const i32 blanks = SkipBlanksInTag(f);
  if (blanks == 4) return AfterTag(f);
  if (blanks == 1) return 1;
  char value[PGN_TAG_VALUE_MAX + 1];
  n = 0;
  for (;;) {
    const i32 c = std::fgetc(f);
    if (c == EOF) return 1;
    if (c == ']') break;
    if (n == PGN_TAG_VALUE_MAX) {
      if (SkipToChar(f, ']') != 0) return 1;
      break;
    }
    value[n++] = char(c);
  }
  value[n] = 0;
  InterpretTag(name, value);
  return AfterTag(f);
}

// Passes over move numbers, glyphs, results and blanks: 0 a token starts next,
// 1 end of file.
static i32 SkipToPgnMove(FILE* f) {
  i32 prev = '$';
  for (;;) {
    const i32 c = std::fgetc(f);
    if (c == EOF) return 1;
    if (c == '-') {
      // Castling written with zeros is a token: back to its first "0".
      if (prev == '0' && PeekChar(f) == '0') {
        StepBack(f, 2);
        return 0;
      }
    } else if (!IsPgnBlank(c) && c != '!' && std::strchr(".0123456789$+?\\/#*", c) == nullptr) {
      std::ungetc(c, f);
      return 0;
    }
    prev = c;
  }
}

static bool IsSanChar(i32 c) { return c != 0 && c != EOF && std::strchr("abcdefgh012345678KQNBR=-O:x", c) != nullptr; }

// A move token into san_token: 0 san_token filled, 1 end of file.
static i32 ReadSanToken(FILE* f) {
  i32 n = 0;
  for (;;) {
    const i32 c = std::fgetc(f);
    if (c == EOF) {
      san_token[n] = 0;
      return 1;
    }
    if (!IsSanChar(c)) {
      // A comment or variation written right after the move is left for the
      // skipper, so that its text is not read as moves.
      if (c == '{' || c == '(') std::ungetc(c, f);
      break;
    }
    san_token[n++] = char(c);
    if (n > SAN_TOKEN_MAX) {
      san_token[n] = 0;
      std::printf("Error parsing move (move too long): %s...\n", san_token);
      std::fflush(stdout);
      std::fclose(f);
      FreeAllAndExit(2);
    }
  }
  san_token[n] = 0;
  return 0;
}

// Move text of one game: tokens are played until the next game's "[" (0) or
// the end of the file (1). Move numbers, glyphs and results are passed over,
// and so are comments and variations wherever they stand.
static i32 ReadPgnMoves(FILE* f) {
  for (;;) {
    if (SkipToPgnMove(f) != 0) return 1;
    const i32 next = PeekChar(f);
    if (next == '[') return 0;
    if (next == '{') {
      if (SkipPgnComment(f) != 0) return 1;
      continue;
    }
    if (next == '(') {
      if (SkipPgnVariation(f) != 0) return 1;
      continue;
    }
    if (ReadSanToken(f) != 0) return 1;
    PgnPlayMove();
  }
}

i32 EvaluatePgnFile(const char* path) {
  FILE* f = OpenFile(path, "rb");
  if (f == nullptr) {
    std::printf("Error opening file %s...\n", path);
    std::fflush(stdout);
    return 0;
  }
  pgn_hits = 0;
  pgn_positions = 0;
  i32 games = 0, sinceReport = 0;
  while (StartPgnGame(f) == 0) {
    pgn_result = PGN_RESULT_NONE;
    fen_refused = 0;
    NewGame();
    i32 tag;
    while ((tag = ReadPgnTag(f)) == 2) {
    }
    if (tag == 1) break;
    pgn_error = fen_refused;
    if (ReadPgnMoves(f) != 0) break;  // the game that ends the file is not counted
    games++;
    if (++sinceReport == PGN_REPORT_GAMES) {
      std::printf("Processed %d games, hit/game = %1.3f...              \r", games,
                  double(float(pgn_hits) / float(games)));
      std::fflush(stdout);
      if (games > PGN_STOP_GAMES) break;
      sinceReport = 0;
    }
  }
  std::fclose(f);
  return 1;
}
