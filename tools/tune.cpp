#include "tools/tune.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file_open.h"
#include "engine/input.h"
#include "engine/platform.h"
#include "engine/startup.h"
#include "engine/tables.h"
#include "eval/pst.h"
#include "eval/weights.h"
#include "tools/pgn.h"

i32 tuning_file_read;

static void RebuildDerivedTables() {
  ExpandPieceSquareTables();
  BuildChainedPawnTable();
  ClearAllTables();
}

i32 ComputeTuningScore(const char* path) {
  RebuildDerivedTables();
  pgn_tuning_pass = 1;
  tuning_file_read = EvaluatePgnFile(path);
  pgn_tuning_pass = 0;
  return pgn_hits;
}

bool TuningScoreUsable(const char* path) {
  if (!tuning_file_read) return false;
  if (pgn_positions > 0) return true;
  std::printf("No qualifying position in file %s...\n", path);
  std::fflush(stdout);
  return false;
}

// A tuning runs for hours: a quit line that arrives meanwhile is honoured
// between two trials. Other lines stay buffered for after the tuning.
static void HonourQuit() {
  if (!input_ended && StdinReadable()) ReadInput();
  for (const char* line = input_buffer; *line != 0;) {
    const char* lf = std::strchr(line, '\n');
    if (lf == nullptr) break;
    if (MatchToken("q", line)) FreeAllAndExit(0);
    line = lf + 1;
  }
}

i32 TuneWeight(i32* weight, const char* name, i32 bestScore) {
  i32 w = *weight;
  i32 step = std::rand() % (std::abs(w) / 4 + 1) + 1;
  i32 tries = std::rand() % 3 + 3;
  i32 keep = w;
  i32 last = bestScore;
  bool firstFailure = true;
  std::printf("Tuning %s [%d], best score = %d\n", name, w, bestScore);
  while (tries > 0 && step != 0) {
    HonourQuit();
    // A step that would leave the limit stops at it; none is left at the limit.
    i32 trial = w + step;
    if (trial > TUNE_WEIGHT_LIMIT) trial = TUNE_WEIGHT_LIMIT;
    if (trial < -TUNE_WEIGHT_LIMIT) trial = -TUNE_WEIGHT_LIMIT;
    if (trial == w) break;
    step = trial - w;
    w = trial;
    *weight = w;
    std::printf("Trying %s = %d\n", name, w);
    std::fflush(stdout);
    const i32 s = ComputeTuningScore(TUNING_FILE);
    if (!tuning_file_read) break;
    // Only a better score is a success: on a level score the weight would
    // drift with every trial.
    if (s > bestScore) {
      FILE* log = OpenFile(TUNE_LOG_FILE, "a");
      if (log != nullptr) {
        std::fprintf(log, "%s = %d (%d)\n", name, w, s);
        std::fclose(log);
      }
      keep = w;
      std::printf("Success, score = %d\n", s);
      bestScore = s;
    } else {
      if (s <= last) {
        if (firstFailure) {
          w -= step;
          step = -step;
          firstFailure = false;
        } else if (std::abs(step) < 2) {
          break;
        } else {
          w -= step;
          step = -step / 2;
        }
      }
      std::printf("Fail, score = %d\n", s);
    }
    std::fflush(stdout);
    tries--;
    last = s;
  }
  *weight = keep;
  RebuildDerivedTables();
  return bestScore;
}

void TuneCommand() {
  i32 score = ComputeTuningScore(TUNING_FILE);
  // Without a game file that holds a scored position the tuning has nothing to
  // measure: it ends at once instead of walking every weight.
  if (!TuningScoreUsable(TUNING_FILE)) return;
  for (i32 round = 0; round < TUNING_ROUNDS; round++)
    for (i32 i = 0; i < TUNE_WEIGHT_COUNT; i++) {
      score = TuneWeight(tune_weights[i].weight, tune_weights[i].name, score);
      if (!tuning_file_read) return;
    }
}
