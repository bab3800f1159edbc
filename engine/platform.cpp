#include "engine/platform.h"

#include <cerrno>
#include <ctime>
#include <csignal>
#include <poll.h>
#include <unistd.h>

static i64 MonotonicMilliseconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return i64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Taken when the program's static data is initialised, i.e. at process start.
static const i64 process_start_ms = MonotonicMilliseconds();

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
  return n > 0 && pfd.revents != 0;
}

i32 ReadStdin(char* buffer, i32 size) {
  for (;;) {
    ssize_t n = read(0, buffer, size_t(size));
    if (n >= 0) return i32(n);
    if (errno != EINTR) return 0;
  }
}

i64 ElapsedMilliseconds() { return MonotonicMilliseconds() - process_start_ms; }

i32 ElapsedCentiseconds() { return i32(ElapsedMilliseconds() / 10); }

i64 GetTime() { return i64(time(nullptr)); }

void NativeFileName(const char* name, char* out, i32 outSize) {
  i32 i = 0;
  for (; name[i] != 0 && i < outSize - 1; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  out[i] = 0;
}

FILE* OpenFile(const char* name, const char* mode) {
  char native[4096];
  NativeFileName(name, native, i32(sizeof native));
  return fopen(native, mode);
}
