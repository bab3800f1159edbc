// Captures, promotions and the re-admission of killer moves. Every generator
// appends to move_list at move_count in a fixed order and returns nothing.
#pragma once
#include "board/types.h"

// Captures of men on targets (capture-promotions as four moves Q, N, R, B)
// and the en-passant captures, scored with CaptureOrderScore.
void GenerateCaptures(u64 targets);
// The moves of GenerateCaptures that pass ExchangeIsNotLosing.
void GenerateGoodCaptures(u64 targets);
// Every promotion by a push: Q, R, N, B per pawn, pawns from the h-file down.
void GeneratePromotionPushes();
// Queen promotions by a push that pass the exchange test.
void GenerateQuiescencePromotions();
// Every queen promotion by a push, plus the knight promotion that checks.
void GenerateSelectivePromotionPushes();
// Appends move with score 0 when it can be played now (killer re-admission).
void AddMoveIfValid(u32 move);
