// A new file appears whole on every file system: where unnamed files, hard
// links or a rename that never replaces are missing, the next way is taken,
// and none replaces a file that appeared meanwhile. The fallbacks are run with
// the failing calls injected, and on a real FAT file system mounted with FUSE,
// which has neither unnamed files nor hard links.
#include <gtest/gtest.h>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/file_open.h"
#include "book/learn_file.h"
#include "tests/book_writer.h"
#include "tests/e2e_harness.h"
#include "tests/file_faults.h"
#include "tests/lock_holder.h"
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

// A file that a direct creation left short is completed once its creator is
// gone: never while the creator holds its lock, never when it holds a byte
// that a new file does not have there, never where there are no locks.
TEST(WholeFile, AnUnfinishedFileIsCompletedOnlyWhenItsCreatorIsGone) {
  std::string foreign = OURS.substr(0, 40);
  foreign[30] = '#';
  enum Creator { NONE, HOLDS_ON, FINISHES };
  struct Case {
    const char* what;
    std::string content;
    Creator creator;
    int waitMs;
    int flockErrno;
    bool completedHere;
    std::string after;
  } cases[] = {
      {"empty, its creator gone", "", NONE, 1000, 0, true, OURS},
      {"cut short, its creator gone", OURS.substr(0, 40), NONE, 1000, 0, true, OURS},
      {"a foreign byte", foreign, NONE, 1000, 0, false, foreign},
      {"complete", OURS, NONE, 1000, 0, false, OURS},
      {"longer than a new file", OURS + "more", NONE, 1000, 0, false, OURS + "more"},
      {"its creator holds on past the wait", OURS.substr(0, 40), HOLDS_ON, 200, 0, false, OURS.substr(0, 40)},
      {"its creator finishes while waited for", OURS.substr(0, 40), FINISHES, 20000, 0, false, OURS},
      {"no locks on the file system", OURS.substr(0, 40), NONE, 1000, ENOLCK, false, OURS.substr(0, 40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("vorn-whole");
    const std::string name = dir.File("Learn.vn1");
    WriteWholeFile(name, c.content);
    std::unique_ptr<LockHolder> creator;
    if (c.creator != NONE) {
      creator = std::make_unique<LockHolder>(name, c.creator == FINISHES ? 300 : -1, OURS);
      ASSERT_TRUE(creator->held);
    }
    InjectedFileFaults faults;
    faults.flock_errno = c.flockErrno;
    ScopedFileFaults injected(faults);
    EXPECT_EQ(FinishWholeFile(name.c_str(), OURS.data(), OURS.size(), c.waitMs), c.completedHere);
    if (c.creator == FINISHES) {
      EXPECT_TRUE(creator->Finished()) << "not waited for";
    }
    EXPECT_EQ(ReadWholeFile(name), c.after);
  }
}

// A live process with a lock on a file: a writer of a temporary.
std::unique_ptr<LockHolder> LiveWriter(const std::string& path, const std::string& content) {
  WriteWholeFile(path, content);
  auto writer = std::make_unique<LockHolder>(path);
  EXPECT_TRUE(writer->held);
  return writer;
}

// A creation removes the temporaries that killed engines left for that name,
// and keeps those of live writers, other names and every file where there
// are no locks.
TEST(WholeFile, LeftoverTemporariesAreRemovedAndNothingElse) {
  const std::vector<std::string> leftovers = {"Learn.vn1.4242.0123456789abcdef.tmp", "Learn.vn1.4242.tmp",
                                              "Learn.vn1.1.FEDCBA9876543210.tmp"};
  const std::vector<std::string> others = {
      "notes.tmp",          "Learn.vn1.old",         "Learn.vn1.tmp",        "Learn.vn1..tmp",
      "Learn.vn1.x1.tmp",   "Learn.vn1.42.0123.tmp", "Other.vn1.4242.tmp",   "learn.vn1.4242.tmp",
      "Learn.vn1.42.tmp.1", "Learn.vn1.4242.0123456789abcdefa.tmp"};
  const std::string live = "Learn.vn1.77.00000000deadbeef.tmp";
  for (const bool locks : {true, false}) {
    SCOPED_TRACE(locks ? "with locks" : "no locks");
    TempDir dir("vorn-whole");
    for (const std::string& name : leftovers) WriteWholeFile(dir.File(name), "left by a killed engine");
    for (const std::string& name : others) WriteWholeFile(dir.File(name), "a user's");
    const auto writer = LiveWriter(dir.File(live), "being written");
    InjectedFileFaults faults;
    faults.flock_errno = locks ? 0 : ENOLCK;
    ScopedFileFaults injected(faults);
    const std::string name = dir.File("Learn.vn1");
    ASSERT_TRUE(CreateWholeFile(name.c_str(), OURS.data(), OURS.size()));
    EXPECT_EQ(ReadWholeFile(name), OURS);
    std::vector<std::string> expected = others;
    expected.push_back("Learn.vn1");
    expected.push_back(live);
    if (!locks) expected.insert(expected.end(), leftovers.begin(), leftovers.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.path), expected);
    EXPECT_EQ(ReadWholeFile(dir.File(live)), "being written");
  }
}

// Another engine's temporary is never removed, linked or renamed, even under
// this process's id (an engine of another pid namespace has the same id).
TEST(WholeFile, AnotherWritersTemporaryIsNeverTaken) {
  struct Case {
    const char* what;
    int linkat, link, rename;
  } cases[] = {
      {"linked", EPERM, 0, 0},
      {"renamed", EPERM, EPERM, 0},
      {"created directly", EPERM, EPERM, EINVAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("vorn-whole");
    const std::string name = dir.File("Learn.vn1");
    const std::string pid = std::to_string(getpid());
    const std::string theirs[] = {name + "." + pid + ".tmp", name + "." + pid + ".0123456789abcdef.tmp"};
    const auto writer1 = LiveWriter(theirs[0], "not yet");
    const auto writer2 = LiveWriter(theirs[1], "written");
    InjectedFileFaults faults;
    faults.linkat_errno = c.linkat;
    faults.link_errno = c.link;
    faults.rename_errno = c.rename;
    ScopedFileFaults injected(faults);
    EXPECT_TRUE(CreateWholeFile(name.c_str(), OURS.data(), OURS.size()));
    EXPECT_EQ(ReadWholeFile(name), OURS);
    EXPECT_EQ(ReadWholeFile(theirs[0]), "not yet");
    EXPECT_EQ(ReadWholeFile(theirs[1]), "written");
    EXPECT_EQ(Names(dir.path).size(), 3u) << "a temporary of ours stayed";
  }
}

// Runs body in a child that is process 1 of a new pid namespace; its exit
// code, or NO_NAMESPACE when no namespace can be made here.
constexpr int NO_NAMESPACE = 77;
pid_t StartInNewPidNamespace(const std::function<int()>& body) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child != 0) return child;
  if (unshare(CLONE_NEWPID) != 0) _exit(NO_NAMESPACE);
  const pid_t inner = fork();
  if (inner < 0) _exit(NO_NAMESPACE);
  if (inner == 0) _exit(getpid() == 1 ? body() : NO_NAMESPACE);
  int status = 0;
  waitpid(inner, &status, 0);
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
}

int ExitCode(pid_t child) {
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForByte(int fd) {
  pollfd p{fd, POLLIN, 0};
  char token;
  return poll(&p, 1, 20000) == 1 && read(fd, &token, 1) == 1;
}

// Two engines, each process 1 of its own pid namespace, create the learning
// file in one folder without unnamed files. Each pauses just before it
// writes its temporary, while the other makes its own: both then use the
// whole file, and no temporary stays.
TEST(WholeFile, TwinsOfOnePidInTwoNamespacesBothUseTheWholeFile) {
  TempDir dir("vorn-twins");
  const std::string name = dir.File("Learn.vn1");
  int paused[2][2], resume[2][2];
  for (int i = 0; i < 2; i++) ASSERT_TRUE(pipe(paused[i]) == 0 && pipe(resume[i]) == 0);
  pid_t twins[2];
  for (int i = 0; i < 2; i++) {
    twins[i] = StartInNewPidNamespace([&, i] {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) return 3;
      injected_file_faults.linkat_errno = EPERM;  // no unnamed files
      injected_file_faults.pause_suffix = ".tmp";
      injected_file_faults.pause_in = resume[i][0];
      injected_file_faults.pause_out = paused[i][1];
      return OpenLearningFile(name.c_str()) == 1 ? 0 : 1;
    });
    ASSERT_GT(twins[i], 0);
    // The first twin waits at its write while the second makes its temporary.
    if (!WaitForByte(paused[i][0])) {
      for (pid_t twin : twins) kill(twin, SIGKILL);
      const int code = ExitCode(twins[i]);
      if (code == NO_NAMESPACE) GTEST_SKIP() << "no pid namespace can be made here";
      FAIL() << "twin " << i << " never reached its write (exit " << code << ")";
    }
  }
  for (int i = 0; i < 2; i++) {
    ASSERT_EQ(write(resume[i][1], "r", 1), 1);
    EXPECT_EQ(ExitCode(twins[i]), 0) << "twin " << i << " runs without learning";
  }
  for (int i = 0; i < 2; i++)
    for (int fd : {paused[i][0], paused[i][1], resume[i][0], resume[i][1]}) close(fd);
  EXPECT_EQ(std::filesystem::file_size(name), u64(LEARN_RECORDS_START));
  EXPECT_EQ(ReadWholeFile(name).substr(0, 23), "Vornalith learning file");
  EXPECT_EQ(Names(dir.path), std::vector<std::string>{"Learn.vn1"});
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
// learning file there (or uses it), keeps it open and leaves nothing else
// behind but the files named.
void ExpectLearningFileMade(E2eEngine& e, std::vector<std::string> others = {}) {
  std::vector<std::string> lines;
  ASSERT_TRUE(e.Send("isready"));
  ASSERT_TRUE(e.ReadUntil("readyok", &lines)) << e.Transcript();
  EXPECT_EQ(e.Transcript().find("Error opening \"Learn.vn1\""), std::string::npos) << e.Transcript();
  EXPECT_EQ(e.Transcript().find("Invalid learning file"), std::string::npos) << e.Transcript();
  EXPECT_EQ(e.ReadFile("Learn.vn1").size(), size_t(LEARN_RECORDS_START));
  EXPECT_TRUE(HoldsOpen(e.Pid(), e.Dir() + "/Learn.vn1")) << "learning is off";
  ASSERT_TRUE(e.Send("quit"));
  EXPECT_EQ(e.WaitExit(), 0);
  others.push_back("Learn.vn1");
  others.push_back("Vornalith.ini");
  std::sort(others.begin(), others.end());
  EXPECT_EQ(Names(e.Dir()), others);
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

// A shell script of the given lines, made executable; its path.
std::string WriteScript(const TempDir& scripts, const std::string& name, const std::string& lines) {
  const std::string script = scripts.File(name);
  WriteWholeFile(script, "#!/bin/sh\n" + lines);
  EXPECT_EQ(chmod(script.c_str(), 0755), 0);
  return script;
}

// A script that starts the x64 engine in folder under strace with the given
// options: strace's fault injection kills it at a chosen system call.
std::string StraceScript(const TempDir& scripts, const std::string& folder, const std::string& options) {
  const std::string strace = FindProgram("strace");
  EXPECT_FALSE(strace.empty()) << "strace is needed (Debian: strace)";
  return WriteScript(scripts, "strace.sh",
                     "cd '" + folder + "' || exit 1\nexec '" + strace + "' -f -qq -o /dev/null " + options + " '" +
                         VORN_ENGINE_X64 + "'\n");
}

// Starts an engine that the script kills during its start-up, and waits for its end.
void StartKilled(E2eEngine& e, const std::string& script) {
  ASSERT_TRUE(e.Start(script));
  e.Send("isready");
  EXPECT_NE(e.WaitExit(), 0) << e.Transcript();
}

// A creator killed while it wrote the file directly leaves it short; the next
// engine completes it and runs with learning on.
TEST(WholeFileOnFat, AKilledCreatorsFileIsCompletedByTheNextStart) {
  for (const bool killedByStrace : {true, false}) {
    SCOPED_TRACE(killedByStrace ? "killed at its first write" : "cut after 118,784 bytes");
    TempDir scripts("vorn-fat-script");
    E2eEngine e;
    FatMount fat(e.Dir());
    ASSERT_FAT_MOUNTED(fat);
    e.WriteFile("Vornalith.ini", "Learning = on\n");
    if (killedByStrace) {
      E2eEngine creator;
      const std::string options = "-P '" + e.Dir() + "/Learn.vn1' -e trace=write -e inject=write:signal=KILL:when=1";
      StartKilled(creator, StraceScript(scripts, e.Dir(), options));
      ASSERT_TRUE(e.FileExists("Learn.vn1"));
      EXPECT_LT(e.ReadFile("Learn.vn1").size(), size_t(LEARN_RECORDS_START)) << "the kill came after the last byte";
    } else {
      e.WriteFile("Learn.vn1", NewLearningFileBytes().substr(0, 118784));
    }
    ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
    ExpectLearningFileMade(e);
    EXPECT_TRUE(e.ReadFile("Learn.vn1") == NewLearningFileBytes());
  }
}

// A short file with a byte that a new file does not have is no unfinished
// creation: it is refused and stays byte for byte.
TEST(WholeFileOnFat, AShortFileWithAForeignByteStaysRefused) {
  E2eEngine e;
  FatMount fat(e.Dir());
  ASSERT_FAT_MOUNTED(fat);
  e.WriteFile("Vornalith.ini", "Learning = on\n");
  std::string foreign = NewLearningFileBytes().substr(0, 5000);
  foreign[4000] = 'x';
  e.WriteFile("Learn.vn1", foreign);
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  ASSERT_TRUE(e.Send("isready"));
  ASSERT_TRUE(e.ReadUntil("readyok")) << e.Transcript();
  EXPECT_NE(e.Transcript().find("Invalid learning file format"), std::string::npos) << e.Transcript();
  EXPECT_FALSE(HoldsOpen(e.Pid(), e.Dir() + "/Learn.vn1"));
  ASSERT_TRUE(e.Send("quit"));
  EXPECT_EQ(e.WaitExit(), 0);
  EXPECT_TRUE(e.ReadFile("Learn.vn1") == foreign) << "the file changed";
}

// An engine that starts while the creator still writes the file (and holds
// its lock) waits for it, then runs with learning on.
TEST(WholeFileOnFat, AnEngineWaitsForACreatorThatHoldsTheLock) {
  E2eEngine e;
  FatMount fat(e.Dir());
  ASSERT_FAT_MOUNTED(fat);
  e.WriteFile("Vornalith.ini", "Learning = on\n");
  e.WriteFile("Learn.vn1", NewLearningFileBytes().substr(0, 4096));
  LockHolder creator(e.Dir() + "/Learn.vn1", -1, NewLearningFileBytes());
  ASSERT_TRUE(creator.held);
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  ASSERT_TRUE(e.Send("isready"));
  EXPECT_FALSE(e.ReadUntil("readyok", nullptr, 1000)) << "the engine did not wait for the creator";
  EXPECT_EQ(creator.Release(), 0);
  ExpectLearningFileMade(e);
  EXPECT_TRUE(e.ReadFile("Learn.vn1") == NewLearningFileBytes());
}

// An engine killed while its temporary was complete but not yet in place
// leaves it behind. The next creation removes it, and keeps the temporary of
// a live writer and a user's files.
TEST(WholeFileOnFat, LeftoverTemporariesOfKilledEnginesAreRemoved) {
  TempDir scripts("vorn-fat-script");
  E2eEngine e;
  FatMount fat(e.Dir());
  ASSERT_FAT_MOUNTED(fat);
  e.WriteFile("Vornalith.ini", "Learning = on\n");
  {
    E2eEngine killed;
    StartKilled(killed, StraceScript(scripts, e.Dir(), "-e trace=link -e inject=link:signal=KILL:when=1"));
  }
  std::vector<std::string> names = Names(e.Dir());
  ASSERT_EQ(names.size(), 2u) << "no temporary was left";
  const std::string leftover = names[0] == "Vornalith.ini" ? names[1] : names[0];
  EXPECT_EQ(leftover.rfind("Learn.vn1.", 0), 0u) << leftover;
  EXPECT_EQ(e.ReadFile(leftover).size(), size_t(LEARN_RECORDS_START));
  e.WriteFile("notes.tmp", "a user's");
  e.WriteFile("Learn.vn1.old", "a user's");
  const std::string live = "Learn.vn1.1.0123456789abcdef.tmp";
  const auto writer = LiveWriter(e.Dir() + "/" + live, "being written");
  ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
  ExpectLearningFileMade(e, {"Learn.vn1.old", live, "notes.tmp"});
  EXPECT_FALSE(e.FileExists(leftover));
  EXPECT_EQ(e.ReadFile(live), "being written");
}

// Two engines, each process 1 of its own pid namespace, start together in
// one folder on FAT: the file ends whole and both run with learning on.
TEST(WholeFileOnFat, TwinsOfOnePidShareTheFile) {
  const std::string unshare = FindProgram("unshare");
  ASSERT_FALSE(unshare.empty()) << "unshare is needed (Debian: util-linux)";
  TempDir scripts("vorn-fat-script");
  const std::string script = WriteScript(scripts, "twin.sh",
                                         "exec '" + unshare + "' --pid --fork --mount-proc sh -c 'echo \"pid $$\"; exec \"$0\"' '" +
                                             VORN_ENGINE_X64 + "'\n");
  E2eEngine first;
  FatMount fat(first.Dir());
  ASSERT_FAT_MOUNTED(fat);
  first.WriteFile("Vornalith.ini", "Learning = on\n");
  E2eEngine second;
  const std::string twin = WriteScript(scripts, "twin-here.sh", "cd '" + first.Dir() + "' || exit 1\nexec '" + script + "'\n");
  ASSERT_TRUE(first.Start(script));
  ASSERT_TRUE(second.Start(twin));
  for (E2eEngine* e : {&first, &second}) {
    std::string line;
    ASSERT_TRUE(e->ReadLine(line)) << e->Transcript();
    if (line != "pid 1") GTEST_SKIP() << "no pid namespace can be made here: " << line;
  }
  for (E2eEngine* e : {&first, &second}) {
    ASSERT_TRUE(e->Send("isready"));
    ASSERT_TRUE(e->ReadUntil("readyok")) << e->Transcript();
    EXPECT_EQ(e->Transcript().find("Invalid learning file"), std::string::npos) << e->Transcript();
    EXPECT_EQ(e->Transcript().find("Error opening \"Learn.vn1\""), std::string::npos) << e->Transcript();
  }
  EXPECT_TRUE(first.ReadFile("Learn.vn1") == NewLearningFileBytes());
  for (E2eEngine* e : {&first, &second}) {
    ASSERT_TRUE(e->Send("quit"));
    EXPECT_EQ(e->WaitExit(), 0);
  }
  EXPECT_EQ(Names(first.Dir()), (std::vector<std::string>{"Learn.vn1", "Vornalith.ini"}));
}

// An engine killed while it wrote its temporary leaves it behind; the next
// engine with the same process id (ids repeat at once in containers) must
// still create the file, and no temporary may stay.
TEST(WholeFileOnFat, ALeftoverTemporaryOfTheSameIdBlocksNothing) {
  TempDir scripts("vorn-fat-script");
  const std::string script = WriteScript(
      scripts, "same-id.sh", std::string("touch Learn.vn1.$$.tmp\necho \"left Learn.vn1.$$.tmp\"\nexec '") + VORN_ENGINE_X64 + "'\n");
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
