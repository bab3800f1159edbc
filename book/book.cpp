#include "book/book.h"

#include <cstring>

#include "base/file_io.h"
#include "base/settings.h"
#include "board/board.h"
#include "book/book_keys.h"
#include "book/print_line.h"

FILE* book_file;
i32 book_loaded;
i32 book_version0;
i64 book_record_end;
i64 book_file_length;
i32 book_learned;

// First record index: the header fills the first three 12-byte units.
static constexpr i64 BOOK_FIRST_RECORD = 3;

static void RefuseBook(const char* message) {
  if (message != nullptr) PrintLine(message);
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_loaded = 0;
}

static void ReportOpenError(const char* path) {
  std::printf("Error opening \"%s\"!\n", path);
  std::fflush(stdout);
}

void OpenBook(const char* path) {
  if (book_loaded || book_file != nullptr) CloseBook();
  FILE* test = OpenFile(path, "rb");
  if (test == nullptr) {
    ReportOpenError(path);
    return;
  }
  std::fclose(test);
  book_file = OpenFile(path, "r+b");
  if (book_file == nullptr) {
    ReportOpenError(path);
    return;
  }
  // The whole header must be there before anything of it is believed.
  book_file_length = BinaryFileLength(book_file);
  unsigned char header[BOOK_HEADER_BYTES];
  if (book_file_length < BOOK_HEADER_BYTES || !ReadAt(book_file, 0, header, sizeof header) ||
      std::memcmp(header, BOOK_BANNER, BOOK_BANNER_BYTES) != 0) {
    RefuseBook("Invalid book format");
    return;
  }
  const u32 version = GetU32(header + BOOK_BANNER_BYTES);
  if (version > 1) {
    std::printf("Book version %d not supported\n", i32(version));
    RefuseBook(nullptr);
    return;
  }
  const u32 count = GetU32(header + BOOK_BANNER_BYTES + 8);
  if (BOOK_HEADER_BYTES + i64(count) * BOOK_RECORD_BYTES > book_file_length) {
    RefuseBook("Invalid book format");
    return;
  }
  book_version0 = version == 0;
  if (book_version0) {
    PrintLine("NG: Book learning not supported for book version 0");
    use_book_learning = 0;
    use_book_weights = 0;
  }
  std::printf("%d nodes in openings book\n", i32(count));
  std::fflush(stdout);
  book_record_end = i64(count) + BOOK_FIRST_RECORD;
  book_loaded = 1;
}

void CloseBook() {
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_loaded = 0;
}

i32 CompareKeyPairs(i32 a1, i32 b1, i32 a2, i32 b2) {
  if (a1 != a2) return a1 > a2 ? 1 : -1;
  if (b1 != b2) return b1 > b2 ? 1 : -1;
  return 0;
}

i32 FindBookPosition() {
  u32 a, b;
  BookKey(&a, &b);
  if (thread_board.SideToMove == BLACK) a ^= BOOK_BLACK_TO_MOVE;
  i64 lo = BOOK_FIRST_RECORD, hi = book_record_end;
  while (lo < hi) {
    const i64 mid = lo + (hi - lo) / 2;
    u32 keyA, keyB;
    if (!SeekTo(book_file, mid * BOOK_RECORD_BYTES) || !ReadU32(book_file, &keyA) || !ReadU32(book_file, &keyB))
      return 0;
    const i32 c = CompareKeyPairs(i32(keyA), i32(keyB), i32(a), i32(b));
    if (c == 0) return 1;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

i32 ReadBookMoveList(BookMoveList* list) {
  if (!book_loaded || !FindBookPosition()) return 0;
  u32 offset;
  unsigned char count;
  list->EntryBytes = book_version0 ? 3 : 4;
  // A list must lie wholly behind the record table and inside the file: one
  // that starts in the header or the records, or runs past the end, is not
  // taken (its position counts as not in the book), so that learning can
  // never write over anything but move entries.
  if (!ReadU32(book_file, &offset) || i64(offset) < book_record_end * BOOK_RECORD_BYTES ||
      !ReadAt(book_file, offset, &count, 1))
    return 0;
  list->EntriesOffset = i64(offset) + 1;
  list->Count = count;
  const size_t bytes = size_t(count) * size_t(list->EntryBytes);
  if (list->EntriesOffset + i64(bytes) > book_file_length || std::fread(list->Bytes, 1, bytes, book_file) != bytes)
    return 0;
  return 1;
}
