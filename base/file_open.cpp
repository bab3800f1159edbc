// Large-file interfaces on the 32-bit builds as well.
#define _FILE_OFFSET_BITS 64

#include "base/file_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

static_assert(sizeof(off_t) == 8, "large files need 64-bit offsets");

static constexpr i32 FILE_NAME_BUFFER = 4096;

void NativeFileName(const char* name, char* out, i32 outSize) {
  i32 i = 0;
  for (; name[i] != 0 && i < outSize - 1; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  out[i] = 0;
}

static void CopyName(const std::string& name, char* out, i32 outSize) {
  const size_t n = name.size() < size_t(outSize - 1) ? name.size() : size_t(outSize - 1);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

void DataFileName(const char* name, char* out, i32 outSize) {
  char native[FILE_NAME_BUFFER];
  NativeFileName(name, native, i32(sizeof native));
  CopyName(native, out, outSize);
  struct stat st;
  if (native[0] == 0 || lstat(native, &st) == 0) return;
  const char* slash = std::strrchr(native, '/');
  const std::string folder = slash == nullptr ? "" : std::string(native, size_t(slash - native) + 1);
  const char* base = slash == nullptr ? native : slash + 1;
  if (base[0] == 0) return;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  std::string best;
  while (const dirent* entry = readdir(dir))
    if (strcasecmp(entry->d_name, base) == 0 && (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0))
      best = entry->d_name;
  closedir(dir);
  if (!best.empty()) CopyName(folder + best, out, outSize);
}

// open() flags for an fopen mode; -1 for a mode not listed in the header.
static int OpenFlags(const char* mode) {
  const bool update = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': return update ? O_RDWR : O_RDONLY;
    case 'w': return (update ? O_RDWR : O_WRONLY) | O_CREAT | (std::strchr(mode, 'x') ? O_EXCL : O_TRUNC);
    case 'a': return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    default: return -1;
  }
}

FILE* OpenFile(const char* name, const char* mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  char found[FILE_NAME_BUFFER];
  DataFileName(name, found, i32(sizeof found));
  // Non-blocking, so that a FIFO cannot hold the open up; the type is checked
  // on the descriptor itself, so that the file cannot change in between.
  const int fd = open(found, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = ENOENT;
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // fdopen knows no "x"; the descriptor already carries every flag.
  char fdMode[4] = {mode[0], 0, 0, 0};
  if (std::strchr(mode, '+') != nullptr) fdMode[1] = '+';
  FILE* f = fdopen(fd, fdMode);
  if (f == nullptr) close(fd);
  return f;
}

bool RegularFileExists(const char* name) {
  char found[FILE_NAME_BUFFER];
  DataFileName(name, found, i32(sizeof found));
  struct stat st;
  return stat(found, &st) == 0 && S_ISREG(st.st_mode);
}
