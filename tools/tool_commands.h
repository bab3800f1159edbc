// Plugs the development tools into the engine's console commands.
#pragma once

// Fills tool_commands (engine/tool_commands.h); main calls it before StartUp.
void InstallToolCommands();
