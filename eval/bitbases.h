// Bitbases for simple races: king and pawn against king, the pawn run against a king whose
// own king stands still, and king and rook against king and pawn. All three are generated
// by retrograde analysis in InitBitbases, which must run before the first evaluation.
#pragma once
#include "board/types.h"

// One bit per index i = stm + 2 * pawn + 128 * k1 + 8192 * k2, stored in byte i >> 3 at
// bit i & 7. pawn: square of a WHITE pawn; k1: its king; k2: the defending king;
// stm 0: the pawn side is to move. A set bit means the pawn side wins.
// kpk_bitbase: exact king and pawn against king.
// pawn_run_bitbase: the pawn side's king never moves and the pawn side may pass instead.
// Illegal placements read 0 in both.
extern u8 kpk_bitbase[65536];
extern u8 pawn_run_bitbase[65536];

// King and rook (BLACK) against king and pawn (WHITE pawn on e4..h7), the rook side to
// move. Word index rook * 1024 + rook side's king * 16 + krkp_pawn_index[pawn]; bit =
// the pawn side's king square. A set bit means the pawn side holds; 0 that the rook side
// wins or that the placement is illegal.
extern const u64* krkp_bitbase;
// e4 0, f4 1, g4 2, h4 3, e5 4 .. h7 15; 0 for every other square.
extern const i32 krkp_pawn_index[64];

// Builds all three bitbases (and the small tables the lookups use). Runs once; later
// calls return at once.
void InitBitbases();

// Generators into caller buffers (65536 bytes, 65536 words).
void GenerateKpkBitbase(u8* out);
void GeneratePawnRunBitbase(u8* out);
// knightPromotion 0: the pawn may only promote to a queen (for comparison).
void GenerateKrkpBitbase(u64* out, int knightPromotion);

// The pawn_run_bitbase bit of (stm, pawn, k1, k2); *exact = 0 when the other stm differs.
int ProbePawnBitbaseA(int stm, Square pawn, Square k1, Square k2, int* exact);
// The same on kpk_bitbase.
int ProbePawnBitbaseB(int stm, Square pawn, Square k1, Square k2, int* exact);
// With k1 on the pawn's file in front of the pawn: 1 when k2 is outside the rule of the
// square; otherwise ProbePawnBitbaseA. *exact = 0 when the two stm variants differ.
int ProbePawnBitbaseFileRule(int stm, Square pawn, Square k1, Square k2, int* exact);

// 1 when krkp_bitbase holds for (rook, rookKing, pawn, pawnKing); a pawn on files a..d
// is looked up with all four squares mirrored across the middle of the board.
int ProbeKrkpBitbase(Square rook, Square rookKing, Square pawn, Square pawnKing);

// Rook against one pawn in the given position: 1 the pawn side holds, 0 the rook side wins,
// 2 the tables cannot tell. occupied: every man on the board (other pawns block lines).
// WhitePawn: WHITE pawn against BLACK rook; BlackPawn: BLACK pawn against WHITE rook.
int EvaluateKrkpWhitePawnOn(int sideToMove, u64 occupied, Square whiteKing,
                            Square blackKing, Square pawn, Square rook);
int EvaluateKrkpBlackPawnOn(int sideToMove, u64 occupied, Square whiteKing,
                            Square blackKing, Square pawn, Square rook);
// The same on thread_board (side to move, all men, both kings).
int EvaluateKrkpWhitePawn(Square pawn, Square rook);
int EvaluateKrkpBlackPawn(Square pawn, Square rook);
