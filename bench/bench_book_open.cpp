// Start-up with a large opening book: makes a version-1 book of 20,000,000
// positions twice in a temporary folder, once sound (the move lists one after
// another) and once damaged (every list overlapping the next), and starts
// each engine given on the command line in a folder holding the book as
// Book.vnl, and in one without a book. Each start sends "isready" and takes
// the time until "readyok", then "quit", and reads the peak resident memory of
// the process. The engines and the books take turns; prints the median of the
// runs of each, and the cost of the book over no book. Removes the books.
//
//   bench_book_open [--positions N] [--runs R] ENGINE...
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/engine_pipe.h"

namespace fs = std::filesystem;

static void PutWord(unsigned char* p, unsigned v) {
  for (int i = 0; i < 4; i++) p[i] = (unsigned char)(v >> (8 * i));
}

// Writes the book: header, n records with random keys in signed (KeyA, KeyB)
// order, then the lists of count 1 (e2e4, no games) in the order of their
// records, `step` bytes apart: 5 leaves them one after another, 4 lays each
// list's count byte on the loss count of the list before it.
static bool WriteBook(const fs::path& path, long n, int step) {
  std::mt19937_64 random(20240607);
  // Keys with the sign bits flipped sort as signed pairs.
  std::vector<unsigned long long> keys(static_cast<size_t>(n));
  for (unsigned long long& k : keys) k = random();
  std::sort(keys.begin(), keys.end());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  unsigned char header[36] = {};
  std::memcpy(header, "~Vornalith openings book", 24);
  PutWord(header + 24, 1);
  PutWord(header + 32, unsigned(n));
  bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
  const long tableEnd = 36 + 12 * n;
  // Bytes go out in chunks of a MiB.
  std::vector<unsigned char> chunk;
  auto put = [&](const unsigned char* bytes, size_t size, bool last) {
    chunk.insert(chunk.end(), bytes, bytes + size);
    if (chunk.size() >= (1u << 20) || last) {
      ok = ok && std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
      chunk.clear();
    }
  };
  for (long i = 0; i < n && ok; i++) {
    unsigned char record[12];
    PutWord(record, unsigned(keys[size_t(i)] >> 32) ^ 0x80000000u);
    PutWord(record + 4, unsigned(keys[size_t(i)]) ^ 0x80000000u);
    PutWord(record + 8, unsigned(tableEnd + long(step) * i));
    put(record, sizeof record, i == n - 1);
  }
  const unsigned char list[5] = {1, 12, 28, 0, 0};
  for (long i = 0; i < n && ok; i++) put(list, size_t(step), i == n - 1);
  if (step == 4 && ok) ok = std::fputc(1, f) != EOF;  // the last list's loss count
  return std::fclose(f) == 0 && ok;
}

// Reads the engine's output until a line "readyok"; *output gets all of it.
// False when the engine closes its output or after timeoutMs.
static bool WaitReady(int fd, double timeoutMs, std::string* output) {
  const double deadline = NowMs() + timeoutMs;
  for (;;) {
    if (output->find("readyok\n") != std::string::npos) return true;
    if (!ReadMore(fd, deadline, output)) return false;
  }
}

struct StartUp {
  double ms;
  double peakMb;
  bool bookOpened;
};

// Starts engine in folder, times "isready" to "readyok", quits it and reads
// its peak resident memory.
static bool RunOnce(const std::string& engine, const fs::path& folder, StartUp* result) {
  int inPipe[2], outPipe[2];
  if (pipe(inPipe) != 0) return false;
  if (pipe(outPipe) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    return false;
  }
  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    close(inPipe[1]);
    close(outPipe[0]);
    execl(engine.c_str(), engine.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(inPipe[0]);
  close(outPipe[1]);
  WriteLine(inPipe[1], "isready");
  std::string output;
  const bool ready = pid > 0 && WaitReady(outPipe[0], 600000, &output);
  result->ms = NowMs() - start;
  result->bookOpened = output.find(" nodes in openings book") != std::string::npos;
  WriteLine(inPipe[1], "quit");
  close(inPipe[1]);
  close(outPipe[0]);
  int status = 0;
  rusage usage{};
  if (pid > 0) wait4(pid, &status, 0, &usage);
  result->peakMb = double(usage.ru_maxrss) / 1024.0;
  return ready && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char** argv) {
  long positions = 20000000;
  int runs = 5;
  std::vector<std::string> engines;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--positions") == 0 && i + 1 < argc)
      positions = std::atol(argv[++i]);
    else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else
      engines.push_back(fs::absolute(argv[i]).string());
  }
  if (engines.empty() || positions < 1 || positions > 200000000 || runs < 1) {
    std::fprintf(stderr, "usage: %s [--positions N] [--runs R] ENGINE...\n", argv[0]);
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  std::string dir = (fs::temp_directory_path() / "vorn-bench-book-XXXXXX").string();
  if (mkdtemp(dir.data()) == nullptr) return 1;
  const char* books[] = {"none", "sound", "damaged"};
  for (const char* book : books) fs::create_directory(fs::path(dir) / book);
  const double writeStart = NowMs();
  bool ok = WriteBook(fs::path(dir) / "sound" / "Book.vnl", positions, 5) &&
            WriteBook(fs::path(dir) / "damaged" / "Book.vnl", positions, 4);
  std::printf("books of %ld positions written in %.0f ms; %d runs of each\n", positions, NowMs() - writeStart, runs);
  std::fflush(stdout);

  // times[e][b] and peaks[e][b]: the runs of engine e with book b.
  const size_t ne = engines.size();
  std::vector<std::vector<std::vector<double>>> times(ne, std::vector<std::vector<double>>(3)), peaks = times;
  std::vector<std::vector<bool>> opened(ne, std::vector<bool>(3, true));
  for (int run = 0; run <= runs && ok; run++) {  // run 0 warms up and is not counted
    for (size_t b = 0; b < 3 && ok; b++) {
      for (size_t e = 0; e < ne && ok; e++) {
        StartUp s{};
        if (!RunOnce(engines[e], fs::path(dir) / books[b], &s)) {
          std::fprintf(stderr, "%s did not answer or exit cleanly with the %s book\n", engines[e].c_str(), books[b]);
          ok = false;
          break;
        }
        if (run == 0) continue;
        times[e][b].push_back(s.ms);
        peaks[e][b].push_back(s.peakMb);
        if (s.bookOpened != (b != 0)) opened[e][b] = false;
      }
    }
  }
  fs::remove_all(dir);
  if (!ok) return 1;

  std::printf("%-8s %-8s %12s %12s %12s\n", "engine", "book", "start-up ms", "peak MB", "book ms");
  for (size_t e = 0; e < ne; e++) {
    const double none = Median(times[e][0]);
    for (size_t b = 0; b < 3; b++) {
      std::printf("%-8zu %-8s %12.1f %12.1f %12.1f%s\n", e + 1, books[b], Median(times[e][b]), Median(peaks[e][b]),
                  Median(times[e][b]) - none, opened[e][b] ? "" : "  (the book was not opened as expected)");
    }
  }
  for (size_t e = 0; e < ne; e++) std::printf("engine %zu: %s\n", e + 1, engines[e].c_str());
  return 0;
}
