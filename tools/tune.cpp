#include "tools/tune.h"

#include <cstdio>
#include <cstdlib>

#include "engine/console.h"
#include "engine/platform.h"
#include "engine/tables.h"
#include "eval/pst.h"
#include "eval/weights.h"
#include "tools/pgn.h"

i32 tuning_file_read;

i32 ComputeTuningScore(const char* path) {
  ExpandPieceSquareTables();
  BuildChainedPawnTable();
  pgn_hits = 0;
  ClearAllTables();
  tuning_file_read = EvaluatePgnFile(path);
  return pgn_hits;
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
    w += step;
    *weight = w;
    std::printf("Trying %s = %d\n", name, w);
    std::fflush(stdout);
    const i32 s = ComputeTuningScore(TUNING_FILE);
    if (!tuning_file_read) break;
    if (s >= bestScore) {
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
  return bestScore;
}
