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

// En-passant regions, by who captures and what else stands on the board.
enum TbEpKind : u8 {
  TB_EP_NONE,
  TB_EP_KPKP,           // kpkp: kings and slot
  TB_EP_KPPKP_W,        // two pawns against a pawn, the pair capturing
  TB_EP_KPPKP_B,        // the lone pawn capturing
  TB_EP_XPKP_W,         // piece and pawn against a pawn, the pair capturing
  TB_EP_XPKP_B,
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
  u8 ep_kind;
  u8 ep_up;            // the side to move plays up the board (side A)
  u8 ep_men[4];         // roles depend on ep_kind
  u32* const* ep_offsets;
  u8 ep_class;
  u64 range;
};

// Describes the index function of the named table for a side to move; false
// when the shape of the table is not one the layouts cover.
bool BuildIndexLayout(const char* name, i32 side, bool symmetric, TbIndexLayout* out);

u64 ComputeTbIndex(const TbIndexLayout& layout, const TbSquareList* first, const TbSquareList* second,
                   u32 epSquare, i32 flip);
