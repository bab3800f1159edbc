#include "tests/file_faults.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

InjectedFileFaults injected_file_faults;

extern "C" {
int __real_linkat(int, const char*, int, const char*, int);
int __real_link(const char*, const char*);
int __real_renameat2(int, const char*, int, const char*, unsigned);
int __real_flock(int, int);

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
  f.rename_calls++;
  f.rename_flags = flags;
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
}
