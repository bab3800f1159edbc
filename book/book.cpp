#include "book/book.h"

#include <cstdio>

#include "engine/platform.h"
#include "engine/settings.h"

i32 book_loaded;
FILE* book_file;
i32 book_learned;

// Book file header: a banner, the version, a skipped word and the position count.
static constexpr i32 BOOK_BANNER_BYTES = 24;
static constexpr i32 BOOK_HEADER_BYTES = BOOK_BANNER_BYTES + 12;

static i32 ReadLittleEndian32(const unsigned char* p) {
  return i32(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24);
}

static void ReportOpenError(const char* path) {
  std::printf("Error opening \"%s\"!\n", path);
  std::fflush(stdout);
}

void OpenBook(const char* path) {
  if (book_loaded) CloseBook();
  book_file = OpenFile(path, "r+b");
  if (book_file == nullptr) {
    ReportOpenError(path);
    return;
  }
  unsigned char header[BOOK_HEADER_BYTES];
  if (std::fread(header, 1, sizeof header, book_file) != sizeof header) {
    // Too short to be a book: treated as a book that cannot be opened.
    std::fclose(book_file);
    book_file = nullptr;
    ReportOpenError(path);
    return;
  }
  const i32 version = ReadLittleEndian32(header + BOOK_BANNER_BYTES);
  const i32 positions = ReadLittleEndian32(header + BOOK_BANNER_BYTES + 8);
  if (version == 0) {
    std::printf("NG: Book learning not supported for book version 0\n");
    use_book_learning = 0;
    use_book_weights = 0;
  } else if (version > 1) {
    std::printf("Book version %d not supported\n", version);
    std::fflush(stdout);
    std::fclose(book_file);
    book_file = nullptr;
    return;
  }
  std::printf("%d nodes in openings book\n", positions);
  std::fflush(stdout);
  book_loaded = 1;
}

void CloseBook() {
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_loaded = 0;
}

// The book's lookup comes with the opening book itself; until then no position
// is in the book.
Move ChooseBookMove() { return 0; }

void ListBookMoves() {
  std::printf("No moves from current pos in book\n");
  std::fflush(stdout);
}

// Nothing to learn into while no position is in the book.
void LearnBookFromGame(i32 /*result*/) { book_learned = 1; }
