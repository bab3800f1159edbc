// A test oracle for the tablebase index functions: positions of a table's
// material, their legality, their symmetric images and their class.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "tablebases/index.h"
#include "tablebases/registry.h"
#include "tests/tb_index_util.h"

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

// ---- The property checks ---------------------------------------------------

struct Checker {
  i32 id = 0;
  i32 side = 0;
  IndexFn fn = nullptr;
  Material m;
  u64 size = 0;
  u64 normal = 0;
  u64 maxLegal = 0;
  bool anyLegal = false;
  int failures = 0;
  u64 counter = 0;
  std::vector<u64> owner;                  // exhaustive: class key + 1 by index
  std::unordered_map<u64, u64> ownerMap;  // sampled

  void Fail(const Pos& p, const char* what, u64 value = 0) {
    if (++failures > 5) return;
    std::ostringstream text;
    text << tb_registry[id].Name << " side " << side << ": " << what << " (" << value << ") at";
    for (int i = 0; i < m.count; ++i) text << ' ' << m.kind[i] << p.sq[i];
    text << " ep " << p.ep;
    std::fprintf(stderr, "%s\n", text.str().c_str());
  }

  // Every check on one legal position; false when its index is out of range.
  void Check(const Pos& p, bool exhaustive) {
    const u64 idx = IndexOf(fn, m, p);
    const bool ep = p.ep != int(NO_EP_SQUARE);
    if (idx >= size) return Fail(p, "index not below Size", idx);
    if (ep != (idx >= normal)) return Fail(p, "index outside its region", idx);
    anyLegal = true;
    maxLegal = std::max(maxLegal, idx);
    const u64 key = ClassKey(m, p, side) + 1;
    u64& slot = exhaustive ? owner[idx] : ownerMap[idx];
    if (slot == 0) {
      slot = key;
    } else if (slot != key) {
      Fail(p, "index shared with another class", idx);
    }
    // Symmetric images: all of them when sampling, one in turn when exhaustive.
    const int images = m.pawns ? 2 : 8;
    for (int t = 1; t < images; ++t) {
      if (exhaustive && t != 1 + int(counter % u64(images - 1))) continue;
      if (IndexInvariantUnder(m, p, t) && IndexOf(fn, m, Transformed(m, p, t)) != idx) Fail(p, "symmetry", u64(t));
    }
    ++counter;
    if (m.pawns && IndexOf(fn, m, p, 1) != idx) Fail(p, "colour flip");
    int i, j;
    if (FirstEqualPair(m, &i, &j)) {
      Pos q = p;
      std::swap(q.sq[i], q.sq[j]);
      if (IndexOf(fn, m, q) != idx) Fail(p, "equal men exchanged");
    }
  }

  // Checks the position and, when the other side's pawn could just have made
  // a double step with a capturer beside it, the en-passant position too.
  void CheckWithEnPassant(Pos p, bool exhaustive) {
    if (!Legal(m, p, side)) return;
    Check(p, exhaustive);
    if (!m.pawnsBoth) return;
    for (int i = 2; i < m.count; ++i)
      if (m.side[i] != side && m.kind[i] == 'p') {
        Pos q = p;
        if (MarkEnPassant(m, q, side, i)) Check(q, exhaustive);
      }
  }
};

// Around a position: every man on every other square, with the en-passant
// positions each placement allows.
inline void CheckNeighbourhood(Checker& c, const Pos& p) {
  for (int i = 0; i < c.m.count; ++i)
    for (int s = 0; s < 64; ++s) {
      Pos q = p;
      q.sq[i] = s;
      q.ep = int(NO_EP_SQUARE);
      c.CheckWithEnPassant(q, false);
    }
}

inline Checker MakeChecker(i32 id, i32 side) {
  Checker c;
  c.id = id;
  c.side = side;
  c.fn = tb_registry[id].IndexFn[side];
  c.m = MaterialOf(tb_registry[id].Name);
  c.size = tb_registry[id].Size[side];
  c.normal = TbIndexNormalSize(id, side);
  return c;
}

inline bool InFoldRegion(const Material& m, int k) {
  return m.pawns ? File(k) < 4 : (File(k) < 4 && Rank(k) <= File(k));
}

// Every placement of men from index `from` on, equal men in ascending order.
template <class Visit>
void Place(const Material& m, Pos& p, int from, Visit& visit) {
  if (from >= m.count || from >= kMaxMen) return visit(p);
  const bool pawn = m.kind[from] == 'p';
  int lo = pawn ? 8 : 0;
  const int hi = pawn ? 55 : 63;
  if (from > 2 && m.side[from] == m.side[from - 1] && m.kind[from] == m.kind[from - 1]) lo = std::max(lo, p.sq[from - 1] + 1);
  for (int s = lo; s <= hi; ++s) {
    p.sq[from] = s;
    Place(m, p, from + 1, visit);
  }
}

// A random legal position; about a third of them en passant where the table
// has pawns on both sides.
inline bool RandomPosition(Checker& c, std::mt19937_64& rng, Pos* out) {
  const Material& m = c.m;
  Pos p;
  for (int i = 0; i < m.count; ++i)
    p.sq[i] = m.kind[i] == 'p' ? 8 + int(rng() % 48) : int(rng() % 64);
  if (m.pawnsBoth && rng() % 3 == 0) {
    // The other side's pawn just stepped two squares, a capturer beside it.
    int moved = -1, capturer = -1;
    for (int i = 2; i < m.count; ++i) {
      if (m.side[i] != c.side && m.kind[i] == 'p' && moved < 0) moved = i;
      if (m.side[i] == c.side && m.kind[i] == 'p' && capturer < 0) capturer = i;
    }
    const int file = int(rng() % 8);
    const int d = (c.side == 0 ? 32 : 24) + file;
    p.sq[moved] = d;
    const int dir = (file == 0 || (file != 7 && rng() % 2)) ? 1 : -1;
    p.sq[capturer] = d + dir;
    if (!Legal(m, p, c.side) || !MarkEnPassant(m, p, c.side, moved)) return false;
  } else if (!Legal(m, p, c.side)) {
    return false;
  }
  *out = p;
  return true;
}

struct Surplus {
  const char* table;
  i32 side;
  u64 surplus;
};

// Range minus Size wherever it is not 0.
inline const Surplus kSurplus[] = {
    {"krk", 0, 6},        {"kqk", 0, 6},        {"krkp", 0, 96},      {"kqkp", 0, 96},
    {"kbnk", 0, 1},       {"krpk", 0, 94},      {"krrk", 0, 339},     {"kqpk", 0, 94},
    {"kqrk", 0, 366},     {"kqqk", 0, 333},     {"kppkp", 0, 1},      {"kppkr", 1, 2256},
    {"kppkq", 1, 2256},   {"kbnkp", 0, 48},     {"kbnkn", 0, 60},     {"kbnkb", 0, 60},
    {"kbnkr", 0, 60},     {"kbnkq", 0, 60},     {"krpkp", 0, 28},     {"krrkp", 0, 5616},
    {"kqpkp", 0, 28},     {"kqrkp", 0, 5904},   {"kqrkn", 0, 60},     {"kqrkb", 0, 60},
    {"kqrkr", 0, 60},     {"kqrkq", 0, 60},     {"kqqkp", 0, 5520},   {"kbnpk", 0, 47},
    {"kbnnk", 0, 2},      {"kbbnk", 0, 2},      {"krppk", 0, 2},      {"krnnk", 0, 1},
    {"krbnk", 0, 2},      {"krbbk", 0, 1},      {"krrpk", 0, 5499},   {"krrrk", 0, 9416},
    {"kqppk", 0, 2},      {"kqnnk", 0, 1},      {"kqbnk", 0, 2},      {"kqbbk", 0, 1},
    {"kqrpk", 0, 5781},   {"kqrnk", 0, 60},     {"kqrbk", 0, 61},     {"kqrrk", 0, 20008},
    {"kqqpk", 0, 5405},   {"kqqrk", 0, 19986},  {"kqqqk", 0, 9083},
    // Six men, two against two without pawns.
    {"kbnknn", 0, 1770},  {"kbbkbn", 1, 1770},  {"krrkbn", 1, 1770},  {"kqrknn", 0, 1770},
    {"kqrkbb", 0, 1770},  {"kqrkrr", 0, 1770},  {"kqqkbn", 1, 1770},  {"kqqkqr", 1, 1770},
    {"kbnkbn", 0, 3540},  {"kbnkbn", 1, 3540},  {"kqrkqr", 0, 3540},  {"kqrkqr", 1, 3540},
    {"krnkbn", 1, 3540},  {"krbkbn", 1, 3540},  {"kqnkbn", 1, 3540},  {"kqbkbn", 1, 3540},
    {"kqrkbn", 0, 3540},  {"kqrkbn", 1, 3540},  {"kqrkrn", 0, 3540},  {"kqrkrb", 0, 3540},
    {"kqrkqn", 0, 3540},  {"kqrkqb", 0, 3540},
    // Six men, two against two with pawns.
    {"kppkpp", 0, 1},     {"kppkpp", 1, 1},     {"kbnkpp", 0, 1128},  {"kbnknp", 0, 2832},
    {"kbnkbp", 0, 2832},  {"krpkpp", 0, 1232},  {"krpkbn", 1, 2832},  {"krnkrp", 1, 54},
    {"krbkrp", 1, 54},    {"krrkpp", 0, 131976}, {"krrkrp", 1, 54},   {"kqpkpp", 0, 1232},
    {"kqpkbn", 1, 2832},  {"kqnkrp", 1, 54},    {"kqnkqp", 1, 54},    {"kqbkrp", 1, 54},
    {"kqbkqp", 1, 54},    {"kqrkpp", 0, 138744}, {"kqrknp", 0, 2832}, {"kqrkbp", 0, 2832},
    {"kqrkrp", 0, 2832},  {"kqrkrp", 1, 54},    {"kqrkqp", 0, 2832},  {"kqrkqp", 1, 54},
    {"kqqkpp", 0, 129720}, {"kqqkrp", 1, 54},   {"kqqkqp", 1, 54},
    // Six men, three against one with pawns.
    {"kpppkp", 0, 1},     {"knppkp", 0, 1},     {"kbppkp", 0, 1},     {"kbnpkp", 0, 14},
    {"kbnnkp", 0, 96},    {"kbbnkp", 0, 96},    {"krppkp", 0, 1233},  {"krnnkp", 0, 48},
    {"krbnkp", 0, 96},    {"krbbkp", 0, 48},    {"krrpkp", 0, 1638},  {"krrrkp", 0, 161472},
    {"kqppkp", 0, 1233},  {"kqnnkp", 0, 48},    {"kqbnkp", 0, 96},    {"kqbbkp", 0, 48},
    {"kqrpkp", 0, 1722},  {"kqrnkp", 0, 2880},  {"kqrbkp", 0, 2928},  {"kqrrkp", 0, 331536},
    {"kqqpkp", 0, 1610},  {"kqqrkp", 0, 331392}, {"kqqqkp", 0, 155952}, {"kbnpkn", 0, 2773},
    {"kqrpkn", 0, 2773},  {"kbnpkb", 0, 2773},  {"kqrpkb", 0, 2773},  {"kpppkr", 1, 34592},
    {"kbnpkr", 0, 2773},  {"kqrpkr", 0, 2773},  {"kpppkq", 1, 34592}, {"kbnpkq", 0, 2773},
    {"kqrpkq", 0, 2773},
};

// Three pieces against one without pawns: side A's surplus by A's pieces,
// whatever B's piece.
inline const Surplus kThreePieceSurplus[] = {
    {"bnn", 0, 118}, {"bbn", 0, 118}, {"rnn", 0, 59},  {"rbb", 0, 59},   {"qnn", 0, 59},   {"qbb", 0, 59},
    {"qrr", 0, 118}, {"qqr", 0, 118}, {"rbn", 0, 118}, {"qbn", 0, 118},  {"qrn", 0, 3540}, {"qrb", 0, 3599},
};

inline u64 ExpectedSurplus(i32 id, i32 side) {
  for (const Surplus& s : kSurplus)
    if (TableId(s.table) == id && s.side == side) return s.surplus;
  for (const Surplus& s : kThreePieceSurplus)
    for (const char* piece : {"n", "b", "r", "q"})
      if (TableId((std::string("k") + s.table + "k" + piece).c_str()) == id && s.side == side) return s.surplus;
  return 0;
}

// Every placement of the listed men, equal neighbours in ascending order.
template <class Visit>
void PlaceMen(const Material& m, Pos& p, const std::vector<int>& men, size_t at, Visit& visit) {
  if (at == men.size()) return visit(p);
  const int man = men[at];
  const bool pawn = m.kind[man] == 'p';
  int lo = pawn ? 8 : 0;
  const int hi = pawn ? 55 : 63;
  if (at > 0 && m.side[men[at - 1]] == m.side[man] && m.kind[men[at - 1]] == m.kind[man])
    lo = std::max(lo, p.sq[men[at - 1]] + 1);
  for (int s = lo; s <= hi; ++s) {
    p.sq[man] = s;
    PlaceMen(m, p, men, at + 1, visit);
  }
}

// The largest legal index with the side to move's king on k1 and the other on
// k2: the side to move's men ordered by their enumerated number, then the
// first of them (from the top) that a legal placement of the others completes.
inline u64 LargestNormalIndex(Checker& c, int k1, int k2) {
  const Material& m = c.m;
  std::vector<int> own, others;
  for (int i = 2; i < m.count; ++i) (m.side[i] == c.side ? own : others).push_back(i);
  Pos p;
  p.sq[c.side] = k1;
  p.sq[1 - c.side] = k2;
  // Park the other side's men on squares of their own, distinct from each other.
  std::vector<std::pair<u64, std::vector<int>>> groups;
  auto visitOwn = [&](Pos& q) {
    for (size_t j = 0; j < others.size(); ++j) q.sq[others[j]] = 8 + int(j);
    const u64 idx = IndexOf(c.fn, m, q);
    if (idx == TB_INDEX_NONE) return;
    std::vector<int> squares;
    for (int man : own) squares.push_back(q.sq[man]);
    groups.push_back({idx, squares});
  };
  PlaceMen(m, p, own, 0, visitOwn);
  // The free digits only add below the group's step, so the order of the
  // indices with the others parked is the order of the group numbers.
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& g : groups) {
    for (size_t j = 0; j < own.size(); ++j) p.sq[own[j]] = g.second[j];
    u64 best = 0;
    bool found = false;
    auto visitOthers = [&](Pos& q) {
      if (!Legal(m, q, c.side)) return;
      best = std::max(best, IndexOf(c.fn, m, q));
      found = true;
    };
    PlaceMen(m, p, others, 0, visitOthers);
    if (found) return best;
  }
  return 0;
}

// The largest en-passant index with the kings on k1 and k2 (free orientation).
inline u64 LargestEnPassantIndex(Checker& c, int k1, int k2) {
  const Material& m = c.m;
  std::vector<int> rest;
  int moved = -1;
  for (int i = 2; i < m.count; ++i) {
    if (m.side[i] != c.side && m.kind[i] == 'p' && moved < 0) moved = i;
  }
  u64 best = 0;
  Pos p;
  p.sq[c.side] = k1;
  p.sq[1 - c.side] = k2;
  for (int i = 2; i < m.count; ++i)
    if (i != moved) rest.push_back(i);
  for (int file = 0; file < 8; ++file) {
    p.sq[moved] = (c.side == 0 ? 32 : 24) + file;
    auto visit = [&](Pos& q) {
      Pos r = q;
      if (!Legal(m, r, c.side) || !MarkEnPassant(m, r, c.side, moved)) return;
      best = std::max(best, IndexOf(c.fn, m, r));
    };
    PlaceMen(m, p, rest, 0, visit);
  }
  return best;
}

// The largest index of a legal position of a table side of six men, found in
// the last king pair of its numbering.
inline u64 LargestLegalIndex(Checker& c) {
  if (TbIndexNormalSize(c.id, c.side) != TbIndexRange(c.id, c.side)) return LargestEnPassantIndex(c, 59, 63);  // d8, h8
  if (!c.m.pawns) return LargestNormalIndex(c, 27, 63);  // d4, h8
  // With pawns the last pair is d8-h8 in the orientation of the group:
  // rank-mirrored when side B to move has a pawn.
  bool mirrored = false;
  for (int i = 2; i < c.m.count; ++i) mirrored |= c.side == 1 && c.m.side[i] == 1 && c.m.kind[i] == 'p';
  return mirrored ? LargestNormalIndex(c, 3, 7) : LargestNormalIndex(c, 59, 63);
}

}  // namespace tb_index_test
