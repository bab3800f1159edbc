// Helpers of the protocol, UCI and console tests: an engine started in its own
// empty directory with its start-up output read, and line collection.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e_harness.h"

namespace protocol_test {

// Last line of the start-up output in a directory without tablebases.
inline const std::string kStartupEnd = "No EGTB files found";

// Starts the x64 engine and reads its start-up output.
inline ::testing::AssertionResult StartEngine(E2eEngine& e) {
  if (!e.Start(VORN_ENGINE_X64)) return ::testing::AssertionFailure() << "engine did not start";
  if (!e.ReadUntil(kStartupEnd)) return ::testing::AssertionFailure() << "no start-up output";
  return ::testing::AssertionSuccess();
}

// Lines up to and including the first that begins with prefix; the result
// ends with that line only when it arrived in time.
inline std::vector<std::string> LinesUntil(E2eEngine& e, const std::string& prefix, int timeoutMs = E2E_TIMEOUT_MS) {
  std::vector<std::string> lines;
  e.ReadUntil(prefix, &lines, timeoutMs);
  return lines;
}

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

inline bool EndsWithPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  return !lines.empty() && StartsWith(lines.back(), prefix);
}

inline int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const std::string& s : lines) n += StartsWith(s, prefix) ? 1 : 0;
  return n;
}

// Sends "isready" and returns what the engine printed before "readyok"
// (without it). While no search runs, "readyok" marks that every earlier line
// has been handled.
inline std::vector<std::string> Sync(E2eEngine& e) {
  e.Send("isready");
  std::vector<std::string> lines = LinesUntil(e, "readyok");
  EXPECT_TRUE(EndsWithPrefix(lines, "readyok")) << "no readyok; transcript:\n" << e.Transcript();
  if (!lines.empty()) lines.pop_back();
  return lines;
}

// An engine started in a fresh directory, driven one command line at a time.
class ConsoleSession : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(StartEngine(e)); }
  // Output of one command line.
  std::vector<std::string> Run(const std::string& line) {
    e.Send(line);
    return Sync(e);
  }
  E2eEngine e;
};

// The board print of the start position.
inline const std::vector<std::string> kStartBoard = {
    "*R*N*B*Q*K*B*N*R", "*P*P*P*P*P*P*P*P", " . . . . . . . .", " . . . . . . . .",
    " . . . . . . . .", " . . . . . . . .", " P P P P P P P P", " R N B Q K B N R"};

// Sends "brd" and returns the eight rank lines.
inline std::vector<std::string> Board(E2eEngine& e) {
  e.Send("brd");
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; i < 8 && e.ReadLine(line); i++) lines.push_back(line);
  return lines;
}

// The word after "bestmove" in a bestmove line.
inline std::string BestMoveOf(const std::string& line) {
  std::string rest = line.substr(std::string("bestmove ").size());
  return rest.substr(0, rest.find(' '));
}

}  // namespace protocol_test
