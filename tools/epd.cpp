#include "tools/epd.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "base/file_open.h"
#include "board/board.h"
#include "board/text.h"
#include "engine/input.h"
#include "eval/evaluate.h"

// Whether both names lead to one existing file (links and other spellings
// of the name included).
static bool SameFile(const char* a, const char* b) {
  char nativeA[4096], nativeB[4096];
  if (!DataFileName(a, nativeA, i32(sizeof nativeA)) || !DataFileName(b, nativeB, i32(sizeof nativeB))) return false;
  struct stat sa, sb;
  if (stat(nativeA, &sa) != 0 || stat(nativeB, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Lines are bounded as the engine's input lines are.
static constexpr size_t EPD_MAX_LINE = INPUT_BUFFER_SIZE - 1;

// Reads one line without its line end (LF, or CR LF); false at the end of
// the file when nothing was read. A last line without a line end is a line.
// Of a line longer than EPD_MAX_LINE only the first EPD_MAX_LINE characters
// are kept and *tooLong is set; the rest is skipped.
static bool ReadBoundedLine(FILE* f, std::string& line, bool* tooLong) {
  line.clear();
  *tooLong = false;
  bool read = false, pendingCr = false;
  const auto keep = [&](char c) {
    if (line.size() < EPD_MAX_LINE)
      line.push_back(c);
    else
      *tooLong = true;
  };
  i32 c;
  while ((c = std::fgetc(f)) != EOF && c != '\n') {
    read = true;
    // A CR counts only once it is known not to end the line.
    if (pendingCr) keep('\r');
    pendingCr = c == '\r';
    if (!pendingCr) keep(char(c));
  }
  return read || c != EOF;
}

static void ReportOpenFailure(const char* name) {
  std::printf("Error opening file %s...\n", name);
  std::fflush(stdout);
}

void EvaluateEpdFile(const char* path) {
  // Emptying the output first would destroy the input.
  if (SameFile(path, EPD_OUTPUT_FILE)) {
    std::printf("Error: input file %s is the output file %s...\n", path, EPD_OUTPUT_FILE);
    std::fflush(stdout);
    return;
  }
  FILE* in = OpenFile(path, "r");
  FILE* out = OpenFile(EPD_OUTPUT_FILE, "w");
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    ReportOpenFailure(in == nullptr ? path : EPD_OUTPUT_FILE);
    return;
  }
  std::string line;
  bool tooLong;
  while (ReadBoundedLine(in, line, &tooLong)) {
    // A line that holds no position the board can take is not evaluated, nor
    // is a line that was cut.
    if (tooLong || FenRefusal(line.c_str()) != nullptr) {
      std::fprintf(out, "%s;%s\n", line.c_str(), EPD_NO_SCORE);
      continue;
    }
    SetPositionFromFen(line.c_str());
    root_side = thread_board.SideToMove;
    i32 score = -INFINITE_SCORE;
    Evaluate(&score, INFINITE_SCORE);
    std::fprintf(out, "%s;%d\n", line.c_str(), score);
  }
  std::fclose(out);
  std::fclose(in);
}
