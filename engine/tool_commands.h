// The console commands of the development tools, which sit above the engine:
// main fills these entries at start-up (tools/tool_commands.h); a command whose
// entry is empty does nothing.
#pragma once

struct ToolCommands {
  void (*PgnEval)();                   // "pgneval": evaluation statistics of the fixed game file
  void (*EpdEval)(const char* path);   // "epdevl <file>": static evaluations of an EPD file
  void (*SelfTest)();                  // "selftest": the tuning score of the fixed game file
  void (*Tune)();                      // "tunenew"
};

extern ToolCommands tool_commands;
