/*
 * Wrappers for linkat, link, renameat2, flock and write that the test program is linked to in
 * place of the system calls. Each one reads the shared injected_file_faults and either fails with
 * the errno set there or passes the call to the real function. renameat2 and flock count their
 * calls, and renameat2 also records its flags and can first create the "appears" file. write can
 * pause once, before writing to a named file, and hand control over through two descriptors.
 */
#include "tests/file_faults.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

InjectedFileFaults injected_file_faults;

extern "C" {
// The __real_ names reach the system functions that the linker's wrap option has replaced.
int __real_linkat(int, const char*, int, const char*, int);
int __real_link(const char*, const char*);
int __real_renameat2(int, const char*, int, const char*, unsigned);
int __real_flock(int, int);
ssize_t __real_write(int, const void*, size_t);

int __wrap_linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  if (injected_file_faults.linkat_errno != 0) {
    errno = injected_file_faults.linkat_errno;
    return -1;
  }
  return __real_linkat(fromDir, from, toDir, to, flags);
}

int __wrap_link(const char* from, const char* to) {
  if (injected_file_faults.link_errno != 0) {
    errno = injected_file_faults.link_errno;
    return -1;
  }
  return __real_link(from, to);
}

int __wrap_renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  InjectedFileFaults& f = injected_file_faults;
  // Counted before the fault check, so a rename that is made to fail still counts.
  f.rename_calls++;
  f.rename_flags = flags;
  // The file is made before the errno check, so it appears whether the rename then fails or runs.
  // If fopen fails, nothing is made and no error is reported.
  if (!f.appears.empty()) {
    if (std::FILE* other = std::fopen(f.appears.c_str(), "wb")) {
      std::fwrite(f.appears_content.data(), 1, f.appears_content.size(), other);
      std::fclose(other);
    }
  }
  if (f.rename_errno != 0) {
    errno = f.rename_errno;
    return -1;
  }
  return __real_renameat2(fromDir, from, toDir, to, flags);
}

int __wrap_flock(int fd, int operation) {
  injected_file_faults.flock_calls++;
  if (injected_file_faults.flock_errno != 0) {
    errno = injected_file_faults.flock_errno;
    return -1;
  }
  return __real_flock(fd, operation);
}

// Whether fd is open on a file whose name ends in suffix.
static bool NameEndsWith(int fd, const std::string& suffix) {
  char link[64], target[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  // readlink adds no terminating NUL, so the name is built from n. A failed readlink counts as no
  // match.
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n < 0) return false;
  const std::string name(target, size_t(n));
  return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

ssize_t __wrap_write(int fd, const void* bytes, size_t size) {
  InjectedFileFaults& f = injected_file_faults;
  // Skipping pause_out keeps the handshake byte from triggering a pause. Clearing pause_in first
  // means only one write pauses.
  if (f.pause_in >= 0 && fd != f.pause_out && NameEndsWith(fd, f.pause_suffix)) {
    const int in = f.pause_in;
    f.pause_in = -1;
    char token = 'p';
    (void)__real_write(f.pause_out, &token, 1);
    pollfd p{in, POLLIN, 0};
    // Waits at most 20000 ms. On a timeout or poll error the write goes ahead without reading a
    // byte.
    if (poll(&p, 1, 20000) == 1) (void)read(in, &token, 1);
  }
  return __real_write(fd, bytes, size);
}
}
