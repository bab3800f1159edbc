#include "board/text.h"

char position_text[POSITION_TEXT_SIZE];
i32 position_text_length = 0;
char move_text_buffer[192];

char* MoveToText(char* buffer, u32) { return buffer; }
char* MoveToText4(char* buffer, u32) { return buffer; }
char* MoveToDebugText(char* buffer, u32) { return buffer; }
int IsMoveText(const char*) { return 0; }
u32 MoveFromChars(char, char, char, char, char) { return 0; }
u32 MoveFromText(const char*) { return 0; }
void AppendPositionText(const char*) {}
void WritePositionText(u32) {}
void SetPositionFromFen(const char*) {}
