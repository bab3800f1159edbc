// Choosing the engine's move from the book and listing the book moves.
#include <cstdlib>

#include "base/settings.h"
#include "board/board.h"
#include "board/legal.h"
#include "board/movelist.h"
#include "book/book.h"

// Entries of the last move list read by ChooseBookMove, in file order.
static u32 book_entry_from[256];
static u32 book_entry_to[256];
static u32 book_entry_stats[256];  // Wins + 256 * Losses (version 1), Value (version 0)
static i32 book_entry_count;

// Score of a version-1 entry in tenths of a per cent; 500 without games.
static i32 EntryScore(u32 stats) {
  const u32 wins = stats & 0xFF, losses = stats >> 8;
  return wins + losses == 0 ? 500 : i32(wins * 1000 / (wins + losses));
}

static i32 EntryTrials(u32 stats) { return i32((stats & 0xFF) + (stats >> 8)); }

// The move an entry stands for on the board: types from the squares, no promotion.
static Move EntryMove(u32 from, u32 to) {
  return Move(from | to << 6 | (thread_board.PieceOn[from] & 7) << 12 | (thread_board.PieceOn[to] & 7) << 15);
}

// Whether the entry's move is one of the legal moves move_list[start .. end),
// a pawn reaching the last rank taken as a queen promotion. Castling rights
// and the en-passant square are not in the book keys, and a damaged book may
// name any squares: only what the legal list holds may be played.
static bool EntryIsLegal(u32 from, u32 to, i32 start, i32 end) {
  if (from > 63 || to > 63) return false;
  Move m = EntryMove(from, to);
  const i32 lastRank = thread_board.SideToMove == WHITE ? 7 : 0;
  if (MovePiece(m) == PAWN && RankOf(i32(to)) == lastRank) m |= Move(QUEEN) << 18;
  for (i32 i = start; i < end; i++)
    if (move_list[i].move == m) return true;
  return false;
}

// Reads the position's list into the scratch arrays and marks the entries that
// may be chosen: not excluded and legal. Returns how many may be chosen.
static i32 ReadChoosableEntries(bool usable[256]) {
  BookMoveList list;
  book_entry_count = 0;
  if (!ReadBookMoveList(&list)) return 0;
  const i32 savedCount = move_count;
  GenerateLegalMoves(SCRATCH_LIST_START);
  const i32 legalEnd = move_count;
  move_count = savedCount;
  i32 n = 0;
  for (i32 i = 0; i < list.Count; i++) {
    const unsigned char* e = list.Bytes + i * list.EntryBytes;
    book_entry_from[i] = e[0];
    book_entry_to[i] = e[1];
    const bool excluded = book_version0 ? e[2] == BOOK_EXCLUDED_VALUE0 : (e[2] | e[3] << 8) == BOOK_EXCLUDED_STATS;
    book_entry_stats[i] = book_version0 ? u32(e[2]) : u32(e[2] | e[3] << 8);
    usable[i] = !excluded && EntryIsLegal(e[0], e[1], SCRATCH_LIST_START, legalEnd);
    if (usable[i]) n++;
  }
  book_entry_count = list.Count;
  return n;
}

static Move ChosenEntry(i32 i) { return EntryMove(book_entry_from[i], book_entry_to[i]); }

// The r-th (from 0) choosable entry in file order.
static i32 NthUsable(const bool usable[256], i32 r) {
  for (i32 i = 0; i < book_entry_count; i++)
    if (usable[i] && r-- == 0) return i;
  return -1;
}

Move ChooseBookMove() {
  if (book_version0) return ChooseBookMoveV0();
  bool usable[256];
  const i32 n = ReadChoosableEntries(usable);
  if (n == 0) return 0;

  if (book_learning_mode == BOOK_LEARNING_DISCOVER) {
    i32 kept = -1;
    for (i32 i = 0; i < book_entry_count; i++) {
      if (!usable[i]) continue;
      const u32 s = book_entry_stats[i];
      if (kept < 0 || EntryTrials(s) < EntryTrials(book_entry_stats[kept]) ||
          (EntryTrials(s) == EntryTrials(book_entry_stats[kept]) && EntryScore(s) > EntryScore(book_entry_stats[kept])))
        kept = i;
    }
    return ChosenEntry(kept);
  }

  if (use_book_weights) {
    i32 best = 0;
    for (i32 i = 0; i < book_entry_count; i++)
      if (usable[i] && EntryScore(book_entry_stats[i]) > best) best = EntryScore(book_entry_stats[i]);
    const i32 threshold = i32(i64(100 - variety_of_play) * best / 100);
    bool candidate[256];
    i32 candidates = 0;
    for (i32 i = 0; i < book_entry_count; i++) {
      candidate[i] = usable[i] && EntryScore(book_entry_stats[i]) >= threshold;
      if (candidate[i]) candidates++;
    }
    if (candidates == 0) return 0;
    return ChosenEntry(NthUsable(candidate, std::rand() % candidates));
  }
  return ChosenEntry(NthUsable(usable, std::rand() % n));
}

Move ChooseBookMoveV0() {
  bool usable[256];
  const i32 n = ReadChoosableEntries(usable);
  if (n == 0) return 0;
  return ChosenEntry(NthUsable(usable, std::rand() % n));
}

// Entries whose squares lie outside the board stand for no move and are
// not listed.
static bool EntryOnBoard(const unsigned char* e) { return e[0] <= 63 && e[1] <= 63; }

// Reads the list for the listing; prints the header line either way.
static bool ListHeader(BookMoveList* list) {
  if (!ReadBookMoveList(list)) {
    std::printf("No moves from current pos in book\n");
    std::fflush(stdout);
    return false;
  }
  i32 listed = 0;
  for (i32 i = 0; i < list->Count; i++) listed += EntryOnBoard(list->Bytes + i * list->EntryBytes);
  std::printf("%d moves from current pos in book:\n", listed);
  std::fflush(stdout);
  return true;
}

static void PrintEntrySquares(const unsigned char* e) {
  std::printf("%c%c%c%c ", 'a' + (e[0] & 7), '1' + (e[0] >> 3), 'a' + (e[1] & 7), '1' + (e[1] >> 3));
}

static void ListBookMovesV0() {
  BookMoveList list;
  if (!ListHeader(&list)) return;
  for (i32 i = 0; i < list.Count; i++) {
    const unsigned char* e = list.Bytes + i * 3;
    if (!EntryOnBoard(e)) continue;
    PrintEntrySquares(e);
    std::printf("%d\n", e[2]);
    std::fflush(stdout);
  }
}

void ListBookMoves() {
  if (book_version0) return ListBookMovesV0();
  BookMoveList list;
  if (!ListHeader(&list)) return;
  for (i32 i = 0; i < list.Count; i++) {
    const unsigned char* e = list.Bytes + i * 4;
    if (!EntryOnBoard(e)) continue;
    PrintEntrySquares(e);
    const u32 wins = e[2], losses = e[3];
    const u32 stats = wins | losses << 8;
    if (stats == 0)
      std::printf("?\n");
    else if (stats == BOOK_EXCLUDED_STATS)
      std::printf("-\n");
    else
      std::printf("%d%% (not less than %d game(s))\n", i32(wins * 100 / (wins + losses)), i32((wins + losses) / 2));
    std::fflush(stdout);
  }
}
