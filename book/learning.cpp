#include "book/learning.h"

#include <cstdio>
#include <cstring>

#include "base/file_open.h"
#include "base/settings.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/text.h"

LearnPendingEntry learn_pending[LEARN_QUEUE_SIZE];
i32 learn_pending_count;
i32 learn_log_lines;

// A queued drop is confirmed by a score below this, and dropped after three
// searches in a row above LEARN_RECOVERED_SCORE.
static constexpr i32 LEARN_CONFIRM_SCORE = -400;
static constexpr i32 LEARN_RECOVERED_SCORE = -10;
// A new drop: the earlier score above LEARN_DROP_FROM, the later one below
// LEARN_DROP_TO, falling by more than LEARN_DROP_MIN, found at an iteration
// above LEARN_MIN_ITERATION.
static constexpr i32 LEARN_DROP_FROM = -180;
static constexpr i32 LEARN_DROP_MIN = 40;
// Positions worth learning: both sides above this much piece material, early
// enough in the game and far from the fifty-move rule.
static constexpr i32 LEARN_MIN_PIECE_MATERIAL = 13;
static constexpr i32 LEARN_MAX_FIFTY_COUNTER = 70;
static constexpr i32 LEARN_MAX_GAME_PLY = 100;

static bool IsMateScore(i32 score) { return score >= MATE_THRESHOLD || score <= -MATE_THRESHOLD; }

void QueueLearnEntry(u32 nhash1, u32 nhash2, u32 move, i32 oldScore, i32 score, u32 depth) {
  if (learn_pending_count >= LEARN_QUEUE_SIZE) return;
  LearnPendingEntry& e = learn_pending[learn_pending_count];
  e.nhash1 = nhash1;
  e.nhash2 = nhash2;
  e.Move = move;
  e.OldScore = oldScore;
  e.Score = score;
  e.Depth = depth;
  WritePositionText(move);
  size_t n = std::strlen(position_text);
  if (n > sizeof e.Fen - 1) n = sizeof e.Fen - 1;
  std::memcpy(e.Fen, position_text, n);
  e.Fen[n] = 0;
  learn_pending_count++;
}

void StoreLearnEntry(i32 i) {
  const LearnPendingEntry& e = learn_pending[i];
  // A mate distance belongs to the search that found it, not to the position.
  if (IsMateScore(e.Score)) return;
  u32 depth, move, offset;
  i32 score;
  FindLearnRecord(e.nhash1, e.nhash2, &depth, &score, &move, &offset);
  if (offset == 0) {
    if (AppendLearnRecord(e.nhash1, e.nhash2, e.Depth, e.Score, e.Move) && log_learning_into_file)
      LogLearning("Add:", e.Depth, e.OldScore, e.Score, e.Fen);
  } else {
    if (RewriteLearnRecord(e.nhash1, e.nhash2, e.Depth, e.Score, e.Move, offset) && log_learning_into_file)
      LogLearning("Refresh:", e.Depth, e.OldScore, e.Score, e.Fen);
  }
}

void FlushLearnEntries() {
  for (i32 i = 0; i < learn_pending_count; i++) StoreLearnEntry(i);
  learn_pending_count = 0;
}

void ClearLearnQueue() { learn_pending_count = 0; }

void LogLearning(const char* tag, u32 depth, i32 oldScore, i32 score, const char* fen) {
  FILE* f = OpenFile(LEARN_LOG_NAME, "a");
  if (f == nullptr) return;
  std::fprintf(f, "%d%c%s Depth = %d%cOldEvaluation = %d%cEvaluaton = %d%cFEN = %s\n", learn_log_lines, 9, tag,
               i32(depth), 9, oldScore, 9, score, 9, fen);
  std::fclose(f);
  learn_log_lines++;
}

// The drop between the engine's last two searches, when it is one to learn.
static bool IsNewDrop(const LearnResults& r) {
  if (game_ply <= 2 || r.BookMoves[0] || r.BookMoves[1]) return false;
  const i32 prev = r.Scores[1], cur = r.Scores[2];
  if (prev <= LEARN_DROP_FROM || cur >= LEARN_DROP_TO || cur - prev >= -LEARN_DROP_MIN) return false;
  if (r.IterationDepth <= LEARN_MIN_ITERATION || IsMateScore(cur)) return false;
  // Both searches belong to this game line.
  return thread_board.HashKey == r.Keys[1] && game_history[game_ply - 2].HashKey == r.Keys[0];
}

void LearnFromResults(const LearnResults& r) {
  if (learn_file == nullptr) return;
  if (learn_pending_count > 0 && r.RootScore < LEARN_CONFIRM_SCORE) {
    FlushLearnEntries();
  } else if ((r.Scores[2] > LEARN_RECOVERED_SCORE && r.Scores[1] > LEARN_RECOVERED_SCORE &&
              r.Scores[0] > LEARN_RECOVERED_SCORE) ||
             r.BookMovePlayed) {
    learn_pending_count = 0;
  }
  if (!IsNewDrop(r)) return;

  const u32 m1 = game_history[game_ply - 1].Move;
  const u32 m2 = game_history[game_ply - 2].Move;
  const u32 m3 = game_history[game_ply - 3].Move;
  unmake_move();
  unmake_move();
  unmake_move();
  const ThreadBoard& b = thread_board;
  if (b.PieceMaterial[WHITE] > LEARN_MIN_PIECE_MATERIAL && b.PieceMaterial[BLACK] > LEARN_MIN_PIECE_MATERIAL &&
      b.FiftyCounter < LEARN_MAX_FIFTY_COUNTER && game_ply < LEARN_MAX_GAME_PLY &&
      learn_pending_count < LEARN_QUEUE_SIZE) {
    const u32 nhash1 = LearnKey1(b.HashKey), nhash2 = LearnKey2(b.HashKey);
    const u32 d = LearnedDepth(r.IterationDepth);
    u32 depth = 0, move = 0, offset = 0;
    i32 score = 0;
    FindLearnRecord(nhash1, nhash2, &depth, &score, &move, &offset);
    if (offset == 0 || depth < d)
      QueueLearnEntry(nhash1, nhash2, m3, r.Scores[1], r.Scores[2], d);
  }
  make_move(m3, 1);
  make_move(m2, 1);
  make_move(m1, 1);
}
