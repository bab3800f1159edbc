// Large-file interfaces on the 32-bit builds as well.
#define _FILE_OFFSET_BITS 64

#include "base/file_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

static_assert(sizeof(off_t) == 8, "large files need 64-bit offsets");

// The longest name the system opens, terminator included.
static constexpr i32 FILE_NAME_BUFFER = 4096;

// Waits for a lock are short and bounded: a holder that never lets go costs
// the waiter this long at most. A folder is locked only for a create or a scan.
static constexpr i32 FOLDER_LOCK_WAIT_MS = 2000;
static constexpr i32 LOCK_POLL_MICROSECONDS = 2000;
// Random temporary names that happen to exist already are passed over.
static constexpr i32 TEMPORARY_NAME_TRIES = 16;

bool NativeFileName(const char* name, char* out, i32 outSize) {
  if (outSize <= 0) return false;
  const size_t length = std::strlen(name);
  if (length >= size_t(outSize)) {
    out[0] = 0;
    return false;
  }
  for (size_t i = 0; i <= length; i++) out[i] = name[i] == '\\' ? '/' : name[i];
  return true;
}

// Copies name into out when it fits; false (out empty) when it does not.
static bool CopyName(const std::string& name, char* out, i32 outSize) {
  if (outSize <= 0) return false;
  if (name.size() >= size_t(outSize)) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, name.c_str(), name.size() + 1);
  return true;
}

// The folder part of a path, with its closing '/'; "" for a bare name.
static std::string FolderOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? "" : std::string(path, size_t(slash - path) + 1);
}

// Names are compared without regard to case in ASCII only, as the system's
// own names are bytes.
static std::string Folded(const char* name) {
  std::string folded(name);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return folded;
}

// A folder's entries by their folded names, each list in byte order.
using FolderListing = std::unordered_map<std::string, std::vector<std::string>>;

static bool keep_listings = false;
static std::unordered_map<std::string, FolderListing> kept_listings;

// The folder part as a path that opens it ("." for the working directory).
static const char* FolderPath(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

static i64 folder_reads = 0;

i64 FolderReadCount() { return folder_reads; }

static DIR* OpenFolder(const std::string& folder) {
  folder_reads++;
  return opendir(FolderPath(folder));
}

static const FolderListing& KeptListing(const std::string& folder) {
  auto found = kept_listings.find(folder);
  if (found != kept_listings.end()) return found->second;
  FolderListing& listing = kept_listings[folder];
  if (DIR* dir = OpenFolder(folder)) {
    while (const dirent* entry = readdir(dir)) listing[Folded(entry->d_name)].push_back(entry->d_name);
    closedir(dir);
  }
  for (auto& names : listing) std::sort(names.second.begin(), names.second.end());
  return listing;
}

// The entries of folder whose names equal base but for case, in byte order.
static std::vector<std::string> CaseVariants(const std::string& folder, const char* base) {
  const std::string folded = Folded(base);
  if (keep_listings) {
    const FolderListing& listing = KeptListing(folder);
    const auto found = listing.find(folded);
    return found == listing.end() ? std::vector<std::string>() : found->second;
  }
  std::vector<std::string> names;
  if (DIR* dir = OpenFolder(folder)) {
    while (const dirent* entry = readdir(dir))
      if (std::strlen(entry->d_name) == folded.size() && Folded(entry->d_name) == folded) names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void KeepFolderListings() { keep_listings = true; }

void ReleaseFolderListings() {
  keep_listings = false;
  kept_listings.clear();
}

static bool IsRegularFile(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool DataFileName(const char* name, char* out, i32 outSize) {
  char native[FILE_NAME_BUFFER];
  if (!NativeFileName(name, native, i32(sizeof native)) || !CopyName(native, out, outSize)) {
    if (outSize > 0) out[0] = 0;
    return false;
  }
  if (native[0] == 0 || IsRegularFile(native)) return true;
  const std::string folder = FolderOf(native);
  const char* base = native + folder.size();
  if (base[0] == 0) return true;
  // What is not a regular file counts as missing: the search goes on.
  for (const std::string& variant : CaseVariants(folder, base))
    if (IsRegularFile((folder + variant).c_str())) return CopyName(folder + variant, out, outSize);
  return true;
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
  if (!DataFileName(name, found, i32(sizeof found))) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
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

static bool WriteAll(int fd, const void* bytes, size_t size) {
  const char* p = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

// Takes a lock on fd (LOCK_SH or LOCK_EX), waiting at most waitMs for a holder
// to let go. False when it is still held then, or the file system has no locks.
static bool LockWithin(int fd, int operation, i32 waitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= end) return false;
    usleep(LOCK_POLL_MICROSECONDS);
  }
}

// The folder's lock orders the making of temporaries (shared, from the create
// until the temporary itself is locked) before the removal of leftovers
// (exclusive): a temporary is never taken for a leftover in the moment before
// its writer locks it. -1 when the folder cannot be locked.
static int LockFolder(const std::string& folder, int operation) {
  const int fd = open(FolderPath(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  if (LockWithin(fd, operation, FOLDER_LOCK_WAIT_MS)) return fd;
  close(fd);
  return -1;
}

static void UnlockFolder(int fd) {
  if (fd >= 0) close(fd);
}

// How an attempt to put a complete file into place ended.
enum class Placing { Done, Taken, Unsupported };

// Done: the file is in place. Taken: another process was first, and its file
// stands. Unsupported: this way of placing failed; the next may work.
static Placing PlacingResult(int result) {
  if (result == 0) return Placing::Done;
  return errno == EEXIST ? Placing::Taken : Placing::Unsupported;
}

// Writes the bytes into an unnamed file of the folder and links it under name.
// Leaves nothing behind, whenever the process dies.
static Placing PlaceUnnamedFile(const std::string& folder, const char* name, const void* bytes, size_t size) {
  const int fd = open(FolderPath(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return Placing::Unsupported;
  Placing placing = Placing::Unsupported;
  if (WriteAll(fd, bytes, size)) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    placing = PlacingResult(linkat(AT_FDCWD, self, AT_FDCWD, name, AT_SYMLINK_FOLLOW));
  }
  close(fd);
  return placing;
}

static u64 RandomWord() {
  u64 word = 0;
  if (getrandom(&word, sizeof word, GRND_NONBLOCK) == ssize_t(sizeof word)) return word;
  // No entropy to be had yet: the clock and the process id still differ between tries.
  const auto ticks = u64(std::chrono::steady_clock::now().time_since_epoch().count());
  return ticks * 0x9E3779B97F4A7C15ull ^ u64(getpid()) << 32;
}

// Temporaries are named <name>.<process id>.<16 hex digits>.tmp. The random
// digits matter: processes in different pid namespaces share ids, and each
// must only ever place the temporary that it made itself.
static std::string TemporaryName(const std::string& name) {
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%ld.%016llx.tmp", long(getpid()), static_cast<unsigned long long>(RandomWord()));
  return name + suffix;
}

// Whether entry (a name in the folder of name) is a temporary of name that
// this engine makes: <base>.<digits>.<16 hex digits>.tmp, or <base>.<digits>.tmp
// as earlier versions named them. User files that merely end in .tmp differ.
static bool IsTemporaryOf(const char* entry, const char* base) {
  const size_t baseLength = std::strlen(base);
  if (std::strncmp(entry, base, baseLength) != 0 || entry[baseLength] != '.') return false;
  const char* p = entry + baseLength + 1;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') p++;
  if (p == digits) return false;
  if (std::strcmp(p, ".tmp") == 0) return true;
  if (*p++ != '.') return false;
  for (int i = 0; i < 16; i++, p++)
    if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
  return std::strcmp(p, ".tmp") == 0;
}

// Removes the temporaries of name that killed writers left in its folder. A
// writer holds a lock on its temporary until it is done with it, so a
// temporary whose lock can be taken has no writer. Where the file system has
// no locks, nothing is removed.
static void RemoveLeftoverTemporaries(const std::string& folder, const char* name) {
  const int folderLock = LockFolder(folder, LOCK_EX);
  if (folderLock < 0) return;
  const char* base = name + folder.size();
  if (DIR* dir = OpenFolder(folder)) {
    while (const dirent* entry = readdir(dir)) {
      if (!IsTemporaryOf(entry->d_name, base)) continue;
      const std::string path = folder + entry->d_name;
      const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) continue;
      struct stat st;
      const bool leftover = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0;
      // Closed before the removal, so that no file system keeps it as a hidden open file.
      close(fd);
      if (leftover) unlink(path.c_str());
    }
    closedir(dir);
  }
  UnlockFolder(folderLock);
}

// Creates a temporary beside name that no other process has, locked for as
// long as fd stays open. -1 when none can be made.
static int CreateOwnTemporary(const std::string& folder, const char* name, std::string* temp) {
  const int folderLock = LockFolder(folder, LOCK_SH);
  int fd = -1;
  for (int attempt = 0; attempt < TEMPORARY_NAME_TRIES && fd < 0; attempt++) {
    *temp = TemporaryName(name);
    fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  // Where the file system has no locks, the temporary goes unlocked: no
  // leftover is ever removed there either.
  if (fd >= 0) (void)flock(fd, LOCK_EX);
  UnlockFolder(folderLock);
  return fd;
}

// Writes the bytes under a temporary name beside name and links it into
// place, or, where the file system has no hard links (FAT, exFAT, many network
// shares), renames it there without replacing. The temporary never stays.
static Placing PlaceNamedFile(const std::string& folder, const char* name, const void* bytes, size_t size) {
  std::string temp;
  const int fd = CreateOwnTemporary(folder, name, &temp);
  if (fd < 0) return Placing::Unsupported;
  // The duplicate keeps the temporary's lock while the close reports how the
  // writing went.
  const int lockFd = dup(fd);
  const bool written = WriteAll(fd, bytes, size);
  Placing placing = Placing::Unsupported;
  bool renamed = false;
  if (close(fd) == 0 && written) {
    placing = PlacingResult(link(temp.c_str(), name));
    if (placing == Placing::Unsupported) {
      placing = PlacingResult(renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name, RENAME_NOREPLACE));
      renamed = placing == Placing::Done;
    }
  }
  // Closed before the removal, so that no file system keeps it as a hidden open file.
  if (lockFd >= 0) close(lockFd);
  if (!renamed) unlink(temp.c_str());
  return placing;
}

// The last resort where no file can be put into place whole: an exclusive
// create, which never replaces a file but may be seen before it is complete.
// The creator holds a lock on the file until its last byte is written, so
// that an engine that finds it short can tell a creation under way from one
// cut short (FinishWholeFile). A file left incomplete by a failed write is removed.
static bool CreateFileDirectly(const char* name, const void* bytes, size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST;
  (void)flock(fd, LOCK_EX);
  // Another engine may have finished the file in the moment before the lock.
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size != 0) {
    close(fd);
    return true;
  }
  const bool written = WriteAll(fd, bytes, size);
  if (close(fd) == 0 && written) return true;
  unlink(name);
  return false;
}

bool CreateWholeFile(const char* name, const void* bytes, size_t size) {
  char found[FILE_NAME_BUFFER];
  if (!DataFileName(name, found, i32(sizeof found)) || found[0] == 0) return false;
  const std::string folder = FolderOf(found);
  RemoveLeftoverTemporaries(folder, found);
  Placing placing = PlaceUnnamedFile(folder, found, bytes, size);
  if (placing == Placing::Unsupported) placing = PlaceNamedFile(folder, found, bytes, size);
  if (placing != Placing::Unsupported) return true;
  return CreateFileDirectly(found, bytes, size);
}

// Whether the file behind fd is shorter than size and holds only the first
// bytes of bytes: a creation under way or cut short.
static bool IsUnfinished(int fd, const void* bytes, size_t size) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || u64(st.st_size) >= size) return false;
  std::vector<char> held(size_t(st.st_size) + 1);
  size_t length = 0;
  for (;;) {
    const ssize_t n = pread(fd, held.data() + length, held.size() - length, off_t(length));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0 || (length += size_t(n)) == held.size()) break;
  }
  return length < size && std::memcmp(held.data(), bytes, length) == 0;
}

static bool WriteAllAt(int fd, const void* bytes, size_t size) {
  const char* p = static_cast<const char*>(bytes);
  for (size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, p + done, size - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool FinishWholeFile(const char* name, const void* bytes, size_t size, i32 waitMs) {
  char found[FILE_NAME_BUFFER];
  if (!DataFileName(name, found, i32(sizeof found)) || found[0] == 0) return false;
  const int fd = open(found, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  bool finished = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && u64(st.st_size) < size && LockWithin(fd, LOCK_EX, waitMs)) {
    // Checked again under the lock: the creator may have finished meanwhile.
    // The file is rewritten whole from its start, which every file system
    // does alike; a write at its end behind a read is not.
    if (IsUnfinished(fd, bytes, size)) finished = WriteAllAt(fd, bytes, size);
    flock(fd, LOCK_UN);
  }
  close(fd);
  return finished;
}

bool RegularFileExists(const char* name) {
  char found[FILE_NAME_BUFFER];
  return DataFileName(name, found, i32(sizeof found)) && IsRegularFile(found);
}
