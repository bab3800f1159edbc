// Drives a built engine through pipes: starts it in a fresh temporary working
// directory, writes lines to its standard input, reads its output lines with a
// timeout on every read, closes its input and collects its exit code. An engine
// still running when the E2eEngine goes out of scope is killed and its working
// directory removed.
//
//   E2eEngine e;
//   ASSERT_TRUE(e.Start(VORN_ENGINE_X64));
//   e.Send("uci");
//   ASSERT_TRUE(e.ReadUntil("uciok"));
//   e.Send("quit");
//   EXPECT_EQ(e.WaitExit(), 0);
#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// One deliverable under test: its name ("x64", "x86", "x86-opt"), the path of
// the program and the bytes of its pawn hash entry.
struct E2eBuild {
  std::string name;
  std::string path;
  int pawn_hash_entry_bytes;
};

// Every engine build of this configuration (x64 always, the 32-bit ones when built).
std::vector<E2eBuild> E2eBuilds();

inline constexpr int E2E_TIMEOUT_MS = 30000;

// A 32-bit build runs under user-mode emulation (qemu-i386) where the host
// cannot execute 32-bit programs; with this environment variable set (and not
// "0") the tests act as on such a host, so that the emulated path is tested
// everywhere.
inline constexpr const char* E2E_NO_32BIT_ENV = "VORN_TEST_NO_32BIT";
// E2eEmulatorFor's answer when emulation is needed but qemu-i386 is missing.
inline constexpr const char* E2E_EMULATOR_MISSING = "(qemu-i386 missing)";

// The full name of a program found on PATH, "" when there is none.
std::string FindOnPath(const std::string& name);

// The emulator the program at path must run under: "" when the host runs it
// itself, else the path of qemu-i386 or E2E_EMULATOR_MISSING.
std::string E2eEmulatorFor(const std::string& path);

struct E2eEngine {
  E2eEngine();
  ~E2eEngine();
  E2eEngine(const E2eEngine&) = delete;
  E2eEngine& operator=(const E2eEngine&) = delete;

  // The working directory the engine will run in (created on construction);
  // put files such as Vornalith.ini here before Start.
  const std::string& Dir() const { return dir_; }
  // Writes a file with the given content into the working directory.
  void WriteFile(const std::string& name, const std::string& content) const;
  // True when the working directory holds a file of that name.
  bool FileExists(const std::string& name) const;
  // Reads a file of the working directory ("" when it does not exist).
  std::string ReadFile(const std::string& name) const;

  // Starts the program at path in the working directory, under qemu-i386 when
  // the host cannot run it. False on failure (a message on standard error
  // when the emulator is needed but missing).
  bool Start(const std::string& path);

  // Writes text and a line feed to the engine's input. False when it cannot.
  bool Send(const std::string& line);
  // Writes raw bytes (no line feed added).
  bool SendRaw(const std::string& bytes);

  // Next output line without its line feed. False on timeout or end of output.
  bool ReadLine(std::string& line, int timeoutMs = E2E_TIMEOUT_MS);
  // Reads lines until one starts with prefix; every line read (that one
  // included) is appended to *lines when given. False on timeout or end of output.
  bool ReadUntil(const std::string& prefix, std::vector<std::string>* lines = nullptr,
                 int timeoutMs = E2E_TIMEOUT_MS);
  // Everything the engine writes until it closes its output (the rest of the
  // output, lines already read excluded). Sets *complete to whether the end was
  // reached before the timeout.
  std::string ReadAll(int timeoutMs = E2E_TIMEOUT_MS, bool* complete = nullptr);

  // Closes the engine's input (end of file for the engine).
  void CloseInput();
  // Waits for the engine to exit: its exit code, 128 + signal when a signal
  // ended it, or -1 after a timeout (the engine is then killed).
  int WaitExit(int timeoutMs = E2E_TIMEOUT_MS);
  // Whether the engine is still running.
  bool Running();

  // The emulator the engine runs under, "" when none.
  const std::string& Emulator() const { return emulator_; }
  pid_t Pid() const { return pid_; }

  // All output received so far.
  const std::string& Transcript() const { return transcript_; }

 private:
  bool FillBuffer(int timeoutMs);  // reads more output; false on timeout or end
  void Kill();

  std::string dir_;
  std::string emulator_;
  pid_t pid_ = -1;
  int to_engine_ = -1;
  int from_engine_ = -1;
  bool output_ended_ = false;
  int exit_status_ = -1;
  std::string pending_;     // output received but not yet returned as lines
  std::string transcript_;  // all output received
};
