// The UCI commands of the dispatcher. They work on command_line and its tokens
// (tokenCount tokens, token 0 the keyword).
#pragma once
#include "board/types.h"

void UciIdentify();                   // "uci"
void UciNewGame();                    // "ucinewgame"
void UciIsReady();                    // "isready"
void UciSetOption(i32 tokenCount);    // "setoption"
void UciPosition(i32 tokenCount);     // "position"
void UciGo(i32 tokenCount);           // "go" (also the xboard go)
void UciPonderHit();                  // "ponderhit" while no search runs
// "stop" while no search runs: prints the best move of a UCI search that has
// ended without printing it (a ponder or infinite search that ran out of
// work), which is otherwise printed by "ponderhit".
void UciIdleStop();

// The engine's turn for the side to move, for every command that makes the
// engine move: refuses when the game history is full, and under UCI makes
// sure that exactly one "bestmove" line answers the "go" (now, or pending for
// "stop"/"ponderhit" when the search must not answer on its own).
void StartEngineTurn();

// Plays a move of the interface when the game history has room for it;
// false (nothing played) otherwise.
bool PlayMoveIfRoom(u32 move);

// Sets the position from FEN text; a refused text is reported ("Illegal
// position: ...", under UCI on an "info string" line) and changes nothing.
bool SetPositionReported(const char* fen);

// Reports a refused position ("Illegal position: reason") and marks that the
// engine has no position to play from (position_refused).
void ReportPositionRefusal(const char* reason);

// Whether text holds nothing but blanks.
bool IsBlankText(const char* text);
