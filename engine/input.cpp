/*
 * Buffers standard input as raw text in input_buffer, hands out whole lines from its front, and
 * splits lines into the shared tokens. ReadInput appends chunks; a line too long for the buffer is
 * dropped up to its line feed and reported. ReadInputLine and TakeInputLine remove one line from
 * the front, TakeInputChar removes one byte, and PushBackInputLine puts a line back in front.
 * Tokenize allocates the token buffers on first use and records where each token starts in
 * token_offsets.
 */
#include "engine/input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/text.h"
#include "engine/platform.h"
#include "search/game_state.h"

char input_buffer[INPUT_BUFFER_SIZE];
char read_chunk[READ_CHUNK_SIZE];
char command_line[INPUT_BUFFER_SIZE];
char search_input_line[INPUT_BUFFER_SIZE];
char* tokens[TOKEN_COUNT];
i32 token_offsets[TOKEN_COUNT];

i32 command_loop_running;

// Set while the rest of a line too long for input_buffer is being dropped.
static i32 dropping_long_line;

static const char LINE_DROPPED_TEXT[] = "%sLine longer than %d bytes dropped\n";

// Sets position_refused when the dropped text, after leading blanks, starts with "position": each
// character is compared through FoldCase with the lowercase keyword.
static void ReportDroppedLine() {
  const char* start = input_buffer;
  while (*start == ' ') start++;
  static const char keyword[] = "position";
  bool position = true;
  for (i32 i = 0; keyword[i] != 0; i++)
    if (FoldCase(start[i]) != keyword[i]) position = false;
  if (position) position_refused = 1;
  std::printf(LINE_DROPPED_TEXT, uci_mode ? "info string " : "", INPUT_BUFFER_SIZE - 1);
  std::fflush(stdout);
}

void ClearInputBuffer() {
  input_buffer[0] = 0;
  dropping_long_line = 0;
}

// Returns 1 after a read, or at once when the buffer is full and already holds a line feed.
// Returns 0 and sets input_ended when ReadStdin gives no bytes.
u8 ReadInput() {
  i32 length = i32(std::strlen(input_buffer));
  i32 room = INPUT_BUFFER_SIZE - 1 - length;
  if (room == 0) {
    if (std::strchr(input_buffer, '\n') != nullptr) return 1;
    // A line longer than the buffer can never be taken whole: drop it up to its
    // line feed, so that the lines after it still reach the engine. Say so;
    // a dropped position leaves the engine without the interface's position.
    ReportDroppedLine();
    input_buffer[0] = 0;
    length = 0;
    room = INPUT_BUFFER_SIZE - 1;
    dropping_long_line = 1;
  }
  // Reads at most the remaining room, so the terminator always fits.
  i32 n = ReadStdin(read_chunk, room < READ_CHUNK_SIZE ? room : READ_CHUNK_SIZE);
  if (n <= 0) {
    input_ended = 1;
    return 0;
  }
  i32 start = 0;
  // While a line is being dropped, a chunk without a line feed is discarded whole. With the chunk
  // "abc\ngo\n", start becomes 4 and only "go\n" is kept.
  if (dropping_long_line) {
    const void* lf = std::memchr(read_chunk, '\n', size_t(n));
    if (lf == nullptr) return 1;
    start = i32(static_cast<const char*>(lf) - read_chunk) + 1;
    dropping_long_line = 0;
  }
  std::memcpy(input_buffer + length, read_chunk + start, size_t(n - start));
  input_buffer[length + n - start] = 0;
  return 1;
}

i32 InputAvailable() {
  if (std::strchr(input_buffer, '\n') != nullptr) return 1;
  return StdinReadable();
}

// The caller's buffer must hold INPUT_BUFFER_SIZE bytes. Only the first carriage return becomes a
// blank; the line is copied without its line feed, and the remaining text moves to the front.
i32 TakeInputLine(char* buffer) {
  buffer[0] = 0;
  char* lf = std::strchr(input_buffer, '\n');
  if (lf == nullptr) return 0;
  *lf = 0;
  char* cr = std::strchr(input_buffer, '\r');
  if (cr != nullptr) *cr = ' ';
  std::strcpy(buffer, input_buffer);
  std::memmove(input_buffer, lf + 1, std::strlen(lf + 1) + 1);
  return 1;
}

// Returns 1 with a line, 0 when not waiting and no whole line is ready, and -1 when input ends
// while waiting. The non-waiting path reads at most once.
i32 ReadInputLine(i32 wait, char* buffer) {
  buffer[0] = 0;
  if (std::strchr(input_buffer, '\n') == nullptr) {
    if (wait) {
      while (std::strchr(input_buffer, '\n') == nullptr)
        if (ReadInput() == 0) return -1;
    } else {
      if (InputAvailable() == 0) return 0;
      ReadInput();
      if (std::strchr(input_buffer, '\n') == nullptr) return 0;
    }
  }
  return TakeInputLine(buffer);
}

// Compares only until either text ends, so it matches prefixes both ways: "q" matches "quit", and
// "st" matches "stop". Text that is empty after blanks never matches.
i32 MatchToken(const char* keyword, const char* text) {
  while (*text == ' ') text++;
  while (*keyword == ' ') keyword++;
  if (*text == 0 || *keyword == 0) return 0;
  for (; *text != 0 && *keyword != 0; text++, keyword++)
    if (FoldCase(*text) != FoldCase(*keyword)) return 0;
  return 1;
}

static i32 TokenCapacity(i32 index) { return index < LONG_TOKEN_COUNT ? LONG_TOKEN_SIZE : SHORT_TOKEN_SIZE; }

void AllocateTokenBuffers() {
  for (i32 i = 0; i < TOKEN_COUNT; i++) {
    if (tokens[i] == nullptr) tokens[i] = static_cast<char*>(std::calloc(size_t(TokenCapacity(i)), 1));
  }
}

void FreeTokenBuffers() {
  for (i32 i = 0; i < TOKEN_COUNT; i++) {
    std::free(tokens[i]);
    tokens[i] = nullptr;
  }
}

// Characters beyond a token's buffer are dropped, and so are the tokens after
// the last buffer.
// Tokens the last Tokenize filled, which the next one empties.
static i32 tokens_filled = TOKEN_COUNT;

// Returns the token count, never less than 1; an empty line gives 1 with tokens[0] empty. With
// delimiters " :", "level 40 5:00 0" gives five tokens. Characters past a buffer's capacity are
// counted but not stored.
i32 Tokenize(const char* line, const char* delimiters) {
  if (tokens[0] == nullptr) AllocateTokenBuffers();
  for (i32 i = 0; i < tokens_filled; i++) tokens[i][0] = 0;
  tokens_filled = 1;
  if (line[0] == 0) return 1;
  i32 current = 0;
  i32 length = 0;
  for (i32 pos = 0; line[pos] != 0; pos++) {
    char c = line[pos];
    if (std::strchr(delimiters, c) == nullptr) {
      // Beyond the last buffer, characters are skipped, but delimiters still advance current.
      if (current >= TOKEN_COUNT) continue;
      if (length == 0) token_offsets[current] = pos;
      if (length < TokenCapacity(current) - 1) tokens[current][length] = c;
      length++;
    } else if (length > 0) {
      if (current < TOKEN_COUNT) tokens[current][length < TokenCapacity(current) ? length : TokenCapacity(current) - 1] = 0;
      current++;
      length = 0;
    }
  }
  if (current >= TOKEN_COUNT) {
    tokens_filled = TOKEN_COUNT;
    return TOKEN_COUNT;
  }
  // A line ending in a delimiter leaves an empty last token: "go " gives 2 with tokens[1] empty,
  // which is why callers test tokens[1][0].
  tokens[current][length < TokenCapacity(current) ? length : TokenCapacity(current) - 1] = 0;
  tokens_filled = current + 1;
  return current + 1;
}

// Blocks until a byte is buffered and returns it as 0..255, or returns -1 when input ends.
i32 TakeInputChar() {
  while (input_buffer[0] == 0)
    if (ReadInput() == 0) return -1;
  const i32 c = u8(input_buffer[0]);
  std::memmove(input_buffer, input_buffer + 1, std::strlen(input_buffer + 1) + 1);
  return c;
}

// Does nothing when the line, its added line feed, the rest of the buffer and the terminator would
// not fit.
void PushBackInputLine(const char* line) {
  const size_t lineLength = std::strlen(line);
  const size_t rest = std::strlen(input_buffer);
  if (lineLength + 1 + rest >= size_t(INPUT_BUFFER_SIZE)) return;
  std::memmove(input_buffer + lineLength + 1, input_buffer, rest + 1);
  std::memcpy(input_buffer, line, lineLength);
  input_buffer[lineLength] = '\n';
}
