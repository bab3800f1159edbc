#include "tools/epd.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/text.h"
#include "engine/platform.h"
#include "eval/evaluate.h"

// Characters of one line read at a time; a longer line is read in pieces.
static constexpr int EPD_LINE_CHARS = 254;

void EvaluateEpdFile(const char* path) {
  FILE* in = OpenFile(path, "r");
  if (in == nullptr) return;
  FILE* out = OpenFile(EPD_OUTPUT_FILE, "w");
  if (out == nullptr) {
    std::fclose(in);
    return;
  }
  char line[EPD_LINE_CHARS + 1];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    // A last line without a line end is not evaluated.
    if (std::feof(in)) break;
    line[std::strcspn(line, "\r\n")] = 0;
    // A text that would corrupt the position is not evaluated.
    if (FenRefusal(line) != nullptr) continue;
    SetPositionFromFen(line);
    root_side = thread_board.SideToMove;
    i32 score = -INFINITE_SCORE;
    Evaluate(&score, INFINITE_SCORE);
    std::fprintf(out, "%s;%d\n", line, score);
  }
  std::fclose(out);
  std::fclose(in);
}
