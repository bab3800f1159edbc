#include "book/learn_file.h"

#include <sys/file.h>

#include <cstring>
#include <vector>

#include "base/file_io.h"
#include "base/settings.h"
#include "book/print_line.h"

FILE* learn_file;
// End of the last whole record, as last read from the file.
static i64 learn_file_length;

static i32 learn_full_reported;

bool IsLearnedValue(u32 depth, i32 score) {
  return depth >= LearnedDepth(LEARN_MIN_ITERATION + 1) && depth <= LearnedDepth(LEARN_MAX_ITERATION) &&
         score > -MATE_THRESHOLD && score < LEARN_DROP_TO;
}

// Reads the end of the last whole record from the file itself: another
// engine may have appended since. A record cut short at the end is not a
// record; the next one replaces it.
static bool ReadLearnFileLength() {
  const i64 length = BinaryFileLength(learn_file);
  if (length < LEARN_RECORDS_START) return false;
  learn_file_length = length - (length - LEARN_RECORDS_START) % LEARN_RECORD_BYTES;
  return true;
}

// Turns position learning off when the file cannot serve it.
static i32 RefuseLearningFile(const char* path, const char* message) {
  if (learn_file != nullptr) std::fclose(learn_file);
  learn_file = nullptr;
  if (message != nullptr)
    PrintLine(message);
  else
    std::printf("Error opening \"%s\"!\n", path);
  std::fflush(stdout);
  use_learning = 0;
  use_learning_data = 0;
  return 0;
}

// The bytes of a new file: the header and the empty heads.
static std::vector<unsigned char> NewLearningFileBytes() {
  std::vector<unsigned char> bytes(size_t(LEARN_RECORDS_START), 0);
  std::memcpy(bytes.data(), LEARNING_FILE_HEADER, LEARNING_HEADER_BYTES);
  return bytes;
}

// The file appears whole, so that an engine starting beside this one never
// reads a header or heads still being written.
static bool CreateLearningFile(const char* path) {
  const std::vector<unsigned char> bytes = NewLearningFileBytes();
  return CreateWholeFile(path, bytes.data(), bytes.size());
}

// A file shorter than a new one that holds only a new file's first bytes was
// created directly by an engine that is still writing it or was killed
// doing so: it is waited for, or completed.
static void FinishLearningFile(const char* path) {
  const std::vector<unsigned char> bytes = NewLearningFileBytes();
  FinishWholeFile(path, bytes.data(), bytes.size(), LEARN_CREATOR_WAIT_MS);
}

i32 OpenLearningFile(const char* path) {
  if (learn_file != nullptr) CloseLearningFile();
  learn_full_reported = 0;
  if (!RegularFileExists(path) && !CreateLearningFile(path)) return RefuseLearningFile(path, nullptr);
  learn_file = OpenFile(path, "r+b");
  if (learn_file != nullptr && BinaryFileLength(learn_file) < LEARN_RECORDS_START) {
    CloseLearningFile();
    FinishLearningFile(path);
    learn_file = OpenFile(path, "r+b");
  }
  if (learn_file == nullptr) return RefuseLearningFile(path, nullptr);
  char header[LEARNING_HEADER_BYTES];
  if (!ReadLearnFileLength() || !ReadAt(learn_file, 0, header, sizeof header) ||
      std::memcmp(header, LEARNING_FILE_HEADER, LEARNING_HEADER_BYTES) != 0)
    return RefuseLearningFile(path, "Invalid learning file format");
  return 1;
}

void CloseLearningFile() {
  if (learn_file != nullptr) std::fclose(learn_file);
  learn_file = nullptr;
}

u32 LearnBucketOffset(u32 bucket) { return u32(LEARNING_HEADER_BYTES) + 4 * (bucket & 0xFFFF); }

// A link is followed only to a whole record inside the file that lies behind
// the previous one: a damaged chain can neither loop nor lead outside. A link
// past the known end may lead to a record that another engine appended.
static bool IsRecordLink(u32 link, i64 previous) {
  if (link < LEARN_RECORDS_START || i64(link) <= previous || (link - LEARN_RECORDS_START) % LEARN_RECORD_BYTES != 0)
    return false;
  const i64 end = i64(link) + LEARN_RECORD_BYTES;
  return end <= learn_file_length || (ReadLearnFileLength() && end <= learn_file_length);
}

static bool ReadLink(i64 offset, u32* link) {
  unsigned char b[4];
  if (!ReadAt(learn_file, offset, b, 4)) return false;
  *link = GetU32(b);
  return true;
}

u32 FindLearnChainTail(u32 bucket) {
  if (learn_file == nullptr) return 0;
  i64 field = LearnBucketOffset(bucket), previous = 0;
  u32 link;
  for (;;) {
    if (!ReadLink(field, &link)) return 0;
    if (link == 0) return u32(field);
    if (!IsRecordLink(link, previous)) return 0;
    previous = link;
    field = i64(link) + LEARN_RECORD_BYTES - 4;
  }
}

void FindLearnRecord(u32 nhash1, u32 nhash2, u32* depth, i32* score, u32* move, u32* offset) {
  *offset = 0;
  if (learn_file == nullptr) return;
  u32 link;
  if (!ReadLink(LearnBucketOffset(nhash1 & 0xFFFF), &link)) return;
  i64 previous = 0;
  while (link != 0 && IsRecordLink(link, previous)) {
    unsigned char r[LEARN_RECORD_BYTES];
    if (!ReadAt(learn_file, link, r, sizeof r)) return;
    if (GetU32(r + 12) == nhash1 && GetU32(r + 16) == nhash2 && IsLearnedValue(GetU32(r), i32(GetU32(r + 4)))) {
      *depth = GetU32(r);
      *score = i32(GetU32(r + 4));
      *move = GetU32(r + 8);
      *offset = link;
      return;
    }
    previous = link;
    link = GetU32(r + 20);
  }
}

static void FillRecord(unsigned char* r, u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move) {
  PutU32(r, depth);
  PutU32(r + 4, u32(score));
  PutU32(r + 8, move);
  PutU32(r + 12, nhash1);
  PutU32(r + 16, nhash2);
}

static i32 AppendLocked(u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move) {
  if (!ReadLearnFileLength()) return 0;
  if (learn_file_length + LEARN_RECORD_BYTES > LEARN_FILE_MAX_BYTES) {
    if (!learn_full_reported) PrintLine("Learning file is full");
    learn_full_reported = 1;
    return 0;
  }
  const u32 tail = FindLearnChainTail(nhash1 & 0xFFFF);
  if (tail == 0) return 0;
  // The record first, then the link to it: a link never points at nothing.
  const i64 offset = learn_file_length;
  unsigned char r[LEARN_RECORD_BYTES] = {};
  FillRecord(r, nhash1, nhash2, depth, score, move);
  if (!WriteAt(learn_file, offset, r, sizeof r)) return 0;
  learn_file_length = offset + LEARN_RECORD_BYTES;
  unsigned char link[4];
  PutU32(link, u32(offset));
  return WriteAt(learn_file, tail, link, sizeof link) ? 1 : 0;
}

i32 AppendLearnRecord(u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move) {
  if (learn_file == nullptr) return 0;
  // Engines that share the file append one at a time. Where the file system
  // has no locks the append goes on unlocked.
  const int fd = fileno(learn_file);
  const bool locked = flock(fd, LOCK_EX) == 0;
  const i32 result = AppendLocked(nhash1, nhash2, depth, score, move);
  if (locked) flock(fd, LOCK_UN);
  return result;
}

i32 RewriteLearnRecord(u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move, u32 offset) {
  if (learn_file == nullptr || offset == 0) return 0;
  unsigned char r[LEARN_RECORD_BYTES - 4];
  FillRecord(r, nhash1, nhash2, depth, score, move);
  return WriteAt(learn_file, offset, r, sizeof r) ? 1 : 0;
}
