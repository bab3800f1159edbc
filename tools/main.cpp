// The program: the engine with the development tools plugged into its console.
#include "engine/startup.h"
#include "tools/tool_commands.h"

int main() {
  InstallToolCommands();
  StartUp();
  RunInputLoop();
}
