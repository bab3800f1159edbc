// Test data of the tablebase tests, made from Debian's Gaviota 3-man tables:
// plain and compressed Nalimov files of kpk, knk, kbk, krk and kqk written with
// the engine's own index functions and Gaviota's distances to mate.
#pragma once
#include <string>
#include <vector>

// One man for Gaviota: colour 0 white, 1 black; type one of the engine's piece
// types (KING, PAWN, ...); square a1 = 0 .. h8 = 63.
struct GaviotaMan {
  int colour;
  int type;
  int square;
};

// Gaviota's verdict for the side to move: result 1 when it mates in plies
// plies, -1 when it is mated in plies plies (0: mated now), 0 a draw.
struct GaviotaDtm {
  int result;
  int plies;
};
bool GaviotaProbe(int sideToMove, const std::vector<GaviotaMan>& men, GaviotaDtm* dtm);

// The Nalimov byte of a distance to mate from the side to move's view.
int NalimovByte(GaviotaDtm dtm);

// True when the placement cannot occur with that side to move: two men on one
// square, a pawn on rank 1 or 8, touching kings, or the king of the side not
// to move attacked.
bool IllegalPlacement(int sideToMove, const std::vector<GaviotaMan>& men);

// Builds the byte table of registry id (1 to 5) and side 0/1; false with a
// message when an index is out of range or two positions of one index differ.
bool BuildGaviotaTable(int id, int side, std::vector<unsigned char>* table, std::string* error);

// Directory holding "plain" (.nbw/.nbb files) and "emd" (.nbw.emd/.nbb.emd
// files) of the five 3-man tables; made once per build tree, under a lock.
std::string TablebaseTestDataDir();

// FEN of a placement with the side to move; no castling, no en passant.
std::string PlacementFen(int sideToMove, const std::vector<GaviotaMan>& men);
