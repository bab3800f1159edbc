#include "board/board.h"

ThreadBoard thread_board;
i16 pst_opening[PST_SIZE];
i16 pst_endgame[PST_SIZE];

void ClearBoard() {}
void AddPiece(i32, i32, i32) {}
