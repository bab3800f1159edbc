#include "engine/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "board/board.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/perft.h"
#include "board/text.h"
#include "engine/analyze.h"
#include "engine/check_input.h"
#include "engine/console.h"
#include "engine/input.h"
#include "engine/newgame.h"
#include "engine/numbers.h"
#include "engine/settings.h"
#include "engine/startup.h"
#include "engine/tables.h"
#include "engine/tool_commands.h"
#include "engine/uci.h"
#include "eval/values_file.h"
#include "search/game_state.h"
#include "search/state.h"

static constexpr i32 CS_PER_SECOND = 100;
// "loadfen" and one blank come before the FEN text.
static constexpr size_t LOADFEN_TEXT_OFFSET = 8;

static void PrintIllegalMove() {
  std::printf("Illegal move: %s\n", command_line);
  std::fflush(stdout);
}

// The opponent's move: played when legal and when the game has room, then
// answered unless force mode is on.
static void MoveLine() {
  const u32 m = MoveFromText(command_line);
  if (!IsLegalMove(m) || !PlayMoveIfRoom(m)) {
    PrintIllegalMove();
    return;
  }
  if (!force_mode) {
    ponder_search = 0;
    search_moves_count = 0;
    StartEngineTurn();
  }
}

static void LevelCommand(i32 tokenCount) {
  if (tokenCount >= 5) {
    moves_to_go = TokenInt(tokens[1], 0, MAX_MOVES_TO_GO);
    my_increment = TokenInt(tokens[4], 0, MAX_COMMAND_SECONDS) * CS_PER_SECOND;
  } else if (tokenCount >= 2) {
    moves_to_go = TokenInt(tokens[1], 0, MAX_MOVES_TO_GO);
    if (tokenCount == 4) my_increment = TokenInt(tokens[3], 0, MAX_COMMAND_SECONDS) * CS_PER_SECOND;
  }
}

// "loadfen" without FEN text changes nothing.
static void LoadFenCommand() {
  const size_t length = std::strlen(command_line);
  const char* fen = length > LOADFEN_TEXT_OFFSET ? command_line + LOADFEN_TEXT_OFFSET : "";
  if (!IsBlankText(fen)) SetPositionReported(fen);
}

static void XboardCommand() {
  node_limit = 0;
  max_depth = NO_DEPTH_LIMIT;
  moves_to_go = 0;
  move_time = 0;
  mate_in = 0;
  uci_mode = 0;
  ponder = pondering_enabled;
}

// The engine plays both sides from the start position until a search finds
// the game over. It also ends when the game is drawn by rule, when the game
// history is full, or when a line during the search asked for force mode or
// a new game, so that it cannot go on without end.
static void DemoCommand() {
  const i32 savedPonder = ponder;
  ponder = 0;
  NewGame();
  for (;;) {
    ponder_search = 0;
    search_moves_count = 0;
    const i32 plyBefore = game_ply;
    StartEngineTurn();
    if (game_ply != plyBefore + 1) break;  // no move was played
    if (force_mode || game_ply >= GAME_PLY_LIMIT || IsGameDrawn()) break;
  }
  ponder = savedPonder;
}

static void ResetCommand() {
  LearnAbandonedGame(1);
  ResetGameMemory();
}

// Token index of a line split at blanks, never cut to the size of a token
// buffer: a file name must be taken whole or not at all.
static std::string WholeToken(const char* line, i32 index) {
  const char* start = line + token_offsets[index];
  return std::string(start, std::strcspn(start, " "));
}

// Whether the first token of the line is the whole word (letter case ignored).
static bool FirstWordIs(const char* word) { return strcasecmp(tokens[0], word) == 0; }

void ExecuteCommand() {
  const char* line = command_line;
  const i32 n = MatchToken("level", line) ? Tokenize(line, " :") : Tokenize(line, " ");
  const bool hasValue = n >= 2 && tokens[1][0] != 0;

  if (MatchToken("pgneval", line) && tool_commands.PgnEval) tool_commands.PgnEval();  // then the tests go on
  if (MatchToken("q", line)) FreeAllAndExit(0);
  if (MatchToken("clean", line)) return ClearAllTables();
  if (MatchToken("reload", line)) return LoadEvalParameters();
  // The line itself (no blanks skipped) begins with a coordinate move.
  if (IsMoveText(line)) return MoveLine();
  if (MatchToken("help", line)) return HelpCommand();
  if (MatchToken("new", line)) return NewGame();
  if (MatchToken("post", line)) {
    post = 1;
    return;
  }
  if (MatchToken("reset", line)) return ResetCommand();
  if (MatchToken("level", line)) return LevelCommand(n);
  if (MatchToken("moves", line)) return MovesCommand();
  if (MatchToken("edit", line)) return EditBoard();
  if (MatchToken("loadfen", line)) return LoadFenCommand();
  if (MatchToken("epdevl", line)) {
    if (tool_commands.EpdEval) tool_commands.EpdEval(hasValue ? WholeToken(line, 1).c_str() : "");
    return;
  }
  if (MatchToken("selftest", line)) {
    if (tool_commands.SelfTest) tool_commands.SelfTest();
    return;
  }
  if (MatchToken("tunenew", line)) {
    if (tool_commands.Tune) tool_commands.Tune();
    return;
  }
  if (MatchToken("nopost", line)) {
    post = 0;
    return;
  }
  if (MatchToken("perft", line)) return PerftConsoleCommand(n);
  if (MatchToken("sd", line)) {
    if (hasValue) max_depth = TokenInt(tokens[1], 0, MAX_DEPTH_ARGUMENT);
    return;
  }
  if (MatchToken("st", line)) {
    if (FirstWordIs("stop")) return UciIdleStop();
    if (hasValue) move_time = TokenInt(tokens[1], 0, MAX_COMMAND_SECONDS) * CS_PER_SECOND;
    return;
  }
  if (MatchToken("go", line)) return UciGo(n);
  if (MatchToken("ponderhit", line)) return UciPonderHit();
  if (MatchToken("white", line)) {
    thread_board.SideToMove = WHITE;
    engine_side = BLACK;
    return;
  }
  if (MatchToken("remove", line)) {
    if (game_ply > 0) unmake_move();
    if (game_ply > 0) unmake_move();
    return;
  }
  if (MatchToken("analyze", line)) return AnalyzeLoop();
  if (MatchToken("black", line)) {
    thread_board.SideToMove = BLACK;
    engine_side = WHITE;
    return;
  }
  if (MatchToken("force", line)) {
    force_mode = 1;
    return;
  }
  if (MatchToken("brd", line)) return PrintBoard();
  if (MatchToken("time", line)) {
    if (hasValue) time_left = ClockValue(std::strtoll(tokens[1], nullptr, 10));
    return;
  }
  if (MatchToken("otime", line)) return;
  if (MatchToken("easy", line)) {
    ponder = 0;
    return;
  }
  if (MatchToken("hard", line)) {
    if (pondering_enabled) ponder = 1;
    return;
  }
  if (MatchToken("evl", line)) return EvaluationPrintCommand();
  if (MatchToken("undo", line)) {
    if (game_ply > 0) unmake_move();
    return;
  }
  if (MatchToken("fritz", line)) {
    fritz_mode = 1;
    return;
  }
  if (MatchToken("xboard", line)) return XboardCommand();
  if (MatchToken("mvd", line)) return CastlingFlagsCommand();
  if (MatchToken("demo", line)) return DemoCommand();
  if (MatchToken("bkm", line)) return BookMovesCommand();
  if (FirstWordIs("ucinewgame")) return UciNewGame();
  if (MatchToken("uci", line)) return UciIdentify();
  if (MatchToken("setoption", line)) return UciSetOption(n);
  if (MatchToken("isready", line)) return UciIsReady();
  if (MatchToken("egtbstat", line)) return TablebaseStatusCommand();
  if (MatchToken("position", line)) return UciPosition(n);
  if (MatchToken("debug", line)) return;
}
