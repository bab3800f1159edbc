// Static exchange tests: does putting a man on a square lose material when both
// sides then take there with their cheapest men? Answers 1 (not losing) or 0.
#pragma once
#include "board/types.h"

// Exchange units by piece type.
inline constexpr i32 see_value[8] = {0, 200, 3, 1, 0, 5, 3, 9};

// The side to move plays its piece from -> to, taking captured (0 none),
// promoting to promotion (0 none).
int ExchangeIsNotLosing(i32 to, i32 from, i32 piece, i32 captured, i32 promotion);

// The man on from (either colour) goes to to, taking whatever stands there.
// The side to move is the same on return.
int ExchangeOnSquareIsNotLosing(i32 to, i32 from);

// 1 when the side to move safely attacks an enemy man worth at least threshold
// centipawns.
int CanWinMaterial(i32 threshold);

// set plus the sliders of both colours that stand next in direction from
// square and move along that line; other directions leave set unchanged.
u64 AddXrayAttackers(u64 set, i32 square, i32 direction);
