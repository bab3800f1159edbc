// Failures of the calls that some file systems lack, injected for tests: the
// test program is linked with the system's linkat, link, renameat2 (putting a
// new file into place), flock and write wrapped, and each wrapper fails as
// set here or passes the call on.
#pragma once
#include <string>

struct InjectedFileFaults {
  int linkat_errno = 0;  // linkat fails with this error (0: it works)
  int link_errno = 0;    // link likewise
  int rename_errno = 0;  // renameat2 likewise
  int flock_errno = 0;   // flock likewise
  // When set, a file of this path and content is made just before renameat2
  // runs or fails: another process that was first.
  std::string appears;
  std::string appears_content;
  // What renameat2 was asked: how often, and its flags the last time.
  int rename_calls = 0;
  unsigned rename_flags = 0;
  int flock_calls = 0;
  // When pause_in is set, the first write to a file whose name ends in
  // pause_suffix first writes a byte to pause_out, then waits for a byte on
  // pause_in: another process can act while this one is about to write.
  int pause_in = -1;
  int pause_out = -1;
  std::string pause_suffix;
};

extern InjectedFileFaults injected_file_faults;

// Injects the faults for its lifetime; every call works again after it.
struct ScopedFileFaults {
  explicit ScopedFileFaults(const InjectedFileFaults& faults) { injected_file_faults = faults; }
  ~ScopedFileFaults() { injected_file_faults = InjectedFileFaults(); }
  ScopedFileFaults(const ScopedFileFaults&) = delete;
  ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;
};
