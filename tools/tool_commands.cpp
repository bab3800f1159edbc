/*
 * Connects the console tool commands to the PGN evaluation, EPD evaluation, self-test and tuning
 * routines by filling the engine's tool command table.
 */
#include "tools/tool_commands.h"

#include "engine/tool_commands.h"
#include "tools/epd.h"
#include "tools/pgn.h"
#include "tools/tune.h"

static void PgnEvalCommand() { EvaluatePgnFile(PGNEVAL_FILE); }

// The hit count that ComputeTuningScore returns is discarded.
static void SelfTestCommand() { ComputeTuningScore(TUNING_FILE); }

void InstallToolCommands() {
  tool_commands.PgnEval = PgnEvalCommand;
  tool_commands.EpdEval = EvaluateEpdFile;
  tool_commands.SelfTest = SelfTestCommand;
  tool_commands.Tune = TuneCommand;
}
