#include "engine/check_input.h"

// Stand-in until the handling of lines during a search exists: waiting input
// is left in place for the command loop after the search.
void CheckInput() {}
