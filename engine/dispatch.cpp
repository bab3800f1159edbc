#include "engine/dispatch.h"

#include "engine/input.h"
#include "engine/startup.h"

// The first entries of the keyword table; every other line is ignored.
void ExecuteCommand() {
  if (MatchToken("q", command_line)) FreeAllAndExit(0);
}
