/*
 * Runs an engine build as a child process inside a private temporary folder and talks to it over
 * pipes. The constructor makes the folder, Start forks and execs the program (or qemu-i386 with
 * the program, for a 32-bit build the host cannot execute) with that folder as its working
 * directory, and Send writes lines to its input. FillBuffer appends the output both to pending_,
 * which ReadLine, ReadUntil and ReadAll consume, and to transcript_, which keeps everything.
 * Running, WaitExit and Kill reap the child and record its exit code, and the destructor kills it
 * and removes the folder.
 */
#include "tests/e2e_harness.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<E2eBuild> E2eBuilds() {
  std::vector<E2eBuild> builds;
  builds.push_back({"x64", VORN_ENGINE_X64, 22});
#ifdef VORN_ENGINE_X86
  builds.push_back({"x86", VORN_ENGINE_X86, 24});
#endif
#ifdef VORN_ENGINE_X86_OPT
  builds.push_back({"x86-opt", VORN_ENGINE_X86_OPT, 24});
#endif
  return builds;
}

// The value is clamped at zero because poll treats a negative timeout as infinite; an expired
// deadline therefore becomes a poll that returns at once.
static int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? int(left) : 0;
}

E2eEngine::E2eEngine() {
  std::signal(SIGPIPE, SIG_IGN);  // a write to an engine that has exited must not end the test
  std::string pattern = (fs::temp_directory_path() / "vornalith-e2e-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  // If mkdtemp fails, dir_ stays empty: Start then refuses, and the destructor removes nothing.
  if (mkdtemp(buffer.data()) != nullptr) dir_ = buffer.data();
}

E2eEngine::~E2eEngine() {
  Kill();
  if (to_engine_ >= 0) close(to_engine_);
  if (from_engine_ >= 0) close(from_engine_);
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

void E2eEngine::WriteFile(const std::string& name, const std::string& content) const {
  std::ofstream out(fs::path(dir_) / name, std::ios::binary);
  out << content;
}

bool E2eEngine::FileExists(const std::string& name) const { return fs::exists(fs::path(dir_) / name); }

std::string E2eEngine::ReadFile(const std::string& name) const {
  std::ifstream in(fs::path(dir_) / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Whether the file is a 32-bit ELF program.
static bool IsElf32(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char ident[5] = {};
  in.read(ident, sizeof ident);
  // A file shorter than five bytes leaves the stream failed, so it counts as not 32-bit.
  return in && std::memcmp(ident, "\x7f" "ELF", 4) == 0 && ident[4] == 1;  // EI_CLASS 1: ELFCLASS32
}

// Whether the kernel executes the program itself: it is started once with its
// input and output on /dev/null (it ends at the end of its input), and a
// close-on-exec pipe tells whether the exec failed.
static bool HostExecutes(const std::string& path) {
  int report[2];
  // A successful exec closes the write end, so the read sees end of file (n == 0). A failed exec
  // writes its errno first, so n > 0.
  if (pipe2(report, O_CLOEXEC) != 0) return false;
  std::vector<char> program(path.begin(), path.end());
  program.push_back(0);
  char* argv[] = {program.data(), nullptr};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    if (null < 0 || dup2(null, 0) < 0 || dup2(null, 1) < 0) _exit(127);
    execv(program.data(), argv);
    const int error = errno;
    ssize_t ignored = write(report[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  // The parent must drop its own write end first, or the read below would never see end of file.
  close(report[1]);
  int error = 0;
  ssize_t n;
  do n = read(report[0], &error, sizeof error);
  while (n < 0 && errno == EINTR);
  close(report[0]);
  // After a failed fork the read returned 0 only because the write end was closed, so this check
  // must come before trusting n.
  if (pid < 0) return false;
  int status;
  waitpid(pid, &status, 0);
  return n == 0;  // nothing reported: the exec succeeded
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path != nullptr ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':'))
    if (!dir.empty() && access((fs::path(dir) / name).c_str(), X_OK) == 0) return (fs::path(dir) / name).string();
  return "";
}

std::string E2eEmulatorFor(const std::string& path) {
  if (!IsElf32(path)) return "";
  const char* forced = std::getenv(E2E_NO_32BIT_ENV);
  const bool pretend = forced != nullptr && forced[0] != 0 && std::strcmp(forced, "0") != 0;
  // The probe runs once per process, with the first 32-bit path seen. The pretend variable is read
  // on every call, and an empty value or "0" means no pretending.
  static const bool hostRuns32 = HostExecutes(path);
  if (!pretend && hostRuns32) return "";
  const std::string qemu = FindOnPath("qemu-i386");
  // Never a silent skip: without the emulator the 32-bit program cannot run here.
  return qemu.empty() ? std::string(E2E_EMULATOR_MISSING) : qemu;
}

bool E2eEngine::Start(const std::string& path) {
  // A positive pid_ means an engine is already running under this object.
  if (dir_.empty() || pid_ > 0) return false;
  emulator_ = E2eEmulatorFor(path);
  if (emulator_ == E2E_EMULATOR_MISSING) {
    std::fprintf(stderr, "%s cannot run on this host and qemu-i386 (Debian package qemu-user) is missing\n",
                 path.c_str());
    return false;
  }
  int inPipe[2], outPipe[2];
  if (pipe2(inPipe, O_CLOEXEC) != 0) return false;
  if (pipe2(outPipe, O_CLOEXEC) != 0) {
    close(inPipe[0]);
    close(inPipe[1]);
    return false;
  }
  // Under user-mode emulation the emulator runs the program.
  std::vector<char> program(path.begin(), path.end()), emulator(emulator_.begin(), emulator_.end());
  program.push_back(0);
  emulator.push_back(0);
  char* direct[] = {program.data(), nullptr};
  char* emulated[] = {emulator.data(), program.data(), nullptr};
  // execv does not search PATH, so argv[0] must be a full path; FindOnPath returns one.
  char** argv = emulator_.empty() ? direct : emulated;
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (dup2(inPipe[0], 0) < 0 || dup2(outPipe[1], 1) < 0 || chdir(dir_.c_str()) != 0) _exit(127);
    execv(argv[0], argv);
    _exit(127);
  }
  // The parent closes the child's ends so that the engine's exit gives end of file here, and
  // CloseInput gives the engine end of file.
  close(inPipe[0]);
  close(outPipe[1]);
  if (pid < 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    return false;
  }
  pid_ = pid;
  to_engine_ = inPipe[1];
  from_engine_ = outPipe[0];
  return true;
}

bool E2eEngine::SendRaw(const std::string& bytes) {
  if (to_engine_ < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(to_engine_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // With SIGPIPE ignored, a write to an exited engine fails with an error here instead of ending
    // the test.
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool E2eEngine::Send(const std::string& line) { return SendRaw(line + "\n"); }

bool E2eEngine::FillBuffer(int timeoutMs) {
  if (output_ended_ || from_engine_ < 0) return false;
  pollfd pfd{from_engine_, POLLIN, 0};
  int r;
  do r = poll(&pfd, 1, timeoutMs);
  while (r < 0 && errno == EINTR);
  // A timeout or poll error returns false without marking the output as ended; only a read of 0
  // bytes or an error sets output_ended_.
  if (r <= 0) return false;
  char chunk[4096];
  ssize_t n;
  do n = read(from_engine_, chunk, sizeof chunk);
  while (n < 0 && errno == EINTR);
  if (n <= 0) {
    output_ended_ = true;
    return false;
  }
  pending_.append(chunk, size_t(n));
  transcript_.append(chunk, size_t(n));
  return true;
}

bool E2eEngine::ReadLine(std::string& line, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A final line without '\n' is never returned here. It stays in pending_ for ReadAll.
    size_t lf = pending_.find('\n');
    if (lf != std::string::npos) {
      line = pending_.substr(0, lf);
      pending_.erase(0, lf + 1);
      return true;
    }
    if (!FillBuffer(RemainingMs(deadline))) return false;
  }
}

bool E2eEngine::ReadUntil(const std::string& prefix, std::vector<std::string>* lines, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string line;
  while (ReadLine(line, RemainingMs(deadline))) {
    if (lines != nullptr) lines->push_back(line);
    // The prefix is matched at the start of the line, and an empty prefix matches the first line.
    if (line.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

std::string E2eEngine::ReadAll(int timeoutMs, bool* complete) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (FillBuffer(RemainingMs(deadline))) {
  }
  if (complete != nullptr) *complete = output_ended_;
  std::string rest;
  // Only output not yet taken by ReadLine is returned; earlier lines remain in transcript_ alone.
  rest.swap(pending_);
  return rest;
}

void E2eEngine::CloseInput() {
  if (to_engine_ >= 0) close(to_engine_);
  to_engine_ = -1;
}

bool E2eEngine::Running() {
  if (pid_ <= 0) return false;
  int status;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return true;
  // Death by a signal is encoded as 128 plus the signal number, so SIGKILL gives 137.
  if (r == pid_) exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  pid_ = -1;
  return false;
}

int E2eEngine::WaitExit(int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Running()) {
    if (Clock::now() >= deadline) {
      Kill();
      return -1;
    }
    // Keep reading, so that an engine writing much output never blocks on the pipe.
    if (!FillBuffer(5)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return exit_status_;
}

void E2eEngine::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  int status;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // An engine that was killed reports -1, the same value WaitExit returns on timeout.
  exit_status_ = -1;
}
