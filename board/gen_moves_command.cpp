// The console listing of the root moves. Kept apart from the move generators
// because it uses the root list of the search.
#include <cstdio>

#include "board/movelist.h"
#include "board/perft.h"

// Builds the root move list at move_list[0] with its ordering scores.
i32 PrepareRootMoves(i32* startDepth);

void MovesCommand() {
  printf("-------------- Legal moves: ----------------\n\n");
  const i32 savedCount = move_count;
  move_count = 0;
  i32 startDepth = 0;
  PrepareRootMoves(&startDepth);
  PrintMoveList(0, move_count);
  move_count = savedCount;
}
