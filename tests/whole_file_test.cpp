// A new file appears whole on every file system: where unnamed files, hard
// links or a rename that never replaces are missing, the next way is taken,
// and none replaces a file that appeared meanwhile. The fallbacks are run with
// the failing calls injected, and on a real FAT file system mounted with FUSE,
// which has neither unnamed files nor hard links.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "book/learn_file.h"
#include "tests/book_writer.h"
#include "tests/e2e_harness.h"
#include "tests/file_faults.h"
#include "tests/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::string OURS = "the whole file, written here" + std::string(100, '.');
const std::string THEIRS = "another process was first";

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The temporary name this process would try first.
std::string OwnTemporary(const std::string& name) { return name + "." + std::to_string(getpid()) + ".tmp"; }

TEST(WholeFile, EachFallbackPlacesTheFileAndNeverReplacesOne) {
  struct Case {
    const char* what;
    int linkat, link, rename;  // injected errors, 0 for none
    bool appears;              // another process makes the file just before the rename
    bool leftover;             // a temporary of this process's name is left from an earlier one
    bool renamed;              // the rename is asked, without replacing
  } cases[] = {
      {"unnamed file not linked: a temporary is linked", EPERM, 0, 0, false, false, false},
      {"no hard links: renamed without replacing", EPERM, EPERM, 0, false, false, true},
      {"no hard links, another file first: it stands", EPERM, EPERM, 0, true, false, true},
      {"no such rename either: created directly", EPERM, EPERM, EINVAL, false, false, true},
      {"created directly, another file first: it stands", EOPNOTSUPP, EPERM, EINVAL, true, false, true},
      {"other refusals lead on as well", ENOENT, ENOTSUP, ENOSYS, false, false, true},
      {"a leftover temporary, then linked", EPERM, 0, 0, false, true, false},
      {"a leftover temporary, then renamed", EPERM, EPERM, 0, false, true, true},
      {"a leftover temporary, then created directly", EPERM, EPERM, EINVAL, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("vorn-whole");
    const std::string name = dir.File("Learn.vn1");
    if (c.leftover) WriteWholeFile(OwnTemporary(name), "cut short");
    InjectedFileFaults faults;
    faults.linkat_errno = c.linkat;
    faults.link_errno = c.link;
    faults.rename_errno = c.rename;
    if (c.appears) {
      faults.appears = name;
      faults.appears_content = THEIRS;
    }
    ScopedFileFaults injected(faults);
    EXPECT_TRUE(CreateWholeFile(name.c_str(), OURS.data(), OURS.size()));
    EXPECT_EQ(ReadWholeFile(name), c.appears ? THEIRS : OURS);
    EXPECT_EQ(Names(dir.path), std::vector<std::string>{"Learn.vn1"}) << "no temporary stays";
    EXPECT_EQ(injected_file_faults.rename_calls, c.renamed ? 1 : 0);
    if (c.renamed) {
      EXPECT_EQ(injected_file_faults.rename_flags, unsigned(RENAME_NOREPLACE));
    }
  }
}

// Where nothing can be created, the failure is reported and nothing stays.
TEST(WholeFile, AFolderThatCannotBeWrittenIsAFailure) {
  TempDir dir("vorn-whole");
  const std::string missing = dir.File("missing/Learn.vn1");
  EXPECT_FALSE(CreateWholeFile(missing.c_str(), OURS.data(), OURS.size()));
  EXPECT_TRUE(Names(dir.path).empty());
}

// The first of the places where a system program may lie.
std::string FindProgram(const std::string& name) {
  const std::string onPath = FindOnPath(name);
  if (!onPath.empty()) return onPath;
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"})
    if (access((dir + name).c_str(), X_OK) == 0) return dir + name;
  return "";
}

constexpr long FUSE_SUPER_MAGIC = 0x65735546;

// A FAT file system in an image, mounted with FUSE (fusefat) over a folder
// for the lifetime of the object, and unmounted on every path: a lazy unmount
// also lets go of a folder that a failed test left in use.
struct FatMount {
  explicit FatMount(const std::string& folder) : folder_(folder) {
    const std::string fusefat = FindProgram("fusefat"), mkfs = FindProgram("mkfs.fat");
    unmount_ = FindProgram("fusermount");
    if (unmount_.empty()) unmount_ = FindProgram("fusermount3");
    if (fusefat.empty() || mkfs.empty() || unmount_.empty()) {
      missing_tools = "fusefat, mkfs.fat and fusermount are needed (Debian: fusefat, dosfstools, fuse)";
      return;
    }
    const std::string image = image_dir_.File("fat.img");
    std::FILE* f = std::fopen(image.c_str(), "wb");
    if (f != nullptr) std::fclose(f);
    std::error_code ec;
    fs::resize_file(image, 16u << 20, ec);
    if (f == nullptr || ec || std::system((mkfs + " -F 16 '" + image + "' >/dev/null 2>&1").c_str()) != 0) {
      missing_tools = "no FAT image could be made with " + mkfs;
      return;
    }
    const int code = std::system((fusefat + " -o rw+ '" + image + "' '" + folder + "' >/dev/null 2>&1").c_str());
    struct statfs st;
    mounted = code == 0 && statfs(folder.c_str(), &st) == 0 && st.f_type == FUSE_SUPER_MAGIC;
    if (code == 0 && !mounted) Unmount();
    if (!mounted) why_not = "FUSE cannot mount here (fusefat exited with " + std::to_string(code) + ")";
  }
  ~FatMount() {
    if (mounted) Unmount();
  }
  FatMount(const FatMount&) = delete;
  FatMount& operator=(const FatMount&) = delete;

  bool mounted = false;
  std::string missing_tools;  // set when the tools are not installed: a failure
  std::string why_not;        // set when FUSE cannot mount: a skip

 private:
  void Unmount() { (void)std::system((unmount_ + " -u -z '" + folder_ + "' >/dev/null 2>&1").c_str()); }

  TempDir image_dir_{"vorn-fat-image"};
  std::string folder_;
  std::string unmount_;
};

#define ASSERT_FAT_MOUNTED(fat)                                 \
  do {                                                          \
    ASSERT_TRUE((fat).missing_tools.empty()) << (fat).missing_tools; \
    if (!(fat).mounted) GTEST_SKIP() << (fat).why_not;          \
  } while (0)

// Whether the process holds the file open.
bool HoldsOpen(pid_t pid, const std::string& path) {
  std::error_code ec;
  const fs::path wanted = fs::canonical(path, ec);
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code linkError;
    if (fs::read_symlink(fd.path(), linkError) == wanted) return true;
  }
  return false;
}

// An engine with learning on, started in a folder on FAT, creates the
// learning file there, keeps it open and leaves nothing else behind.
void ExpectLearningFileMade(E2eEngine& e) {
  std::vector<std::string> lines;
  ASSERT_TRUE(e.Send("isready"));
  ASSERT_TRUE(e.ReadUntil("readyok", &lines)) << e.Transcript();
  EXPECT_EQ(e.Transcript().find("Error opening \"Learn.vn1\""), std::string::npos) << e.Transcript();
  EXPECT_EQ(e.Transcript().find("Invalid learning file"), std::string::npos) << e.Transcript();
  EXPECT_EQ(e.ReadFile("Learn.vn1").size(), size_t(LEARN_RECORDS_START));
  EXPECT_TRUE(HoldsOpen(e.Pid(), e.Dir() + "/Learn.vn1")) << "learning is off";
  ASSERT_TRUE(e.Send("quit"));
  EXPECT_EQ(e.WaitExit(), 0);
  EXPECT_EQ(Names(e.Dir()), (std::vector<std::string>{"Learn.vn1", "Vornalith.ini"}));
}

TEST(WholeFileOnFat, EveryBuildCreatesItsLearningFile) {
  for (const E2eBuild& build : E2eBuilds()) {
    SCOPED_TRACE(build.name);
    E2eEngine e;
    FatMount fat(e.Dir());
    ASSERT_FAT_MOUNTED(fat);
    e.WriteFile("Vornalith.ini", "Learning = on\n");
    ASSERT_TRUE(e.Start(build.path));
    ExpectLearningFileMade(e);
  }
}

// An engine killed while it wrote its temporary leaves it behind; the next
// engine with the same process id (ids repeat at once in containers) must
// still create the file, and no temporary may stay.
TEST(WholeFileOnFat, ALeftoverTemporaryOfTheSameIdBlocksNothing) {
  TempDir scripts("vorn-fat-script");
  const std::string script = scripts.File("same-id.sh");
  WriteWholeFile(script, std::string("#!/bin/sh\ntouch Learn.vn1.$$.tmp\necho \"left Learn.vn1.$$.tmp\"\nexec '") +
                             VORN_ENGINE_X64 + "'\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  E2eEngine e;
  FatMount fat(e.Dir());
  ASSERT_FAT_MOUNTED(fat);
  e.WriteFile("Vornalith.ini", "Learning = on\n");
  ASSERT_TRUE(e.Start(script));
  std::string first;
  ASSERT_TRUE(e.ReadLine(first));
  EXPECT_EQ(first, "left Learn.vn1." + std::to_string(e.Pid()) + ".tmp");
  ExpectLearningFileMade(e);
}

// On FAT every way but the direct create fails: a file already there, or one
// that another process made, is never replaced, and no temporary stays.
TEST(WholeFileOnFat, AFileIsCreatedWholeAndNeverReplaced) {
  TempDir dir("vorn-fat-folder");
  FatMount fat(dir.path);
  ASSERT_FAT_MOUNTED(fat);
  const std::string made = dir.File("Learn.vn1"), existing = dir.File("Other.vn1");
  WriteWholeFile(OwnTemporary(made), "cut short");
  WriteWholeFile(existing, THEIRS);
  EXPECT_TRUE(CreateWholeFile(made.c_str(), OURS.data(), OURS.size()));
  EXPECT_TRUE(CreateWholeFile(existing.c_str(), OURS.data(), OURS.size()));
  EXPECT_EQ(ReadWholeFile(made), OURS);
  EXPECT_EQ(ReadWholeFile(existing), THEIRS);
  EXPECT_EQ(Names(dir.path), (std::vector<std::string>{"Learn.vn1", "Other.vn1"}));
}

}  // namespace
