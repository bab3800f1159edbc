// The command dispatcher: handles the line in command_line.
#pragma once

void ExecuteCommand();
