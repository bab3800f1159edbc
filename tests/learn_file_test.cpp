// The learning file: creation, records chained per bucket, rewrites, refused
// and damaged files, and the size limit.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <vector>

#include "base/file_io.h"
#include "book/learn_file.h"
#include "book/learning.h"
#include "engine/settings.h"
#include "tests/book_writer.h"
#include "tests/file_faults.h"
#include "tests/lock_holder.h"

namespace {

struct LearnFileTest : BookFixture {
  void SetUp() override {
    BookFixture::SetUp();
    use_learning = 1;
    use_learning_data = 1;
  }
  void TearDown() override {
    CloseLearningFile();
    BookFixture::TearDown();
  }

  i32 Open(std::string* printed = nullptr) {
    testing::internal::CaptureStdout();
    const i32 ok = OpenLearningFile(path().c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed) *printed = out;
    return ok;
  }
  // A fresh file with records appended through the engine's code.
  std::string FreshFile(const std::vector<std::array<u32, 5>>& records) {
    EXPECT_EQ(Open(), 1);
    for (const auto& r : records) EXPECT_EQ(AppendLearnRecord(r[0], r[1], r[2], i32(r[3]), r[4]), 1);
    CloseLearningFile();
    return ReadWholeFile(path());
  }
  std::string path() const { return dir.File("Learn.vn1"); }
};

u32 WordAt(const std::string& s, size_t at) {
  return u32(u8(s[at])) | u32(u8(s[at + 1])) << 8 | u32(u8(s[at + 2])) << 16 | u32(u8(s[at + 3])) << 24;
}
void PutWordAt(std::string& s, size_t at, u32 v) {
  for (int i = 0; i < 4; i++) s[at + i] = char(v >> (8 * i));
}

struct Found {
  u32 depth = 0, move = 0, offset = 0;
  i32 score = 0;
};
Found Find(u32 nhash1, u32 nhash2) {
  Found f;
  FindLearnRecord(nhash1, nhash2, &f.depth, &f.score, &f.move, &f.offset);
  return f;
}

TEST_F(LearnFileTest, FreshFileAndAFirstRecord) {
  ASSERT_EQ(Open(), 1);
  std::string bytes = ReadWholeFile(path());
  ASSERT_EQ(bytes.size(), 262167u);
  EXPECT_EQ(bytes.substr(0, 23), "Vornalith learning file");
  EXPECT_EQ(bytes.find_first_not_of('\0', 23), std::string::npos);

  ASSERT_EQ(AppendLearnRecord(0x12345678, 0xABCD1234, 34, -20, 0x1234), 1);
  bytes = ReadWholeFile(path());
  ASSERT_EQ(bytes.size(), 262167u + 24);
  EXPECT_EQ(WordAt(bytes, LearnBucketOffset(0x5678)), 262167u);
  EXPECT_EQ(LearnBucketOffset(0x5678), 23u + 4 * 0x5678);
  const u32 fields[6] = {34, u32(-20), 0x1234, 0x12345678, 0xABCD1234, 0};
  for (int i = 0; i < 6; i++) EXPECT_EQ(WordAt(bytes, 262167 + 4 * i), fields[i]) << i;
  const Found f = Find(0x12345678, 0xABCD1234);
  EXPECT_EQ(f.offset, 262167u);
  EXPECT_EQ(f.depth, 34u);
  EXPECT_EQ(f.score, -20);
  EXPECT_EQ(f.move, 0x1234u);
}

// Where the file system has no locks (flock fails), appends go on unlocked.
TEST_F(LearnFileTest, AppendsGoOnWhereTheFileSystemHasNoLocks) {
  ASSERT_EQ(Open(), 1);
  InjectedFileFaults faults;
  faults.flock_errno = ENOLCK;
  ScopedFileFaults injected(faults);
  ASSERT_EQ(AppendLearnRecord(0x00010005, 7, 30, 1, 1), 1);
  ASSERT_EQ(AppendLearnRecord(0x00020005, 7, 34, 2, 2), 1);
  EXPECT_GE(injected_file_faults.flock_calls, 2);
  EXPECT_EQ(Find(0x00010005, 7).score, 1);
  EXPECT_EQ(Find(0x00020005, 7).offset, 262167u + 24);
  EXPECT_EQ(ReadWholeFile(path()).size(), 262167u + 2 * 24);
}

TEST_F(LearnFileTest, ABucketChainsItsRecordsAndRewritesKeepTheChain) {
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(AppendLearnRecord(0x00010005, 7, 30, 1, 1), 1);
  ASSERT_EQ(AppendLearnRecord(0x00090009, 7, 30, 9, 9), 1);  // another bucket in between
  ASSERT_EQ(AppendLearnRecord(0x00020005, 7, 34, 2, 2), 1);
  ASSERT_EQ(AppendLearnRecord(0x00010005, 8, 38, 3, 3), 1);  // same nhash1, other nhash2
  EXPECT_EQ(Find(0x00010005, 7).score, 1);
  EXPECT_EQ(Find(0x00020005, 7).score, 2);
  EXPECT_EQ(Find(0x00010005, 8).score, 3);
  EXPECT_EQ(Find(0x00030005, 7).offset, 0u);
  EXPECT_EQ(FindLearnChainTail(5), 262167u + 3 * 24 + 20);

  std::string before = ReadWholeFile(path());
  const u32 at = Find(0x00020005, 7).offset;
  ASSERT_EQ(RewriteLearnRecord(0x00020005, 7, 40, -55, 77, at), 1);
  const Found f = Find(0x00020005, 7);
  EXPECT_EQ(f.offset, at);
  EXPECT_EQ(f.depth, 40u);
  EXPECT_EQ(f.score, -55);
  EXPECT_EQ(f.move, 77u);
  const std::string after = ReadWholeFile(path());
  EXPECT_EQ(after.substr(at + 20), before.substr(at + 20));  // the link and all behind it
  EXPECT_EQ(after.substr(0, at), before.substr(0, at));
}

TEST_F(LearnFileTest, AnExistingFileIsUsedAndNeverRecreated) {
  const std::string bytes = FreshFile({{{0x1111, 2, 34, 4, 5}}});
  ASSERT_EQ(Open(), 1);
  EXPECT_EQ(Find(0x1111, 2).score, 4);
  CloseLearningFile();
  EXPECT_EQ(ReadWholeFile(path()), bytes);
}

TEST_F(LearnFileTest, FilesThatAreNotLearningFilesAreRefusedUnchanged) {
  std::string wrongBanner = FreshFile({});
  wrongBanner[0] = 'v';
  // Short files with a byte that a new file does not have there.
  std::string foreignZero = NewLearningFileBytes().substr(0, 1023);
  foreignZero[600] = 1;
  const std::string cases[] = {"Vornalith leb", foreignZero, NewLearningFileBytes().substr(0, 22) + "F", wrongBanner};
  for (const std::string& bytes : cases) {
    WriteWholeFile(path(), bytes);
    use_learning = 1;
    use_learning_data = 1;
    std::string printed;
    EXPECT_EQ(Open(&printed), 0);
    EXPECT_EQ(printed, "Invalid learning file format\n");
    EXPECT_EQ(learn_file, nullptr);
    EXPECT_EQ(use_learning, 0);
    EXPECT_EQ(use_learning_data, 0);
    EXPECT_TRUE(ReadWholeFile(path()) == bytes) << "the file changed";
    EXPECT_EQ(Find(0, 0).offset, 0u);
  }
}

// A short file that holds only a new file's first bytes is a creation that
// its creator did not finish: it is completed, and learning stays on.
TEST_F(LearnFileTest, AnUnfinishedCreationIsCompletedAndUsed) {
  for (const size_t length : {size_t(0), size_t(13), size_t(1023), size_t(118784), size_t(262166)}) {
    SCOPED_TRACE(length);
    WriteWholeFile(path(), NewLearningFileBytes().substr(0, length));
    std::string printed;
    EXPECT_EQ(Open(&printed), 1);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(use_learning, 1);
    EXPECT_EQ(AppendLearnRecord(0x00010005, 7, 30, 1, 1), 1);
    CloseLearningFile();
    const std::string bytes = ReadWholeFile(path());
    ASSERT_EQ(bytes.size(), 262167u + 24);
    std::string expected = NewLearningFileBytes();
    PutWordAt(expected, LearnBucketOffset(5), 262167);
    EXPECT_TRUE(bytes.substr(0, 262167) == expected) << "a new file's bytes with the one record linked";
  }
}

// An engine that finds the file while its creator still writes it (and holds
// its lock) waits for the creator and uses the file it made.
TEST_F(LearnFileTest, ACreationUnderWayIsWaitedFor) {
  WriteWholeFile(path(), NewLearningFileBytes().substr(0, 4096));
  LockHolder creator(path(), 300, NewLearningFileBytes());
  ASSERT_TRUE(creator.held);
  std::string printed;
  EXPECT_EQ(Open(&printed), 1);
  EXPECT_TRUE(creator.Finished()) << "the file was opened before its creator let go";
  EXPECT_EQ(printed, "");
  EXPECT_EQ(creator.Release(), 0);
  CloseLearningFile();
  EXPECT_TRUE(ReadWholeFile(path()) == NewLearningFileBytes());
}

// Where the file system has no locks, a creator still writing cannot be told
// from a killed one: a short file is left as it is and refused.
TEST_F(LearnFileTest, AShortFileStaysWhereTheFileSystemHasNoLocks) {
  const std::string shortFile = NewLearningFileBytes().substr(0, 1023);
  WriteWholeFile(path(), shortFile);
  InjectedFileFaults faults;
  faults.flock_errno = ENOLCK;
  ScopedFileFaults injected(faults);
  std::string printed;
  EXPECT_EQ(Open(&printed), 0);
  EXPECT_EQ(printed, "Invalid learning file format\n");
  EXPECT_EQ(use_learning, 0);
  EXPECT_TRUE(ReadWholeFile(path()) == shortFile) << "the file changed";
}

// Damaged chains: every lookup ends, reads nothing outside the file and
// finds nothing; an append into such a bucket writes nothing.
TEST_F(LearnFileTest, DamagedChainsEndAndAreNotWrittenInto) {
  const std::string good = FreshFile({{{0x00010005, 1, 34, 1, 1}}, {{0x00020005, 1, 34, 1, 1}}});
  const size_t head = LearnBucketOffset(5);
  const size_t first = 262167, second = 262167 + 24;
  struct Case {
    const char* name;
    size_t at;
    u32 link;
  } cases[] = {
      {"self loop", first + 20, u32(first)},
      {"backward link", second + 20, u32(first)},
      {"head past the end", head, 0x7FFFFFF0u},
      {"head inside a record", head, u32(first + 4)},
      {"head into the heads", head, u32(head)},
      {"link to a cut record", first + 20, u32(second + 24)},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    PutWordAt(bytes, c.at, c.link);
    WriteWholeFile(path(), bytes);
    ASSERT_EQ(Open(), 1) << c.name;
    EXPECT_EQ(Find(0x00030005, 1).offset, 0u) << c.name;
    EXPECT_EQ(FindLearnChainTail(5), 0u) << c.name;
    EXPECT_EQ(AppendLearnRecord(0x00030005, 1, 34, 1, 1), 0) << c.name;
    CloseLearningFile();
    EXPECT_EQ(ReadWholeFile(path()), bytes) << c.name;
  }
}

TEST_F(LearnFileTest, ACutLastRecordIsReplacedByTheNext) {
  std::string bytes = FreshFile({{{0x00010005, 1, 34, 1, 1}}});
  bytes += std::string(10, 'x');
  WriteWholeFile(path(), bytes);
  ASSERT_EQ(Open(), 1);
  ASSERT_EQ(AppendLearnRecord(0x00020005, 2, 34, 2, 2), 1);
  EXPECT_EQ(Find(0x00020005, 2).offset, 262167u + 24);
  EXPECT_EQ(ReadWholeFile(path()).size(), 262167u + 48);
}

TEST_F(LearnFileTest, AppendsStopBeforeTwoGigabytes) {
  FreshFile({});
  // A sparse file of whole records with no room for one more.
  const std::uintmax_t limit = std::uintmax_t(1) << 31;
  const std::uintmax_t size = 262167 + 24 * ((limit - 262167) / 24);
  ASSERT_GT(size + 24, limit);
  std::filesystem::resize_file(path(), size);
  ASSERT_EQ(Open(), 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(AppendLearnRecord(1, 1, 1, 1, 1), 0);
  EXPECT_EQ(AppendLearnRecord(2, 2, 2, 2, 2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Learning file is full\n");
  CloseLearningFile();
  EXPECT_EQ(std::filesystem::file_size(path()), size);
}

// Records with values that the engine never stores count as no record: a
// lookup passes over them, learning appends a record of its own behind them
// and leaves them as they are.
TEST_F(LearnFileTest, RecordsOutsideTheStoredRangesCountAsNoRecord) {
  struct Case {
    u32 depth;
    i32 score;
    bool used;
  } cases[] = {
      {34, INT_MIN, false},  {34, -32767, false}, {34, -32701, false}, {34, -32700, false},
      {34, -31000, false},   {34, 32767, false},  {34, INT_MAX, false}, {34, 520, false},
      {0, -20, false},       {29, -20, false},    {399, -20, false},    {0xFFFFFFFFu, -20, false},
      {30, -30999, true},    {394, 519, true},    {34, -20, true},      {398, 519, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " score " << c.score);
    EXPECT_EQ(IsLearnedValue(c.depth, c.score), c.used);
    std::filesystem::remove(path());
    const std::string planted = FreshFile({{{0x00010005, 7, c.depth, u32(c.score), 9}}});
    ASSERT_EQ(Open(), 1);
    const Found f = Find(0x00010005, 7);
    EXPECT_EQ(f.offset, c.used ? 262167u : 0u);
    if (c.used) continue;
    // Position learning stores the position anew and never writes into the record.
    learn_pending_count = 0;
    QueueLearnEntry(0x00010005, 7, 0x321, 30, -60, 38);
    testing::internal::CaptureStdout();
    FlushLearnEntries();
    testing::internal::GetCapturedStdout();
    const Found again = Find(0x00010005, 7);
    EXPECT_EQ(again.offset, 262167u + 24);
    EXPECT_EQ(again.score, -60);
    EXPECT_EQ(again.depth, 38u);
    CloseLearningFile();
    const std::string after = ReadWholeFile(path());
    ASSERT_EQ(after.size(), planted.size() + 24);
    EXPECT_EQ(after.substr(262167, 20), planted.substr(262167, 20)) << "the planted record is untouched";
  }
}

// Two engines that share one file, each opened before the other appends:
// they append in turn, now into the same bucket, now into another, and every
// record of both stays in place and reachable through intact chains.
// The parent's records go to bucket 5, the child's alternately to 6 and 5.
u32 SharedKey(bool child, int round) {
  const u32 bucket = child && round % 2 == 0 ? 6 : 5;
  return bucket + (child ? 0x10000u : 0u) + u32(round) * 0x20000u;
}

// The tests with several processes wait on each other: every wait has a
// short limit, so that a fault that leaves one waiting fails in seconds.
constexpr int PROCESS_WAIT_MS = 20000;

// One token from fd; false on timeout or when the other side is gone.
bool ReadToken(int fd) {
  pollfd p{fd, POLLIN, 0};
  char token;
  return poll(&p, 1, PROCESS_WAIT_MS) == 1 && read(fd, &token, 1) == 1;
}

// The child's exit code; -1 when it did not end in time (it is then killed).
int WaitForChild(pid_t child) {
  int status = 0;
  for (int waited = 0; waited < PROCESS_WAIT_MS; waited += 10) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, &status, 0);
  return -1;
}

TEST_F(LearnFileTest, TwoProcessesAppendingInTurnKeepEveryRecord) {
  FreshFile({});
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  constexpr int ROUNDS = 6;
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  const bool isChild = child == 0;
  const int waitFd = isChild ? toChild[0] : toParent[0];
  const int signalFd = isChild ? toParent[1] : toChild[1];
  // Each keeps only its own ends, so that the other's end is seen.
  close(isChild ? toChild[1] : toParent[1]);
  close(isChild ? toParent[0] : toChild[0]);
  const char token = 't';
  // Both open first; then the parent appends, the child, the parent, ...
  CloseLearningFile();
  bool ok = OpenLearningFile(path().c_str()) == 1;
  if (isChild && !ReadToken(waitFd)) ok = false;
  for (int round = 0; round < ROUNDS && ok; round++) {
    const u32 nhash1 = SharedKey(isChild, round);
    ok = AppendLearnRecord(nhash1, isChild ? 2u : 1u, 34, round, 0) == 1;
    if (write(signalFd, &token, 1) != 1) ok = false;
    if (round + 1 < ROUNDS || !isChild)
      if (ok && !ReadToken(waitFd)) ok = false;
  }
  CloseLearningFile();
  if (isChild) _exit(ok ? 0 : 1);
  close(signalFd);
  close(waitFd);
  EXPECT_TRUE(ok);
  ASSERT_EQ(WaitForChild(child), 0);

  const std::string bytes = ReadWholeFile(path());
  EXPECT_EQ(bytes.size(), 262167u + 2 * ROUNDS * 24);
  ASSERT_EQ(Open(), 1);
  std::vector<u32> expectedChain[2];
  for (int round = 0; round < ROUNDS; round++)
    for (u32 who : {0u, 1u}) {
      const u32 nhash1 = SharedKey(who == 1, round);
      const u32 offset = 262167u + 24 * (2 * round + who);
      const Found f = Find(nhash1, who + 1);
      EXPECT_EQ(f.offset, offset) << "round " << round << " process " << who;
      EXPECT_EQ(f.score, round);
      expectedChain[(nhash1 & 0xFFFF) - 5].push_back(offset);
    }
  // Each chain lists its records in the order they were appended.
  for (u32 bucket : {5u, 6u}) {
    std::vector<u32> chain;
    for (u32 link = WordAt(bytes, LearnBucketOffset(bucket)); link != 0 && chain.size() <= 2 * ROUNDS;
         link = WordAt(bytes, link + 20))
      chain.push_back(link);
    EXPECT_EQ(chain, expectedChain[bucket - 5]) << "bucket " << bucket;
  }
}

// Engines that start together in a folder without a learning file: the file
// appears whole, so that none of them reads a header or heads still being
// written. A watcher that looks from the moment the file appears sees it
// complete; engines opening at once all get the file, and nothing else is
// left in the folder.
TEST_F(LearnFileTest, ANewFileAppearsWhole) {
  constexpr int ROUNDS = 10, ENGINES = 3;
  for (int round = 0; round < ROUNDS; round++) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::filesystem::remove(path());
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    std::fflush(nullptr);
    std::vector<pid_t> children;
    const pid_t watcher = fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) {
      close(go[1]);
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(PROCESS_WAIT_MS);
      struct stat st;
      while (std::chrono::steady_clock::now() < end)
        if (stat(path().c_str(), &st) == 0) _exit(st.st_size == LEARN_RECORDS_START ? 0 : 1);
      _exit(2);
    }
    for (int i = 0; i < ENGINES; i++) {
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(go[1]);
        ReadToken(go[0]);  // the pipe's closing starts them all at once
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
        _exit(OpenLearningFile(path().c_str()) == 1 ? 0 : 1);
      }
      children.push_back(child);
    }
    close(go[0]);
    close(go[1]);
    EXPECT_EQ(WaitForChild(watcher), 0) << "the file was seen before it was whole";
    for (pid_t child : children) EXPECT_EQ(WaitForChild(child), 0) << "an engine could not use the file";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Learn.vn1"});
    EXPECT_EQ(std::filesystem::file_size(path()), u64(LEARN_RECORDS_START));
  }
}

// The name as given is created when no regular file matches it, also beside
// a directory whose name differs only in case.
TEST_F(LearnFileTest, CreatedUnderTheNameGivenBesideAnOddNamesake) {
  std::filesystem::create_directory(dir.File("learn.vn1"));
  ASSERT_EQ(Open(), 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(path()));
  EXPECT_EQ(std::filesystem::file_size(path()), u64(LEARN_RECORDS_START));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("learn.vn1")));
}

}  // namespace
