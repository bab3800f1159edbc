// The description of one index function, derived from its table's name and
// side to move, and the routine that computes an index from it.
#pragma once
#include "board/types.h"
#include "tablebases/tb_types.h"

inline constexpr i32 TB_LAYOUT_MEN = 6;
inline constexpr i32 TB_LAYOUT_DIGITS = 5;

// Men of a layout: 0 the king of the side to move, 1 the other king, then the
// men of the side to move and those of the other side, each in name order.
struct TbIndexDigit {
  u8 count;   // men numbered together (1 to 3, combinations when more than 1)
  u8 pawn;    // numbered among a2..h7 rather than among all squares
  u8 men[3];
  u8 skip;    // bit set of the men whose squares below are skipped
  u32 radix;
};

enum TbGroupShape : u8 {
  TB_GROUP_NONE,        // king pair only
  TB_GROUP_ONE,
  TB_GROUP_TWO,         // two classes, the first the higher
  TB_GROUP_PAIR,        // two of one class
  TB_GROUP_THREE,       // three classes, descending
  TB_GROUP_PAIR_ODD,    // men 0 and 1 of the group a pair, man 2 the odd one
  TB_GROUP_TRIPLE,      // three of one class
};

// En-passant region: the capturing pawn c and the pawn that has just made a
// double step d (from o over e) are replaced by a slot of 14; the other men
// are numbered as digits whose skipped men may include c, d, e and o.
enum : u8 {
  TB_EP_C = 1,         // the capturing pawn
  TB_EP_D = 2,         // the pawn that made the double step
  TB_EP_E = 4,         // the square passed over
  TB_EP_O = 8,         // the square the double step started from
  TB_EP_S_OTHERS = 16, // the side to move's pawns other than c
  TB_EP_O_OTHERS = 32, // the other side's pawns other than d
};

struct TbEpDigit {
  u8 source;  // 0 the men listed, else TB_EP_S_OTHERS or TB_EP_O_OTHERS
  u8 count;
  u8 pawn;
  u8 men[3];
  u8 skip_men;  // bit set of men
  u8 skip;      // TB_EP_* flags
  u32 radix;
};

struct TbIndexLayout {
  u8 built;
  u8 swap_lists;   // forwarder: the lists exchanged (side B in side A's role)
  u8 invert_flip;  // forwarder of a table with pawns: flip inverted too
  u8 pawns;        // the table has pawns: file fold and colour flip
  u8 mirror;       // 56 when king pair and group are taken in the mover orientation
  u8 men_count;
  u8 man_list[TB_LAYOUT_MEN];  // 0 first, 1 second
  u8 man_slot[TB_LAYOUT_MEN];
  u8 man_pawn[TB_LAYOUT_MEN];
  u8 group_shape;
  u8 group_count;
  u8 group_men[3];
  u8 group_class[3];
  u32* const* offsets;  // where the group's offset table is kept
  u64 group_total;      // the group's total over all king pairs (or the pairs)
  u8 digit_count;
  TbIndexDigit digit[TB_LAYOUT_DIGITS];
  u64 normal_size;
  u8 ep;               // the table has an en-passant region for this side
  u8 ep_up;            // the side to move plays up the board (side A)
  u8 ep_s_pawns[3];    // the side to move's pawns, candidates for c
  u8 ep_s_pawn_count;
  u8 ep_o_pawns[3];    // the other side's pawns, one of them d
  u8 ep_o_pawn_count;
  u8 ep_group_shape;   // the side to move's pieces kept enumerated, or the pair
  u8 ep_group_men[2];
  u8 ep_group_class[2];
  u32* const* ep_offsets;
  u8 ep_digit_count;
  TbEpDigit ep_digit[3];
  u64 range;
};

// Describes the index function of the named table for a side to move; false
// when the shape of the table is not one the layouts cover.
bool BuildIndexLayout(const char* name, i32 side, bool symmetric, TbIndexLayout* out);

u64 ComputeTbIndex(const TbIndexLayout& layout, const TbSquareList* first, const TbSquareList* second,
                   u32 epSquare, i32 flip);
