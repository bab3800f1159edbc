#include "engine/uci.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "board/board.h"
#include "board/keys.h"
#include "board/last_score.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movelist.h"
#include "board/text.h"
#include "book/book.h"
#include "engine/check_input.h"
#include "engine/input.h"
#include "engine/newgame.h"
#include "engine/numbers.h"
#include "engine/settings.h"
#include "engine/tables.h"
#include "eval/evaluate.h"
#include "search/game_state.h"
#include "search/iterate.h"
#include "search/state.h"
#include "search/tables.h"
#include "search/think.h"
#include "tablebases/tablebases.h"

static constexpr i32 BYTES_PER_MEGABYTE = 1048576;
// Milliseconds of the interface to the engine's centiseconds.
static constexpr i32 MS_PER_CS = 10;
// Iterations a "go mate N" without a clock may run beyond the 2N - 1 plies of
// the mate: the search ends there when no mate was proven before.
static constexpr i32 MATE_SEARCH_EXTRA_PLIES = 2;

// Messages of refused position text and moves.
static const char ILLEGAL_POSITION_TEXT[] = "Illegal position: %s";
static const char UCI_ILLEGAL_MOVE_TEXT[] = "info string illegal move: %s\n";
static const char UCI_GAME_FULL_TEXT[] = "info string game history full, move not played: %s\n";
static const char NO_POSITION_TEXT[] = "No move: the last position was refused";

// A tablebase cache of at least one megabyte and at most what its 32-bit
// byte count can hold.
static i32 TablebaseCacheMegabytes(i32 megabytes) {
  return megabytes < 1 ? 1 : megabytes > MAX_TABLE_MEGABYTES ? MAX_TABLE_MEGABYTES : megabytes;
}

// Aggressivity and Defensivity far beyond their announced 0..300 are still
// taken, but not so far that the king-shelter products overflow.
static constexpr i32 PERSONALITY_PERCENT_LIMIT = 10000;
static i32 PersonalityPercent(i32 percent) {
  return percent > PERSONALITY_PERCENT_LIMIT ? PERSONALITY_PERCENT_LIMIT
         : percent < -PERSONALITY_PERCENT_LIMIT ? -PERSONALITY_PERCENT_LIMIT
                                                : percent;
}

bool PlayMoveIfRoom(u32 move) {
  if (game_ply >= GAME_PLY_LIMIT) return false;
  make_move(move, 1);
  return true;
}

void UciIdentify() {
  std::printf("id name Vornalith 1.70\n");
  std::printf("id author Vellamund\n");
  std::printf("option name Hash type spin min 0 max 1024 default 10\n");
  std::printf("option name PawnHash type spin min 0 max 1024 default 7\n");
  std::printf("option name NalimovPath type string default c:\\tablebases\\\n");
  std::printf("option name OpeningsBook type string default .\\book.vnl\n");
  std::printf("option name OwnBook type check default true\n");
  std::printf("option name NalimovCache type spin min 1 max 128 default 1\n");
  std::printf("option name MultiPV type spin min 1 max 1024 default 1\n");
  std::printf("option name Aggressivity type spin min 0 max 300 default %d\n", aggressivity);
  std::printf("option name Defensivity type spin min 0 max 300 default %d\n", cowardice);
  std::printf("option name Clear Hash type button\n");
  std::printf("uciok\n");
  std::fflush(stdout);
  uci_mode = 1;
  ponder = 0;
}

void UciNewGame() {
  last_best_move = 0;
  ponder_search = 0;  // nothing is pending for the game left behind
  LearnAbandonedGame(0);
  ResetGameMemory();
}

void UciIsReady() {
  std::printf("readyok\n");
  std::fflush(stdout);
}

// Text of command_line from token index on, trailing blanks (a carriage
// return of the line end among them) cut.
static void RestOfLine(i32 index, char* out, size_t outSize) {
  out[0] = 0;
  std::strncat(out, command_line + token_offsets[index], outSize - 1);
  size_t n = std::strlen(out);
  while (n > 0 && out[n - 1] == ' ') out[--n] = 0;
}

void UciSetOption(i32 tokenCount) {
  if (tokenCount < 2 || !MatchToken("name", tokens[1])) return;
  static const char* const names[] = {"Aggressivity", "Defensivity", "MultiPV",   "Hash",        "PawnHash",
                                      "NalimovCache", "Clear",       "OwnBook",   "NalimovPath", "OpeningsBook"};
  i32 option = -1;
  for (i32 i = 0; i < 10 && option < 0; i++)
    if (MatchToken(names[i], tokens[2])) option = i;
  if (option < 0) return;
  if (option == 6) {  // Clear Hash
    if (MatchToken("Hash", tokens[3])) ClearTranspositionTable();
    return;
  }
  // A "value" without a value (the line may end in blanks, which make an
  // empty token) sets nothing.
  if (tokenCount < 5 || !MatchToken("value", tokens[3]) || tokens[4][0] == 0) return;
  const char* value = tokens[4];
  const i32 n = TokenInt(value);
  switch (option) {
    case 0:
      aggressivity = PersonalityPercent(n);
      aggressivity_half = aggressivity / 2;
      break;
    case 1:
      cowardice = PersonalityPercent(n);
      cowardice_half = cowardice / 2;
      break;
    case 2: multi_pv = n; break;
    case 3: SetHashSizeMb(n); break;
    case 4: SetPawnHashSizeMb(n); break;
    case 5:
      if (use_egtb) SetTablebaseCacheSizeMb(TablebaseCacheMegabytes(n));
      break;
    case 7:
      if (MatchToken("false", value))
        own_book = 0;
      else if (MatchToken("true", value))
        own_book = 1;
      break;
    case 8:
      if (use_egtb) {
        char path[INPUT_BUFFER_SIZE];
        RestOfLine(4, path, sizeof path);
        SetTablebasePath(path);
        egtb_pieces = InitTablebases(tb_path);
        SetTablebaseCacheSizeMb(i32(egtb_cache_bytes / BYTES_PER_MEGABYTE));
      }
      break;
    case 9: {
      char path[INPUT_BUFFER_SIZE];
      RestOfLine(4, path, sizeof path);
      OpenBook(path);
      break;
    }
    default: break;
  }
}

// Under UCI a message for a person goes on an "info string" line.
static void ReportToInterface(const char* text) {
  std::printf("%s%s\n", uci_mode ? "info string " : "", text);
  std::fflush(stdout);
}

void ReportPositionRefusal(const char* reason) {
  char text[INPUT_BUFFER_SIZE];
  std::snprintf(text, sizeof text, ILLEGAL_POSITION_TEXT, reason);
  ReportToInterface(text);
  position_refused = 1;
}

bool SetPositionReported(const char* fen) {
  const char* refusal = FenRefusal(fen);
  if (refusal == nullptr) {
    SetPositionFromFen(fen);
    position_refused = 0;
    return true;
  }
  ReportPositionRefusal(refusal);
  return false;
}

bool IsBlankText(const char* text) {
  while (*text == ' ') text++;
  return *text == 0;
}

// The moves after "moves". The list stops at the first token that cannot be
// played, so that the engine never searches a position other than the
// interface's without saying so.
static void PlayPositionMoves(i32 tokenCount) {
  i32 i = 2;
  while (i < tokenCount && !MatchToken("moves", tokens[i])) i++;
  for (i++; i < tokenCount; i++) {
    if (tokens[i][0] == 0) continue;  // the empty token after trailing blanks
    const u32 m = IsMoveText(tokens[i]) ? MoveFromText(tokens[i]) : 0;
    const char* refusal = nullptr;
    if (m == 0 || !IsLegalMove(m))
      refusal = UCI_ILLEGAL_MOVE_TEXT;
    else if (!PlayMoveIfRoom(m))
      refusal = UCI_GAME_FULL_TEXT;
    if (refusal != nullptr) {
      std::printf(refusal, tokens[i]);
      std::fflush(stdout);
      // A game longer than the history holds is not the interface's position.
      if (refusal == UCI_GAME_FULL_TEXT) position_refused = 1;
      return;
    }
  }
}

// The game on the board: where it started and its moves, the engine's own
// included. Interfaces that start games from a FEN send that FEN with all
// moves so far before every search; such a position continues the game and
// keeps its last score, as "position startpos" does.
struct UciGame {
  u64 start_key = 0;
  i32 start_side = -1;
  i32 plies = 0;
  u32 moves[GAME_HISTORY_SIZE];
};
static UciGame uci_game_before;
static u64 uci_game_start_key = 0;
static i32 uci_game_start_side = -1;

static void RecordGameBefore(UciGame& g) {
  g.start_key = uci_game_start_key;
  g.start_side = uci_game_start_side;
  g.plies = game_ply < GAME_HISTORY_SIZE ? game_ply : GAME_HISTORY_SIZE;
  for (i32 i = 0; i < g.plies; i++) g.moves[i] = game_history[i].Move;
}

// Whether the game now on the board starts where g did and begins with all
// of its moves.
static bool ContinuesGame(const UciGame& g) {
  if (g.start_side != uci_game_start_side || g.start_key != uci_game_start_key || game_ply < g.plies) return false;
  for (i32 i = 0; i < g.plies; i++)
    if (game_history[i].Move != g.moves[i]) return false;
  return true;
}

void UciPosition(i32 tokenCount) {
  if (tokenCount < 2) return;
  RecordGameBefore(uci_game_before);
  const i32 keptScore = last_score, keptScoreSide = last_score_side;
  bool fromFen = false;
  if (MatchToken("startpos", tokens[1])) {
    NewGame();
  } else if (MatchToken("fen", tokens[1])) {
    char key[4] = {};
    std::strncpy(key, tokens[1], 3);
    const char* at = std::strstr(command_line, key);
    const char* fen = at != nullptr && std::strlen(at) > 4 ? at + 4 : "";
    // Without FEN text, and when the text is refused, the position stays and
    // so do the moves played on it: nothing of the line applies.
    if (IsBlankText(fen) || !SetPositionReported(fen)) return;
    fromFen = true;
  }
  uci_game_start_key = ComputePositionKey();
  uci_game_start_side = thread_board.SideToMove;
  last_best_move = 0;
  ponder_search = 0;  // a pending best move belongs to the position left behind
  if (tokenCount > 3) PlayPositionMoves(tokenCount);
  if (fromFen && ContinuesGame(uci_game_before)) {
    last_score = keptScore;
    last_score_side = keptScoreSide;
  }
}

// Number of legal moves of the side to move that a "searchmoves" list allows.
static i32 AllowedMoveCount() {
  const i32 saved = move_count;
  GenerateLegalMoves(SAVED_ROOT_START);
  i32 allowed = 0;
  for (i32 i = SAVED_ROOT_START; i < move_count; i++) {
    if (search_moves_count == 0) {
      allowed++;
      continue;
    }
    for (i32 k = 0; k < search_moves_count; k++)
      if (search_moves[k] == move_list[i].move) {
        allowed++;
        break;
      }
  }
  move_count = saved;
  return allowed;
}

// A UCI search that must not answer on its own ("go ponder", "go infinite")
// but has nothing to search: wait for "stop" or "ponderhit" (or a line that
// ends the search) before answering.
static void WaitForAnswerRequest() {
  stop_search = 0;
  WaitWhilePondering();
  ponder_search = 0;
}

void StartEngineTurn() {
  // After a refused position the board holds a position the interface did not
  // send; and a full game history has no room for the engine's move.
  if (position_refused || game_ply > GAME_PLY_LIMIT) {
    if (position_refused) ReportToInterface(NO_POSITION_TEXT);
    if (uci_mode) {
      if (ponder_search) WaitForAnswerRequest();
      PrintBestMove(0, 0);
    }
    return;
  }
  if (uci_mode && ponder_search && AllowedMoveCount() == 0) WaitForAnswerRequest();
  ThinkAndMove();
}

void UciGo(i32 tokenCount) {
  force_mode = 0;
  ponder_search = 0;
  search_moves_count = 0;
  bool hasArguments = false;
  for (i32 i = 1; i < tokenCount; i++)
    if (tokens[i][0] != 0) hasArguments = true;
  bool depthGiven = false, infinite = false;
  if (hasArguments) {
    moves_to_go = 0;
    move_time = 0;
    max_depth = NO_DEPTH_LIMIT;
    my_increment = 0;
    node_limit = 0;
    mate_in = 0;
    time_left = -1;  // only a clock given with this go counts
  }
  const i32 side = thread_board.SideToMove;
  for (i32 i = 1; i < tokenCount; i++) {
    const char* t = tokens[i];
    const char* value = i + 1 < tokenCount ? tokens[i + 1] : "";
    if (MatchToken("btime", t) || MatchToken("wtime", t)) {
      const bool mine = (side == WHITE) == (MatchToken("wtime", t) != 0);
      if (mine) time_left = ClockValue(CappedNumber(value, INT64_MIN, MAX_COMMAND_MILLISECONDS) / MS_PER_CS);
      i++;
    } else if (MatchToken("binc", t) || MatchToken("winc", t)) {
      const bool mine = (side == WHITE) == (MatchToken("winc", t) != 0);
      if (mine) my_increment = i32(CappedNumber(value, 0, MAX_COMMAND_MILLISECONDS) / MS_PER_CS);
      i++;
    } else if (MatchToken("movestogo", t)) {
      moves_to_go = TokenInt(value, 0, MAX_MOVES_TO_GO);
      i++;
    } else if (MatchToken("depth", t)) {
      max_depth = TokenInt(value, 0, MAX_DEPTH_ARGUMENT);
      depthGiven = true;
      i++;
    } else if (MatchToken("nodes", t)) {
      node_limit = TokenInt(value, 0, MAX_NODE_LIMIT);
      i++;
    } else if (MatchToken("movetime", t)) {
      // Below one centisecond: the least time there is, not "no limit".
      move_time = i32(CappedNumber(value, 0, MAX_COMMAND_MILLISECONDS) / MS_PER_CS);
      if (move_time < 1) move_time = 1;
      i++;
    } else if (MatchToken("mate", t)) {
      mate_in = TokenInt(value, 0, MAX_MATE_MOVES);
      i++;
    } else if (MatchToken("infinite", t)) {
      time_left = INFINITE_TIME_LEFT;
      infinite = true;
    } else if (MatchToken("searchmoves", t)) {
      for (i32 k = i + 1; k < tokenCount; k++)
        if (IsMoveText(tokens[k]) && search_moves_count < SEARCH_MOVES_SIZE)
          search_moves[search_moves_count++] = MoveFromText(tokens[k]);
      break;
    } else if (MatchToken("ponder", t)) {
      ponder_search = 1;
    }
  }
  if (hasArguments) {
    // A fixed time per move is a clock of its own when no clock was given.
    if (move_time > 0 && time_left == -1) time_left = move_time;
    // A mate search without a clock ends once the mate asked for lies within
    // the iterations searched.
    if (mate_in > 0 && time_left == -1 && !depthGiven)
      max_depth = std::min(2 * mate_in - 1 + MATE_SEARCH_EXTRA_PLIES, NO_DEPTH_LIMIT);
  }
  // Under UCI an endless search answers only "stop" (or "ponderhit"), as a
  // ponder search does; outside UCI there is no ponder search of this kind.
  if (uci_mode && infinite) ponder_search = 1;
  if (!uci_mode) ponder_search = 0;
  StartEngineTurn();
}

void UciPonderHit() {
  if (!ponder_search) return;
  ponder_search = 0;
  u32 m = last_best_move;
  if (m == 0 || !IsLegalMove(m) || !PlayMoveIfRoom(m)) m = 0;
  last_best_move = m;
  PrintBestMove(m, m != 0);
}

void UciIdleStop() {
  if (uci_mode) UciPonderHit();
}
