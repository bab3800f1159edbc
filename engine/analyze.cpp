#include "engine/analyze.h"

#include <cstdio>
#include <cstring>

#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "engine/input.h"
#include "engine/newgame.h"
#include "search/iterate.h"
#include "search/state.h"

i32 analyzing;

// Limits of an analysis search: no time checks in practice, the longest poll.
static constexpr i32 ANALYSIS_TIME = 9999999;
static constexpr i32 ANALYSIS_POLL_INTERVAL = 50000;
// Iteration limit of an analysis search.
static constexpr i32 ANALYSIS_MAX_DEPTH = 100;

static void PrintIllegal(const char* text) {
  std::printf("Illegal move: %s\n", text);
  std::fflush(stdout);
}

// Plays a move of the interface when it is legal and the game has room for it.
static bool PlayIfLegal(u32 m) {
  if (game_ply >= GAME_PLY_LIMIT || !IsLegalMove(m)) return false;
  make_move(m, 1);
  return true;
}

// Waits for one line at the prompt and acts on it; returns 1 when the
// analysis is left (the line "exit", or the end of input).
static i32 HandlePromptLine() {
  if (ReadInputLine(1, command_line) < 0) return 1;
  const char* line = command_line;
  if (line[0] == '.') {
    std::printf("stat01: 0 0 0 0 0\n");
    std::fflush(stdout);
  } else if (std::strncmp(line, "exit", 4) == 0) {
    return 1;
  } else if (std::strncmp(line, "new", 3) == 0) {
    NewGame();
  } else if (std::strncmp(line, "undo", 4) == 0) {
    if (game_ply > 0) unmake_move();
  } else if (IsMoveText(line)) {
    const u32 m = MoveFromChars(line[0], line[1], line[2], line[3], line[4]);
    if (!PlayIfLegal(m)) PrintIllegal(line);
  }
  return 0;
}

void AnalyzeLoop() {
  analyzing = 1;
  for (;;) {
    stop_search = 0;
    target_time = max_time = ANALYSIS_TIME;
    poll_interval = ANALYSIS_POLL_INTERVAL;
    new_game_requested = exit_analyze = undo_requested = 0;
    ponder_reply = 0;

    GenerateLegalMoves(SAVED_ROOT_START);
    saved_root_end = move_count;
    move_count = 0;
    IterativeDeepening(ANALYSIS_MAX_DEPTH, 0);

    if (ponder_reply != 0) {
      if (!PlayIfLegal(ponder_reply)) {
        char text[8];
        PrintIllegal(MoveToText(text, ponder_reply));
      }
    } else if (new_game_requested) {
      NewGame();
    } else if (exit_analyze) {
      break;
    } else if (undo_requested && game_ply > 0) {
      unmake_move();
    } else if (HandlePromptLine()) {
      break;
    }
  }
  analyzing = 0;
}
