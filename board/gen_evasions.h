// All replies to a check, scored with MoveOrderScore. The side to move must be in check.
#pragma once
#include "board/types.h"

void GenerateEvasions();
