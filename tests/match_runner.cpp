/*
 * Runs UCI chess engines as child processes over pipes and plays timed games between two players,
 * with a third engine process as arbiter that replays each move list and reports the FEN, the
 * check status and the legal moves. RunMatch starts the processes, picks each game's control,
 * opening and colours, and calls PlayGame, which drives the side to move with position and go
 * commands, charges its clock, checks each reply against the arbiter's legal moves and adjudicates
 * mates, draws and the ply cap. Results gather in a MatchSummary, from which the summary text, the
 * worst clock margins and an Elo estimate are derived. The public entry points ignore SIGPIPE
 * while they run, so a dead child shows up as a failed write instead of ending the runner.
 */
#include "tests/match_runner.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Varied short openings; the engines take over after the last move. Two of
// them castle and one captures en passant, so "position ... moves" carries
// every special move early.
const MatchOpening match_openings[] = {
    {"Ruy Lopez", "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1 f8e7"},
    {"Sicilian Najdorf", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 a7a6"},
    {"French Winawer", "e2e4 e7e6 d2d4 d7d5 b1c3 f8b4 e4e5 c7c5"},
    {"Caro-Kann Advance", "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5 g1f3 e7e6"},
    {"Queen's Gambit Declined", "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6 c1g5 f8e7"},
    {"King's Indian", "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3 e8g8"},
    {"Benoni en passant", "d2d4 g8f6 c2c4 c7c5 d4d5 e7e5 d5e6 f7e6"},
    {"English", "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5 c4d5 f6d5"},
    {"Italian", "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6"},
    {"Scandinavian", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 g8f6"},
    {"Dutch Leningrad", "d2d4 f7f5 g2g3 g8f6 f1g2 g7g6 g1f3 f8g7"},
    {"Slav", "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 d5c4"},
    {"Sicilian Dragon", "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4 f3d4 g8f6 b1c3 g7g6"},
    {"Sicilian Taimanov", "e2e4 c7c5 g1f3 e7e6 d2d4 c5d4 f3d4 b8c6 b1c3 d8c7"},
    {"Petrov", "e2e4 e7e5 g1f3 g8f6 f3e5 d7d6 e5f3 f6e4 d2d4 d6d5"},
    {"Scotch", "e2e4 e7e5 g1f3 b8c6 d2d4 e5d4 f3d4 g8f6 d4c6 b7c6"},
    {"Pirc", "e2e4 d7d6 d2d4 g8f6 b1c3 g7g6 g1f3 f8g7"},
    {"Alekhine", "e2e4 g8f6 e4e5 f6d5 d2d4 d7d6 g1f3 c8g4"},
    {"Queen's Gambit Accepted", "d2d4 d7d5 c2c4 d5c4 g1f3 g8f6 e2e3 e7e6 f1c4 c7c5"},
    {"Nimzo-Indian", "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4 d1c2 e8g8"},
    {"Queen's Indian", "d2d4 g8f6 c2c4 e7e6 g1f3 b7b6 g2g3 c8b7 f1g2 f8e7"},
    {"Grunfeld", "d2d4 g8f6 c2c4 g7g6 b1c3 d7d5 c4d5 f6d5 e2e4 d5c3 b2c3 f8g7"},
    {"Catalan", "d2d4 g8f6 c2c4 e7e6 g2g3 d7d5 f1g2 f8e7 g1f3 e8g8"},
    {"London", "d2d4 d7d5 c1f4 g8f6 e2e3 c7c5 c2c3 b8c6 b1d2 e7e6"},
    {"Reti", "g1f3 d7d5 c2c4 e7e6 g2g3 g8f6 f1g2 f8e7 e1g1 e8g8"},
    {"English Symmetrical", "c2c4 c7c5 b1c3 b8c6 g2g3 g7g6 f1g2 f8g7 g1f3 g8f6"},
    {"Semi-Slav", "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6 b1c3 e7e6 e2e3 b8d7"},
    {"Two Knights", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8e7 e1g1 e8g8"},
    {"Vienna", "e2e4 e7e5 b1c3 g8f6 g2g3 d7d5 e4d5 f6d5 f1g2 d5c3 b2c3"},
    {"King's Gambit Accepted", "e2e4 e7e5 f2f4 e5f4 g1f3 g7g5 h2h4 g5g4 f3e5"},
    {"Bogo-Indian", "d2d4 g8f6 c2c4 e7e6 g1f3 f8b4 c1d2 d8e7 g2g3 b8c6"},
    {"Caro-Kann Classical", "e2e4 c7c6 d2d4 d7d5 b1c3 d5e4 c3e4 c8f5 e4g3 f5g6"},
};
// Number of entries in the table; RunMatch takes opening indices modulo this count.
const int match_opening_count = int(sizeof(match_openings) / sizeof(match_openings[0]));

// Monotonic microseconds, so timing is not affected by wall-clock changes; only differences
// between two readings are meaningful.
i64 MatchNowUs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return i64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

const char* MatchEndText(MatchEnd end) {
  switch (end) {
    case MATCH_END_NONE: return "unfinished";
    case MATCH_END_CHECKMATE: return "checkmate";
    case MATCH_END_STALEMATE: return "stalemate";
    case MATCH_END_FIFTY_MOVES: return "fifty-move rule";
    case MATCH_END_REPETITION: return "threefold repetition";
    case MATCH_END_MATERIAL: return "insufficient material";
    case MATCH_END_PLY_CAP: return "ply cap";
    case MATCH_END_ILLEGAL_MOVE: return "illegal move";
    case MATCH_END_TIME_LOSS: return "time loss";
    case MATCH_END_CRASH: return "crash";
    case MATCH_END_ARBITER_FAILURE: return "arbiter failure";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

// ---------------------------------------------------------------------------
// Child processes talking over pipes.

struct UciProcess {
  std::string name;
  pid_t pid = -1;
  int to_fd = -1;
  int from_fd = -1;
  // Bytes already read from the child that have not yet been returned as a line.
  std::string buffer;
  // Set once a read returns 0 or fails; ReadLine then only hands out what is left in buffer.
  bool at_eof = false;
  // Not reset by Reap, so EngineSpeaksUci can still check it after the process has been collected.
  i64 received = 0;     // bytes read from its output since the start
  std::string workdir;  // private working directory, removed on stop; "" = none
};

static bool StartProcess(UciProcess& p, const std::string& path, bool ownDir, std::string* why) {
  p.buffer.clear();
  p.at_eof = false;
  p.received = 0;
  p.workdir.clear();
  // Made absolute before the fork because the child may chdir into its own directory, where a
  // relative path would no longer resolve.
  std::string program = std::filesystem::absolute(path).string();
  if (ownDir) {
    // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is written into a
    // modifiable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-match-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      *why = "cannot create a working directory: " + std::string(std::strerror(errno));
      return false;
    }
    p.workdir = pattern;
  }
  int in[2], out[2];
  // Close-on-exec keeps the child from inheriting the other ends of these pipes; dup2 onto 0 and 1
  // clears the flag on the copies, so only stdin and stdout survive exec.
  if (pipe2(in, O_CLOEXEC) != 0) {
    *why = "pipe: " + std::string(std::strerror(errno));
    return false;
  }
  if (pipe2(out, O_CLOEXEC) != 0) {
    *why = "pipe: " + std::string(std::strerror(errno));
    close(in[0]);
    close(in[1]);
    return false;
  }
  // argv is built before fork because allocating memory in the child before exec is not
  // async-signal-safe.
  std::vector<char> arg0(program.begin(), program.end());
  arg0.push_back('\0');
  char* argv[] = {arg0.data(), nullptr};
  const char* dir = p.workdir.empty() ? nullptr : p.workdir.c_str();
  pid_t pid = fork();
  if (pid < 0) {
    *why = "fork: " + std::string(std::strerror(errno));
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    signal(SIGPIPE, SIG_DFL);
    if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) _exit(127);
    if (dir && chdir(dir) != 0) _exit(127);
    execv(argv[0], argv);
    // Exit code 127 tells the parent that dup2, chdir or execv failed; the parent then sees end of
    // output.
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  p.pid = pid;
  p.to_fd = in[1];
  p.from_fd = out[0];
  return true;
}

// Appends the newline and loops over partial writes. With SIGPIPE ignored, writing to a child that
// has exited fails with EPIPE and this returns false.
static bool SendLine(UciProcess& p, const std::string& line) {
  if (p.to_fd < 0) return false;
  std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(p.to_fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Next output line (without "\r\n") before deadline: 1 a line, 0 the deadline
// passed, -1 the output ended.
static int ReadLine(UciProcess& p, i64 deadlineUs, std::string& line) {
  // Serves a complete line from buffer first; only when none is buffered does it poll and read
  // more, so lines already received come out even after the deadline.
  for (;;) {
    size_t nl = p.buffer.find('\n');
    if (nl != std::string::npos) {
      line = p.buffer.substr(0, nl);
      p.buffer.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return 1;
    }
    if (p.at_eof || p.from_fd < 0) {
      // A final line without a newline is still returned once before -1 is reported.
      if (!p.buffer.empty()) {
        line.swap(p.buffer);
        p.buffer.clear();
        return 1;
      }
      return -1;
    }
    i64 left = deadlineUs - MatchNowUs();
    if (left < 0) left = 0;
    pollfd pfd = {p.from_fd, POLLIN, 0};
    // The poll timeout is rounded up to whole milliseconds, e.g. 1500 microseconds left gives 2
    // ms, so poll never returns early for lack of precision.
    int r = poll(&pfd, 1, int((left + 999) / 1000));
    if (r < 0 && errno == EINTR) continue;
    if (r == 0) {
      // A poll timeout shorter than the real time left is retried rather than reported.
      if (MatchNowUs() >= deadlineUs) return 0;
      continue;
    }
    char chunk[4096];
    ssize_t n = read(p.from_fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR) continue;
    // Read errors other than EINTR are treated like end of output.
    if (n <= 0) {
      p.at_eof = true;
      continue;
    }
    p.buffer.append(chunk, size_t(n));
    p.received += n;
  }
}

// Reads lines until one starts with prefix. 1 found, 0 timeout, -1 end of output.
static int ReadUntil(UciProcess& p, const std::string& prefix, i64 deadlineUs, std::string* found = nullptr) {
  std::string line;
  for (;;) {
    int r = ReadLine(p, deadlineUs, line);
    if (r != 1) return r;
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (found) *found = line;
      return 1;
    }
  }
}

// Discards output that is already waiting.
static void Drain(UciProcess& p) {
  std::string line;
  // A deadline of 0 makes each poll immediate, so only output that has already arrived is
  // consumed.
  while (ReadLine(p, 0, line) == 1) {
  }
}

// Turns a wait status into text, e.g. an exit code or the terminating signal with its name.
static std::string StatusText(int status) {
  char text[64];
  if (WIFEXITED(status))
    std::snprintf(text, sizeof(text), "exited with code %d", WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    std::snprintf(text, sizeof(text), "killed by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
  else
    std::snprintf(text, sizeof(text), "status %d", status);
  return text;
}

// Waits up to timeoutMs for the process to end, then kills it. Returns its
// wait status (-1 when it could not be collected).
static int Reap(UciProcess& p, int timeoutMs) {
  int status = -1;
  if (p.pid > 0) {
    // A timeout of 0 checks once with WNOHANG and then kills at once if the process is still
    // running.
    i64 deadline = MatchNowUs() + i64(timeoutMs) * 1000;
    for (;;) {
      pid_t r = waitpid(p.pid, &status, WNOHANG);
      if (r == p.pid) break;
      if (r < 0 && errno != EINTR) {
        status = -1;
        break;
      }
      if (MatchNowUs() >= deadline) {
        kill(p.pid, SIGKILL);
        while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      // Polls every 5 ms instead of blocking, so the deadline can be enforced.
      usleep(5000);
    }
  }
  // The rest runs whether or not a process existed: pipes are closed, pending output is dropped
  // and the private directory is deleted, leaving the struct ready for StartProcess again.
  p.pid = -1;
  if (p.to_fd >= 0) close(p.to_fd);
  if (p.from_fd >= 0) close(p.from_fd);
  p.to_fd = p.from_fd = -1;
  p.buffer.clear();
  p.at_eof = false;
  if (!p.workdir.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(p.workdir, ec);
    p.workdir.clear();
  }
  return status;
}

// Asks the process to quit and collects it (killing it when it lingers).
static void StopProcess(UciProcess& p) {
  if (p.pid <= 0) return;
  // Closing stdin after "quit" also gives an engine that ignores the command end of input; Reap
  // then kills it after 2 seconds.
  SendLine(p, "quit");
  if (p.to_fd >= 0) {
    close(p.to_fd);
    p.to_fd = -1;
  }
  Reap(p, 2000);
}

// Status text of a process whose output ended or that stopped answering; the
// process is collected (killed if still running).
static std::string CrashText(UciProcess& p, bool hung) {
  // A hung process is killed without waiting, since it has already used up its deadline.
  if (hung) {
    Reap(p, 0);
    return p.name + " stopped answering and was killed";
  }
  int status = Reap(p, 1000);
  return p.name + " " + (status == -1 ? std::string("ended") : StatusText(status));
}

// Starts an engine and waits for "uciok"; sends options; waits for "readyok".
static bool StartEngine(UciProcess& p, const std::string& path, bool ownDir,
                        const std::vector<std::string>& options, std::string* why) {
  if (!StartProcess(p, path, ownDir, why)) return false;
  // One deadline covers both the wait for "uciok" and the wait for "readyok".
  i64 deadline = MatchNowUs() + i64(MATCH_READY_TIMEOUT_MS) * 1000;
  int r = SendLine(p, "uci") ? ReadUntil(p, "uciok", deadline) : -1;
  if (r == 1) {
    // Option lines are sent without checking for failures; a dead engine is caught by the
    // "isready" exchange that follows.
    for (const std::string& option : options) SendLine(p, option);
    r = SendLine(p, "isready") ? ReadUntil(p, "readyok", deadline) : -1;
  }
  if (r != 1) {
    *why = CrashText(p, r == 0) + " before it was ready";
    return false;
  }
  return true;
}

std::string FindStockfish() {
  // A fixed location is tried before the PATH entries.
  const char* fixed = "/usr/games/stockfish";
  if (access(fixed, X_OK) == 0) return fixed;
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string dirs = path;
  size_t start = 0;
  // The condition uses <= so the entry after the last colon is also examined; empty entries are
  // skipped rather than meaning the current directory.
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty()) {
      std::string candidate = dir + "/stockfish";
      struct stat st;
      if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    // After the last entry end equals dirs.size(), so start passes the size and the loop ends.
    start = end + 1;
  }
  return "";
}

// ---------------------------------------------------------------------------
// The arbiter: what Stockfish says about the position after a move list.

struct ArbiterView {
  // Legal moves in coordinate notation, as listed by the arbiter's perft output.
  std::vector<std::string> legal;
  bool in_check = false;
  std::string fen;
  char board[64];  // a1 = 0; FEN letters, '.' empty
  int side = WHITE;
  int halfmove = 0;
  // Built by ParseFen from the first four FEN fields; the move counters are left out so that
  // repeated positions compare equal.
  std::string key;  // board, side, castling and a usable en-passant square
};

// For example, moves {"e2e4","e7e5"} give "position startpos moves e2e4 e7e5"; with no moves the
// "moves" keyword is left out.
static std::string PositionCommand(const std::vector<std::string>& moves) {
  std::string text = "position startpos";
  if (!moves.empty()) {
    text += " moves";
    for (const std::string& m : moves) text += " " + m;
  }
  return text;
}

// Splits on spaces only; runs of spaces produce no empty words.
static std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') i++;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') i++;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Accepts perft lines such as "e2e4: 1" (colon at index 4) or "e7e8q: 1" (colon at index 5, with a
// promotion letter), and stores the move text.
static bool IsPerftLine(const std::string& line, std::string* move) {
  size_t colon = line.find(':');
  if (colon != 4 && colon != 5) return false;
  std::string m = line.substr(0, colon);
  if (m[0] < 'a' || m[0] > 'h' || m[1] < '1' || m[1] > '8' || m[2] < 'a' || m[2] > 'h' || m[3] < '1' || m[3] > '8')
    return false;
  if (colon == 5 && std::strchr("qrbn", m[4]) == nullptr) return false;
  *move = m;
  return true;
}

// For example "e2" gives 4 + 8 * 1 = 12, matching the a1 = 0 layout of ArbiterView::board.
static int SquareFromText(const std::string& text, size_t at) {
  return (text[at] - 'a') + 8 * (text[at + 1] - '1');
}

// Needs all six FEN fields; the placement field is written from rank 8 down, so rank starts at 7
// and each '/' moves one rank lower.
static bool ParseFen(ArbiterView& v) {
  std::vector<std::string> fields = SplitWords(v.fen);
  if (fields.size() < 6) return false;
  std::memset(v.board, '.', sizeof(v.board));
  int rank = 7, file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      // Bounds are checked before each piece is stored, so a malformed placement field cannot
      // write outside board.
      if (rank < 0 || file > 7) return false;
      v.board[rank * 8 + file++] = c;
    }
  }
  v.side = fields[1] == "b" ? BLACK : WHITE;
  v.halfmove = std::atoi(fields[4].c_str());
  // The en-passant square belongs to the position only when a capture there is legal.
  std::string ep = "-";
  // For example after e2e4 the FEN names e3, but with no black pawn able to capture there the key
  // keeps "-", so the position matches the same placement reached some other way.
  if (fields[3] != "-") {
    char pawn = v.side == WHITE ? 'P' : 'p';
    for (const std::string& m : v.legal)
      if (m.compare(2, 2, fields[3]) == 0 && v.board[SquareFromText(m, 0)] == pawn) ep = fields[3];
  }
  // Requires v.legal to be filled before this call, which ArbiterExamine does before calling
  // ParseFen.
  v.key = fields[0] + " " + fields[1] + " " + fields[2] + " " + ep;
  return true;
}

// Sends the move list to the arbiter and reads back its FEN, the check
// status and the legal moves.
static bool ArbiterExamine(UciProcess& arbiter, const std::vector<std::string>& moves, ArbiterView& v,
                           std::string* why) {
  // The view is cleared first so a failure never leaves stale moves or FEN behind.
  v = ArbiterView();
  i64 deadline = MatchNowUs() + i64(MATCH_READY_TIMEOUT_MS) * 1000;
  if (!SendLine(arbiter, PositionCommand(moves)) || !SendLine(arbiter, "d")) {
    *why = CrashText(arbiter, false);
    return false;
  }
  std::string line;
  // The "d" output is read up to its "Checkers:" line; the "Fen:" line must come before it, or fen
  // stays empty and ParseFen fails.
  for (;;) {
    int r = ReadLine(arbiter, deadline, line);
    if (r != 1) {
      *why = CrashText(arbiter, r == 0);
      return false;
    }
    if (line.compare(0, 5, "Fen: ") == 0) v.fen = line.substr(5);
    if (line.compare(0, 9, "Checkers:") == 0) {
      // Any non-space text after "Checkers:" means at least one checking piece, so the side to
      // move is in check.
      v.in_check = line.find_first_not_of(' ', 9) != std::string::npos;
      break;
    }
  }
  if (!SendLine(arbiter, "go perft 1")) {
    *why = CrashText(arbiter, false);
    return false;
  }
  // Each perft line names one legal move; the "Nodes searched:" total must equal their count,
  // which catches lines the parser skipped.
  for (;;) {
    int r = ReadLine(arbiter, deadline, line);
    if (r != 1) {
      *why = CrashText(arbiter, r == 0);
      return false;
    }
    std::string move;
    if (IsPerftLine(line, &move)) v.legal.push_back(move);
    if (line.compare(0, 15, "Nodes searched:") == 0) {
      if (std::atoll(line.c_str() + 15) != (long long)v.legal.size()) {
        *why = "arbiter: perft count does not match its move list: " + line;
        return false;
      }
      break;
    }
  }
  if (!ParseFen(v)) {
    *why = "arbiter: unreadable FEN \"" + v.fen + "\"";
    return false;
  }
  return true;
}

// Neither side can ever mate: bare kings, a single minor piece, or bishops
// all on squares of one colour.
static bool DeadMaterial(const ArbiterView& v) {
  // bishopColours keeps one bit per square colour, chosen from the parity of rank plus file:
  // bishops on c1 (2) and f1 (5) set both bits, giving 3.
  int minors = 0, knights = 0, bishopColours = 0;
  for (int sq = 0; sq < 64; sq++) {
    switch (v.board[sq]) {
      case '.': case 'K': case 'k': break;
      case 'N': case 'n': minors++; knights++; break;
      case 'B': case 'b': minors++; bishopColours |= 1 << ((sq / 8 + sq % 8) & 1); break;
      // Any pawn, rook or queen means mating material remains.
      default: return false;
    }
  }
  if (minors <= 1) return true;
  // With two or more minor pieces, play is dead only when all are bishops on one square colour.
  return knights == 0 && bishopColours != 3;
}

static bool Contains(const std::vector<std::string>& list, const std::string& item) {
  for (const std::string& s : list)
    if (s == item) return true;
  return false;
}

// The verdict on the position on the board (MATCH_END_NONE: play on); seen
// counts every position of the game so far, this one included.
static MatchEnd Adjudicate(const ArbiterView& v, const std::map<std::string, int>& seen, int plies, int maxPlies,
                           int* result) {
  *result = 0;
  // No legal moves is decided first: mate when in check, stalemate otherwise. At mate the side to
  // move loses, so a mated white gives -1.
  if (v.legal.empty()) {
    if (!v.in_check) return MATCH_END_STALEMATE;
    *result = v.side == WHITE ? -1 : 1;
    return MATCH_END_CHECKMATE;
  }
  // halfmove is the FEN halfmove clock; 100 half-moves is fifty moves by each side without a
  // capture or pawn move.
  if (v.halfmove >= 100) return MATCH_END_FIFTY_MOVES;
  auto it = seen.find(v.key);
  // The current position's key is already counted in seen, so its third occurrence ends the game.
  if (it != seen.end() && it->second >= 3) return MATCH_END_REPETITION;
  if (DeadMaterial(v)) return MATCH_END_MATERIAL;
  // The ply cap is checked only after every rule-based ending, so a mate on the last ply still
  // counts as a mate.
  if (plies >= maxPlies) return MATCH_END_PLY_CAP;
  return MATCH_END_NONE;
}

// ---------------------------------------------------------------------------
// Games.

struct MatchContext {
  const MatchConfig* config;
  // The opponent is player 1 whichever colour it has; PlayGame maps sides to players per game.
  UciProcess players[2];  // 0 Vornalith, 1 the opponent
  UciProcess arbiter;
  std::vector<std::string> player_options[2];
  std::string player_paths[2];
};

// Overwrites any earlier detail; PlayGame appends to it afterwards.
static void EndGame(MatchGame& g, MatchEnd end, int result, int culprit, const std::string& detail) {
  g.end = end;
  g.result = result;
  g.culprit = culprit;
  g.detail = detail;
}

// Result for a loss of side.
static int LossOf(int side) { return side == WHITE ? -1 : 1; }

static std::string ControlText(const MatchControl& c) {
  char text[48];
  // For example base 60000 ms and increment 500 ms give "60+0.5".
  std::snprintf(text, sizeof(text), "%g+%g", c.base_ms / 1000.0, c.increment_ms / 1000.0);
  return text;
}

static void PlayGame(MatchContext& ctx, MatchGame& g) {
  const MatchConfig& config = *ctx.config;
  // Player 0 always runs in its own directory; the opponent does so only when it is also
  // Vornalith.
  const bool ownDir[2] = {true, config.opponent_is_vornalith};
  int playerOfSide[2];
  playerOfSide[WHITE] = g.vornalith_white ? 0 : 1;
  playerOfSide[BLACK] = g.vornalith_white ? 1 : 0;

  // Both players running and told of the new game.
  for (int side = WHITE; side <= BLACK; side++) {
    UciProcess& p = ctx.players[playerOfSide[side]];
    std::string why;
    // A player that crashed in an earlier game has pid -1 after Reap and is started again here.
    if (p.pid <= 0 && !StartEngine(p, ctx.player_paths[playerOfSide[side]], ownDir[playerOfSide[side]],
                                   ctx.player_options[playerOfSide[side]], &why)) {
      EndGame(g, MATCH_END_CRASH, LossOf(side), side, why);
      return;
    }
    i64 deadline = MatchNowUs() + i64(MATCH_READY_TIMEOUT_MS) * 1000;
    int r = SendLine(p, "ucinewgame") && SendLine(p, "isready") ? ReadUntil(p, "readyok", deadline) : -1;
    if (r != 1) {
      EndGame(g, MATCH_END_CRASH, LossOf(side), side, CrashText(p, r == 0) + " at the new game");
      return;
    }
  }

  std::map<std::string, int> seen;
  ArbiterView view;
  std::string why;
  // g.moves starts empty when called from RunMatch, so this examines the start position and counts
  // it in seen.
  if (!ArbiterExamine(ctx.arbiter, g.moves, view, &why)) {
    EndGame(g, MATCH_END_ARBITER_FAILURE, 0, -1, why);
    return;
  }
  seen[view.key]++;
  // The opening, move by move, through the arbiter as well.
  std::vector<std::string> opening;
  // The opening moves are checked against the arbiter too, and each gets clock and time entries of
  // 0 so the lists stay aligned with moves.
  if (!config.from_start) opening = SplitWords(match_openings[g.opening].moves);
  for (const std::string& m : opening) {
    if (!Contains(view.legal, m)) {
      EndGame(g, MATCH_END_ARBITER_FAILURE, 0, -1, "opening move " + m + " is not legal");
      return;
    }
    g.moves.push_back(m);
    g.clock_ms.push_back(0);
    g.took_ms.push_back(0);
    if (!ArbiterExamine(ctx.arbiter, g.moves, view, &why)) {
      EndGame(g, MATCH_END_ARBITER_FAILURE, 0, -1, why);
      return;
    }
    seen[view.key]++;
  }

  // Both clocks start from the base time in microseconds and carry over between moves of this game
  // only.
  i64 clockUs[2] = {i64(g.control.base_ms) * 1000, i64(g.control.base_ms) * 1000};
  const i64 incrementUs = i64(g.control.increment_ms) * 1000;
  const i64 lagUs = i64(MATCH_LAG_ALLOWANCE_MS) * 1000;
  for (;;) {
    int result = 0;
    MatchEnd end = Adjudicate(view, seen, int(g.moves.size()), config.max_plies, &result);
    if (end != MATCH_END_NONE) {
      EndGame(g, end, result, -1, "");
      break;
    }

    // The side to move thinks on its own clock.
    const int side = view.side;
    UciProcess& p = ctx.players[playerOfSide[side]];
    // Output left over from an earlier search, such as a late "bestmove", is dropped so it cannot
    // be taken as the reply to this go.
    Drain(p);
    char go[160];
    // The go command sends both clocks in milliseconds, rounded down, with the same increment for
    // both colours.
    std::snprintf(go, sizeof(go), "go wtime %lld btime %lld winc %d binc %d",
                  (long long)(clockUs[WHITE] / 1000), (long long)(clockUs[BLACK] / 1000),
                  g.control.increment_ms, g.control.increment_ms);
    if (!SendLine(p, PositionCommand(g.moves))) {
      EndGame(g, MATCH_END_CRASH, LossOf(side), side, CrashText(p, false));
      break;
    }
    // Thinking time is measured from just before "go" is sent, after the position command has been
    // delivered.
    const i64 start = MatchNowUs();
    if (!SendLine(p, go)) {
      EndGame(g, MATCH_END_CRASH, LossOf(side), side, CrashText(p, false));
      break;
    }
    std::string reply;
    // The reply may arrive up to the lag allowance after the clock would reach zero.
    int r = ReadUntil(p, "bestmove", start + clockUs[side] + lagUs, &reply);
    const i64 elapsed = MatchNowUs() - start;
    if (r == -1) {
      EndGame(g, MATCH_END_CRASH, LossOf(side), side, CrashText(p, false) + " while thinking");
      break;
    }
    if (r == 0) {
      // Flag fallen: the move is lost on time if it still comes after "stop".
      SendLine(p, "stop");
      // After "stop" the reply is still awaited so the engine is left idle; no reply within the
      // hang margin counts as a crash.
      r = ReadUntil(p, "bestmove", MatchNowUs() + i64(MATCH_HANG_MARGIN_MS) * 1000, &reply);
      if (r != 1) {
        EndGame(g, MATCH_END_CRASH, LossOf(side), side, CrashText(p, r == 0) + " after its time ran out");
        break;
      }
    }
    // A reply that came in time on the pipe can still lose when the measured time is over the
    // clock plus allowance.
    if (r == 0 || elapsed > clockUs[side] + lagUs) {
      char detail[160];
      std::snprintf(detail, sizeof(detail), "%s took %.3f s with %.3f s on its clock", p.name.c_str(),
                    (MatchNowUs() - start) / 1e6, clockUs[side] / 1e6);
      EndGame(g, MATCH_END_TIME_LOSS, LossOf(side), side, detail);
      g.detail += "; its last moves (clock/took ms):";
      // The side to move played the plies of the same parity as the ply count.
      for (size_t i = g.took_ms.size() % 2; i < g.took_ms.size(); i += 2)
        if (g.took_ms.size() - i <= 16)
          g.detail += " " + std::to_string(g.clock_ms[i]) + "/" + std::to_string(g.took_ms[i]);
      break;
    }
    // The clock before the move and the time taken are stored per ply, which WorstMarginMs later
    // compares.
    g.clock_ms.push_back(int(clockUs[side] / 1000));
    g.took_ms.push_back(int(elapsed / 1000));
    // Clock update, e.g. 10000 ms left, 1200 ms used and a 100 ms increment give 8900 ms; the
    // clock is clamped at 0 before the increment.
    clockUs[side] -= elapsed;
    if (clockUs[side] < 0) clockUs[side] = 0;
    clockUs[side] += incrementUs;

    std::vector<std::string> words = SplitWords(reply);
    // A reply without a second word, or "bestmove (none)", leaves an empty move, which is never in
    // the legal list and so counts as an illegal move.
    std::string move = words.size() >= 2 ? words[1] : "";
    if (!Contains(view.legal, move)) {
      EndGame(g, MATCH_END_ILLEGAL_MOVE, LossOf(side), side, p.name + " played \"" + reply + "\"");
      break;
    }
    g.moves.push_back(move);
    // The arbiter checks the new position, which then goes to Adjudicate at the top of the next
    // iteration.
    if (!ArbiterExamine(ctx.arbiter, g.moves, view, &why)) {
      EndGame(g, MATCH_END_ARBITER_FAILURE, 0, -1, why);
      break;
    }
    seen[view.key]++;
  }
  char clocks[80];
  std::snprintf(clocks, sizeof(clocks), "clocks left %.2f s / %.2f s", clockUs[WHITE] / 1e6,
                clockUs[BLACK] / 1e6);
  // The remaining clocks are appended to every game's detail, whichever way it ended.
  g.detail += g.detail.empty() ? clocks : std::string("; ") + clocks;
}

static void PrintGame(const MatchConfig& config, const MatchGame& g) {
  // An arbiter failure gets "*" because no result was decided.
  const char* result = g.end == MATCH_END_ARBITER_FAILURE ? "*" : g.result > 0 ? "1-0" : g.result < 0 ? "0-1" : "1/2-1/2";
  // Game numbers are printed 1-based out of the last index this run plays, first_game + games.
  std::printf("game %d/%d  %s  %s  Vornalith %s: %s %s, %d plies (%s)\n  moves:", g.index + 1,
              config.first_game + config.games, ControlText(g.control).c_str(),
              config.from_start ? "start position" : match_openings[g.opening].name,
              g.vornalith_white ? "white" : "black",
              result, MatchEndText(g.end), int(g.moves.size()), g.detail.c_str());
  for (const std::string& m : g.moves) std::printf(" %s", m.c_str());
  std::printf("\n");
  std::fflush(stdout);
}

bool EngineSpeaksUci(const std::string& path, bool* silentExit, std::string* why) {
  *silentExit = false;
  void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
  UciProcess p;
  p.name = "engine";
  bool ok = false;
  // Always started in a private directory, and stopped again once "uciok" is seen.
  if (StartProcess(p, path, true, why)) {
    i64 deadline = MatchNowUs() + i64(MATCH_READY_TIMEOUT_MS) * 1000;
    int r = SendLine(p, "uci") ? ReadUntil(p, "uciok", deadline) : -1;
    if (r == 1) {
      ok = true;
      StopProcess(p);
    } else {
      // A timeout kills at once; an early end gets a second to deliver an exit status.
      int status = Reap(p, r == 0 ? 0 : 1000);
      *silentExit = r == -1 && p.received == 0 && status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      *why = r == 0 ? "no \"uciok\" in time" : "no \"uciok\"; " + (status == -1 ? "ended" : StatusText(status));
    }
  }
  signal(SIGPIPE, oldPipe);
  return ok;
}

bool RunMatch(const MatchConfig& config, MatchSummary& summary, std::string* why) {
  summary = MatchSummary();
  // An empty control list is rejected here because each game's control is picked by index modulo
  // its size.
  if (config.controls.empty() || config.games <= 0) {
    *why = "no games to play";
    return false;
  }
  // A process that dies under a write must not take the runner with it.
  void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);

  MatchContext ctx;
  ctx.config = &config;
  ctx.players[0].name = "Vornalith";
  ctx.players[1].name = config.opponent_is_vornalith ? "the opponent Vornalith" : "Stockfish";
  ctx.arbiter.name = "arbiter";
  ctx.player_paths[0] = config.engine_path;
  ctx.player_paths[1] = config.opponent_path;
  // Without its own path, the arbiter runs the opponent's program.
  const std::string arbiterPath = config.arbiter_path.empty() ? config.opponent_path : config.arbiter_path;
  ctx.player_options[0] = config.engine_options;
  // The arbiter only lists moves and positions, so it runs with one thread and the smallest hash.
  const std::vector<std::string> arbiterOptions = {"setoption name Threads value 1", "setoption name Hash value 1"};
  if (!config.opponent_is_vornalith)
    ctx.player_options[1] = {"setoption name Threads value 1", "setoption name Hash value 16",
                             "setoption name UCI_LimitStrength value true",
                             "setoption name UCI_Elo value " + std::to_string(config.opponent_elo)};
  // Started in order arbiter, opponent, Vornalith; && stops at the first failure and why names it.
  // The StopProcess calls below still run for all three, and return at once for processes never
  // started.
  bool ok = StartEngine(ctx.arbiter, arbiterPath, false, arbiterOptions, why) &&
            StartEngine(ctx.players[1], config.opponent_path, config.opponent_is_vornalith, ctx.player_options[1],
                        why) &&
            StartEngine(ctx.players[0], config.engine_path, true, ctx.player_options[0], why);
  if (ok) {
    const int controls = int(config.controls.size());
    for (int i = config.first_game; i < config.first_game + config.games; i++) {
      MatchGame g;
      g.index = i;
      // Games run through the controls in turn. With two controls, games 0 to 3 give (control,
      // opening, Vornalith white) = (0,0,yes), (1,1,no), (0,0,no), (1,1,yes), so each opening and
      // control is played once with each colour.
      const int c = i % controls, k = i / controls;
      g.control = config.controls[c];
      g.opening = ((k / 2) * controls + c) % match_opening_count;
      g.vornalith_white = (k + c) % 2 == 0;
      g.result = 0;
      g.end = MATCH_END_NONE;
      g.culprit = -1;
      // An arbiter that failed during an earlier game is restarted before the next one.
      if (ctx.arbiter.pid <= 0 && !StartEngine(ctx.arbiter, arbiterPath, false, arbiterOptions, why)) {
        EndGame(g, MATCH_END_ARBITER_FAILURE, 0, -1, *why);
      } else {
        PlayGame(ctx, g);
      }
      if (config.print_games) PrintGame(config, g);

      summary.games++;
      if (g.end == MATCH_END_ARBITER_FAILURE) {
        summary.arbiter_failures++;
      } else {
        // g.result is from White's side; it is negated when Vornalith played Black.
        const int vornResult = g.vornalith_white ? g.result : -g.result;
        (vornResult > 0 ? summary.wins : vornResult < 0 ? summary.losses : summary.draws)++;
      }
      if (g.culprit >= 0) {
        // culprit is a colour; it is turned into a player index, 0 for Vornalith.
        const int who = (g.culprit == WHITE) == g.vornalith_white ? 0 : 1;
        if (g.end == MATCH_END_ILLEGAL_MOVE) summary.illegal_moves[who]++;
        if (g.end == MATCH_END_TIME_LOSS) summary.time_losses[who]++;
        if (g.end == MATCH_END_CRASH) summary.crashes[who]++;
      }
      summary.records.push_back(g);
    }
  }
  StopProcess(ctx.players[0]);
  StopProcess(ctx.players[1]);
  StopProcess(ctx.arbiter);
  signal(SIGPIPE, oldPipe);
  return ok;
}

// Smallest clock left after any move of one player (0 Vornalith, 1 the opponent).
static int WorstMarginMs(const MatchSummary& s, int player) {
  int worst = INT_MAX;
  for (const MatchGame& g : s.records) {
    const size_t own = g.vornalith_white == (player == 0) ? 0 : 1;
    for (size_t i = own; i < g.clock_ms.size() && i < g.took_ms.size(); i += 2) {
      // Opening plies are stored as 0/0 and skipped.
      if (g.clock_ms[i] == 0 && g.took_ms[i] == 0) continue;  // an opening move
      worst = std::min(worst, g.clock_ms[i] - g.took_ms[i]);
    }
  }
  // INT_MAX when no timed move exists, which MatchSummaryText prints as "-".
  return worst;
}

int VornalithWorstMarginMs(const MatchSummary& s) { return WorstMarginMs(s, 0); }
int OpponentWorstMarginMs(const MatchSummary& s) { return WorstMarginMs(s, 1); }

std::string MatchSummaryText(const MatchSummary& s) {
  // The worst margins are turned into strings inside the call; each temporary std::string lives
  // until the end of the full expression, so the c_str pointers stay valid while snprintf runs.
  char text[560];
  const int worst = VornalithWorstMarginMs(s), worstOpponent = OpponentWorstMarginMs(s);
  std::snprintf(text, sizeof(text),
                "games %d: Vornalith +%d =%d -%d; illegal moves %d (Vornalith %d, opponent %d); "
                "time losses %d (Vornalith %d, opponent %d); crashes %d (Vornalith %d, opponent %d); "
                "arbiter failures %d; worst clock margin: Vornalith %s ms, opponent %s ms",
                s.games, s.wins, s.draws, s.losses, s.illegal_moves[0] + s.illegal_moves[1], s.illegal_moves[0],
                s.illegal_moves[1], s.time_losses[0] + s.time_losses[1], s.time_losses[0], s.time_losses[1],
                s.crashes[0] + s.crashes[1], s.crashes[0], s.crashes[1], s.arbiter_failures,
                worst == INT_MAX ? "-" : std::to_string(worst).c_str(),
                worstOpponent == INT_MAX ? "-" : std::to_string(worstOpponent).c_str());
  return text;
}

MatchElo MatchEloOf(int wins, int draws, int losses) {
  MatchElo e{};
  e.games = wins + draws + losses;
  // The error stays infinite when there are no games or the score is 0% or 100%.
  e.elo_error = HUGE_VAL;
  if (e.games == 0) return e;
  const double n = e.games;
  e.score = (wins + 0.5 * draws) / n;
  const double s = e.score;
  if (s <= 0 || s >= 1) {
    e.elo = s <= 0 ? -HUGE_VAL : HUGE_VAL;
    return e;
  }
  // The logistic inverse of the score. For example +6 =2 -2 gives s = 0.7, so -400 * log10(0.4286)
  // is about +147.2.
  e.elo = -400.0 * std::log10(1.0 / s - 1.0);
  // Spread of one game's result around the mean, then the standard error of
  // the mean carried through the slope of the logistic curve.
  const double variance = (wins * (1 - s) * (1 - s) + draws * (0.5 - s) * (0.5 - s) + losses * s * s) / n;
  const double standardError = std::sqrt(variance / n);
  const double slope = 400.0 / (std::log(10.0) * s * (1 - s));
  e.elo_error = 1.959964 * standardError * slope;
  return e;
}

std::string MatchEloText(int wins, int draws, int losses) {
  const MatchElo e = MatchEloOf(wins, draws, losses);
  char text[160];
  // Checked before the score is read, since with no games it was never set.
  if (e.games == 0) return "no games";
  // A 0% or 100% score prints as -inf or +inf with no error margin.
  if (std::isinf(e.elo))
    std::snprintf(text, sizeof(text), "score %.1f%% (+%d =%d -%d), Elo %s", 100 * e.score, wins, draws, losses,
                  e.elo > 0 ? "+inf" : "-inf");
  else
    std::snprintf(text, sizeof(text), "score %.1f%% (+%d =%d -%d), Elo %+.1f +- %.1f", 100 * e.score, wins, draws,
                  losses, e.elo, e.elo_error);
  return text;
}

// Replays moves from the initial position through a fresh arbiter started with no options, then
// adjudicates the final position using MATCH_MAX_PLIES as the cap.
MatchEnd MatchJudgeMoves(const std::string& arbiterPath, const std::vector<std::string>& moves, int* result,
                         std::string* why) {
  *result = 0;
  void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
  UciProcess arbiter;
  arbiter.name = "arbiter";
  // Stays an arbiter failure unless every move passes and the final position is adjudicated.
  MatchEnd end = MATCH_END_ARBITER_FAILURE;
  if (StartEngine(arbiter, arbiterPath, false, {}, why)) {
    std::vector<std::string> played;
    std::map<std::string, int> seen;
    ArbiterView view;
    bool ok = ArbiterExamine(arbiter, played, view, why);
    if (ok) seen[view.key]++;
    for (size_t i = 0; ok && i < moves.size(); i++) {
      if (!Contains(view.legal, moves[i])) {
        *why = "move " + std::to_string(i + 1) + " (" + moves[i] + ") is not legal";
        end = MATCH_END_ILLEGAL_MOVE;
        ok = false;
        break;
      }
      played.push_back(moves[i]);
      ok = ArbiterExamine(arbiter, played, view, why);
      if (ok) seen[view.key]++;
    }
    // Returns MATCH_END_NONE when the game may go on; result is set only for a checkmate.
    if (ok) end = Adjudicate(view, seen, int(played.size()), MATCH_MAX_PLIES, result);
    StopProcess(arbiter);
  }
  signal(SIGPIPE, oldPipe);
  return end;
}
