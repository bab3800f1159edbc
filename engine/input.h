// Input: one buffer that every reader of standard input takes its lines from,
// the keyword comparison MatchToken and the tokenizer Tokenize.
#pragma once
#include "board/types.h"

inline constexpr i32 INPUT_BUFFER_SIZE = 4608;
inline constexpr i32 READ_CHUNK_SIZE = 4096;
inline constexpr i32 TOKEN_COUNT = 2048;
inline constexpr i32 LONG_TOKEN_COUNT = 64;    // tokens 0..63
inline constexpr i32 LONG_TOKEN_SIZE = 512;    // bytes of each of tokens 0..63
inline constexpr i32 SHORT_TOKEN_SIZE = 16;    // bytes of each of tokens 64..2047

extern char input_buffer[INPUT_BUFFER_SIZE];   // unread input, NUL-terminated
extern char read_chunk[READ_CHUNK_SIZE];       // raw bytes of one read
extern char command_line[INPUT_BUFFER_SIZE];   // the line ExecuteCommand handles
extern char search_input_line[INPUT_BUFFER_SIZE];  // the line CheckInput handles
extern char* tokens[TOKEN_COUNT];
extern i32 token_offsets[TOKEN_COUNT];

// Appends what one read of standard input gives to input_buffer: 1 when bytes
// were appended, 0 at the end of input. Blocks until either happens.
u8 ReadInput();

// Non-zero when a complete line is buffered or input may be waiting; never blocks.
i32 InputAvailable();

// Takes the first complete line of input_buffer into buffer: cut at its line
// feed, its first carriage return turned into a blank, the rest moved to the
// front. Returns 0 (buffer empty) when input_buffer holds no complete line.
i32 TakeInputLine(char* buffer);

// 1 when a line was taken into buffer; 0 when wait is 0 and no complete line is
// there; -1 when wait is non-zero and the input ended before a complete line.
i32 ReadInputLine(i32 wait, char* buffer);

// 1 when, after leading blanks, one of the two is a prefix of the other,
// ignoring letter case; an empty string matches nothing.
i32 MatchToken(const char* keyword, const char* text);

// Splits line at the delimiters into tokens; returns the token count (a line
// ending in delimiters counts one more, empty, token).
i32 Tokenize(const char* line, const char* delimiters);

void AllocateTokenBuffers();
void FreeTokenBuffers();

// Empties input_buffer (start-up).
void ClearInputBuffer();
