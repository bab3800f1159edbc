/*
 * Checks the engine's command-line input layer: keyword matching, splitting a line into the shared
 * tokens and token_offsets arrays, and taking whole lines out of input_buffer, either directly or
 * as read from standard input. The tokenizer and the line reader keep their state in globals, so
 * each line test clears input_buffer before and after it runs. Standard input is replaced by a
 * pipe, so each test decides exactly which bytes arrive, when they arrive and when the stream
 * ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

#include "engine/input.h"

namespace {

// The cases expect a match when the keyword and the first word of the text agree up to the shorter
// of the two, letters compared without case, after leading blanks. A tab is not skipped, and an
// empty side never matches. So "q" takes "quit" and "selftest" takes "s", but "sd" refuses "st".
TEST(MatchToken, Cases) {
  struct Case {
    const char* keyword;
    const char* text;
    int match;
  } cases[] = {
      {"level", "lev", 1},      {"level", "LEVEL 40 5 0", 1}, {"level", "   level 40 5 0", 1},
      {"level", "", 0},         {"level", "   ", 0},          {"", "level", 0},
      {"sd", "st", 0},          {"q", "quit", 1},             {"q", "QUIT", 1},
      {"st", "stop", 1},        {"selftest", "s", 1},         {"post", "p", 1},
      {"  on", "ON", 1},        {"go", "\tgo", 0},            {"on", "of", 0},
      {"off", "of", 1},         {"true", "t", 1},             {"discover", "DISC", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchToken(c.keyword, c.text), c.match) << '"' << c.keyword << "\" vs \"" << c.text << '"';
}

struct TokenCase {
  const char* line;
  const char* delimiters;
  std::vector<std::string> tokens;
  std::vector<int> offsets;
};

// Runs of delimiters count as one. A delimiter at the very end yields one more empty token without
// an offset, and an empty line still gives one empty token. So "go " counts 2 while token_offsets
// holds only 0.
TEST(Tokenize, Cases) {
  const TokenCase cases[] = {
      {"level 40 5:30 0", " :", {"level", "40", "5", "30", "0"}, {0, 6, 9, 11, 14}},
      {"  a  b", " ", {"a", "b"}, {2, 5}},
      {"go ", " ", {"go", ""}, {0}},
      {"", " ", {""}, {}},
      {"Hash = 64\r\n", " =\r\n,\"", {"Hash", "64", ""}, {0, 7}},
      {"EGTBPath = \"d:\\tb\"", " =\r\n,\"", {"EGTBPath", "d:\\tb", ""}, {0, 12}},
  };
  for (const TokenCase& c : cases) {
    int n = Tokenize(c.line, c.delimiters);
    ASSERT_EQ(n, int(c.tokens.size())) << c.line;
    for (int i = 0; i < n; i++) EXPECT_EQ(tokens[i], c.tokens[i]) << c.line << " token " << i;
    for (size_t i = 0; i < c.offsets.size(); i++) EXPECT_EQ(token_offsets[i], c.offsets[i]) << c.line;
    EXPECT_STREQ(tokens[n], "") << "tokens after the count are empty";
  }
}

// The 600-letter word is cut to LONG_TOKEN_SIZE - 1 characters. With TOKEN_COUNT + 52 words the
// count stops at TOKEN_COUNT. Tokens from index 64 on hold at most SHORT_TOKEN_SIZE - 1
// characters, and each 20-letter word plus its blank moves the offset on by 21.
TEST(Tokenize, LongTokensAndLinesAreCut) {
  std::string longWord(600, 'x');
  std::string line = longWord + " " + std::string(40, 'y') + " " + std::string(40, 'y');
  ASSERT_EQ(Tokenize(line.c_str(), " "), 3);
  EXPECT_EQ(std::strlen(tokens[0]), size_t(LONG_TOKEN_SIZE - 1));
  EXPECT_EQ(std::strlen(tokens[1]), 40u);

  std::string many;
  for (int i = 0; i < TOKEN_COUNT + 52; i++) many += "abcdefghijklmnopqrst ";
  ASSERT_EQ(Tokenize(many.c_str(), " "), TOKEN_COUNT);
  EXPECT_EQ(std::strlen(tokens[63]), 20u);
  EXPECT_EQ(std::strlen(tokens[64]), size_t(SHORT_TOKEN_SIZE - 1));
  EXPECT_EQ(token_offsets[TOKEN_COUNT - 1], (TOKEN_COUNT - 1) * 21);
}

TEST(InputLine, TakesLinesOneByOne) {
  ClearInputBuffer();
  // The carriage return before the line feed becomes a blank. "posit" has no line feed, so it is
  // not a line: the call returns 0, leaves line empty and keeps the text in the buffer.
  std::strcpy(input_buffer, "go\r\nuci\nposit");
  char line[INPUT_BUFFER_SIZE];
  ASSERT_EQ(TakeInputLine(line), 1);
  EXPECT_STREQ(line, "go ");
  ASSERT_EQ(TakeInputLine(line), 1);
  EXPECT_STREQ(line, "uci");
  EXPECT_EQ(TakeInputLine(line), 0);
  EXPECT_STREQ(line, "");
  EXPECT_STREQ(input_buffer, "posit");
  // The blank left by the carriage return makes the tokenizer see one more, empty, token.
  ASSERT_EQ(Tokenize("go ", " "), 2);
  ClearInputBuffer();
}

TEST(InputLine, OnlyFirstCarriageReturnBecomesBlank) {
  ClearInputBuffer();
  std::strcpy(input_buffer, "a\rb\rc\n");
  char line[INPUT_BUFFER_SIZE];
  ASSERT_EQ(TakeInputLine(line), 1);
  // The second carriage return is kept inside the line as it stands.
  EXPECT_STREQ(line, "a b\rc");
  ClearInputBuffer();
}

// Runs body with a pipe in place of standard input; writer gets the pipe's
// write end.
template <typename Body>
void WithStdinPipe(Body body) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The real standard input is kept on a spare descriptor so it can be put back after the body.
  int saved = dup(0);
  dup2(fds[0], 0);
  close(fds[0]);
  ClearInputBuffer();
  body(fds[1]);
  // The body may take the write end over by setting it to -1, for example by closing it to end the
  // stream or by handing it to a thread, so it is not closed twice.
  if (fds[1] >= 0) close(fds[1]);
  dup2(saved, 0);
  close(saved);
  ClearInputBuffer();
}

void Write(int fd, const std::string& s) { ASSERT_EQ(write(fd, s.data(), s.size()), ssize_t(s.size())); }

TEST(InputLine, ReadFromStandardInput) {
  WithStdinPipe([](int& writer) {
    char line[INPUT_BUFFER_SIZE];
    // With nothing written, neither InputAvailable nor a read whose first argument is 0 reports a
    // line.
    EXPECT_EQ(InputAvailable(), 0);
    EXPECT_EQ(ReadInputLine(0, line), 0);
    Write(writer, "new\nsd 5\nst");
    EXPECT_NE(InputAvailable(), 0);
    ASSERT_EQ(ReadInputLine(0, line), 1);
    EXPECT_STREQ(line, "new");
    ASSERT_EQ(ReadInputLine(1, line), 1);
    EXPECT_STREQ(line, "sd 5");
    EXPECT_EQ(ReadInputLine(0, line), 0) << "a partial line stays in the buffer";
    EXPECT_STREQ(input_buffer, "st");
    Write(writer, " 10\n");
    ASSERT_EQ(ReadInputLine(0, line), 1);
    EXPECT_STREQ(line, "st 10");
    Write(writer, "tail");
    close(writer);
    writer = -1;
    EXPECT_NE(InputAvailable(), 0) << "the end of input counts as input waiting";
    // After the write end closes, the unfinished "tail" is never returned: the read gives -1 and
    // ReadInput gives 0.
    EXPECT_EQ(ReadInputLine(1, line), -1) << "a last line without a line feed is never taken";
    EXPECT_EQ(ReadInput(), 0);
  });
}

TEST(InputLine, OverlongLineIsDropped) {
  WithStdinPipe([](int& writer) {
    char line[INPUT_BUFFER_SIZE];
    std::string huge(3 * INPUT_BUFFER_SIZE, 'z');
    // More than the pipe holds: written while the reader reads.
    const int fd = writer;
    // The feeder thread now owns the write end and closes it, so WithStdinPipe must not.
    writer = -1;
    std::thread feeder([fd, &huge] {
      Write(fd, "one\n" + huge + "\ntwo\n");
      close(fd);
    });
    // The dropped line is reported on standard output. Capturing it lets the message be compared,
    // and the reader still goes on to "two".
    testing::internal::CaptureStdout();
    ASSERT_EQ(ReadInputLine(1, line), 1);
    EXPECT_STREQ(line, "one");
    ASSERT_EQ(ReadInputLine(1, line), 1);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(ReadInputLine(1, line), -1);
    feeder.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Line longer than " + std::to_string(INPUT_BUFFER_SIZE - 1) + " bytes dropped\n");
  });
}

}  // namespace
