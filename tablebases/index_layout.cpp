// Derives the description of an index function from its table's name: which
// men form the enumerated group, which are free and in what digit order, what
// each free man skips, and the en-passant region.
#include <bit>
#include <cstring>

#include "tablebases/index_layout.h"
#include "tablebases/index_tables.h"

namespace {

const char KIND_ORDER[] = "qrbnp";  // name order, strongest first

i32 SlotBase(char kind) {
  switch (kind) {
    case 'p': return TB_SLOT_PAWN;
    case 'n': return TB_SLOT_KNIGHT;
    case 'b': return TB_SLOT_BISHOP;
    case 'r': return TB_SLOT_ROOK;
    default: return TB_SLOT_QUEEN;
  }
}

i32 MoverClass(char kind) {
  switch (kind) {
    case 'p': return CLASS_P;
    case 'n': return CLASS_N;
    case 'b': return CLASS_B;
    case 'r': return CLASS_R;
    default: return CLASS_Q;
  }
}

u64 Choose(u64 n, u32 k) {
  if (k == 1) return n;
  if (k == 2) return Choose2(n);
  return Choose3(n);
}

struct SideMen {
  char kind[4];
  i32 count;
};

bool ParseName(const char* name, SideMen* a, SideMen* b) {
  if (name[0] != 'k') return false;
  const char* second = std::strchr(name + 1, 'k');
  if (second == nullptr) return false;
  a->count = i32(second - name - 1);
  b->count = i32(std::strlen(second + 1));
  if (a->count > 3 || b->count > 3 || a->count + b->count > 4 || a->count + b->count == 0) return false;
  for (i32 i = 0; i < a->count; ++i) a->kind[i] = name[1 + i];
  for (i32 i = 0; i < b->count; ++i) b->kind[i] = second[1 + i];
  return true;
}

// How free pieces skip each other.
enum FreeFamily {
  FREE_NAME_ORDER_SINGLES,  // name order; a single skips earlier singles, a set every single
  FREE_PAWNS_FIRST,         // pawns, n, b, r, q; each piece skips the kinds before it
  FREE_NAME_ORDER_KINDS,    // name order, pawns last; each piece skips the kinds before it
};

u8 MenMask(const u8* men, i32 count) {
  u8 mask = 0;
  for (i32 i = 0; i < count; ++i) mask |= u8(1u << men[i]);
  return mask;
}

// The number of men a digit skips, for its radix.
i32 SkippedCount(const TbEpDigit& d, const TbIndexLayout& l) {
  i32 n = std::popcount(unsigned(d.skip_men));
  n += (d.skip & TB_EP_C ? 1 : 0) + (d.skip & TB_EP_D ? 1 : 0) + (d.skip & TB_EP_E ? 1 : 0) + (d.skip & TB_EP_O ? 1 : 0);
  if (d.skip & TB_EP_S_OTHERS) n += l.ep_s_pawn_count - 1;
  if (d.skip & TB_EP_O_OTHERS) n += l.ep_o_pawn_count - 1;
  return n;
}

void AddEpDigit(TbIndexLayout& l, TbEpDigit d) {
  d.radix = u32(Choose((d.pawn ? 48 : 64) - SkippedCount(d, l), d.count));
  l.ep_digit[l.ep_digit_count++] = d;
}

TbEpDigit OthersDigit(u8 source, i32 count, u8 skip) {
  TbEpDigit d{};
  d.source = source;
  d.count = u8(count);
  d.pawn = 1;
  d.skip = skip;
  return d;
}

TbEpDigit PieceDigit(u8 man, u8 skipMen, u8 skip) {
  TbEpDigit d{};
  d.count = 1;
  d.men[0] = man;
  d.skip_men = skipMen;
  d.skip = skip;
  return d;
}

// The side to move captures the other side's pawn that has just passed over
// the en-passant square. Two layouts: with two men against two, the other men
// of both sides are numbered around the four squares of the capture; else the
// side to move keeps its pieces enumerated and numbers its other pawns, or,
// holding only the capturing pawn, numbers the other side's men.
bool BuildEnPassantLayout(TbIndexLayout& l, i32 side, bool twoAgainstTwo, const SideMen& mover, const u8* moverMen,
                          const char* moverKind, const SideMen& other, const u8* otherMen, const char* otherKind) {
  l.ep = 1;
  l.ep_up = side == 0;
  u8 moverPieces[3], otherPieces[3];
  i32 moverPieceCount = 0, otherPieceCount = 0;
  char moverPieceKind[3], otherPieceKind[3];
  for (i32 i = 0; i < mover.count; ++i) {
    if (moverKind[i] == 'p') {
      l.ep_s_pawns[l.ep_s_pawn_count++] = moverMen[i];
    } else {
      moverPieceKind[moverPieceCount] = moverKind[i];
      moverPieces[moverPieceCount++] = moverMen[i];
    }
  }
  for (i32 i = 0; i < other.count; ++i) {
    if (otherKind[i] == 'p') {
      l.ep_o_pawns[l.ep_o_pawn_count++] = otherMen[i];
    } else {
      otherPieceKind[otherPieceCount] = otherKind[i];
      otherPieces[otherPieceCount++] = otherMen[i];
    }
  }
  const u8 kings = 3;
  const u8 square4 = TB_EP_C | TB_EP_D | TB_EP_E | TB_EP_O;
  u64 lead = TB_PAWN_KING_PAIRS;  // the king pair, or the enumerated pieces
  l.ep_group_shape = TB_GROUP_NONE;

  auto enumerate = [&](i32 count) {
    for (i32 i = 0; i < count; ++i) {
      l.ep_group_men[i] = moverPieces[i];
      l.ep_group_class[i] = u8(MoverClass(moverPieceKind[i]));
    }
    const i32 c1 = l.ep_group_class[0], c2 = l.ep_group_class[1];
    if (count == 1) {
      l.ep_group_shape = TB_GROUP_ONE;
      l.ep_offsets = &enum_offsets1[c1];
      lead = enum_total1[c1];
    } else if (count == 2) {
      l.ep_group_shape = c1 == c2 ? TB_GROUP_PAIR : TB_GROUP_TWO;
      l.ep_offsets = &enum_offsets2[c1][c2];
      lead = enum_total2[c1][c2];
    }
  };

  if (twoAgainstTwo) {
    if (moverPieceCount == 1) {  // X a piece: kept enumerated, then Y
      enumerate(1);
      if (otherPieceCount == 0)
        AddEpDigit(l, OthersDigit(TB_EP_O_OTHERS, 1, square4));
      else
        AddEpDigit(l, PieceDigit(otherPieces[0], u8(kings | (1u << moverPieces[0])), square4));
    } else {  // X a pawn: Y above X
      if (otherPieceCount == 0)
        AddEpDigit(l, OthersDigit(TB_EP_O_OTHERS, 1, square4 | TB_EP_S_OTHERS));
      else
        AddEpDigit(l, PieceDigit(otherPieces[0], kings, square4 | TB_EP_S_OTHERS));
      AddEpDigit(l, OthersDigit(TB_EP_S_OTHERS, 1, square4));
    }
  } else if (side == 0) {  // the pair side captures: its pieces stay enumerated
    if (other.count != 1) return false;
    enumerate(moverPieceCount);
    if (l.ep_s_pawn_count > 1) AddEpDigit(l, OthersDigit(TB_EP_S_OTHERS, l.ep_s_pawn_count - 1, square4));
  } else {  // the lone pawn captures: the other side's pieces, then its pawns
    if (mover.count != 1) return false;
    u8 placed = 0;
    for (const char* k = KIND_ORDER; *k != 'p'; ++k) {
      TbEpDigit d{};
      for (i32 i = 0; i < otherPieceCount; ++i)
        if (otherPieceKind[i] == *k) d.men[d.count++] = otherPieces[i];
      if (d.count == 0) continue;
      d.skip_men = u8(kings | placed);
      d.skip = square4 | TB_EP_O_OTHERS;
      placed |= MenMask(d.men, d.count);
      AddEpDigit(l, d);
    }
    if (l.ep_o_pawn_count > 1) AddEpDigit(l, OthersDigit(TB_EP_O_OTHERS, l.ep_o_pawn_count - 1, square4));
  }
  u64 region = lead * 14;
  for (i32 i = 0; i < l.ep_digit_count; ++i) region *= l.ep_digit[i].radix;
  l.range += region;
  return true;
}
}  // namespace

bool BuildIndexLayout(const char* name, i32 side, bool symmetric, TbIndexLayout* out) {
  *out = TbIndexLayout{};
  SideMen sides[2];
  if (!ParseName(name, &sides[0], &sides[1])) return false;
  if (symmetric && side == 1) {
    if (!BuildIndexLayout(name, 0, false, out)) return false;
    out->swap_lists = 1;
    out->invert_flip = out->pawns;
    return true;
  }
  TbIndexLayout& l = *out;
  const i32 s = side, o = 1 - side;
  const SideMen& mover = sides[s];
  const SideMen& other = sides[o];
  const i32 totalMen = 2 + sides[0].count + sides[1].count;
  l.pawns = std::strchr(name, 'p') != nullptr;

  // The men: kings, the side to move's men, the other side's men.
  auto addMan = [&](i32 list, i32 slot, bool pawn) {
    l.man_list[l.men_count] = u8(list);
    l.man_slot[l.men_count] = u8(slot);
    l.man_pawn[l.men_count] = pawn;
    return u8(l.men_count++);
  };
  addMan(s, TB_SLOT_KING, false);
  addMan(o, TB_SLOT_KING, false);
  u8 moverMen[3], otherMen[3];
  char moverKind[3], otherKind[3];
  for (i32 pass = 0; pass < 2; ++pass) {
    const SideMen& men = pass == 0 ? mover : other;
    const i32 list = pass == 0 ? s : o;
    i32 used[16] = {};
    for (i32 i = 0; i < men.count; ++i) {
      const char kind = men.kind[i];
      const i32 slot = SlotBase(kind) + used[SlotBase(kind)]++;
      const u8 man = addMan(list, slot, kind == 'p');
      (pass == 0 ? moverMen : otherMen)[i] = man;
      (pass == 0 ? moverKind : otherKind)[i] = kind;
    }
  }

  // The enumerated group: the mover's men, or else the other side's pawns.
  u8 groupMen[3];
  i32 groupClass[3];
  i32 groupCount = 0;
  bool groupPawn = false;
  if (mover.count > 0) {
    for (i32 i = 0; i < mover.count; ++i) {
      groupMen[groupCount] = moverMen[i];
      groupClass[groupCount++] = MoverClass(moverKind[i]);
      groupPawn |= moverKind[i] == 'p';
    }
  } else {
    for (i32 i = 0; i < other.count; ++i)
      if (otherKind[i] == 'p') {
        groupMen[groupCount] = otherMen[i];
        groupClass[groupCount++] = CLASS_p;
        groupPawn = true;
      }
  }
  l.mirror = side == 1 && groupPawn ? 56 : 0;
  l.group_count = u8(groupCount);
  for (i32 i = 0; i < groupCount; ++i) {
    l.group_men[i] = groupMen[i];
    l.group_class[i] = u8(groupClass[i]);
  }
  const i32 c1 = groupClass[0], c2 = groupClass[1], c3 = groupClass[2];
  switch (groupCount) {
    case 0:
      l.group_shape = TB_GROUP_NONE;
      l.group_total = l.pawns ? TB_PAWN_KING_PAIRS : TB_PAWNLESS_KING_PAIRS;
      break;
    case 1:
      l.group_shape = TB_GROUP_ONE;
      l.offsets = l.pawns ? &enum_offsets1[c1] : &enum_offsets1_pawnless[c1];
      l.group_total = l.pawns ? enum_total1[c1] : enum_total1_pawnless[c1];
      break;
    case 2:
      l.group_shape = c1 == c2 ? TB_GROUP_PAIR : TB_GROUP_TWO;
      l.offsets = l.pawns ? &enum_offsets2[c1][c2] : &enum_offsets2_pawnless[c1][c2];
      l.group_total = l.pawns ? enum_total2[c1][c2] : enum_total2_pawnless[c1][c2];
      break;
    default:
      l.offsets = l.pawns ? &enum_offsets3[c1][c2][c3] : &enum_offsets3_pawnless[c1][c2][c3];
      l.group_total = l.pawns ? enum_total3[c1][c2][c3] : enum_total3_pawnless[c1][c2][c3];
      if (c1 == c2 && c2 == c3) {
        l.group_shape = TB_GROUP_TRIPLE;
      } else if (c1 != c2 && c2 != c3) {
        l.group_shape = TB_GROUP_THREE;
      } else {
        l.group_shape = TB_GROUP_PAIR_ODD;
        if (c2 == c3) {  // X Y Y: the pair first, the odd man last
          l.group_men[0] = groupMen[1], l.group_class[0] = u8(c2);
          l.group_men[1] = groupMen[2], l.group_class[1] = u8(c3);
          l.group_men[2] = groupMen[0], l.group_class[2] = u8(c1);
        }
      }
      break;
  }
  if (l.offsets != nullptr && *l.offsets == nullptr) return false;

  // Free men: every man of the other side that is not in the group.
  u8 groupMask = 0;
  for (i32 i = 0; i < groupCount; ++i) groupMask |= u8(1u << groupMen[i]);
  u8 pawnMask = 0;
  for (i32 m = 0; m < l.men_count; ++m)
    if (l.man_pawn[m]) pawnMask |= u8(1u << m);
  const u8 kings = 3;
  const u8 groupPawns = groupMask & pawnMask;

  FreeFamily family = FREE_NAME_ORDER_SINGLES;
  if (totalMen == 6 && l.pawns) family = sides[0].count == 2 ? FREE_PAWNS_FIRST : FREE_NAME_ORDER_KINDS;
  const char* order = family == FREE_PAWNS_FIRST ? "pnbrq" : KIND_ORDER;

  u8 singles = 0;  // free single pieces, for the set digits of the first family
  for (const char* k = KIND_ORDER; *k; ++k) {
    u8 ofKind = 0;
    i32 n = 0;
    for (i32 i = 0; i < other.count; ++i)
      if (otherKind[i] == *k && !(groupMask & (1u << otherMen[i]))) ofKind |= u8(1u << otherMen[i]), ++n;
    if (n == 1 && *k != 'p') singles |= ofKind;
  }
  u8 placedPieces = 0;
  for (const char* k = order; *k; ++k) {
    TbIndexDigit d{};
    u8 ofKind = 0;
    for (i32 i = 0; i < other.count; ++i)
      if (otherKind[i] == *k && !(groupMask & (1u << otherMen[i]))) {
        d.men[d.count++] = otherMen[i];
        ofKind |= u8(1u << otherMen[i]);
      }
    if (d.count == 0) continue;
    d.pawn = *k == 'p';
    if (d.pawn) {
      d.skip = groupPawns;
      d.radix = u32(Choose(48 - std::popcount(unsigned(d.skip)), d.count));
    } else {
      d.skip = u8(kings | pawnMask | (groupMask & ~pawnMask));
      if (family == FREE_NAME_ORDER_SINGLES)
        d.skip |= d.count == 1 ? u8(placedPieces & singles) : singles;
      else
        d.skip |= placedPieces;
      d.radix = u32(Choose(64 - std::popcount(unsigned(d.skip)), d.count));
      placedPieces |= ofKind;
    }
    if (l.digit_count == TB_LAYOUT_DIGITS) return false;
    l.digit[l.digit_count++] = d;
  }

  u64 normal = l.group_total;
  for (i32 i = 0; i < l.digit_count; ++i) normal *= l.digit[i].radix;
  l.normal_size = normal;
  l.range = normal;

  // En-passant region of the tables with pawns on both sides.
  const bool aPawn = std::memchr(sides[0].kind, 'p', sides[0].count) != nullptr;
  const bool bPawn = std::memchr(sides[1].kind, 'p', sides[1].count) != nullptr;
  if (aPawn && bPawn && !BuildEnPassantLayout(l, side, family == FREE_PAWNS_FIRST, mover, moverMen, moverKind,
                                               other, otherMen, otherKind))
    return false;
  l.built = 1;
  return true;
}
