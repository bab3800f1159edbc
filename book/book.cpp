#include "book/book.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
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

// Offsets of the move lists that share a byte with another list, sorted; their
// positions count as not in the book, so that learning into one list can never
// write into another. Usually none (a null block). The block is what is left
// of the scan's list starts, so a damaged book costs no more than a sound one.
static u32* book_overlapping_lists;
static i64 book_overlapping_count;

// The open scan reads the record table and the lists' count bytes in chunks of
// this size; a run of count bytes ends where the next list lies further than
// BOOK_SCAN_GAP bytes on, and a list far away is read alone.
static constexpr i64 BOOK_SCAN_BYTES = 1 << 20;
static constexpr i64 BOOK_SCAN_RECORDS = BOOK_SCAN_BYTES / BOOK_RECORD_BYTES;
static constexpr i64 BOOK_SCAN_GAP = 4096;

static void RefuseBook(const char* message) {
  if (message != nullptr) PrintLine(message);
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_loaded = 0;
}

// Reads the list starts of the record table into starts, keeping those that
// ReadBookMoveList may take: behind the record table and inside the file.
// Sets *n to their number; false on a failed read.
static bool ReadListStarts(u32* starts, i64* n, unsigned char* buffer) {
  const i64 tableEnd = book_record_end * BOOK_RECORD_BYTES;
  const i64 records = book_record_end - BOOK_FIRST_RECORD;
  *n = 0;
  for (i64 first = 0; first < records; first += BOOK_SCAN_RECORDS) {
    const i64 k = std::min(BOOK_SCAN_RECORDS, records - first);
    if (!ReadAt(book_file, BOOK_HEADER_BYTES + first * BOOK_RECORD_BYTES, buffer, size_t(k * BOOK_RECORD_BYTES)))
      return false;
    for (i64 i = 0; i < k; i++) {
      const u32 offset = GetU32(buffer + i * BOOK_RECORD_BYTES + 8);
      if (offset >= tableEnd && offset < book_file_length) starts[(*n)++] = offset;
    }
  }
  return true;
}

// Marks the lists among the sorted starts that share a byte with another. With
// the lists in order of their start, a list overlaps an earlier one exactly
// when it starts before the furthest end so far; it and the list of that end
// are marked. A list that runs past the end of the file is never taken, but
// it holds the bytes it has in the file: learning into a list could make its
// count fit. Sets bit i of *marked for a marked starts[i]; the n bits are had
// at the first mark, so that a sound book needs none. False on a failed read
// or when the bits cannot be had.
static bool MarkOverlappingLists(const u32* starts, i64 n, unsigned char* buffer, u64** marked) {
  const i64 entryBytes = book_version0 ? 3 : 4;
  i64 furthestEnd = 0;
  i64 furthest = 0;
  for (i64 i = 0; i < n;) {
    // One read for a run of nearby count bytes.
    i64 last = i;
    while (last + 1 < n && starts[last + 1] - starts[i] < BOOK_SCAN_BYTES &&
           starts[last + 1] - starts[last] <= BOOK_SCAN_GAP)
      last++;
    const i64 runStart = starts[i];
    if (!ReadAt(book_file, runStart, buffer, size_t(starts[last] - runStart + 1))) return false;
    for (; i <= last; i++) {
      const i64 start = starts[i];
      const i64 end = std::min(start + 1 + buffer[start - runStart] * entryBytes, book_file_length);
      if (start < furthestEnd) {
        if (*marked == nullptr) *marked = static_cast<u64*>(std::calloc(size_t((n + 63) / 64), sizeof(u64)));
        if (*marked == nullptr) return false;
        (*marked)[i / 64] |= u64(1) << (i % 64);
        (*marked)[furthest / 64] |= u64(1) << (furthest % 64);
      }
      if (end > furthestEnd) {
        furthestEnd = end;
        furthest = i;
      }
    }
  }
  return true;
}

// Moves the marked starts to the front of the sorted starts, each offset once
// and still sorted; returns their number.
static i64 KeepMarkedStarts(u32* starts, i64 n, const u64* marked) {
  i64 kept = 0;
  for (i64 w = 0; w < (n + 63) / 64; w++)
    for (u64 bits = marked[w]; bits != 0; bits &= bits - 1) {
      const u32 start = starts[w * 64 + std::countr_zero(bits)];
      if (kept == 0 || starts[kept - 1] != start) starts[kept++] = start;
    }
  return kept;
}

static void FreeOverlappingLists() {
  std::free(book_overlapping_lists);
  book_overlapping_lists = nullptr;
  book_overlapping_count = 0;
}

// Finds the move lists that overlap another list (book_overlapping_lists).
// False when the book could not be read or the scan's memory not be had.
static bool FindOverlappingLists() {
  FreeOverlappingLists();
  // Lists start below 4 GiB: behind a larger table none is in place.
  if (book_record_end * BOOK_RECORD_BYTES > i64(UINT32_MAX)) return true;
  const i64 records = book_record_end - BOOK_FIRST_RECORD;
  u32* starts = static_cast<u32*>(std::malloc(size_t(std::max<i64>(records, 1)) * sizeof(u32)));
  unsigned char* buffer = static_cast<unsigned char*>(std::malloc(size_t(BOOK_SCAN_BYTES)));
  u64* marked = nullptr;
  i64 n = 0;
  bool ok = starts != nullptr && buffer != nullptr && ReadListStarts(starts, &n, buffer);
  if (ok) {
    // Books are mostly written with the lists in the order of their records.
    if (!std::is_sorted(starts, starts + n)) std::sort(starts, starts + n);
    ok = MarkOverlappingLists(starts, n, buffer, &marked);
  }
  std::free(buffer);
  const i64 kept = ok && marked != nullptr ? KeepMarkedStarts(starts, n, marked) : 0;
  std::free(marked);
  if (kept == 0) {
    std::free(starts);
    return ok;
  }
  // Shrinking gives the tail of the block back; should it fail, the block serves as it is.
  u32* shrunk = static_cast<u32*>(std::realloc(starts, size_t(kept) * sizeof(u32)));
  book_overlapping_lists = shrunk != nullptr ? shrunk : starts;
  book_overlapping_count = kept;
  return true;
}

static void ReportOpenError(const char* path) {
  std::printf("Error opening \"%s\"!\n", path);
  std::fflush(stdout);
}

void MissingBook(const char* path) {
  if (book_loaded || book_file != nullptr) CloseBook();
  ReportOpenError(path);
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
  book_record_end = i64(count) + BOOK_FIRST_RECORD;
  // A record table or count byte that cannot be read (or memory for the scan
  // that cannot be had) refuses the book, as a header that cannot be read
  // does: its lists could not be checked.
  if (!FindOverlappingLists()) {
    RefuseBook("Invalid book format");
    return;
  }
  if (book_version0) {
    PrintLine("NG: Book learning not supported for book version 0");
    use_book_learning = 0;
    use_book_weights = 0;
  }
  std::printf("%d nodes in openings book\n", i32(count));
  std::fflush(stdout);
  book_loaded = 1;
}

void CloseBook() {
  if (book_file != nullptr) std::fclose(book_file);
  book_file = nullptr;
  book_loaded = 0;
  FreeOverlappingLists();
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
  // never write over anything but move entries. Nor is a list that shares a
  // byte with another list, so that learning writes into its own list only.
  if (!ReadU32(book_file, &offset) || i64(offset) < book_record_end * BOOK_RECORD_BYTES ||
      std::binary_search(book_overlapping_lists, book_overlapping_lists + book_overlapping_count, offset) ||
      !ReadAt(book_file, offset, &count, 1))
    return 0;
  list->EntriesOffset = i64(offset) + 1;
  list->Count = count;
  const size_t bytes = size_t(count) * size_t(list->EntryBytes);
  if (list->EntriesOffset + i64(bytes) > book_file_length || std::fread(list->Bytes, 1, bytes, book_file) != bytes)
    return 0;
  return 1;
}
