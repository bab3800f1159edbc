/*
 * Wraps the POSIX signal setup, a zero-timeout poll of descriptor 0 and an unbuffered read that
 * retries interrupted calls.
 */
#include "engine/platform.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

void SetUpSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  if (!isatty(0)) std::signal(SIGINT, SIG_IGN);
}

i32 StdinReadable() {
  pollfd pfd;
  pfd.fd = 0;
  pfd.events = POLLIN;
  pfd.revents = 0;
  i32 n = poll(&pfd, 1, 0);
  if (n < 0) return errno == EINTR ? 0 : 1;  // a failed test counts as input waiting
  // Any event the poll returns, hang-up or error included, counts as readable.
  return n > 0 && pfd.revents != 0;
}

i32 ReadStdin(char* buffer, i32 size) {
  for (;;) {
    ssize_t n = read(0, buffer, size_t(size));
    if (n >= 0) return i32(n);
    if (errno != EINTR) return 0;
  }
}
