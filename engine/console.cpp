/*
 * Prints engine state and runs small tools for the console: two help pages with a pause between
 * them, a breakdown of the static evaluation, book moves, tablebase status, castling flags, perft
 * and the ranked root move list. The evaluation print first calls Evaluate on thread_board, then
 * reads thread_eval_info and its pawn entry, so the values it shows belong to the current position
 * only after that call. Perft and the move list share the global move_count: the move list
 * restores the caller's value afterwards, while perft always leaves it at zero before running.
 */
#include "engine/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/movelist.h"
#include "board/perft.h"
#include "book/book.h"
#include "engine/numbers.h"
#include "engine/input.h"
#include "engine/newgame.h"
#include "engine/settings.h"
#include "eval/eval_info.h"
#include "eval/evaluate.h"
#include "eval/shelter.h"
#include "eval/weights.h"
#include "search/root.h"
#include "tablebases/tablebases.h"

// Size of the line read at the help pause; longer lines are cut.
static constexpr i32 HELP_PAUSE_LINE_SIZE = 512;
// The evaluation print reads the danger table this many entries further on
// than the evaluation does.
static constexpr i32 DANGER_PRINT_OFFSET = 8;
// Number of danger_table entries that DangerEntry may read; every index it forms is clamped into
// 0..127.
static constexpr i32 DANGER_TABLE_SIZE = 128;

static void PrintLines(const char* const* lines, i32 count) {
  for (i32 i = 0; i < count; i++) std::printf("%s\n", lines[i]);
}

// Prints the first page, then blocks in ReadInputLine until a whole line arrives or input ends,
// then prints the second page. If input ends, ReadInputLine returns -1 and leaves the line empty,
// and the second page is still printed.
void HelpCommand() {
  static const char* const first[] = {
      "analyze ................... Enters analyze mode",
      "black ..................... Sets black to move and engine side to white",
      "brd ....................... Prints a board",
      "bkm ....................... Prints book moves for current position",
      "easy ...................... Toggles pondering off",
      "edit ...................... Edit board position",
      "egtbstat .................. Displays current EGTB status",
      "epdevl <f> ................ Produces static evaluations for EPD-file <f>",
      "evl ....................... Shows static evaluation for current position",
      "force ..................... Toggles autoplay off",
      "go ........................ Starts search",
      "hard ...................... Toggles pondering on",
      "help ...................... Displays this help",
      "level <m> <t> <i> ......... Sets ICS time controls",
      "loadfen <e> ............... Sets FEN-position <e>",
      "moves ..................... Displays all legal moves with ranking priorities",
      "mvd ....................... Shows position flags",
      "new ....................... Starts a new game",
      "nopost .................... Toggles silent mode on",
  };
  static const char* const second[] = {
      "perft <d> ................. Tests the move generator/make_move with depth <d>",
      "post ...................... Toggles silent mode off",
      "q[uit] .................... Exits Vornalith",
      "remove .................... Un-makes last moves of each side",
      "sd <d> .................... Sets max search depth to <d>",
      "st <t> .................... Sets max search time to <t>",
      "uci ....................... UCI mode",
      "undo ...................... Un-makes last move of one side",
      "white ..................... Sets white to move and engine side to black\n",
  };
  std::printf("Vornalith commands:\n");
  for (i32 i = 0; i < 78; i++) std::putchar('-');
  std::printf("\n\n");
  PrintLines(first, i32(sizeof first / sizeof first[0]));
  std::printf("\nPress <enter> to continue....");
  std::fflush(stdout);
  // The line typed at the pause has no other effect; a longer one is cut.
  static char whole[INPUT_BUFFER_SIZE];
  char pause[HELP_PAUSE_LINE_SIZE];
  ReadInputLine(1, whole);
  // Keeps at most 511 characters plus the terminator, so a 600-character line keeps its first 511.
  const size_t kept = std::min(std::strlen(whole), sizeof pause - 1);
  std::memcpy(pause, whole, kept);
  pause[kept] = 0;
  std::printf("\n");
  PrintLines(second, i32(sizeof second / sizeof second[0]));
  std::fflush(stdout);
}

// ENDING(side) from the position: the enemy of side has few non-pawn units.
static i32 EndingOf(i32 side) {
  // Returns 1 when the enemy has at most ending_units, or has no queen and at most
  // ending_units_without_queen. If these were 10 and 14, an enemy with 12 units and a queen gives
  // 0, and 12 units without a queen gives 1.
  const i32 enemy = ChangeSide(side);
  const i32 units = thread_board.PieceMaterial[enemy];
  const bool queen = thread_board.PieceBB[QUEEN][enemy] != 0;
  return !(units > eval_weights.ending_units && (queen || units > eval_weights.ending_units_without_queen));
}

// Shifts danger by 8 before the lookup and clamps the result, so danger 5 reads entry 13, danger
// -20 reads entry 0 and danger 130 reads entry 127.
static i32 DangerEntry(i32 danger) {
  i32 index = danger + DANGER_PRINT_OFFSET;
  if (index < 0) index = 0;
  if (index >= DANGER_TABLE_SIZE) index = DANGER_TABLE_SIZE - 1;
  return eval_weights.danger_table[index];
}

// Index into shelter_mult_table and shelter_table, formed by ClampIndex with a bound one past
// SHELTER_PENALTY_MAX.
static i32 ShelterIndex(i32 penalty) { return ClampIndex(penalty, SHELTER_PENALTY_MAX + 1); }

// King-attack value of the print: the danger of `attacker`'s attack on the
// king of `defender`, weighted by that king's shelter.
static i32 PrintedAttack(i32 attacker, i32 defender) {
  const EvalInfo& e = thread_eval_info;
  // Divides the product by 16 through the shift, for example entry 40 with multiplier 24 gives 960
  // >> 4 = 60.
  return (DangerEntry(e.danger[attacker]) * eval_weights.shelter_mult_table[ShelterIndex(e.shelter_penalty[defender])]) >> 4;
}

void EvaluationPrintCommand() {
  // Evaluate runs with root_side equal to the side to move, as it would at the root of a search.
  root_side = thread_board.SideToMove;
  // Evaluate gets the widest bounds, -INFINITE_SCORE in score and INFINITE_SCORE as the second
  // argument, and the Heuristic line prints whatever it leaves in score.
  i32 score = -INFINITE_SCORE;
  Evaluate(&score, INFINITE_SCORE);
  const EvalInfo& e = thread_eval_info;
  const PawnHashEntry& p = e.pawn_entry;
  const i32 s = thread_board.SideToMove, o = ChangeSide(s);
  std::printf("Heuristic = %d\n", score);
  std::printf("PassedVector[BLACK] = ");
  PrintByteBits(p.PassedVector[BLACK]);
  std::printf(" PassedVector[WHITE] = ");
  PrintByteBits(p.PassedVector[WHITE]);
  std::printf("\n");
  std::printf("current_phase = %d, black_phase = %d, white_phase = %d\n", e.current_phase, e.black_phase,
              e.white_phase);
  std::printf("Material[WHITE] = %d thread_board.Material[BLACK] = %d EvaluateMaterial() = %d\n",
              thread_board.Material[WHITE], thread_board.Material[BLACK], e.material_score);
  std::printf("ENDING(WHITE) = %d ENDING(BLACK) = %d\n", EndingOf(WHITE), EndingOf(BLACK));
  std::printf("black_defects_k = %d black_defects_q = %d white_defects_k = %d white_defects_q = %d\n",
              p.black_defects_k, p.black_defects_q, p.white_defects_k, p.white_defects_q);
  std::printf("thread_eval_info.shelter_penalty[BLACK] = %d thread_eval_info.shelter_penalty[WHITE] = %d\n",
              e.shelter_penalty[BLACK], e.shelter_penalty[WHITE]);
  std::printf("thread_eval_info.danger[BLACK] = %d thread_eval_info.danger[WHITE] = %d\n", e.danger[BLACK],
              e.danger[WHITE]);
  // The attack of the side to move on the opponent's king, kept because the Dng line reuses it.
  const i32 attackOnOther = PrintedAttack(s, o);
  std::printf("Attacks[ChangeSide(thread_board.SideToMove)] = %d\n", attackOnOther);
  std::printf("Attacks[thread_board.SideToMove] = %d\n", PrintedAttack(o, s));
  std::printf("Shelter[BLACK] = %d Shelter[WHITE] = %d\n", shelter_table[ShelterIndex(e.shelter_penalty[BLACK])],
              shelter_table[ShelterIndex(e.shelter_penalty[WHITE])]);
  // Dng adds the opponent's shelter value to that attack on the opponent's king.
  std::printf("Dng = %d\n", attackOnOther + shelter_table[ShelterIndex(e.shelter_penalty[o])]);
  std::fflush(stdout);
}

void BookMovesCommand() {
  const u64 key = thread_board.HashKey;
  // The first number is the low 32 bits of the key and the second is bits 16..47; each is printed
  // as a signed value.
  std::printf("Current nhash1 = %d, nhash2 = %d\n", i32(u32(key)), i32(u32(key >> 16)));
  if (book_loaded)
    ListBookMoves();
  else
    std::printf("No book loaded...\n");
  std::fflush(stdout);
}

void TablebaseStatusCommand() {
  std::printf("UseEGTB = %s", use_egtb ? "TRUE" : "FALSE");
  std::printf("\ntb_path = %s\n", tb_path);
  if (egtb_pieces != 0)
    std::printf("%d piece EGTB files found\n", egtb_pieces);
  else
    std::printf("No EGTB files found\n");
  // Rounds up to whole kilobytes, so 1025 bytes prints 2kb; a value of zero prints nothing.
  if (egtb_memory != 0) std::printf("%dkb of RAM used for TB indices and decompression tables\n", (egtb_memory + 1023) / 1024);
  std::fflush(stdout);
}

void CastlingFlagsCommand() {
  std::printf("castling flags = %d\n", thread_board.CastlingFlags);
  std::fflush(stdout);
}

void PerftConsoleCommand(i32 tokenCount) {
  // Reset even when the depth token is missing or empty and no perft runs.
  move_count = 0;
  if (tokenCount < 2 || tokens[1][0] == 0) return;
  PerftCommand(TokenInt(tokens[1], 0, MAX_PERFT_ARGUMENT));
}

void MovesCommand() {
  std::printf("-------------- Legal moves: ----------------\n\n");
  // PrepareRootMoves fills the list from index 0, and PrintMoveList prints entries 0 up to
  // move_count; the caller's count is then put back.
  const i32 savedCount = move_count;
  move_count = 0;
  i32 startDepth = 0;
  PrepareRootMoves(&startDepth);
  PrintMoveList(0, move_count);
  move_count = savedCount;
}
