#include "book/learning.h"

#include <cstring>

#include "engine/platform.h"

FILE* learning_file;
i32 learn_log_lines;
i32 learn_pending_count;

// Writes a new learning file: the header and one empty (zero) head per bucket.
static void CreateLearningFile(const char* path) {
  FILE* f = OpenFile(path, "wb");
  if (f == nullptr) return;
  std::fwrite(LEARNING_FILE_HEADER, 1, std::strlen(LEARNING_FILE_HEADER), f);
  static const unsigned char zero_heads[LEARNING_BUCKET_COUNT * 4] = {};
  std::fwrite(zero_heads, 1, sizeof zero_heads, f);
  std::fclose(f);
}

void OpenLearningFile(const char* path) {
  if (learning_file != nullptr) CloseLearningFile();
  learning_file = OpenFile(path, "r+b");
  if (learning_file != nullptr) return;
  CreateLearningFile(path);
  learning_file = OpenFile(path, "r+b");
}

void CloseLearningFile() {
  if (learning_file != nullptr) std::fclose(learning_file);
  learning_file = nullptr;
}

// Position learning comes with the learning subsystem; until then nothing is
// learned and no position is found.
void LearnAfterSearch() {}

void FindLearnRecord(u32 /*nhash1*/, u32 /*nhash2*/, u32* /*depth*/, i32* /*score*/, u32* /*move*/, u32* offset) {
  *offset = 0;
}
