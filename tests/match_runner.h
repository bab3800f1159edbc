// A small UCI match runner: Vornalith plays complete games against another UCI
// engine (Stockfish at a limited strength, or another build of Vornalith) with
// real clocks, and a third engine process (Stockfish, full strength, never
// searching) serves as arbiter.
//
// The runner owns the clocks: it measures each move on the monotonic clock
// from the "go" line to the "bestmove" line, sends both remaining times and
// increments with every "go", and flags a side whose move took longer than its
// remaining time plus MATCH_LAG_ALLOWANCE_MS. Every move is checked against the
// arbiter's legal list ("position ... moves ..." then "go perft 1"), and the
// arbiter's "d" output (FEN and "Checkers:") decides mate, stalemate, the
// fifty-move rule, threefold repetition and dead material. A process that
// exits, or that gives no "bestmove" within its clock plus the allowances even
// after "stop", has crashed; it loses the game and is restarted for the next.
//
//   MatchConfig config;
//   config.engine_path = VORN_ENGINE_X64;
//   config.opponent_path = FindStockfish();
//   config.games = 2;
//   MatchSummary summary;
//   RunMatch(config, summary);
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

#include "board/types.h"

// A move may run over the remaining time by this much before it counts as a
// time loss: the pipe round trip and scheduling on a loaded machine.
inline constexpr int MATCH_LAG_ALLOWANCE_MS = 50;
// After a flagged side has been sent "stop", this long for its "bestmove"
// before the process counts as hung (a crash).
inline constexpr int MATCH_HANG_MARGIN_MS = 3000;
// Start-up and "isready" answers must come within this time.
inline constexpr int MATCH_READY_TIMEOUT_MS = 20000;
// Games that reach this many plies (opening included) are drawn.
inline constexpr int MATCH_MAX_PLIES = 300;
// Strength of the opponent (its UCI_Elo; 1350 is its lowest setting).
inline constexpr int MATCH_DEFAULT_ELO = 1400;

// Clock of one game: base time and increment per move, in milliseconds.
struct MatchControl {
  int base_ms;
  int increment_ms;
};

// A short opening line in coordinate moves, played before the engines take over.
struct MatchOpening {
  const char* name;
  const char* moves;
};
extern const MatchOpening match_openings[];
extern const int match_opening_count;

enum MatchEnd {
  MATCH_END_NONE,
  MATCH_END_CHECKMATE,
  MATCH_END_STALEMATE,
  MATCH_END_FIFTY_MOVES,
  MATCH_END_REPETITION,
  MATCH_END_MATERIAL,
  MATCH_END_PLY_CAP,
  MATCH_END_ILLEGAL_MOVE,
  MATCH_END_TIME_LOSS,
  MATCH_END_CRASH,
  MATCH_END_ARBITER_FAILURE,  // the harness itself failed: no result
};
const char* MatchEndText(MatchEnd end);

struct MatchGame {
  int index;
  MatchControl control;
  int opening;
  bool vornalith_white;
  std::vector<std::string> moves;  // opening included
  // Per ply: the mover's clock before the move and the time it took, in
  // milliseconds (both 0 for opening moves).
  std::vector<int> clock_ms, took_ms;
  int result;                      // 1 white won, 0 draw, -1 black won
  MatchEnd end;
  int culprit;                     // WHITE or BLACK for illegal moves, time losses, crashes; else -1
  std::string detail;
};

struct MatchConfig {
  std::string engine_path;    // Vornalith
  std::string opponent_path;  // Stockfish, also the arbiter
  int opponent_elo = MATCH_DEFAULT_ELO;
  // The opponent is another build of Vornalith (an older one, say): it gets
  // no strength options and a working directory of its own, and the arbiter
  // is the Stockfish at arbiter_path.
  bool opponent_is_vornalith = false;
  std::string arbiter_path;  // "" = opponent_path
  int games = 2;
  // Index of the first game: a match split over several runners plays games
  // first_game .. first_game + games - 1 of the same schedule.
  int first_game = 0;
  // Game i is played at controls[i % size]; the games of one control come in
  // pairs, one opening with either colour, and the controls take the
  // openings in turn.
  std::vector<MatchControl> controls;
  int max_plies = MATCH_MAX_PLIES;
  bool print_games = true;  // one line per finished game on standard output
  // Options sent to Vornalith after "uci" (for example the path of its book).
  std::vector<std::string> engine_options;
  // Games start from the start position, without an opening line.
  bool from_start = false;
};

// Counters of one side: index 0 Vornalith, 1 the opponent.
struct MatchSummary {
  int games = 0;
  int wins = 0, draws = 0, losses = 0;  // Vornalith's view
  int illegal_moves[2] = {0, 0};
  int time_losses[2] = {0, 0};
  int crashes[2] = {0, 0};
  int arbiter_failures = 0;
  std::vector<MatchGame> records;
};

// Path of a Stockfish program: /usr/games/stockfish, else "stockfish" on PATH;
// "" when there is none.
std::string FindStockfish();

// Whether the engine at path starts and answers "uci" with "uciok".
// *silentExit tells, when it does not, whether it ended with code 0 without
// writing anything (a placeholder program that does not speak at all).
bool EngineSpeaksUci(const std::string& path, bool* silentExit, std::string* why);

// Plays config.games games; fills summary. False when the engines could not
// be started at all (summary.records then explains nothing was played).
bool RunMatch(const MatchConfig& config, MatchSummary& summary, std::string* why);

// The arbiter's verdict after the moves from the start position, as the
// runner would adjudicate it (MATCH_END_NONE: play goes on; a move that is not
// legal gives MATCH_END_ILLEGAL_MOVE). *result as in MatchGame.
MatchEnd MatchJudgeMoves(const std::string& arbiterPath, const std::vector<std::string>& moves, int* result,
                         std::string* why);

// Vornalith's smallest clock left after any of its own moves, in milliseconds
// (its clock before the move minus the time the move took; negative for an
// overstep); INT_MAX when it made no move.
int VornalithWorstMarginMs(const MatchSummary& summary);

// The same for the opponent's moves.
int OpponentWorstMarginMs(const MatchSummary& summary);

// One line: games, W/D/L, illegal moves, time losses, crashes, arbiter
// failures and both sides' worst clock margins.
std::string MatchSummaryText(const MatchSummary& summary);

// Vornalith's score and the Elo difference it implies, with the 95% error
// margin from the spread of the game results:
// "score 55.0% (+20 =30 -10), Elo +34.9 +- 52.1". Games are those with a result.
struct MatchElo {
  int games;
  double score;      // 0..1
  double elo;        // +-inf at a score of 1 or 0
  double elo_error;  // 95% half-width; inf when undefined
};
MatchElo MatchEloOf(int wins, int draws, int losses);
std::string MatchEloText(int wins, int draws, int losses);

// Monotonic clock in microseconds.
i64 MatchNowUs();
