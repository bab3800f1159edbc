/*
 * Builds the tablebase test data from the Gaviota 3-man tables. GaviotaReady opens the gtb library
 * once per process. BuildGaviotaTable walks every placement of two kings and one white piece,
 * drops illegal ones with IllegalPlacement, probes the rest with GaviotaProbe, and stores
 * NalimovByte of the result at the index the engine's own index function gives.
 * TablebaseTestDataDir runs this for ids 1 to 5 and both sides, under a file lock, and writes each
 * table as a plain and an EMD-encoded file; the work is skipped while the version stamp exists.
 */
#include "tests/tb_gaviota.h"

#include <fcntl.h>
#include <gtb-probe.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/types.h"
#include "tablebases/index.h"
#include "tablebases/registry.h"
#include "tests/tb_encoder.h"
#include "tests/test_util.h"

namespace {

// Bumped whenever the generated files change, so that a build tree makes them anew.
const char kDataVersion[] = "tbdata-2";

// The library keeps the path list until it is closed.
const char** gaviota_paths = nullptr;

// Registered with atexit; tbpaths_done's return value replaces the stored list pointer.
void CloseGaviota() {
  tbcache_done();
  tb_done();
  gaviota_paths = tbpaths_done(gaviota_paths);
}

// state is 0 before the first call, then 1 or -1 for good, so the library is initialised at most
// once even when no table is available; only the lowest bit of tb_availability is tested.
bool GaviotaReady() {
  static int state = 0;
  if (state == 0) {
    gaviota_paths = tbpaths_init();
    gaviota_paths = tbpaths_add(gaviota_paths, VORN_GAVIOTA_DIR);
    std::atexit(CloseGaviota);
    tb_init(0, tb_CP4, gaviota_paths);
    tbcache_init(4 << 20, 0);
    state = (tb_availability() & 1) ? 1 : -1;
  }
  return state == 1;
}

// Any type not listed, KING included, maps to tb_KING.
unsigned char GaviotaPiece(int type) {
  switch (type) {
    case PAWN: return tb_PAWN;
    case KNIGHT: return tb_KNIGHT;
    case BISHOP: return tb_BISHOP;
    case ROOK: return tb_ROOK;
    case QUEEN: return tb_QUEEN;
    default: return tb_KING;
  }
}

// Chebyshev distance of at most 1, e.g. a1 (0) and b2 (9) give df 1 and dr 1, so they touch.
bool Touching(int a, int b) {
  const int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
  return df <= 1 && dr <= 1;
}

// Whether a man of type and colour on from attacks target, other men blocking lines.
bool Attacks(const GaviotaMan& m, int target, const std::vector<GaviotaMan>& men) {
  const int ff = m.square & 7, fr = m.square >> 3, tf = target & 7, tr = target >> 3;
  const int df = tf - ff, dr = tr - fr;
  switch (m.type) {
    case KING: return m.square != target && Touching(m.square, target);
    // White (colour 0) pawns attack one rank up, black one rank down.
    case PAWN: return std::abs(df) == 1 && dr == (m.colour == 0 ? 1 : -1);
    case KNIGHT: return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    default: break;
  }
  // straight needs exactly one of df and dr to be zero; diagonal needs equal nonzero magnitudes.
  const bool straight = (df == 0) != (dr == 0);
  const bool diagonal = df != 0 && std::abs(df) == std::abs(dr);
  if (!((straight && (m.type == ROOK || m.type == QUEEN)) || (diagonal && (m.type == BISHOP || m.type == QUEEN))))
    return false;
  // Unit steps toward the target; the loop visits only the squares strictly between, e.g. a1 to d4
  // checks b2 and c3.
  const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  for (int f = ff + sf, r = fr + sr; f != tf || r != tr; f += sf, r += sr)
    for (const GaviotaMan& o : men)
      if (o.square == r * 8 + f) return false;
  return true;
}

// Each type's first slot in a TbSquareList, king in slot 15, matching the oracle's layout.
int TypeSlot(int type) {
  switch (type) {
    case PAWN: return 0;
    case KNIGHT: return 3;
    case BISHOP: return 6;
    case ROOK: return 9;
    case QUEEN: return 12;
    default: return 15;
  }
}

}  // namespace

bool GaviotaProbe(int sideToMove, const std::vector<GaviotaMan>& men, GaviotaDtm* dtm) {
  if (!GaviotaReady()) return false;
  // Room for 16 men per side plus the terminator written below.
  unsigned ws[17], bs[17];
  unsigned char wp[17], bp[17];
  int nw = 0, nb = 0;
  for (const GaviotaMan& m : men) {
    if (m.colour == 0) {
      ws[nw] = unsigned(m.square);
      wp[nw++] = GaviotaPiece(m.type);
    } else {
      bs[nb] = unsigned(m.square);
      bp[nb++] = GaviotaPiece(m.type);
    }
  }
  ws[nw] = bs[nb] = tb_NOSQUARE;
  wp[nw] = bp[nb] = tb_NOPIECE;
  unsigned info = 0, p = 0;
  if (!tb_probe_hard(unsigned(sideToMove), tb_NOSQUARE, tb_NOCASTLE, ws, bs, wp, bp, &info, &p)) return false;
  if (info == tb_DRAW) {
    *dtm = GaviotaDtm{0, 0};
    return true;
  }
  if (info != tb_WMATE && info != tb_BMATE) return false;
  // E.g. tb_WMATE with white (0) to move means the mover wins; tb_BMATE with white to move means
  // it loses.
  const bool moverWins = (info == tb_WMATE) == (sideToMove == 0);
  *dtm = GaviotaDtm{moverWins ? 1 : -1, int(p)};
  return true;
}

// A win in 1 ply gives 126 and in 3 plies 125; a loss with 0 plies (mated now) gives -126 and with
// 2 plies -125.
int NalimovByte(GaviotaDtm dtm) {
  if (dtm.result == 0) return 0;
  if (dtm.result > 0) return 127 - (dtm.plies + 1) / 2;
  return dtm.plies / 2 - 126;
}

bool IllegalPlacement(int sideToMove, const std::vector<GaviotaMan>& men) {
  int kings[2] = {-1, -1};
  for (size_t i = 0; i < men.size(); i++) {
    if (men[i].type == KING) kings[men[i].colour] = men[i].square;
    // Squares below 8 or above 55 are ranks 1 and 8.
    if (men[i].type == PAWN && (men[i].square < 8 || men[i].square > 55)) return true;
    for (size_t j = 0; j < i; j++)
      if (men[i].square == men[j].square) return true;
  }
  if (Touching(kings[0], kings[1])) return true;
  // The side to move must not already be giving check to the waiting king.
  const int waiting = 1 - sideToMove;
  for (const GaviotaMan& m : men)
    if (m.colour == sideToMove && Attacks(m, kings[waiting], men)) return true;
  return false;
}

bool BuildGaviotaTable(int id, int side, std::vector<unsigned char>* table, std::string* error) {
  // Must run before IndexFn is read from the registry.
  RegisterIndexFunctions();
  const TablebaseRecord& record = tb_registry[id];
  const IndexFn index = record.IndexFn[side];
  if (index == nullptr) {
    *error = "no index function";
    return false;
  }
  static const int kPieceOfId[6] = {0, PAWN, KNIGHT, BISHOP, ROOK, QUEEN};
  const int piece = kPieceOfId[id];
  // Every index starts at 127, the byte that reads as no value, so indices no legal placement
  // reaches stay empty.
  table->assign(record.Size[side], 127);
  std::vector<bool> seen(record.Size[side], false);
  for (int wk = 0; wk < 64; wk++)
    for (int bk = 0; bk < 64; bk++)
      for (int ps = 0; ps < 64; ps++) {
        const std::vector<GaviotaMan> men = {{0, KING, wk}, {1, KING, bk}, {0, piece, ps}};
        if (IllegalPlacement(side, men)) continue;
        GaviotaDtm dtm{};
        if (!GaviotaProbe(side, men, &dtm)) {
          *error = "Gaviota has no value for " + PlacementFen(side, men);
          return false;
        }
        TbSquareList first{}, second{};
        first.Sq[15] = u32(wk);
        first.Sq[TypeSlot(piece)] = u32(ps);
        second.Sq[15] = u32(bk);
        // No en passant and no flip: only white has a piece here.
        const u64 i = index(&first, &second, NO_EP_SQUARE, 0);
        if (i >= record.Size[side]) {
          *error = "index " + std::to_string(i) + " beyond the table for " + PlacementFen(side, men);
          return false;
        }
        const unsigned char e = (unsigned char)NalimovByte(dtm);
        // Placements that share an index, such as symmetric images, must give the same byte.
        if (seen[i] && (*table)[i] != e) {
          *error = "index " + std::to_string(i) + " holds two values, one of them " + PlacementFen(side, men);
          return false;
        }
        seen[i] = true;
        (*table)[i] = e;
      }
  return true;
}

std::string PlacementFen(int sideToMove, const std::vector<GaviotaMan>& men) {
  std::string board(64, '.');
  for (const GaviotaMan& m : men) {
    const char letter = PIECE_LETTERS[m.type];
    board[m.square] = char(m.colour == 0 ? letter : letter - 'A' + 'a');
  }
  return BoardToFen(board, sideToMove);
}

std::string TablebaseTestDataDir() {
  static std::string ready;
  if (!ready.empty()) return ready;
  const std::string dir = VORN_TBDATA_DIR;
  mkdir(dir.c_str(), 0755);
  // The exclusive lock keeps concurrent test processes from building the files at the same time.
  const int lock = open((dir + "/.lock").c_str(), O_CREAT | O_RDWR, 0644);
  if (lock < 0 || flock(lock, LOCK_EX) != 0) return "";
  const std::string stamp = dir + "/" + kDataVersion;
  struct stat st {};
  // The stamp is written only after every file succeeds, so an interrupted build is redone next
  // time.
  if (stat(stamp.c_str(), &st) != 0) {
    mkdir((dir + "/plain").c_str(), 0755);
    mkdir((dir + "/emd").c_str(), 0755);
    bool ok = true;
    for (int id = 1; id <= 5 && ok; id++)
      for (int side = 0; side < 2 && ok; side++) {
        std::vector<unsigned char> table;
        std::string error;
        ok = BuildGaviotaTable(id, side, &table, &error);
        if (!ok) {
          std::fprintf(stderr, "test data: %s %d: %s\n", tb_registry[id].Name, side, error.c_str());
          break;
        }
        const std::string name = std::string(tb_registry[id].Name) + (side == 0 ? ".nbw" : ".nbb");
        ok = WriteBinaryFile(dir + "/plain/" + name, table) && WriteBinaryFile(dir + "/emd/" + name + ".emd", EncodeEmd(table));
      }
    if (ok) {
      std::FILE* f = std::fopen(stamp.c_str(), "w");
      ok = f != nullptr && std::fclose(f) == 0;
    }
    if (!ok) {
      flock(lock, LOCK_UN);
      close(lock);
      return "";
    }
  }
  flock(lock, LOCK_UN);
  close(lock);
  ready = dir;
  return ready;
}
