// The command dispatcher: handles the line in command_line while no search
// runs. One keyword table, tested in a fixed order, serves the console, the
// xboard protocol and UCI; a line in coordinate notation is a move.
#pragma once

void ExecuteCommand();
