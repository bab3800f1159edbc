// The index of a position, computed from its function's description: fold,
// king pair, enumerated group, free digits and the en-passant region.
#include <array>
#include <bit>

#include "tablebases/index.h"
#include "tablebases/index_layout.h"
#include "tablebases/index_tables.h"

namespace {

constexpr std::array<u32, 64> kIdentity = tb_detail::BySquare<u32>([](i32 sq) { return sq; });

inline u32 Below(u64 occupied, u32 sq) { return u32(std::popcount(occupied & ((u64(1) << sq) - 1))); }

inline void Sort2(u32& a, u32& b) {
  if (a > b) {
    const u32 t = a;
    a = b;
    b = t;
  }
}

inline void Sort3(u32& a, u32& b, u32& c) {
  Sort2(a, b);
  Sort2(b, c);
  Sort2(a, b);
}

// The slot of an en-passant capture of the pawn that passed over e by the
// pawn on cap, or -1 when cap cannot capture there. The side to move plays up
// the board (up) or down it.
inline i32 EpSlot(u32 cap, u32 e, bool up) {
  const u32 f = cap & 7;
  if (up) {
    if (f != 0 && cap + 7 == e) return i32(f) - 1;
    if (f != 7 && cap + 9 == e) return i32(f) + 7;
  } else {
    if (f != 0 && cap == e + 9) return i32(f) - 1;
    if (f != 7 && cap == e + 7) return i32(f) + 7;
  }
  return -1;
}


// The digit of count (1 to 3) men of one kind on their squares in fs: each
// square numbered among those not in occupied (and from a2 for pawns), the
// combination of the numbers when there are several.
inline u64 FreeDigit(const u32* fs, const u8* men, i32 count, bool pawn, u64 occupied) {
  u32 v[3] = {};
  for (i32 j = 0; j < count; ++j) {
    const u32 x = fs[men[j]];
    v[j] = x - (pawn ? 8 : 0) - Below(occupied, x);
  }
  if (count == 2) {
    Sort2(v[0], v[1]);
    return v[0] + Choose2(v[1]);
  }
  if (count == 3) {
    Sort3(v[0], v[1], v[2]);
    return v[0] + Choose2(v[1]) + Choose3(v[2]);
  }
  return v[0];
}

// The rank of a man of class c on x towards the king k2, one less when the
// king k1 stands on an allowed square below it, and the class's count.
inline bool GroupRank(i32 c, u32 k1, u32 k2, u32 x, u32* r, u32* n) {
  const u8(*rank)[64] = enum_rank[c];
  u32 v = rank[k2][x];
  if (v == ENUM_NOT_ALLOWED) return false;
  const bool k1Allowed = rank[k2][k1] != ENUM_NOT_ALLOWED;
  if (k1Allowed && k1 < x) --v;
  *r = v;
  *n = enum_count[c][k2] - (k1Allowed ? 1 : 0);
  return true;
}

// Positions in which the side to move can capture en passant, e being the
// square passed over in the free orientation.
u64 EnPassantIndex(const TbIndexLayout& l, const u32* fs, u32 e) {
  const bool up = l.ep_up;
  if ((e >> 3) != (up ? 5u : 2u)) return TB_INDEX_NONE;
  const u32 d = up ? e - 8 : e + 8;  // where the double step ended
  const u32 o = up ? e + 8 : e - 8;  // where it started
  // The capturer: the side to move's pawn on the lowest square that can take.
  i32 capturer = -1, slot = -1;
  for (i32 i = 0; i < l.ep_s_pawn_count; ++i) {
    const u8 man = l.ep_s_pawns[i];
    const i32 q = EpSlot(fs[man], e, up);
    if (q >= 0 && (capturer < 0 || fs[man] < fs[capturer])) capturer = man, slot = q;
  }
  if (capturer < 0) return TB_INDEX_NONE;
  i32 moved = -1;
  for (i32 i = 0; i < l.ep_o_pawn_count; ++i)
    if (fs[l.ep_o_pawns[i]] == d) moved = l.ep_o_pawns[i];
  if (moved < 0) return TB_INDEX_NONE;
  const u32 k1 = fs[0], k2 = fs[1];
  const i32 pair = tb_kingpair_pawns[k1][k2];
  if (pair == TB_NO_KING_PAIR) return TB_INDEX_NONE;

  u64 sOthers = 0, oOthers = 0;
  u8 sOtherMen[3] = {}, oOtherMen[3] = {};
  i32 sOtherCount = 0, oOtherCount = 0;
  for (i32 i = 0; i < l.ep_s_pawn_count; ++i)
    if (l.ep_s_pawns[i] != capturer) {
      sOthers |= u64(1) << fs[l.ep_s_pawns[i]];
      sOtherMen[sOtherCount++] = l.ep_s_pawns[i];
    }
  for (i32 i = 0; i < l.ep_o_pawn_count; ++i)
    if (l.ep_o_pawns[i] != moved) {
      oOthers |= u64(1) << fs[l.ep_o_pawns[i]];
      oOtherMen[oOtherCount++] = l.ep_o_pawns[i];
    }

  u64 index = u64(pair);
  if (l.ep_group_shape != TB_GROUP_NONE) {
    u32 r[2], n[2];
    for (i32 i = 0; i < (l.ep_group_shape == TB_GROUP_ONE ? 1 : 2); ++i)
      if (!GroupRank(l.ep_group_class[i], k1, k2, fs[l.ep_group_men[i]], &r[i], &n[i])) return TB_INDEX_NONE;
    u64 g;
    if (l.ep_group_shape == TB_GROUP_ONE) {
      g = r[0];
    } else if (l.ep_group_shape == TB_GROUP_TWO) {
      g = r[1] + u64(n[1]) * r[0];
    } else {
      Sort2(r[0], r[1]);
      g = r[0] + Choose2(r[1]);
    }
    index = u64((*l.ep_offsets)[pair]) + g;
  }
  for (i32 i = 0; i < l.ep_digit_count; ++i) {
    const TbEpDigit& dg = l.ep_digit[i];
    u64 occupied = 0;
    for (u32 bits = dg.skip_men; bits != 0; bits &= bits - 1) occupied |= u64(1) << fs[std::countr_zero(bits)];
    if (dg.skip & TB_EP_C) occupied |= u64(1) << fs[capturer];
    if (dg.skip & TB_EP_D) occupied |= u64(1) << d;
    if (dg.skip & TB_EP_E) occupied |= u64(1) << e;
    if (dg.skip & TB_EP_O) occupied |= u64(1) << o;
    if (dg.skip & TB_EP_S_OTHERS) occupied |= sOthers;
    if (dg.skip & TB_EP_O_OTHERS) occupied |= oOthers;
    const u8* men = dg.source == TB_EP_S_OTHERS ? sOtherMen : dg.source == TB_EP_O_OTHERS ? oOtherMen : dg.men;
    index = index * dg.radix + FreeDigit(fs, men, dg.count, dg.pawn, occupied);
  }
  return l.normal_size + index * 14 + u64(slot);
}
}  // namespace

u64 ComputeTbIndex(const TbIndexLayout& l, const TbSquareList* first, const TbSquareList* second,
                   u32 epSquare, i32 flip) {
  if (l.swap_lists) {
    const TbSquareList* t = first;
    first = second;
    second = t;
    flip ^= l.invert_flip;
  }
  const TbSquareList* lists[2] = {first, second};
  u32 fs[TB_LAYOUT_MEN] = {};  // free orientation
  for (i32 i = 0; i < l.men_count; ++i) fs[i] = lists[l.man_list[i]]->Sq[l.man_slot[i]] & 63;

  u32 m = 0;
  if (l.pawns) {
    m = tb_fold_file[fs[0]] ^ tb_colour_flip[flip & 1];
    for (i32 i = 0; i < l.men_count; ++i) fs[i] ^= m;
  } else {
    const u32 q = tb_fold_quadrant[fs[0]];
    const u32 k1 = fs[0] ^ q, k2 = fs[1] ^ q;
    const bool reflect = !(tb_in_triangle[k1] && (tb_off_diagonal[k1] || tb_on_or_below_diagonal[k2]));
    const u32* map = reflect ? tb_reflect_diagonal.data() : kIdentity.data();
    for (i32 i = 0; i < l.men_count; ++i) fs[i] = map[fs[i] ^ q];
  }

  if (l.ep && epSquare != NO_EP_SQUARE) return EnPassantIndex(l, fs, (epSquare & 63) ^ m);

  // King pair and group in the mover orientation.
  const u32 k1 = fs[0] ^ l.mirror, k2 = fs[1] ^ l.mirror;
  const i32 pair = l.pawns ? tb_kingpair_pawns[k1][k2] : tb_kingpair_pawnless[k1][k2];
  if (pair == TB_NO_KING_PAIR) return TB_INDEX_NONE;
  u64 index = u64(pair);
  if (l.group_shape != TB_GROUP_NONE) {
    u32 r[3], n[3];
    for (i32 i = 0; i < l.group_count; ++i)
      if (!GroupRank(l.group_class[i], k1, k2, fs[l.group_men[i]] ^ l.mirror, &r[i], &n[i])) return TB_INDEX_NONE;
    u64 g;
    switch (l.group_shape) {
      case TB_GROUP_ONE:
        g = r[0];
        break;
      case TB_GROUP_TWO:
        g = r[1] + u64(n[1]) * r[0];
        break;
      case TB_GROUP_PAIR:
        Sort2(r[0], r[1]);
        g = r[0] + Choose2(r[1]);
        break;
      case TB_GROUP_THREE:
        g = r[2] + u64(n[2]) * (r[1] + u64(n[1]) * r[0]);
        break;
      case TB_GROUP_PAIR_ODD:
        Sort2(r[0], r[1]);
        g = r[2] + u64(n[2]) * (r[0] + Choose2(r[1]));
        break;
      default:  // TB_GROUP_TRIPLE
        Sort3(r[0], r[1], r[2]);
        g = r[0] + Choose2(r[1]) + Choose3(r[2]);
        break;
    }
    index = u64((*l.offsets)[pair]) + g;
  }

  // Free men in the free orientation, one mixed-radix digit per kind.
  for (i32 i = 0; i < l.digit_count; ++i) {
    const TbIndexDigit& d = l.digit[i];
    u64 occupied = 0;
    for (u32 bits = d.skip; bits != 0; bits &= bits - 1) occupied |= u64(1) << fs[std::countr_zero(bits)];
    index = index * d.radix + FreeDigit(fs, d.men, d.count, d.pawn, occupied);
  }
  return index;
}
