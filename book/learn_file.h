// The learning file: a disk-resident hash table of positions with a learned
// score and depth. 65536 bucket heads follow a 23-byte header; records of 24
// bytes are appended behind them and chained per bucket in the order they
// were stored. Nothing is cached in memory.
#pragma once
#include <cstdio>
#include "board/types.h"

inline constexpr const char* LEARNING_FILE_NAME = "Learn.vn1";
inline constexpr const char* LEARNING_FILE_HEADER = "Vornalith learning file";
inline constexpr i32 LEARNING_HEADER_BYTES = 23;
inline constexpr i32 LEARNING_BUCKET_COUNT = 65536;
inline constexpr i64 LEARN_RECORDS_START = LEARNING_HEADER_BYTES + 4 * i64(LEARNING_BUCKET_COUNT);  // 262167
inline constexpr i64 LEARN_RECORD_BYTES = 24;  // Depth, Score, Move, nhash1, nhash2, Next
// How long an engine that finds the file still being created waits for its
// creator before it completes the file itself.
inline constexpr i32 LEARN_CREATOR_WAIT_MS = 5000;
// The file never grows past this size (offsets stay positive 32-bit numbers).
inline constexpr i64 LEARN_FILE_MAX_BYTES = i64(1) << 31;

// What position learning stores: a drop found at an iteration above
// LEARN_MIN_ITERATION (the deepest a search leaves is LEARN_MAX_ITERATION),
// as 4 * iteration + 2 quarter plies, to a score below LEARN_DROP_TO and never
// a mate score. A record outside these ranges was not written by the engine
// and counts as no record.
inline constexpr i32 LEARN_MIN_ITERATION = 6;
inline constexpr i32 LEARN_MAX_ITERATION = 99;
inline constexpr i32 LEARN_DROP_TO = 520;
inline constexpr u32 LearnedDepth(i32 iteration) { return u32(iteration * 4 + 2); }
bool IsLearnedValue(u32 depth, i32 score);

extern FILE* learn_file;  // the open learning file, null when none

// Opens the learning file for reading and writing, creating it (header and
// empty heads) only when no file of that name exists. A short file that holds
// only the first bytes of a new one is an unfinished creation: its creator's
// lock is waited for, and the file completed when it is still short. A file that cannot be
// opened or is not a learning file is reported, left unchanged, and position
// learning and its use in the search are switched off. 1 when open.
i32 OpenLearningFile(const char* path);
void CloseLearningFile();

// File offset of a bucket's head: 23 + 4 * bucket.
u32 LearnBucketOffset(u32 bucket);
// Offset of the zero link that ends the bucket's chain (the head when the
// chain is empty); 0 when the chain is broken.
u32 FindLearnChainTail(u32 bucket);

// Looks the position up: *offset is its record's offset, 0 when absent; the
// other outputs hold the record's fields when it is found. Records whose
// values fail IsLearnedValue are passed over.
void FindLearnRecord(u32 nhash1, u32 nhash2, u32* depth, i32* score, u32* move, u32* offset);
// Adds a record at the end of the file and links it into bucket nhash1 & 0xFFFF.
// 1 when the record was written and linked. The end of the file and the chain
// are read afresh under a lock, so that engines sharing the file keep each
// other's records.
i32 AppendLearnRecord(u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move);
// Overwrites the data fields of the record at offset; its link stays. 1 on success.
i32 RewriteLearnRecord(u32 nhash1, u32 nhash2, u32 depth, i32 score, u32 move, u32 offset);
