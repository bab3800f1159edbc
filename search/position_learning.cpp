#include "search/position_learning.h"

#include "book/learning.h"
#include "search/iterate.h"
#include "search/state.h"

// The learning file takes every depth the search leaves, that of a search
// that ran into the iteration limit included.
static_assert(DEEPEST_ITERATION_DEPTH == LEARN_MAX_ITERATION, "learned depths follow the search's deepest iteration");

void LearnAfterSearch() {
  constexpr i32 NEWEST = RECENT_SLOTS - 1;
  LearnResults r;
  r.Keys[0] = recent_keys[NEWEST - 1];
  r.Keys[1] = recent_keys[NEWEST];
  r.Scores[0] = recent_scores[NEWEST - 2];
  r.Scores[1] = recent_scores[NEWEST - 1];
  r.Scores[2] = recent_scores[NEWEST];
  r.BookMoves[0] = recent_book_moves[NEWEST - 1];
  r.BookMoves[1] = recent_book_moves[NEWEST];
  r.IterationDepth = iteration_depth;
  r.RootScore = root_scores[0];
  r.BookMovePlayed = book_move_played;
  LearnFromResults(r);
}
