// Position learning: after each of the engine's moves, a sharp drop of its
// score queues the position of its previous move; a later score below the
// confirmation bound writes the queue into the learning file, a recovered
// score drops it.
#pragma once
#include "board/types.h"
#include "book/learn_file.h"

inline constexpr i32 LEARN_QUEUE_SIZE = 3;
inline constexpr i32 LEARN_FEN_SIZE = 128;
inline constexpr const char* LEARN_LOG_NAME = "learn.log";

struct LearnPendingEntry {
  u32 nhash1;
  u32 nhash2;
  u32 Depth;     // quarter plies
  i32 OldScore;  // the engine's score when it moved there
  i32 Score;     // the lower score found later
  u32 Move;      // the engine's move in that position
  char Fen[LEARN_FEN_SIZE];
};

extern LearnPendingEntry learn_pending[LEARN_QUEUE_SIZE];
extern i32 learn_pending_count;
extern i32 learn_log_lines;  // lines written to learn.log in this run

// The learning-file keys of the position on the board.
inline u32 LearnKey1(u64 hashKey) { return u32(hashKey); }
inline u32 LearnKey2(u64 hashKey) { return u32(hashKey >> 16); }

// The engine's last searches as position learning reads them, oldest first:
// each entry two plies after the one before, the last one the search just ended.
struct LearnResults {
  u64 Keys[2];         // HashKey right after the engine's move
  i32 Scores[3];       // root score of the search, the engine's view
  i32 BookMoves[2];    // 1 when the move came from the book
  i32 IterationDepth;  // last iteration of the search just ended
  i32 RootScore;       // best root score of that search
  i32 BookMovePlayed;  // that search returned a book move
};

// Runs after the engine's move has been played (search/position_learning.h
// gathers the results); leaves the board and the game history as they were.
void LearnFromResults(const LearnResults& r);

void QueueLearnEntry(u32 nhash1, u32 nhash2, u32 move, i32 oldScore, i32 score, u32 depth);
void StoreLearnEntry(i32 i);
void FlushLearnEntries();
// Empties the queue without storing it (a new game).
void ClearLearnQueue();
void LogLearning(const char* tag, u32 depth, i32 oldScore, i32 score, const char* fen);
