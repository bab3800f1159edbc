// Generation and lookup of the KPK, pawn-run and KRKP bitbases.
//
// Every generator works on 64-bit words whose bits are the squares of one king (the
// defending king for the pawn tables, the pawn side's king for KRKP), so that one word
// update scores 64 positions and the other king's moves become shifts of the whole word.
// Results grow monotonically from "nothing won" until no word changes (least fixpoint):
// only positions won in a finite number of moves are marked.
#include "eval/bitbases.h"

#include "board/board.h"

#include <bit>
#include <cstring>
#include <vector>

u8 kpk_bitbase[65536];
u8 pawn_run_bitbase[65536];
static u64 krkp_table[65536];
const u64* krkp_bitbase = krkp_table;

const i32 krkp_pawn_index[64] = {
    0, 0, 0, 0, 0,  0,  0,  0,   //
    0, 0, 0, 0, 0,  0,  0,  0,   //
    0, 0, 0, 0, 0,  0,  0,  0,   //
    0, 0, 0, 0, 0,  1,  2,  3,   // rank 4
    0, 0, 0, 0, 4,  5,  6,  7,   // rank 5
    0, 0, 0, 0, 8,  9,  10, 11,  // rank 6
    0, 0, 0, 0, 12, 13, 14, 15,  // rank 7
    0, 0, 0, 0, 0,  0,  0,  0,   //
};

// ---------------------------------------------------------------------------------------
// Board geometry of our own (the generators run before any other table is needed).

static const u64 FILE_A_MASK = 0x0101010101010101ULL;
static const u64 FILE_H_MASK = FILE_A_MASK << 7;
static const u64 ALL_SQUARES = ~u64(0);

struct BitbaseGeometry {
  u64 king[64];
  u64 knight[64];
  u64 white_pawn[64];     // squares a WHITE pawn on the square attacks
  u64 rook_rays[64];      // empty-board rook moves
  u64 bishop_rays[64];    // empty-board bishop moves
  u64 between[64][64];    // squares strictly between two squares on one line, else 0
  u64 beyond[64][64];     // squares on the ray from a through b that lie past b, else 0
};

static BitbaseGeometry geo;
static bool geometry_ready = false;

static void InitBitbaseGeometry() {
  if (geometry_ready) return;
  std::memset(&geo, 0, sizeof geo);
  static const int kingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  static const int knightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int sq = 0; sq < 64; sq++) {
    int f = FileOf(sq), r = RankOf(sq);
    for (int d = 0; d < 8; d++) {
      int kf = f + kingSteps[d][0], kr = r + kingSteps[d][1];
      if (kf >= 0 && kf < 8 && kr >= 0 && kr < 8) geo.king[sq] |= SquareBit(kr * 8 + kf);
      int nf = f + knightSteps[d][0], nr = r + knightSteps[d][1];
      if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8) geo.knight[sq] |= SquareBit(nr * 8 + nf);
    }
    if (r < 7) {
      if (f > 0) geo.white_pawn[sq] |= SquareBit(sq + 7);
      if (f < 7) geo.white_pawn[sq] |= SquareBit(sq + 9);
    }
    for (int d = 0; d < 8; d++) {
      int ray[8], n = 0;
      for (int tf = f + kingSteps[d][0], tr = r + kingSteps[d][1];
           tf >= 0 && tf < 8 && tr >= 0 && tr < 8; tf += kingSteps[d][0], tr += kingSteps[d][1])
        ray[n++] = tr * 8 + tf;
      u64 all = 0;
      for (int i = 0; i < n; i++) all |= SquareBit(ray[i]);
      if (d < 4) geo.rook_rays[sq] |= all;
      else geo.bishop_rays[sq] |= all;
      u64 before = 0;
      for (int i = 0; i < n; i++) {
        geo.between[sq][ray[i]] = before;
        before |= SquareBit(ray[i]);
        geo.beyond[sq][ray[i]] = all & ~before;
      }
    }
  }
  geometry_ready = true;
}

static inline int LowestSquare(u64 b) { return std::countr_zero(b); }

// Sliding attacks of a piece on sq whose empty-board moves are rays, stopped by occupied.
static inline u64 SlideAttacks(u64 rays, Square sq, u64 occupied) {
  u64 attacks = rays;
  for (u64 blockers = occupied & rays; blockers; blockers &= blockers - 1)
    attacks &= ~geo.beyond[sq][LowestSquare(blockers)];
  return attacks;
}
static inline u64 RookAttacks(Square sq, u64 occupied) { return SlideAttacks(geo.rook_rays[sq], sq, occupied); }
static inline u64 QueenAttacks(Square sq, u64 occupied) {
  return SlideAttacks(geo.rook_rays[sq] | geo.bishop_rays[sq], sq, occupied);
}

// Squares next to at least one square of set.
static inline u64 KingSpread(u64 set) {
  u64 sideways = ((set << 1) & ~FILE_A_MASK) | ((set >> 1) & ~FILE_H_MASK);
  u64 row = sideways | set;
  return sideways | (row << 8) | (row >> 8);
}

static inline bool Has(u64 set, Square sq) { return (set >> sq) & 1; }

// ---------------------------------------------------------------------------------------
// KPK and pawn run. Words w[pawn * 64 + k1] over the defending king's square.

static inline void SetBitbaseBit(u8* table, int index) { table[index >> 3] |= u8(1u << (index & 7)); }

// Defending-king squares for which the push of the pawn on p to rank 8 wins with the
// pawn side's king on k1: the new piece cannot be taken at once and, in KPK, the defender
// is not stalemated after promotion to a queen or to a rook.
static u64 PromotionWins(Square p, Square k1, bool testStalemate) {
  Square q = p + 8;
  u64 wins = 0;
  for (Square k2 = 0; k2 < 64; k2++) {
    if (k2 == q || k2 == k1 || k2 == p || Has(geo.king[k1], k2)) continue;
    if (Has(geo.king[k2], q) && !Has(geo.king[k1], q)) continue;
    bool won = !testStalemate;
    if (testStalemate) {
      // The defending king is transparent to the new piece's lines (it leaves its square).
      u64 occupied = SquareBit(k1);
      u64 queen = QueenAttacks(q, occupied), rook = RookAttacks(q, occupied);
      u64 free = geo.king[k2] & ~geo.king[k1];
      bool queenMoves = (free & ~queen) != 0 || Has(queen, k2);
      bool rookMoves = (free & ~rook) != 0 || Has(rook, k2);
      won = queenMoves || rookMoves;
    }
    if (won) wins |= SquareBit(k2);
  }
  return wins;
}

static void GeneratePawnTable(u8* out, bool pawnRun) {
  InitBitbaseGeometry();
  std::vector<u64> pawnSide(64 * 64, 0), defender(64 * 64, 0), promotion(64 * 64, 0);
  for (Square p = 48; p < 56; p++)
    for (Square k1 = 0; k1 < 64; k1++)
      if (k1 != p && k1 != p + 8) promotion[p * 64 + k1] = PromotionWins(p, k1, !pawnRun);

  for (bool changed = true; changed;) {
    changed = false;
    for (Square p = 8; p < 56; p++) {
      for (Square k1 = 0; k1 < 64; k1++) {
        if (k1 == p) continue;
        int w = p * 64 + k1;
        u64 valid = ~(SquareBit(p) | SquareBit(k1) | geo.king[k1]);

        // Pawn side to move: any move into a won position wins.
        u64 won = 0;
        if (pawnRun) {
          won |= defender[w];  // passing
        } else {
          for (u64 to = geo.king[k1] & ~SquareBit(p); to; to &= to - 1) {
            Square k = LowestSquare(to);
            won |= defender[p * 64 + k] & ~(geo.king[k] | SquareBit(k));
          }
        }
        Square ahead = p + 8;
        if (ahead != k1) {
          if (RankOf(p) == 6) {
            won |= promotion[w];
          } else {
            won |= defender[ahead * 64 + k1] & ~SquareBit(ahead);
            if (RankOf(p) == 1 && ahead + 8 != k1)
              won |= defender[(ahead + 8) * 64 + k1] & ~(SquareBit(ahead) | SquareBit(ahead + 8));
          }
        }
        won &= valid;
        if (won != pawnSide[w]) pawnSide[w] = won, changed = true;

        // Defender to move: won when it has a move and every move leads to a won position.
        // Taking an undefended pawn is a move that never leads to a won position.
        u64 targets = ~(geo.king[k1] | SquareBit(k1) | geo.white_pawn[p]);
        u64 after = pawnSide[w] & ~SquareBit(p);
        u64 lost = KingSpread(targets) & ~KingSpread(targets & ~after) & valid;
        if (lost != defender[w]) defender[w] = lost, changed = true;
      }
    }
  }

  std::memset(out, 0, 65536);
  for (Square p = 8; p < 56; p++)
    for (Square k1 = 0; k1 < 64; k1++) {
      if (k1 == p) continue;
      int w = p * 64 + k1;
      u64 legal = ~(SquareBit(p) | SquareBit(k1) | geo.king[k1]);
      u64 sets[2] = {pawnSide[w] & legal & ~geo.white_pawn[p], defender[w] & legal};
      for (int stm = 0; stm < 2; stm++)
        for (u64 b = sets[stm]; b; b &= b - 1) SetBitbaseBit(out, stm + 2 * p + 128 * k1 + 8192 * LowestSquare(b));
    }
}

void GenerateKpkBitbase(u8* out) { GeneratePawnTable(out, false); }
void GeneratePawnRunBitbase(u8* out) { GeneratePawnTable(out, true); }

// ---------------------------------------------------------------------------------------
// King and rook (the rook side) against king and one man X of the other side: a pawn
// on e4..h7, a knight or a queen. Words over the X side's king square, indexed
// (rook * slots + slot of the rook side's king) * count + index of X's square. Two layers:
// the rook side to move and the X side to move; a set bit means the rook side wins.
// Without a pawn the board's eight symmetries hold, so only the rook side's king squares
// in the triangle a1-d1-d4 are stored and the others are turned into it.

enum KrkxMan { KRKX_PAWN, KRKX_KNIGHT, KRKX_QUEEN };

struct KrkxSolver {
  KrkxMan man;
  int count;                 // squares X may stand on
  Square squares[64];
  int index[64];             // -1 off the set
  int slots;                 // stored squares of the rook side's king
  int slot_of[64];           // -1 when the square is turned into another one
  std::vector<u64> rook_to_move, man_to_move;
  std::vector<u32> queue_rook, queue_man;
  std::vector<u8> queued_rook, queued_man;
  // Pawn only: the solved tables after promotion to a queen or a knight (none: queen only).
  const KrkxSolver* after_queen = nullptr;
  const KrkxSolver* after_knight = nullptr;
};

// The symmetries: bit 0 mirrors the files, bit 1 the ranks, bit 2 then swaps files and ranks.
static inline Square TurnSquare(int g, Square sq) {
  if (g & 1) sq ^= 7;
  if (g & 2) sq ^= 56;
  if (g & 4) sq = (sq >> 3) | ((sq & 7) << 3);
  return sq;
}

static inline u64 MirrorFiles(u64 b) {
  b = ((b >> 1) & 0x5555555555555555ULL) | ((b & 0x5555555555555555ULL) << 1);
  b = ((b >> 2) & 0x3333333333333333ULL) | ((b & 0x3333333333333333ULL) << 2);
  return ((b >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((b & 0x0F0F0F0F0F0F0F0FULL) << 4);
}
static inline u64 MirrorRanks(u64 b) { return __builtin_bswap64(b); }
static inline u64 SwapFilesAndRanks(u64 b) {
  u64 t = 0x0F0F0F0F00000000ULL & (b ^ (b << 28));
  b ^= t ^ (t >> 28);
  t = 0x3333000033330000ULL & (b ^ (b << 14));
  b ^= t ^ (t >> 14);
  t = 0x5500550055005500ULL & (b ^ (b << 7));
  return b ^ t ^ (t >> 7);
}

// The set of squares s with TurnSquare(g, s) in set.
static inline u64 UnturnSet(int g, u64 set) {
  if (g & 4) set = SwapFilesAndRanks(set);
  if (g & 2) set = MirrorRanks(set);
  if (g & 1) set = MirrorFiles(set);
  return set;
}

// The symmetry that turns a king square into the triangle a1-d1-d4.
static inline int TriangleTurn(Square sq) {
  int g = 0;
  if (FileOf(sq) > 3) g |= 1;
  if (RankOf(sq) > 3) g |= 2;
  Square q = TurnSquare(g, sq);
  if (RankOf(q) > FileOf(q)) g |= 4;
  return g;
}

// The lone king to move against king and rook: won unless it takes the rook at once or
// is stalemated. [rook][rook_king] over the lone king's square.
static u64 krk_lone_king_to_move[64][64];
static bool krk_ready = false;

static void InitKrk() {
  if (krk_ready) return;
  for (Square r = 0; r < 64; r++)
    for (Square rk = 0; rk < 64; rk++) {
      u64 won = 0;
      if (r != rk) {
        u64 attacked = RookAttacks(r, SquareBit(rk));
        for (Square k = 0; k < 64; k++) {
          if (k == r || k == rk || Has(geo.king[rk], k)) continue;
          if (Has(geo.king[k], r) && !Has(geo.king[rk], r)) continue;
          u64 moves = geo.king[k] & ~geo.king[rk] & ~attacked & ~SquareBit(r);
          if (moves || Has(attacked, k)) won |= SquareBit(k);
        }
      }
      krk_lone_king_to_move[r][rk] = won;
    }
  krk_ready = true;
}

// Word of a stored placement (rk must have a slot).
static inline u32 KrkxWord(const KrkxSolver& s, Square r, Square rk, int xi) {
  return u32((r * s.slots + s.slot_of[rk]) * s.count + xi);
}

// Word of any placement after turning it into the stored part; *turn gets the symmetry.
static inline u32 KrkxTurnedWord(const KrkxSolver& s, Square r, Square rk, Square x, int* turn) {
  int g = s.slot_of[rk] >= 0 ? 0 : TriangleTurn(rk);
  *turn = g;
  return KrkxWord(s, TurnSquare(g, r), TurnSquare(g, rk), s.index[TurnSquare(g, x)]);
}

static inline u64 KrkxValue(const KrkxSolver& s, const std::vector<u64>& layer, Square r, Square rk, Square x) {
  int g;
  u32 w = KrkxTurnedWord(s, r, rk, x, &g);
  return g ? UnturnSet(g, layer[w]) : layer[w];
}

static inline void QueueRook(KrkxSolver& s, u32 w) {
  if (!s.queued_rook[w]) s.queued_rook[w] = 1, s.queue_rook.push_back(w);
}
static inline void QueueMan(KrkxSolver& s, u32 w) {
  if (!s.queued_man[w]) s.queued_man[w] = 1, s.queue_man.push_back(w);
}

static inline u64 ManAttacks(KrkxMan man, Square x, u64 occupied) {
  switch (man) {
    case KRKX_PAWN: return geo.white_pawn[x];
    case KRKX_KNIGHT: return geo.knight[x];
    default: return QueenAttacks(x, occupied);
  }
}

// Rook side to move: won when some legal move leads to a won position.
static u64 ComputeRookToMove(const KrkxSolver& s, Square r, Square rk, int xi) {
  Square x = s.squares[xi];
  if (r == rk || r == x || rk == x) return 0;
  u64 valid = ~(SquareBit(r) | SquareBit(rk) | SquareBit(x) | geo.king[rk]);

  // The man's hold on the rook side's king. A queen's line to the king may be closed by
  // the other king (bit level) or by the rook.
  bool checked = false;
  bool queenLine = false;
  u64 line = 0;
  if (s.man == KRKX_QUEEN) {
    queenLine = Has(geo.rook_rays[x] | geo.bishop_rays[x], rk);
    line = geo.between[x][rk];
  } else {
    checked = Has(ManAttacks(s.man, x, 0), rk);
  }

  u64 won = 0;
  for (u64 to = RookAttacks(r, SquareBit(rk) | SquareBit(x)) & ~SquareBit(rk); to; to &= to - 1) {
    Square t = LowestSquare(to);
    u64 pathFree = ~(geo.between[r][t] | SquareBit(t));
    if (t == x) {
      won |= krk_lone_king_to_move[t][rk] & pathFree;
      continue;
    }
    if (checked) continue;
    u64 legal = pathFree;
    if (queenLine && !Has(line, t)) legal &= line;  // the king stays exposed unless shielded
    won |= s.man_to_move[KrkxWord(s, t, rk, xi)] & legal;
  }

  for (u64 to = geo.king[rk] & ~SquareBit(r); to; to &= to - 1) {
    Square k = LowestSquare(to);
    u64 legal = ~(geo.king[k] | SquareBit(k));
    if (k == x) {
      won |= krk_lone_king_to_move[r][k] & legal & ~geo.king[x];
      continue;
    }
    if (s.man == KRKX_QUEEN) {
      if (Has(geo.rook_rays[x] | geo.bishop_rays[x], k) && !Has(geo.between[x][k], r)) legal &= geo.between[x][k];
    } else if (Has(ManAttacks(s.man, x, 0), k)) {
      continue;
    }
    won |= KrkxValue(s, s.man_to_move, r, k, x) & legal;
  }
  return won & valid;
}

// The man's side to move: won (for the rook side) when it has a legal move and every
// legal move leads to a won position, or when it is mated.
static u64 ComputeManToMove(const KrkxSolver& s, Square r, Square rk, int xi) {
  Square x = s.squares[xi];
  if (r == rk || r == x || rk == x) return 0;
  u64 valid = ~(SquareBit(r) | SquareBit(rk) | SquareBit(x) | geo.king[rk]);

  // King moves; the rook's lines run on through the square the king leaves.
  u64 attacked = RookAttacks(r, SquareBit(rk) | SquareBit(x));
  u64 targets = ~(geo.king[rk] | SquareBit(rk) | SquareBit(x) | attacked);
  u64 after = s.rook_to_move[KrkxWord(s, r, rk, xi)] & ~SquareBit(r);  // taking the rook is not won
  u64 hasMove = KingSpread(targets);
  u64 allWon = ~KingSpread(targets & ~after);

  if (s.man == KRKX_PAWN) {
    if (Has(geo.white_pawn[x], r)) {
      hasMove = ALL_SQUARES, allWon = 0;  // the pawn takes the rook
    } else {
      Square t = x + 8;
      if (t != r && t != rk) {
        u64 legal = ~SquareBit(t) & ~RookAttacks(r, SquareBit(rk) | SquareBit(t));
        u64 result;
        if (RankOf(t) == 7) {  // the pawn side promotes to whichever piece is better
          result = KrkxValue(*s.after_queen, s.after_queen->rook_to_move, r, rk, t);
          if (s.after_knight) result &= KrkxValue(*s.after_knight, s.after_knight->rook_to_move, r, rk, t);
        } else {
          result = s.rook_to_move[KrkxWord(s, r, rk, s.index[t])];
        }
        hasMove |= legal;
        allWon &= result | ~legal;
      }
    }
  } else {
    u64 moves = s.man == KRKX_KNIGHT ? geo.knight[x] : QueenAttacks(x, SquareBit(r) | SquareBit(rk));
    for (u64 to = moves & ~SquareBit(rk); to; to &= to - 1) {
      Square t = LowestSquare(to);
      u64 pathFree = ~(geo.between[x][t] | SquareBit(t));
      if (t == r) {  // taking the rook is never won
        hasMove |= pathFree;
        allWon &= ~pathFree;
        continue;
      }
      u64 legal = pathFree & ~RookAttacks(r, SquareBit(rk) | SquareBit(t));
      hasMove |= legal;
      allWon &= s.rook_to_move[KrkxWord(s, r, rk, s.index[t])] | ~legal;
    }
  }
  return ((hasMove & allWon) | (~hasMove & attacked)) & valid;
}

static void SolveKrkx(KrkxSolver& s) {
  size_t words = size_t(64) * s.slots * s.count;
  s.rook_to_move.assign(words, 0);
  s.man_to_move.assign(words, 0);
  s.queued_rook.assign(words, 1);
  s.queued_man.assign(words, 1);
  s.queue_rook.clear();
  s.queue_man.clear();
  for (u32 w = 0; w < words; w++) s.queue_man.push_back(w);
  for (u32 w = 0; w < words; w++) s.queue_rook.push_back(w);

  Square slotSquare[64];
  for (Square sq = 0; sq < 64; sq++)
    if (s.slot_of[sq] >= 0) slotSquare[s.slot_of[sq]] = sq;

  std::vector<u32> work;
  while (!s.queue_man.empty() || !s.queue_rook.empty()) {
    work.swap(s.queue_man);
    s.queue_man.clear();
    for (u32 w : work) {
      s.queued_man[w] = 0;
      int xi = int(w % s.count);
      Square rk = slotSquare[w / s.count % s.slots], r = Square(w / s.count / s.slots);
      u64 v = ComputeManToMove(s, r, rk, xi);
      if (v == s.man_to_move[w]) continue;
      s.man_to_move[w] = v;
      // Rook side positions that reach this one: rook moves and king moves.
      for (u64 from = geo.rook_rays[r]; from; from &= from - 1) QueueRook(s, KrkxWord(s, LowestSquare(from), rk, xi));
      int g;
      for (u64 from = geo.king[rk]; from; from &= from - 1)
        QueueRook(s, KrkxTurnedWord(s, r, LowestSquare(from), s.squares[xi], &g));
    }
    work.clear();
    work.swap(s.queue_rook);
    s.queue_rook.clear();
    for (u32 w : work) {
      s.queued_rook[w] = 0;
      int xi = int(w % s.count);
      Square rk = slotSquare[w / s.count % s.slots], r = Square(w / s.count / s.slots);
      u64 v = ComputeRookToMove(s, r, rk, xi);
      if (v == s.rook_to_move[w]) continue;
      s.rook_to_move[w] = v;
      // The man's side positions that reach this one: king moves and the man's moves.
      QueueMan(s, w);
      Square x = s.squares[xi];
      u64 from = 0;
      switch (s.man) {
        case KRKX_PAWN: from = x >= 8 && s.index[x - 8] >= 0 ? SquareBit(x - 8) : 0; break;
        case KRKX_KNIGHT: from = geo.knight[x]; break;
        case KRKX_QUEEN: from = geo.rook_rays[x] | geo.bishop_rays[x]; break;
      }
      for (; from; from &= from - 1) QueueMan(s, KrkxWord(s, r, rk, s.index[LowestSquare(from)]));
    }
    work.clear();
  }
}

static void SetupSolver(KrkxSolver& s, KrkxMan man) {
  s.man = man;
  s.count = 0;
  s.slots = 0;
  for (Square sq = 0; sq < 64; sq++) {
    bool inSet = man != KRKX_PAWN || (FileOf(sq) >= 4 && RankOf(sq) >= 3 && RankOf(sq) <= 6);
    s.index[sq] = inSet ? s.count : -1;
    if (inSet) s.squares[s.count++] = sq;
    bool stored = man == KRKX_PAWN || TriangleTurn(sq) == 0;
    s.slot_of[sq] = stored ? s.slots++ : -1;
  }
}

void GenerateKrkpBitbase(u64* out, int knightPromotion) {
  InitBitbaseGeometry();
  InitKrk();
  KrkxSolver queen, knight, pawn;
  SetupSolver(queen, KRKX_QUEEN);
  SolveKrkx(queen);
  if (knightPromotion) {
    SetupSolver(knight, KRKX_KNIGHT);
    SolveKrkx(knight);
  }
  SetupSolver(pawn, KRKX_PAWN);
  pawn.after_queen = &queen;
  pawn.after_knight = knightPromotion ? &knight : nullptr;
  SolveKrkx(pawn);

  for (Square r = 0; r < 64; r++)
    for (Square rk = 0; rk < 64; rk++)
      for (int xi = 0; xi < pawn.count; xi++) {
        Square x = pawn.squares[xi];
        u64 legal = 0;
        if (r != rk && r != x && rk != x)
          legal = ~(SquareBit(r) | SquareBit(rk) | SquareBit(x) | geo.king[rk] |
                    RookAttacks(r, SquareBit(rk) | SquareBit(x)));
        out[r * 1024 + rk * 16 + krkp_pawn_index[x]] = ~pawn.rook_to_move[KrkxWord(pawn, r, rk, xi)] & legal;
      }
}

void InitBitbases() {
  static bool done = false;
  if (done) return;
  InitBitbaseGeometry();
  GenerateKpkBitbase(kpk_bitbase);
  GeneratePawnRunBitbase(pawn_run_bitbase);
  GenerateKrkpBitbase(krkp_table, 1);
  krkp_bitbase = krkp_table;
  done = true;
}

// ---------------------------------------------------------------------------------------
// Lookups.

static inline int PawnBit(const u8* table, int stm, Square pawn, Square k1, Square k2) {
  int i = stm + 2 * pawn + 128 * k1 + 8192 * k2;
  return (table[i >> 3] >> (i & 7)) & 1;
}

static int ProbePawnTable(const u8* table, int stm, Square pawn, Square k1, Square k2, int* exact) {
  int result = PawnBit(table, stm, pawn, k1, k2);
  if (exact && PawnBit(table, stm ^ 1, pawn, k1, k2) != result) *exact = 0;
  return result;
}

int ProbePawnBitbaseA(int stm, Square pawn, Square k1, Square k2, int* exact) {
  return ProbePawnTable(pawn_run_bitbase, stm, pawn, k1, k2, exact);
}

int ProbePawnBitbaseB(int stm, Square pawn, Square k1, Square k2, int* exact) {
  return ProbePawnTable(kpk_bitbase, stm, pawn, k1, k2, exact);
}

// Rule of the square for a WHITE pawn on ranks 2..7: can the king on k2 catch it?
// stm 0: the pawn side is to move; a pawn on rank 2 counts its double step.
static bool InsidePawnSquare(int stm, Square pawn, Square k2) {
  int rank = RankOf(pawn);
  if (rank < 1 || rank > 6) return false;
  int moves = rank == 1 ? 5 : 7 - rank;
  int df = FileOf(k2) - FileOf(pawn), dr = 7 - RankOf(k2);
  int distance = df < 0 ? -df : df;
  if (dr > distance) distance = dr;
  return distance <= moves + stm;
}

int ProbePawnBitbaseFileRule(int stm, Square pawn, Square k1, Square k2, int* exact) {
  if (FileOf(k1) != FileOf(pawn) || k1 < pawn) return ProbePawnBitbaseA(stm, pawn, k1, k2, exact);
  int result = !InsidePawnSquare(stm, pawn, k2);
  if (exact && !InsidePawnSquare(stm ^ 1, pawn, k2) != result) *exact = 0;
  return result;
}

int ProbeKrkpBitbase(Square rook, Square rookKing, Square pawn, Square pawnKing) {
  if (FileOf(pawn) < 4) rook ^= 7, rookKing ^= 7, pawn ^= 7, pawnKing ^= 7;
  return int((krkp_bitbase[rook * 1024 + rookKing * 16 + krkp_pawn_index[pawn]] >> pawnKing) & 1);
}

static const u64 RANK_1_MASK = 0xFFULL;

static inline u64 RankAttacks(Square sq, u64 occupied) {
  return RookAttacks(sq, occupied) & (RANK_1_MASK << (8 * RankOf(sq)));
}
static inline u64 FileAttacks(Square sq, u64 occupied) {
  return RookAttacks(sq, occupied) & (FILE_A_MASK << FileOf(sq));
}

// A WHITE pawn on p (moving up) against a BLACK rook on r; pawnKing and rookKing are
// the kings of the two sides.
static int EvaluateKrkpUpward(bool pawnSideToMove, u64 occupied, Square pawnKing, Square rookKing,
                              Square p, Square r) {
  int rank = RankOf(p);
  if (!pawnSideToMove) return rank < 3 ? 2 : ProbeKrkpBitbase(r, rookKing, p, pawnKing);
  if (rank < 1 || rank > 6) return 2;

  if (Has(geo.king[pawnKing], r) && !Has(geo.king[rookKing], r)) return 1;
  if (Has(geo.white_pawn[p], r)) return 1;

  u64 rookRank = RankAttacks(r, occupied);
  u64 rookFile = FileAttacks(r, occupied);
  bool pinnedOnRank = Has(rookRank, p) && Has(RankAttacks(p, occupied), pawnKing);
  Square ahead = p + 8;

  if (rank == 2 || rank == 1) {
    Square to = rank == 2 ? ahead : ahead + 8;
    if (Has(occupied, ahead) || Has(occupied, to)) return 2;
    if (pinnedOnRank) return 2;
    return ProbeKrkpBitbase(r, rookKing, to, pawnKing) ? 1 : 2;
  }

  if (rank == 6) {
    if (!Has(rookFile, pawnKing) && !Has(occupied, ahead) && Has(rookRank, pawnKing) && Has(rookRank, ahead) &&
        Has(RankAttacks(ahead, occupied), pawnKing) && Has(geo.king[ahead], pawnKing) &&
        !Has(geo.king[ahead], rookKing))
      return 1;
  } else if (!Has(occupied, ahead) && !pinnedOnRank && !Has(rookFile, pawnKing)) {
    if (!Has(rookRank, pawnKing)) {
      if (ProbeKrkpBitbase(r, rookKing, ahead, pawnKing)) return 1;
    } else if (Has(rookRank, ahead) && Has(geo.between[r][pawnKing], ahead)) {
      if (ProbeKrkpBitbase(r, rookKing, ahead, pawnKing)) return 1;
    }
  }

  // King moves, with the rook's lines taken over the current board.
  u64 rookLines = RookAttacks(r, occupied);
  u64 candidates = geo.king[pawnKing] & ~rookLines & ~geo.king[rookKing] & ~SquareBit(p);
  if (!candidates) return 0;
  for (; candidates; candidates &= candidates - 1)
    if (ProbeKrkpBitbase(r, rookKing, p, LowestSquare(candidates))) return 1;
  return 0;
}

int EvaluateKrkpWhitePawnOn(int sideToMove, u64 occupied, Square whiteKing, Square blackKing, Square pawn,
                            Square rook) {
  InitBitbaseGeometry();
  return EvaluateKrkpUpward(sideToMove == WHITE, occupied, whiteKing, blackKing, pawn, rook);
}

int EvaluateKrkpBlackPawnOn(int sideToMove, u64 occupied, Square whiteKing, Square blackKing, Square pawn,
                            Square rook) {
  InitBitbaseGeometry();
  // Turn the board half round: the BLACK pawn then moves up like a WHITE one.
  u64 rotated = 0;
  for (u64 b = occupied; b; b &= b - 1) rotated |= SquareBit(63 - LowestSquare(b));
  return EvaluateKrkpUpward(sideToMove == BLACK, rotated, 63 - blackKing, 63 - whiteKing, 63 - pawn, 63 - rook);
}

int EvaluateKrkpWhitePawn(Square pawn, Square rook) {
  u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  return EvaluateKrkpWhitePawnOn(thread_board.SideToMove, occupied, thread_board.KingSq[WHITE],
                                 thread_board.KingSq[BLACK], pawn, rook);
}

int EvaluateKrkpBlackPawn(Square pawn, Square rook) {
  u64 occupied = thread_board.ColourPieces[WHITE] | thread_board.ColourPieces[BLACK];
  return EvaluateKrkpBlackPawnOn(thread_board.SideToMove, occupied, thread_board.KingSq[WHITE],
                                 thread_board.KingSq[BLACK], pawn, rook);
}
