/*
 * Defines the global table of tool commands; as a static object its entries start as null
 * pointers.
 */
#include "engine/tool_commands.h"

ToolCommands tool_commands;
