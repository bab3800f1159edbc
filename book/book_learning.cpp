// Learning game results into the book's win and loss counts, in place.
#include <cstdio>

#include "base/file_io.h"
#include "board/makemove.h"
#include "book/book.h"

static constexpr u32 BOOK_COUNT_MAX = 254;

// Each list is written back with one write and flushed at once, so that a
// process killed right after its move leaves either the old or the new list.
static void WriteEntries(const BookMoveList& list, i32 first, i32 count) {
  const i64 offset = list.EntriesOffset + i64(first) * list.EntryBytes;
  if (!WriteAt(book_file, offset, list.Bytes + first * list.EntryBytes, size_t(count) * list.EntryBytes)) {
    std::printf("Error writing book learning\n");
    std::fflush(stdout);
  }
}

void UpdateBookMove(i32 result, Move move) {
  if (!book_loaded || book_version0) return;
  // Entries stand for plain moves and queen promotions only.
  if (MovePromotion(move) != PIECE_NONE && MovePromotion(move) != QUEEN) return;
  BookMoveList list;
  if (!ReadBookMoveList(&list) || list.EntryBytes != 4) return;
  i32 hit = -1;
  for (i32 i = 0; i < list.Count && hit < 0; i++) {
    const unsigned char* e = list.Bytes + i * 4;
    if ((e[2] | e[3] << 8) != BOOK_EXCLUDED_STATS && e[0] == MoveFrom(move) && e[1] == MoveTo(move)) hit = i;
  }
  if (hit < 0) return;
  unsigned char* e = list.Bytes + hit * 4;
  u32 wins = e[2], losses = e[3];
  if (result == BOOK_RESULT_DRAW) {
    wins++;
    losses++;
  } else if (result == BOOK_RESULT_WIN) {
    wins += 2;
  } else {
    losses += 2;
  }
  if (wins <= BOOK_COUNT_MAX && losses <= BOOK_COUNT_MAX) {
    e[2] = (unsigned char)wins;
    e[3] = (unsigned char)losses;
    WriteEntries(list, hit, 1);
    return;
  }
  // A count would overflow its byte: the whole position is scaled by 2/3.
  for (i32 i = 0; i < list.Count; i++) {
    unsigned char* x = list.Bytes + i * 4;
    const u32 stats = x[2] | x[3] << 8;
    if (stats == 0 || stats == BOOK_EXCLUDED_STATS) continue;
    x[2] = (unsigned char)(2 * x[2] / 3);
    x[3] = (unsigned char)(2 * x[3] / 3);
  }
  e[2] = (unsigned char)(2 * wins / 3);
  e[3] = (unsigned char)(2 * losses / 3);
  WriteEntries(list, 0, list.Count);
}

void LearnBookFromGame(i32 result) {
  const i32 n = game_ply;
  if (book_loaded) {
    while (game_ply > 0) {
      unmake_move();
      if (game_ply == 0) break;
      unmake_move();
      if (game_ply == 0) break;
      UpdateBookMove(result, game_history[game_ply].Move);
    }
    while (game_ply < n) make_move(game_history[game_ply].Move, 1);
  }
  book_learned = 1;
}
