// The opening book: its file, lookup, move choice, listing and learning from
// game results. The book stays open for the whole run and is read through its
// stream at every lookup; learning writes the counts back in place.
#pragma once
#include <cstdio>
#include "board/types.h"

inline constexpr const char* DEFAULT_BOOK_NAME = "Book.vnl";
inline constexpr const char* BOOK_BANNER = "~Vornalith openings book";
inline constexpr i32 BOOK_BANNER_BYTES = 24;
inline constexpr i32 BOOK_HEADER_BYTES = 36;   // banner, version, reserved, count
inline constexpr i32 BOOK_RECORD_BYTES = 12;   // KeyA, KeyB, MovesOffset
inline constexpr i32 BOOK_MAX_ENTRIES = 255;
// Version-1 statistic of an excluded entry; version-0 value of one.
inline constexpr u32 BOOK_EXCLUDED_STATS = 0xFFFF;
inline constexpr u32 BOOK_EXCLUDED_VALUE0 = 255;

enum : i32 { BOOK_RESULT_LOSS = 0, BOOK_RESULT_WIN = 1, BOOK_RESULT_DRAW = 2 };

extern FILE* book_file;          // the open book, null when none
extern i32 book_loaded;          // a book is open and passed its checks
extern i32 book_version0;        // the open book is of version 0
extern i64 book_record_end;      // position count + 3, in 12-byte units
extern i64 book_file_length;     // bytes, taken when the book was opened
extern i32 book_learned;         // the current game has been learned into the book

// Opens the book at path (closing an open one first), checks its header and
// notes the move lists that share a byte with another list; reports on
// standard output. A refused file leaves no book open.
void OpenBook(const char* path);
// What OpenBook does when no file has that name: closes the open book and
// reports the error. For a name that was cut and would open another file.
void MissingBook(const char* path);
void CloseBook();

// 1, -1 or 0 as (a1, b1) is greater than, smaller than or equal to (a2, b2),
// comparing signed, a first.
i32 CompareKeyPairs(i32 a1, i32 b1, i32 a2, i32 b2);

// 1 when the position on the board has a record; the stream then stands at
// the record's MovesOffset field. Only while book_loaded is set.
i32 FindBookPosition();

// A position's move list as stored: Count entries of 4 (version 1) or 3
// (version 0) bytes, starting at file offset EntriesOffset.
struct BookMoveList {
  i64 EntriesOffset;
  i32 Count;
  i32 EntryBytes;
  unsigned char Bytes[BOOK_MAX_ENTRIES * 4];
};

// Finds the position on the board and reads its move list. 0 when the
// position is not in the book, and also when its list does not lie wholly
// behind the record table and inside the file, or shares a byte with the
// list of another record.
i32 ReadBookMoveList(BookMoveList* list);

// ---- Move choice and listing ----------------------------------------------

// The book move for the side to move, 0 when there is none. Only legal moves
// are chosen; the promotion field stays empty.
Move ChooseBookMove();
Move ChooseBookMoveV0();
// The console listing of the book moves of the position ("bkm").
void ListBookMoves();

// ---- Learning from game results --------------------------------------------

// Adds a result (BOOK_RESULT_*) to the book entry of move in the position on
// the board, when there is one.
void UpdateBookMove(i32 result, Move move);
// Adds the result to every book move the side to move played earlier in the
// game; leaves the board and the game history as they were. Sets book_learned.
void LearnBookFromGame(i32 result);
