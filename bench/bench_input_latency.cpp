// Input latency during a search: starts the engine given as the first argument
// (default ./Vornalith-x64), and in each of 20 rounds (the second argument
// changes the count) sets a middlegame position, sends "go infinite", waits a
// little, then measures the time until "isready" is answered with "readyok"
// and until "stop" is answered with "bestmove". Prints the figures of every
// round and the average and maximum in milliseconds.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/engine_pipe.h"

static const char* const kPositions[] = {
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/2PP4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 0 8",
    "r2q1rk1/pp1nbppp/2p1pn2/3p4/2PP1B2/2N1PN2/PPQ2PPP/R3KB1R w KQ - 2 9",
    "2rq1rk1/pp1bppbp/3p1np1/4n3/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 6 12",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

static int to_engine = -1, from_engine = -1;
static std::string pending;

static void Send(const std::string& line) {
  if (!WriteLine(to_engine, line)) {
    std::fprintf(stderr, "engine input closed\n");
    std::exit(1);
  }
}

// Reads lines until one begins with prefix; false after timeoutMs.
static bool WaitFor(const char* prefix, double timeoutMs) {
  const double deadline = NowMs() + timeoutMs;
  for (;;) {
    size_t lf;
    while ((lf = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (line.compare(0, std::strlen(prefix), prefix) == 0) return true;
    }
    if (!ReadMore(from_engine, deadline, &pending)) return false;
  }
}

static void Sleep(int ms) {
  timespec ts{ms / 1000, long(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int main(int argc, char** argv) {
  const char* engine = argc > 1 ? argv[1] : "./Vornalith-x64";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  std::signal(SIGPIPE, SIG_IGN);
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0) return 1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    close(inPipe[1]);
    close(outPipe[0]);
    execl(engine, engine, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  to_engine = inPipe[1];
  from_engine = outPipe[0];

  Send("uci");
  if (!WaitFor("uciok", 10000)) {
    std::fprintf(stderr, "no uciok from %s\n", engine);
    return 1;
  }
  Send("setoption name OwnBook value false");
  double readySum = 0, readyMax = 0, stopSum = 0, stopMax = 0;
  int done = 0;
  for (int r = 0; r < rounds; r++) {
    Send(std::string("position fen ") + kPositions[r % 4]);
    Send("isready");
    if (!WaitFor("readyok", 10000)) break;
    Send("go infinite");
    Sleep(100 + 37 * (r % 7));  // the search is well under way, at a varying point
    double t0 = NowMs();
    Send("isready");
    if (!WaitFor("readyok", 10000)) break;
    const double ready = NowMs() - t0;
    Sleep(20);
    t0 = NowMs();
    Send("stop");
    if (!WaitFor("bestmove", 10000)) break;
    const double stop = NowMs() - t0;
    std::printf("round %2d: isready %7.2f ms, stop %7.2f ms\n", r + 1, ready, stop);
    readySum += ready;
    stopSum += stop;
    if (ready > readyMax) readyMax = ready;
    if (stop > stopMax) stopMax = stop;
    done++;
  }
  Send("quit");
  int status;
  waitpid(pid, &status, 0);
  if (done == 0) return 1;
  std::printf("isready: avg %.2f ms, max %.2f ms\n", readySum / done, readyMax);
  std::printf("stop:    avg %.2f ms, max %.2f ms\n", stopSum / done, stopMax);
  std::printf("rounds:  %d\n", done);
  return 0;
}
