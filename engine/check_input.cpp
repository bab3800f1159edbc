#include "engine/check_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/clock.h"
#include "board/makemove.h"
#include "board/text.h"
#include "engine/analyze.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "search/game_state.h"
#include "search/input_hook.h"
#include "search/iterate.h"
#include "search/root.h"
#include "search/state.h"
#include "search/think.h"

// Characters of the number after "time" that are looked at.
static constexpr i32 TIME_DIGITS_MAX = 19;
// Offset of that number in the line ("time " is five characters).
static constexpr i32 TIME_VALUE_OFFSET = 5;

i32 ClockValue(i64 centiseconds) {
  if (centiseconds < 0) return 0;
  if (centiseconds >= INFINITE_TIME_LEFT) return INFINITE_TIME_LEFT - 1;
  return i32(centiseconds);
}

void PrintSearchStatus() {
  char text[8];
  std::printf("stat01: %d %llu %d %d %d %s\n", ElapsedCentiseconds() - start_time, (unsigned long long)nodes,
              iteration_depth + 1, root_move_count - root_move_index, root_move_count,
              MoveToText(text, game_history[root_game_ply].Move));
  std::fflush(stdout);
}

// Pondering ends without a hit.
static void Miss() {
  if (pondering) {
    ponder_reply = 0;
    ponder_miss = 1;
  }
}

static void Stop() { stop_search = 1; }

// A search that only input can end: nothing ends it once the input is over.
// Besides pondering and analysing, that is a search without a clock, a node
// limit or a depth limit that its iterations can reach.
static bool SearchWaitsForInput() {
  if (pondering || ponder_search || analyzing || time_left == INFINITE_TIME_LEFT) return true;
  return command_loop_running && time_left == -1 && node_limit <= 0 && max_depth > LAST_ITERATION + 1;
}

// The move of the opponent would not fit into the game history: the ply it is
// played at is the root's, or the one below it while the predicted move stands
// on the board.
static bool ReplyFitsGame() {
  const i32 replyPly = pondering ? root_game_ply - 1 : root_game_ply;
  return replyPly < GAME_PLY_LIMIT;
}

// Handles search_input_line; returns 1 when CheckInput must return.
static i32 HandleSearchLine() {
  const char* line = search_input_line;
  if (line[0] == '?' || MatchToken("stop", line)) {
    Miss();
    ponder_search = 0;
    Stop();
    return 1;
  }
  if (line[0] == '.') {
    PrintSearchStatus();
    return 1;
  }
  if (MatchToken("isready", line)) {
    std::printf("readyok\n");
    std::fflush(stdout);
    return 0;
  }
  if (MatchToken("ponderhit", line)) {
    ponder_search = 0;
    SetTimeLimits();  // from the clock that holds now
    return 0;
  }
  if (MatchToken("undo", line)) {
    if (pondering) {
      // The pondered move is taken back by the turn; the takeback itself is
      // done by the command loop once the turn has ended.
      Miss();
      PushBackInputLine(line);
    } else {
      undo_requested = 1;
    }
    Stop();
    return 1;
  }
  if (MatchToken("exit", line)) {
    exit_analyze = 1;
    Stop();
    return 1;
  }
  if (MatchToken("new", line)) {
    Miss();
    Stop();
    new_game_requested = 1;
    return 1;
  }
  if (MatchToken("result", line)) {
    Miss();
    Stop();
    return 1;
  }
  if (pondering && MatchToken("remove", line)) {
    Miss();
    PushBackInputLine(line);
    Stop();
    return 1;
  }
  if (MatchToken("post", line)) {
    post = 1;
    Stop();
    Miss();
    return 1;
  }
  if (MatchToken("nopost", line)) {
    post = 0;
    Stop();
    Miss();
    return 1;
  }
  if (line[0] == 'q') FreeAllAndExit(0);
  if (MatchToken("force", line)) {
    Miss();
    force_mode = 1;
    Stop();
    return 1;
  }
  if (MatchToken("hard", line)) {
    Stop();
    Miss();
    if (pondering_enabled) ponder = 1;
    return 1;
  }
  if (MatchToken("easy", line)) {
    ponder = 0;
    Miss();
    Stop();
    return 1;
  }
  if (MatchToken("time", line)) {
    char digits[TIME_DIGITS_MAX + 1] = {};
    const size_t length = std::strlen(line);
    if (length > size_t(TIME_VALUE_OFFSET)) {
      const size_t n = length - TIME_VALUE_OFFSET < size_t(TIME_DIGITS_MAX) ? length - TIME_VALUE_OFFSET : TIME_DIGITS_MAX;
      std::memcpy(digits, line + TIME_VALUE_OFFSET, n);
    }
    time_left = ClockValue(std::strtoll(digits, nullptr, 10));
    if (!pondering) {
      Stop();
      return 1;
    }
    return 0;
  }
  if (MatchToken("otim", line)) return 0;
  if (IsMoveText(line)) {
    const char promotion = line[4] >= 'a' ? line[4] : 0;
    const u32 m = MoveFromChars(line[0], line[1], line[2], line[3], promotion);
    ponder_reply = ReplyFitsGame() ? FindRootMove(m) : 0;
    if (ponder_reply == 0) {
      std::printf("Illegal move: %s\n", line);
      std::fflush(stdout);
      ponder_miss = 1;
      Stop();
      return 1;
    }
    if (!pondering) {
      Stop();
      return 1;
    }
    if (ponder_reply != predicted_move) {
      ponder_miss = 1;
      Stop();
      return 1;
    }
    pondering = 0;  // ponder hit: the search goes on as the engine's own
    SetTimeLimits();  // from the clock that holds now
    return 1;
  }
  return 0;  // dropped
}

void CheckInput() {
  for (;;) {
    search_input_line[0] = 0;
    if (std::strchr(input_buffer, '\n') == nullptr) {
      if (InputAvailable() == 0) return;
      if (ReadInput() == 0) {
        // The input is over: a search waiting for a line would wait forever.
        if (SearchWaitsForInput()) {
          Miss();
          ponder_search = 0;
          if (analyzing) exit_analyze = 1;
          Stop();
        }
        return;
      }
      if (std::strchr(input_buffer, '\n') == nullptr) return;
    }
    TakeInputLine(search_input_line);
    if (HandleSearchLine()) return;
  }
}
