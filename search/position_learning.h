// Position learning after the engine's move, fed from the result histories.
#pragma once

// Runs after the engine's move has been played and the result histories
// shifted: hands the last searches to LearnFromResults (book/learning.h).
void LearnAfterSearch();
