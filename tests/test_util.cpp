/*
 * Builds the board's start-up tables once for the tests and turns moves and positions into text.
 * MirrorFen swaps colours and flips the board field by field, and BoardToFen packs a 64-letter
 * board, a1 first, into a FEN.
 */
#include "tests/test_util.h"

#include <cctype>
#include <vector>

#include "board/bitboards.h"
#include "board/keys.h"
#include "board/text.h"

void InitBoardTestTables() {
  // done is set only after all three builds, so any later call returns at once.
  static bool done = false;
  if (done) return;
  InitZobristKeys();
  InitBitMasks();
  InitAttackTables();
  done = true;
}

std::string MoveText(Move m) {
  char buffer[16];
  return MoveToText(buffer, m);
}

std::string MirrorFen(const std::string& fen) {
  std::vector<std::string> fields;
  size_t pos = 0;
  while (pos < fen.size()) {
    while (pos < fen.size() && fen[pos] == ' ') pos++;
    std::string field;
    while (pos < fen.size() && fen[pos] != ' ') field += fen[pos++];
    if (!field.empty()) fields.push_back(field);
  }
  auto swapCase = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return char(std::isupper(u) ? std::tolower(u) : std::toupper(u));
  };
  std::vector<std::string> ranks(1);
  for (char c : fields[0]) {
    if (c == '/')
      ranks.emplace_back();
    else
      ranks.back() += swapCase(c);
  }
  std::string out;
  // Ranks are written back in reverse order, so the eighth rank becomes the first.
  for (size_t i = ranks.size(); i-- > 0;) {
    out += ranks[i];
    if (i) out += '/';
  }
  // Only "b" turns into white to move; "w" or a missing field gives black.
  out += fields.size() > 1 && fields[1] == "b" ? " w " : " b ";
  std::string rights;
  std::string castling = fields.size() > 2 ? fields[2] : "-";
  // Rights are kept in KQkq order, each taken from its swapped-case letter, so "Kq" becomes "Qk".
  for (char c : std::string("KQkq"))
    if (castling.find(swapCase(c)) != std::string::npos) rights += c;
  out += rights.empty() ? "-" : rights;
  std::string ep = fields.size() > 3 ? fields[3] : "-";
  // Only the rank flips: for e3, '1' + ('8' - '3') gives '6', so the square becomes e6.
  if (ep != "-" && ep.size() == 2) ep[1] = char('1' + ('8' - ep[1]));
  out += " " + ep;
  for (size_t i = 4; i < fields.size(); i++) out += " " + fields[i];
  return out;
}

std::string BoardToFen(const std::string& board, i32 sideToMove) {
  std::string fen;
  for (i32 r = 7; r >= 0; r--) {
    i32 empty = 0;
    for (i32 f = 0; f < 8; f++) {
      const char c = board[8 * r + f];
      if (c == '.') {
        empty++;
        continue;
      }
      // A run of empty squares is flushed as one digit before the next piece; a rank holds at most
      // eight.
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (r) fen += '/';
  }
  return fen + (sideToMove == WHITE ? " w - - 0 1" : " b - - 0 1");
}
