// A test oracle for the tablebase index functions: positions of a table's
// material, their legality, their symmetric images and their class.
#pragma once
#include <cstdint>
#include <cstring>

#include "tablebases/index.h"
#include "tablebases/registry.h"

namespace tb_index_test {

inline constexpr int kMaxMen = 6;

// The men of a table: 0 side A's king, 1 side B's king, then side A's men and
// side B's men in name order.
struct Material {
  int count = 0;
  int side[kMaxMen] = {};
  char kind[kMaxMen] = {};  // 'k' 'q' 'r' 'b' 'n' 'p'
  int slot[kMaxMen] = {};
  bool pawns = false;
  bool pawnsBoth = false;
};

inline Material MaterialOf(const char* name) {
  Material m;
  const char* second = std::strchr(name + 1, 'k');
  auto add = [&](int side, char kind) {
    m.side[m.count] = side;
    m.kind[m.count] = kind;
    m.count++;
  };
  add(0, 'k');
  add(1, 'k');
  bool pa = false, pb = false;
  for (const char* p = name + 1; p < second; ++p) add(0, *p), pa |= *p == 'p';
  for (const char* p = second + 1; *p; ++p) add(1, *p), pb |= *p == 'p';
  m.pawns = pa || pb;
  m.pawnsBoth = pa && pb;
  int used[2][16] = {};
  for (int i = 0; i < m.count; ++i) {
    int base = 15;
    switch (m.kind[i]) {
      case 'p': base = 0; break;
      case 'n': base = 3; break;
      case 'b': base = 6; break;
      case 'r': base = 9; break;
      case 'q': base = 12; break;
      default: break;
    }
    m.slot[i] = base == 15 ? 15 : base + used[m.side[i]][base]++;
  }
  return m;
}

struct Pos {
  int sq[kMaxMen];
  int ep = int(NO_EP_SQUARE);  // board coordinates
};

inline int File(int s) { return s & 7; }
inline int Rank(int s) { return s >> 3; }
inline bool Adjacent(int a, int b) {
  const int df = File(a) - File(b), dr = Rank(a) - Rank(b);
  return df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
}

// Whether a man of kind on from (side A plays up the board) attacks to.
inline bool Attacks(char kind, int side, int from, int to, std::uint64_t occupied) {
  const int df = File(to) - File(from), dr = Rank(to) - Rank(from);
  const int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
  switch (kind) {
    case 'p':
      return adf == 1 && dr == (side == 0 ? 1 : -1);
    case 'n':
      return (adf == 1 && adr == 2) || (adf == 2 && adr == 1);
    case 'k':
      return adf <= 1 && adr <= 1 && (adf | adr);
    default: {
      const bool diag = adf == adr && adf != 0, orth = (adf == 0) != (adr == 0);
      if (!((diag && (kind == 'b' || kind == 'q')) || (orth && (kind == 'r' || kind == 'q')))) return false;
      const int step = (dr > 0 ? 8 : dr < 0 ? -8 : 0) + (df > 0 ? 1 : df < 0 ? -1 : 0);
      for (int s = from + step; s != to; s += step)
        if (occupied >> s & 1) return false;
      return true;
    }
  }
}

// Distinct squares, kings apart, pawns on ranks 2 to 7, the side not to move
// not in check.
inline bool Legal(const Material& m, const Pos& p, int toMove) {
  std::uint64_t occ = 0;
  for (int i = 0; i < m.count; ++i) {
    const int s = p.sq[i];
    if (s < 0 || s > 63 || (occ >> s & 1)) return false;
    if (m.kind[i] == 'p' && (s < 8 || s > 55)) return false;
    occ |= std::uint64_t(1) << s;
  }
  if (Adjacent(p.sq[0], p.sq[1])) return false;
  const int target = p.sq[1 - toMove];
  for (int i = 2; i < m.count; ++i)
    if (m.side[i] == toMove && Attacks(m.kind[i], m.side[i], p.sq[i], target, occ)) return false;
  return true;
}

// En-passant positions: the other side's pawn has just made a double step and
// a pawn of the side to move stands beside it; ep is then set, else cleared.
inline bool MarkEnPassant(const Material& m, Pos& p, int toMove, int movedPawn) {
  const int d = p.sq[movedPawn];
  const int dir = toMove == 0 ? 8 : -8;  // the side to move's forward step
  const int e = d + dir, o = d + 2 * dir;
  if (Rank(d) != (toMove == 0 ? 4 : 3)) return false;
  for (int i = 0; i < m.count; ++i)
    if (p.sq[i] == e || p.sq[i] == o) return false;
  bool capturer = false;
  for (int i = 2; i < m.count; ++i)
    if (m.side[i] == toMove && m.kind[i] == 'p' && Rank(p.sq[i]) == Rank(d) &&
        (p.sq[i] == d - 1 || p.sq[i] == d + 1))
      capturer = true;
  if (!capturer) return false;
  p.ep = e;
  return true;
}

inline void Lists(const Material& m, const Pos& p, int flip, TbSquareList* a, TbSquareList* b) {
  for (u32& s : a->Sq) s = 0xdead;
  for (u32& s : b->Sq) s = 0xdead;
  const int x = flip ? 56 : 0;
  for (int i = 0; i < m.count; ++i) (m.side[i] == 0 ? a : b)->Sq[m.slot[i]] = u32(p.sq[i] ^ x);
}

inline u64 IndexOf(IndexFn fn, const Material& m, const Pos& p, int flip = 0) {
  TbSquareList a, b;
  Lists(m, p, flip, &a, &b);
  const u32 ep = p.ep == int(NO_EP_SQUARE) ? NO_EP_SQUARE : u32(p.ep ^ (flip ? 56 : 0));
  return fn(&a, &b, ep, flip);
}

// The eight symmetries of the board; 0 is the identity, 1 mirrors files.
inline int Transform(int s, int t) {
  if (t & 4) s = (File(s) << 3) | Rank(s);
  if (t & 1) s ^= 7;
  if (t & 2) s ^= 56;
  return s;
}

inline Pos Transformed(const Material& m, const Pos& p, int t) {
  Pos q = p;
  for (int i = 0; i < m.count; ++i) q.sq[i] = Transform(p.sq[i], t);
  if (p.ep != int(NO_EP_SQUARE)) q.ep = Transform(p.ep, t);
  return q;
}

inline bool OnLongDiagonal(int s) { return File(s) == Rank(s); }
inline bool OnAntiDiagonal(int s) { return File(s) + Rank(s) == 7; }

// Symmetries that leave the index unchanged: mirroring files with pawns; all
// eight without, but the four that exchange the long diagonals' roles only
// when the kings do not share a long diagonal.
inline bool IndexInvariantUnder(const Material& m, const Pos& p, int t) {
  if (m.pawns) return t == 0 || t == 1;
  if (t < 4) return true;
  const int a = p.sq[0], b = p.sq[1];
  return !((OnLongDiagonal(a) && OnLongDiagonal(b)) || (OnAntiDiagonal(a) && OnAntiDiagonal(b)));
}

// A key of the position's class: the representative with the side to move's
// king folded, equal men sorted.
inline u64 ClassKey(const Material& m, const Pos& p, int toMove) {
  Pos q = p;
  const int k = p.sq[toMove];
  if (m.pawns) {
    if (File(k) >= 4) q = Transformed(m, p, 1);
  } else {
    q = Transformed(m, p, (File(k) >= 4 ? 1 : 0) | (Rank(k) >= 4 ? 2 : 0));
    const int k1 = q.sq[toMove], k2 = q.sq[1 - toMove];
    if (Rank(k1) > File(k1) || (Rank(k1) == File(k1) && Rank(k2) > File(k2))) q = Transformed(m, q, 4);
  }
  int sq[kMaxMen];
  for (int i = 0; i < m.count; ++i) sq[i] = q.sq[i];
  for (int i = 0; i < m.count; ++i)
    for (int j = i + 1; j < m.count; ++j)
      if (m.side[i] == m.side[j] && m.kind[i] == m.kind[j] && sq[j] < sq[i]) {
        const int t = sq[i];
        sq[i] = sq[j];
        sq[j] = t;
      }
  u64 key = u64(q.ep & 127);
  for (int i = 0; i < m.count; ++i) key = (key << 6) | u64(sq[i]);
  return key;
}

// Pairs of equal men (same side and kind), for the slot-exchange test.
inline bool FirstEqualPair(const Material& m, int* i, int* j) {
  for (int a = 2; a < m.count; ++a)
    for (int b = a + 1; b < m.count; ++b)
      if (m.side[a] == m.side[b] && m.kind[a] == m.kind[b]) {
        *i = a;
        *j = b;
        return true;
      }
  return false;
}

}  // namespace tb_index_test
