// Large-file interfaces on the 32-bit builds as well.
#define _FILE_OFFSET_BITS 64

#include "base/file_open.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

static_assert(sizeof(off_t) == 8, "large files need 64-bit offsets");

// The longest name the system opens, terminator included.
static constexpr i32 FILE_NAME_BUFFER = 4096;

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

static i64 folder_reads = 0;

i64 FolderReadCount() { return folder_reads; }

static DIR* OpenFolder(const std::string& folder) {
  folder_reads++;
  return opendir(folder.empty() ? "." : folder.c_str());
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
  const int fd = open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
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

// Creates the temporary under this process's own name. A file that already
// has it is a leftover of an earlier process with the same id (ids repeat, and
// no live process shares this one): it is removed, so that it can neither
// block creation nor stay behind.
static int CreateOwnTemporary(const std::string& temp) {
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST && unlink(temp.c_str()) == 0)
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  return fd;
}

// Writes the bytes under a temporary name beside name and links it into
// place, or, where the file system has no hard links (FAT, exFAT, many network
// shares), renames it there without replacing. The temporary never stays.
static Placing PlaceNamedFile(const char* name, const void* bytes, size_t size) {
  const std::string temp = std::string(name) + "." + std::to_string(getpid()) + ".tmp";
  const int fd = CreateOwnTemporary(temp);
  if (fd < 0) return Placing::Unsupported;
  const bool written = WriteAll(fd, bytes, size);
  if (close(fd) != 0 || !written) {
    unlink(temp.c_str());
    return Placing::Unsupported;
  }
  Placing placing = PlacingResult(link(temp.c_str(), name));
  if (placing == Placing::Unsupported) {
    placing = PlacingResult(renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name, RENAME_NOREPLACE));
    if (placing == Placing::Done) return placing;
  }
  unlink(temp.c_str());
  return placing;
}

// The last resort where no file can be put into place whole: an exclusive
// create, which never replaces a file but may be seen before it is complete.
// A file left incomplete by a failed write is removed.
static bool CreateFileDirectly(const char* name, const void* bytes, size_t size) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST;
  const bool written = WriteAll(fd, bytes, size);
  if (close(fd) == 0 && written) return true;
  unlink(name);
  return false;
}

bool CreateWholeFile(const char* name, const void* bytes, size_t size) {
  char found[FILE_NAME_BUFFER];
  if (!DataFileName(name, found, i32(sizeof found)) || found[0] == 0) return false;
  Placing placing = PlaceUnnamedFile(FolderOf(found), found, bytes, size);
  if (placing == Placing::Unsupported) placing = PlaceNamedFile(found, bytes, size);
  if (placing != Placing::Unsupported) return true;
  return CreateFileDirectly(found, bytes, size);
}

bool RegularFileExists(const char* name) {
  char found[FILE_NAME_BUFFER];
  return DataFileName(name, found, i32(sizeof found)) && IsRegularFile(found);
}
