// Input that arrives while a search runs: the search hands waiting lines here
// every poll_interval nodes; a line that must end the search sets stop_search.
#pragma once

// Handles the complete lines waiting in the input; never waits for input.
void CheckInput();
