// Talking to an engine through pipes in the benchmark programs that start
// one: a monotonic clock in milliseconds, a line written whole, and output
// read with a deadline.
#pragma once
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

inline double NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// Writes line and a line feed to fd; false when the engine's input is closed.
inline bool WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Waits for output on fd until the deadline (NowMs) and appends what one read
// gives to *out. False when the engine closed its output or the deadline
// passed.
inline bool ReadMore(int fd, double deadline, std::string* out) {
  for (;;) {
    const double left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    if (poll(&pfd, 1, int(left) + 1) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) return false;
    out->append(chunk, size_t(n));
    return true;
  }
}
