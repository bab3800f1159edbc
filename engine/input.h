// Input: one buffer that every reader of standard input takes its lines from,
// the keyword comparison MatchToken and the tokenizer Tokenize.
#pragma once
#include "board/types.h"
#include "search/input_hook.h"

// A line up to 64 KB: a "position startpos moves ..." line of a game of more
// than 13,000 plies.
inline constexpr i32 INPUT_BUFFER_SIZE = 65536;
inline constexpr i32 READ_CHUNK_SIZE = 4096;
// As many tokens as the longest line can hold (one character and a blank
// each), so that no token of a line is ever dropped.
inline constexpr i32 TOKEN_COUNT = INPUT_BUFFER_SIZE / 2;
inline constexpr i32 LONG_TOKEN_COUNT = 64;    // tokens 0..63
inline constexpr i32 LONG_TOKEN_SIZE = 512;    // bytes of each of tokens 0..63
inline constexpr i32 SHORT_TOKEN_SIZE = 16;    // bytes of each of tokens 64 on

extern char input_buffer[INPUT_BUFFER_SIZE];   // unread input, NUL-terminated
extern char read_chunk[READ_CHUNK_SIZE];       // raw bytes of one read
extern char command_line[INPUT_BUFFER_SIZE];   // the line ExecuteCommand handles
extern char search_input_line[INPUT_BUFFER_SIZE];  // the line CheckInput handles
extern char* tokens[TOKEN_COUNT];
extern i32 token_offsets[TOKEN_COUNT];

// input_ended and the search's look at the input, InputArrived and
// InputAvailable, are in search/input_hook.h.

// Set while the engine takes its commands from standard input (the main
// loop); the end of that input then also ends a search that nothing else ends.
extern i32 command_loop_running;

// Appends what one read of standard input gives to input_buffer: 1 when bytes
// were appended, 0 at the end of input. Blocks until either happens.
u8 ReadInput();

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

// Takes one character off the front of input_buffer, reading more input when
// it is empty; -1 at the end of input. For the board editor, which reads
// character by character from the same buffer as every other reader.
i32 TakeInputChar();

// Puts line (and a line feed) back at the front of input_buffer, so that the
// next reader takes it first. Used for a line that was taken during a search
// but must be handled after it. A line that does not fit is dropped.
void PushBackInputLine(const char* line);
