// A child process that holds an exclusive lock (flock) on a file, as a live
// writer of it does, until it is released or the holder ends. On release it
// may first write the file's bytes from its start and signal when done.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

struct LockHolder {
  // Holds the lock once the constructor returns with held set. With
  // releaseAfterMs >= 0 the holder lets go by itself that long after taking
  // the lock, writing finalBytes first when they are not empty.
  explicit LockHolder(const std::string& path, int releaseAfterMs = -1, const std::string& finalBytes = "") {
    int toHolder[2], fromHolder[2], done[2];
    if (pipe(toHolder) != 0 || pipe(fromHolder) != 0 || pipe(done) != 0) return;
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      close(toHolder[1]);
      close(fromHolder[0]);
      close(done[0]);
      const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
      char token = 'l';
      if (write(fromHolder[1], &token, 1) != 1) _exit(1);
      pollfd p{toHolder[0], POLLIN, 0};
      (void)poll(&p, 1, releaseAfterMs >= 0 ? releaseAfterMs : 60000);
      if (!finalBytes.empty() && pwrite(fd, finalBytes.data(), finalBytes.size(), 0) != ssize_t(finalBytes.size()))
        _exit(1);
      // Signalled while the lock is still held.
      if (write(done[1], &token, 1) != 1) _exit(1);
      _exit(0);
    }
    close(toHolder[0]);
    close(fromHolder[1]);
    close(done[1]);
    release_ = toHolder[1];
    done_ = done[0];
    char token;
    pollfd p{fromHolder[0], POLLIN, 0};
    held = pid_ > 0 && poll(&p, 1, 20000) == 1 && read(fromHolder[0], &token, 1) == 1;
    close(fromHolder[0]);
  }
  ~LockHolder() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (release_ >= 0) close(release_);
    if (done_ >= 0) close(done_);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // Whether the holder has finished (written its bytes, about to let go).
  bool Finished() const {
    pollfd p{done_, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
  }
  // Lets go of the lock and waits for the holder to end; its exit code.
  int Release() {
    // A holder that let go by itself has closed its end: the token is then
    // not needed, and the write must not raise SIGPIPE.
    void (*oldPipe)(int) = signal(SIGPIPE, SIG_IGN);
    char token = 'r';
    (void)!write(release_, &token, 1);
    signal(SIGPIPE, oldPipe);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  bool held = false;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  int done_ = -1;
};
