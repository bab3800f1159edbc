// Quiet moves that give check (direct, discovered, castling), scored by history.
#pragma once
#include "board/types.h"

void GenerateQuietChecks(i32 historySelector);
