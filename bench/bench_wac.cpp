// Test-suite runner: plays an EPD suite of "bm" positions against a UCI
// engine (ours or any other) and counts the positions where the engine's
// move is one of the best moves.
//
//   bench_wac ENGINE EPD [MOVETIME_MS [DEPTH [HASH_MB]]]
//
// MOVETIME_MS 0 means no time limit (then DEPTH must be given); DEPTH 0 means
// no depth limit; HASH_MB 0 keeps the engine's default. Every position starts
// from "ucinewgame". The SAN best moves are resolved with our own legal move
// list. Prints one line per position, then the solved count, total nodes,
// time, nodes per second and the failed positions.
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/clock.h"
#include "board/bitboards.h"
#include "board/keys.h"
#include "board/text.h"
#include "tools/pgn.h"

// Extra time granted beyond the move time before "stop" is sent, and after
// "stop" before the engine is given up (milliseconds).
static constexpr i32 GRACE_MS = 10000;

// The child engine: in is a stdio stream over the pipe to its input, out is the raw descriptor of
// its output read with poll and read, and pending holds the bytes already read that ReadLine has
// not yet returned.
struct Engine {
  pid_t pid = -1;
  FILE* in = nullptr;  // engine's standard input
  i32 out = -1;        // engine's standard output
  std::string pending;
};

static Engine engine;

// Each command ends with a newline and is flushed at once, so the engine receives it before the
// program waits for an answer.
static void Send(const std::string& line) {
  std::fputs(line.c_str(), engine.in);
  std::fputc('\n', engine.in);
  std::fflush(engine.in);
}

// Next line of the engine's output; false on end of output or when
// timeoutMs passes without a full line (timeoutMs < 0: wait forever).
static bool ReadLine(std::string* line, i32 timeoutMs) {
  const i64 deadline = ElapsedMilliseconds() + timeoutMs;
  for (;;) {
    const size_t eol = engine.pending.find('\n');
    if (eol != std::string::npos) {
      *line = engine.pending.substr(0, eol);
      // A trailing carriage return is dropped, so the output of an engine that ends lines with
      // CRLF compares equal to the expected words.
      if (!line->empty() && line->back() == '\r') line->pop_back();
      engine.pending.erase(0, eol + 1);
      return true;
    }
    // A wait of -1 makes poll block until output arrives.
    i32 wait = -1;
    if (timeoutMs >= 0) {
      const i64 left = deadline - ElapsedMilliseconds();
      if (left <= 0) return false;
      wait = i32(left);
    }
    pollfd p = {engine.out, POLLIN, 0};
    const int r = poll(&p, 1, wait);
    if (r < 0) return false;
    // A poll that timed out loops back, and the deadline check above then returns false.
    if (r == 0) continue;
    char buffer[4096];
    const ssize_t n = read(engine.out, buffer, sizeof buffer);
    // A read of zero bytes means the engine closed its output; a negative one is an error; both
    // end the reading.
    if (n <= 0) return false;
    engine.pending.append(buffer, size_t(n));
  }
}

// Discards lines until one begins with word; each line gets the full timeoutMs, so the total wait
// can be longer while other lines keep arriving.
static bool WaitFor(const char* word, i32 timeoutMs) {
  std::string line;
  while (ReadLine(&line, timeoutMs))
    if (line.compare(0, std::strlen(word), word) == 0) return true;
  return false;
}

static bool StartEngine(const char* path) {
  int toEngine[2], fromEngine[2];
  if (pipe(toEngine) != 0 || pipe(fromEngine) != 0) return false;
  engine.pid = fork();
  if (engine.pid < 0) return false;
  // The child connects the pipe ends to its standard input and output and execs the engine; a
  // failed exec exits with 127, which the parent only notices when uci is not answered.
  if (engine.pid == 0) {
    dup2(toEngine[0], 0);
    dup2(fromEngine[1], 1);
    close(toEngine[1]);
    close(fromEngine[0]);
    execl(path, path, (char*)nullptr);
    _exit(127);
  }
  // The parent closes the child's ends; without closing fromEngine[1], reading would never see the
  // end of output after the engine exits.
  close(toEngine[0]);
  close(fromEngine[1]);
  engine.in = fdopen(toEngine[1], "w");
  engine.out = fromEngine[0];
  return engine.in != nullptr;
}

// Splits on spaces and tabs only; runs of them are skipped, so a blank string gives no words.
static std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) i++;
    size_t j = i;
    while (j < s.size() && s[j] != ' ' && s[j] != '\t') j++;
    if (j > i) words.push_back(s.substr(i, j - i));
    i = j;
  }
  return words;
}

// fen holds only the four EPD fields, without the move counters; bmText keeps the SAN moves for
// printing.
struct Position {
  std::string fen, id, bmText;
  std::vector<std::string> best;  // coordinate text of each "bm" move
};

// The four FEN fields, then ";"-separated operations.
static bool ParseEpd(const std::string& line, Position* pos) {
  // find returns npos when the line has no ';', and the min turns that into the line's length.
  const size_t semicolon = std::min(line.find(';'), line.size());
  const std::vector<std::string> w = Words(line.substr(0, semicolon));
  // The four FEN fields and at least one operation word must come before the first ';', e.g. "...
  // w - - bm Qg6;" gives five words.
  if (w.size() < 5) return false;
  pos->fen = w[0] + " " + w[1] + " " + w[2] + " " + w[3];
  std::string rest;
  // The words after the FEN are joined again with the text from the first ';' on, giving the
  // operation list.
  for (size_t i = 4; i < w.size(); i++) rest += w[i] + " ";
  rest += line.substr(semicolon);
  // The position is set here so that ResolveSanMove resolves the bm moves against it; " 0 1"
  // supplies the counters that EPD lacks.
  SetPositionFromFen((pos->fen + " 0 1").c_str());
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    const std::vector<std::string> op = Words(rest.substr(start, end - start));
    start = end + 1;
    if (op.empty()) continue;
    if (op[0] == "id" && op.size() > 1) {
      pos->id = op[1];
      // Surrounding quotes are stripped, "x1" becoming x1; only the first word after id is kept.
      if (pos->id.size() >= 2 && pos->id.front() == '"') pos->id = pos->id.substr(1, pos->id.size() - 2);
    } else if (op[0] == "bm") {
      for (size_t i = 1; i < op.size(); i++) {
        i32 ambiguous = 0;
        const u32 m = ResolveSanMove(op[i].c_str(), &ambiguous);
        // A move that does not resolve, or that is ambiguous, is reported and skipped; the
        // position is kept if at least one bm move resolved.
        if (m == 0 || ambiguous) {
          std::fprintf(stderr, "cannot resolve %s in %s\n", op[i].c_str(), pos->fen.c_str());
          continue;
        }
        char text[8];
        // Stored as coordinate text, the form the engine uses in bestmove, so the result can be
        // compared as plain strings.
        pos->best.push_back(MoveToText(text, m));
        pos->bmText += (pos->bmText.empty() ? "" : " ") + op[i];
      }
    }
  }
  return !pos->best.empty();
}

// Must be called before the suite is read, since ParseEpd sets positions and resolves moves.
static void InitMoveTables() {
  InitZobristKeys();
  InitBitMasks();
  InitAttackTables();
}

struct Result {
  std::string move, score;
  i32 depth = 0;
  u64 nodes = 0;
  i64 ms = 0;
};

// Value of "key" in an info line, or "" when absent.
static std::string InfoValue(const std::vector<std::string>& w, const char* key, size_t count = 1) {
  // Returns the count words after the first occurrence of key, joined by spaces; the bound i +
  // count < w.size() ensures they all exist, e.g. "score cp 35" with count 2 gives "cp 35".
  for (size_t i = 0; i + count < w.size(); i++)
    if (w[i] == key) {
      std::string v = w[i + 1];
      for (size_t k = 2; k <= count; k++) v += " " + w[i + k];
      return v;
    }
  return "";
}

static bool Search(const Position& pos, i32 movetime, i32 depth, Result* r) {
  Send("ucinewgame");
  Send("position fen " + pos.fen + " 0 1");
  std::string go = "go";
  if (movetime > 0) go += " movetime " + std::to_string(movetime);
  if (depth > 0) go += " depth " + std::to_string(depth);
  Send(go);
  const i64 start = ElapsedMilliseconds();
  bool stopped = false;
  std::string line;
  for (;;) {
    // The wait for a line: movetime plus GRACE_MS while searching with a move time, GRACE_MS after
    // stop, and forever with a depth limit alone. For movetime 1000, 11000 ms with no line sends
    // stop, then 10000 ms more are allowed; the limit applies to each line, not to the whole
    // search.
    const i64 limit = movetime > 0 && !stopped ? movetime + GRACE_MS : (stopped ? GRACE_MS : -1);
    if (!ReadLine(&line, i32(limit))) {
      // With no limit, ReadLine fails only when the engine's output ends, so the engine is given
      // up at once.
      if (stopped || limit < 0) return false;
      Send("stop");
      stopped = true;
      continue;
    }
    const std::vector<std::string> w = Words(line);
    if (w.empty()) continue;
    if (w[0] == "bestmove") {
      r->move = w.size() > 1 ? w[1] : "";
      // The time from info lines is preferred; the measured time is used only when no info line
      // reported a time above zero.
      if (r->ms == 0) r->ms = ElapsedMilliseconds() - start;
      return true;
    }
    if (w[0] != "info") continue;
    const std::string nodes = InfoValue(w, "nodes");
    // The largest count seen is kept, so a later info line with a smaller count does not lower it.
    if (!nodes.empty()) r->nodes = std::max<u64>(r->nodes, std::strtoull(nodes.c_str(), nullptr, 10));
    const std::string d = InfoValue(w, "depth");
    // Depth and score are taken only from lines carrying a pv, so other info lines that report a
    // depth do not overwrite them.
    if (!d.empty() && InfoValue(w, "pv").size() > 0) {
      r->depth = std::atoi(d.c_str());
      r->score = InfoValue(w, "score", 2);
    }
    const std::string t = InfoValue(w, "time");
    if (!t.empty()) r->ms = std::max<i64>(r->ms, std::atoll(t.c_str()));
  }
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s ENGINE EPD [MOVETIME_MS [DEPTH [HASH_MB]]]\n", argv[0]);
    return 2;
  }
  // Defaults: one second a move, no depth limit, and the engine's own hash size.
  const i32 movetime = argc > 3 ? std::atoi(argv[3]) : 1000;
  const i32 depth = argc > 4 ? std::atoi(argv[4]) : 0;
  const i32 hash = argc > 5 ? std::atoi(argv[5]) : 0;
  if (movetime <= 0 && depth <= 0) {
    std::fprintf(stderr, "a move time or a depth is needed\n");
    return 2;
  }
  InitMoveTables();
  FILE* f = std::fopen(argv[2], "r");
  if (f == nullptr) {
    std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 2;
  }
  std::vector<Position> positions;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, f) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    Position pos;
    if (ParseEpd(line, &pos)) {
      // A position without an id is numbered by the positions accepted so far, so the third
      // accepted one becomes #3.
      if (pos.id.empty()) {
        char number[32];
        std::snprintf(number, sizeof number, "#%zu", positions.size() + 1);
        pos.id = number;
      }
      positions.push_back(pos);
    }
  }
  std::fclose(f);

  // With SIGPIPE ignored, a write to an engine that has exited fails instead of ending the
  // program.
  signal(SIGPIPE, SIG_IGN);
  if (!StartEngine(argv[1])) {
    std::fprintf(stderr, "cannot start %s\n", argv[1]);
    return 2;
  }
  Send("uci");
  if (!WaitFor("uciok", GRACE_MS)) {
    std::fprintf(stderr, "%s does not answer uci\n", argv[1]);
    return 2;
  }
  if (hash > 0) Send("setoption name Hash value " + std::to_string(hash));
  Send("setoption name OwnBook value false");
  Send("isready");
  WaitFor("readyok", GRACE_MS);

  i32 solved = 0;
  u64 totalNodes = 0;
  i64 totalMs = 0;
  std::vector<std::string> failures;
  const i64 wallStart = ElapsedMilliseconds();
  for (const Position& pos : positions) {
    Result r;
    // On failure the suite stops; the totals cover the positions done, while the solved line still
    // divides by all positions.
    if (!Search(pos, movetime, depth, &r)) {
      std::fprintf(stderr, "engine stopped answering at %s\n", pos.id.c_str());
      break;
    }
    bool ok = false;
    // Solved when the engine's move matches the coordinate text of any resolved bm move exactly.
    for (const std::string& b : pos.best) ok = ok || b == r.move;
    solved += ok;
    totalNodes += r.nodes;
    // Sums the search times the engine reports; the wall time printed below also includes start-up
    // of each search and the waits.
    totalMs += r.ms;
    std::printf("%-8s %-4s bm %-10s got %-6s depth %2d score %-12s nodes %10llu time %5lld\n", pos.id.c_str(),
                ok ? "ok" : "FAIL", pos.bmText.c_str(), r.move.c_str(), r.depth, r.score.c_str(),
                (unsigned long long)r.nodes, (long long)r.ms);
    std::fflush(stdout);
    if (!ok) failures.push_back(pos.id + " (bm " + pos.bmText + ", got " + r.move + ")");
  }
  Send("quit");
  // Closing the stream gives the engine the end of its input, and waitpid then waits for it to
  // exit.
  std::fclose(engine.in);
  waitpid(engine.pid, nullptr, 0);

  const i64 wall = ElapsedMilliseconds() - wallStart;
  std::printf("solved %d/%zu  nodes %llu  search time %lld ms  wall time %lld ms  nps %lld\n", solved,
              positions.size(), (unsigned long long)totalNodes, (long long)totalMs, (long long)wall,
              (long long)(totalMs > 0 ? i64(totalNodes) * 1000 / totalMs : 0));
  std::printf("failed %zu:", failures.size());
  for (const std::string& s : failures) std::printf("\n  %s", s.c_str());
  std::printf("\n");
  return 0;
}
