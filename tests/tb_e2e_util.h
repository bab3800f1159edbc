// A search through the engine's protocol for the tablebase end-to-end tests:
// "position fen", "go depth", then what the output up to "bestmove" reports.
#pragma once
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e_harness.h"

// The score of the last info line with a score, as "mate N" or "cp N", the
// last tbhits count and the best move; tbhits -1 and the rest empty when no
// "bestmove" line came.
struct TbSearchResult {
  std::string score;
  long tbhits = -1;
  std::string bestmove;
};

inline TbSearchResult TbSearch(E2eEngine& e, const std::string& fen, int depth = 2) {
  TbSearchResult r;
  e.Send("position fen " + fen);
  e.Send("go depth " + std::to_string(depth));
  std::vector<std::string> lines;
  if (!e.ReadUntil("bestmove", &lines)) return r;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
      if (word == "score") {
        std::string kind, value;
        in >> kind >> value;
        r.score = kind + " " + value;
      } else if (word == "tbhits") {
        in >> r.tbhits;
      } else if (word == "bestmove") {
        in >> r.bestmove;
      }
    }
  }
  return r;
}
