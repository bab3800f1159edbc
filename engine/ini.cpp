#include "engine/ini.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/file_open.h"
#include "book/book.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "search/game_state.h"

static constexpr i32 INI_LINE_PIECE = 249;  // characters read per line piece
static constexpr const char* INI_DELIMITERS = " =\r\n,\"";

static i32 line_number;

// Prints "Vornalith.ini(<line>) WARNING: " and the text, flushed.
static void Warn(const char* text) {
  std::printf("Vornalith.ini(%d) WARNING: %s\n", line_number, text);
  std::fflush(stdout);
}

static void WarnUnknownToken(const char* token) {
  std::printf("Vornalith.ini(%d) WARNING: Token unknown \"%s\"\n", line_number, token);
  std::fflush(stdout);
}

// The runtime's decimal conversion: leading digits with an optional sign, 0
// when there are none; values beyond 32 bits saturate.
static i32 DecimalValue(const char* text) {
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return i32(v);
}

// An on or off word into *setting; another word is reported and changes nothing.
static void SetSwitch(i32* setting, const char* word) {
  if (MatchToken("on", word) || MatchToken("true", word))
    *setting = 1;
  else if (MatchToken("off", word) || MatchToken("false", word))
    *setting = 0;
  else
    WarnUnknownToken(word);
}

static const char W_HASH[] = "Incorrect hash size setting in Vornalith.ini; set to default";
static const char W_PAWN_HASH[] = "Incorrect pawn hash size setting in Vornalith.ini; set to default";
static const char W_EGTB_CACHE[] = "Incorrect EGTB cache size setting in Vornalith.ini; set to default";

static void SetPercent(i32* setting, i32* half, i32 v, const char* lowWarning, const char* highWarning) {
  if (v < 0) {
    Warn(lowWarning);
    *setting = 0;
  } else if (v > 300) {
    Warn(highWarning);
    *setting = 300;
  } else {
    *setting = v;
  }
  *half = *setting / 2;
}

// A folder list whose end the piece cut keeps its whole folders: the cut
// folder would name another folder. False when no folder is whole; the line
// then changes nothing.
static bool KeepWholeFolders(char* list) {
  const i64 end = WholeFoldersEnd(list, std::strlen(list));
  if (end < 0) return false;
  list[end] = 0;
  return true;
}

// pieceCut: the line goes on behind this piece, so its value is cut.
static void HandleIniLine(bool pieceCut) {
  const char* word = tokens[1];
  const i32 v = DecimalValue(word);
  const u32 uv = u32(v);
  char* rest = command_line + token_offsets[1];

  if (MatchToken("TranspositionSizeMb", command_line)) {
    if (uv <= 1024) {
      tt_entries = MegabytesToEntries(v, TT_ENTRY_BYTES, TT_MIN_ENTRIES);
    } else {
      Warn(W_HASH);
      tt_entries = 524288;
    }
  } else if (MatchToken("TranspositionSize", command_line)) {
    if (uv <= 25) {
      tt_entries = u32(1) << uv;
    } else {
      Warn(W_HASH);
      tt_entries = 524288;
    }
  } else if (MatchToken("ResignValue", command_line)) {
    resign_value = v;
  } else if (MatchToken("ResignTimes", command_line)) {
    resign_times = v;
  } else if (MatchToken("PawnHashSizeMb", command_line)) {
    if (uv <= 1024) {
      pawn_hash_entries = MegabytesToEntries(v, PawnHashEntryBytes(), PAWN_HASH_MIN_ENTRIES);
    } else {
      Warn(W_PAWN_HASH);
      pawn_hash_entries = 262144;
    }
  } else if (MatchToken("PawnHashSize", command_line)) {
    if (uv >= 12 && uv <= 23) {
      pawn_hash_entries = u32(1) << uv;
    } else {
      Warn(W_PAWN_HASH);
      pawn_hash_entries = 262144;
    }
  } else if (MatchToken("EGTBHashSizeMb", command_line) || MatchToken("EGTBCacheSizeMb", command_line)) {
    if (uv >= 1 && uv <= 128) {
      egtb_cache_bytes = uv * 1048576u;
    } else {
      Warn(W_EGTB_CACHE);
      egtb_cache_bytes = 1048576;
    }
  } else if (MatchToken("EGTBHashSize", command_line) || MatchToken("EGTBCacheSize", command_line)) {
    if (uv >= 20 && uv <= 27) {
      egtb_cache_bytes = u32(1) << uv;
    } else {
      Warn(W_EGTB_CACHE);
      egtb_cache_bytes = 1048576;
    }
  } else if (MatchToken("Aggressivity", command_line)) {
    SetPercent(&aggressivity, &aggressivity_half, v, "Incorrect AGGRESSIVITY setting; set to 0",
               "Incorrect AGGRESSIVITY setting; set to 300");
  } else if (MatchToken("Cowardice", command_line)) {
    SetPercent(&cowardice, &cowardice_half, v, "Incorrect COWARDICE setting; set to 0",
               "Incorrect COWARDICE setting; set to 300");
  } else if (MatchToken("VarietyOfPlay", command_line)) {
    if (v < 0) {
      Warn("Incorrect VarietyOfPlay setting; set to 0");
      variety_of_play = 0;
    } else if (v > 100) {
      Warn("Incorrect VarietyOfPlay setting; set to 100");
      variety_of_play = 100;
    } else {
      variety_of_play = v;
    }
  } else if (MatchToken("BookLearningBound", command_line)) {
    book_learning_bound = v;
  } else if (MatchToken("Learning", command_line)) {
    SetSwitch(&use_learning, word);
  } else if (MatchToken("UseBookLearning", command_line)) {
    SetSwitch(&use_book_learning, word);
  } else if (MatchToken("Pondering", command_line)) {
    SetSwitch(&pondering_enabled, word);
    if (!pondering_enabled) ponder = 0;
  } else if (MatchToken("UseEGTB", command_line)) {
    SetSwitch(&use_egtb, word);
  } else if (MatchToken("EGTBPath", command_line)) {
    if (!pieceCut || KeepWholeFolders(rest)) SetTablebasePath(rest);
  } else if (MatchToken("OpeningsBook", command_line)) {
    // A cut name names another file, or none: it counts as missing.
    if (pieceCut)
      MissingBook(rest);
    else
      OpenBook(rest);
  } else if (MatchToken("BookLearningMode", command_line)) {
    if (MatchToken("discover", word))
      book_learning_mode = BOOK_LEARNING_DISCOVER;
    else if (MatchToken("kill", word))
      book_learning_mode = BOOK_LEARNING_KILL;
    else
      WarnUnknownToken(word);
  } else if (MatchToken("UseLearningData", command_line)) {
    SetSwitch(&use_learning_data, word);
  } else if (MatchToken("UseBookWeights", command_line)) {
    SetSwitch(&use_book_weights, word);
  } else if (MatchToken("LogLearningIntoFile", command_line)) {
    SetSwitch(&log_learning_into_file, word);
  }
}

// Whether the line goes on behind a piece that holds no character below 32:
// the piece is full and the next character is part of the line's value.
static bool PieceCutsLine(FILE* f) {
  if (std::strlen(command_line) < size_t(INI_LINE_PIECE)) return false;
  const int next = std::getc(f);
  if (next == EOF) return false;
  std::ungetc(next, f);
  return next >= 32;
}

void ReadIniFile() {
  FILE* f = OpenFile(INI_FILE_NAME, "r");
  if (f == nullptr) return;
  line_number = 0;
  while (std::fgets(command_line, INI_LINE_PIECE + 1, f) != nullptr) {
    line_number++;
    if (command_line[0] == 0 || command_line[0] == ';') continue;
    bool lineEnded = false;
    for (char* p = command_line; *p != 0; p++) {
      if (static_cast<unsigned char>(*p) < 32) {
        *p = 0;
        lineEnded = true;
        break;
      }
    }
    if (Tokenize(command_line, INI_DELIMITERS) < 2) continue;
    // "key =" with nothing after it has no value.
    if (tokens[1][0] == 0) continue;
    HandleIniLine(!lineEnded && PieceCutsLine(f));
  }
  std::fclose(f);
}
