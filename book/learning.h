// Position learning: the learning file and what the search asks of it.
#pragma once
#include <cstdio>
#include "board/types.h"

inline constexpr const char* LEARNING_FILE_NAME = "Learn.vn1";
inline constexpr const char* LEARNING_FILE_HEADER = "Vornalith learning file";
inline constexpr i32 LEARNING_BUCKET_COUNT = 65536;

extern FILE* learning_file;     // the open learning file, null when none
extern i32 learn_log_lines;
extern i32 learn_pending_count;

// Opens the learning file for reading and writing, creating it (header and
// empty bucket heads) when it does not exist.
void OpenLearningFile(const char* path);
void CloseLearningFile();

// Learning after the engine's move; leaves the board as it was.
void LearnAfterSearch();

// Looks the position (nhash1, nhash2) up; *offset = 0 when it is not there.
void FindLearnRecord(u32 nhash1, u32 nhash2, u32* depth, i32* score, u32* move, u32* offset);
