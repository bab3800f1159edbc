// Coordinate move text and FEN position text.
#pragma once
#include "board/types.h"

inline constexpr char promotion_letters[8] = {'\0', 'k', 'n', 'p', '?', 'r', 'b', 'q'};
inline constexpr char piece_letters[] = ".KNP?RBQ";

inline constexpr i32 POSITION_TEXT_SIZE = 512;
extern char position_text[POSITION_TEXT_SIZE];
extern i32 position_text_length; // characters written, the terminating NUL included
extern char move_text_buffer[192];

// "e2e4", "e7e8q"; "0000" for move 0. buffer needs 6 chars.
char* MoveToText(char* buffer, u32 move);
// From and to squares only; move 0 gives "a1a1". buffer needs 5 chars.
char* MoveToText4(char* buffer, u32 move);
// Piece letter plus squares ("Pe2e4"); move 0 gives "-". buffer needs 6 chars.
char* MoveToDebugText(char* buffer, u32 move);
// Lower case of an ASCII capital; every other character unchanged.
inline char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// 1 when text starts with file letter, rank digit, file letter, rank digit
// (either case of file letter).
int IsMoveText(const char* text);
// Builds the move word with types read from the board; promotion 'q' 'r' 'b' 'n'.
u32 MoveFromChars(char fromFile, char fromRank, char toFile, char toRank, char promotionChar);
u32 MoveFromText(const char* text);

void AppendPositionText(const char* s);
// FEN-like text of the position (no counters) plus MoveToText4 of a non-zero move.
void WritePositionText(u32 move);
// Replaces the position by the one the text describes; accepts any text
// (unknown characters are skipped, missing fields take their defaults, men
// beyond the eighth file of a rank are not placed).
void SetPositionFromFen(const char* text);

// nullptr when SetPositionFromFen can take text for a game: otherwise the
// reason it cannot (a rank of more than eight files, or a placement that
// PlacementRefusal refuses). An en-passant field that names no double step
// that can have been played is ignored, not refused. Touches nothing.
const char* FenRefusal(const char* text);

// nullptr when a placement (piece type and colour by square, PIECE_NONE for
// an empty square) with that side to move can be played from: otherwise the
// reason (a side without exactly one king or with more than 16 men, a pawn on
// the first or last rank, the side not to move in check).
const char* PlacementRefusal(const i32 type[64], const i32 colour[64], i32 sideToMove);
