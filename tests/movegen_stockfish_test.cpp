// Stockfish as an independent move generator: over positions reached by
// seeded random play, our legal list and the perft(2) count below each move
// must equal what "go perft 2" reports.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

#include "board/legal.h"
#include "board/perft.h"
#include "movegen_util.h"

using namespace movegen_test;

namespace {

const char* const STOCKFISH_PATH = "/usr/games/stockfish";

// One Stockfish process talking over two pipes.
struct Stockfish {
  pid_t pid = -1;
  FILE* in = nullptr;   // we write commands here
  FILE* out = nullptr;  // we read replies here

  bool Start() {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return false;
    if (pipe(fromChild) != 0) return false;
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 2);
      close(toChild[0]), close(toChild[1]), close(fromChild[0]), close(fromChild[1]);
      execl(STOCKFISH_PATH, STOCKFISH_PATH, (char*)nullptr);
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
    return in && out;
  }

  void Send(const std::string& text) {
    fputs(text.c_str(), in);
    fflush(in);
  }

  bool ReadLine(std::string* line) {
    char buf[4096];
    if (!fgets(buf, sizeof buf, out)) return false;
    *line = buf;
    while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
    return true;
  }

  void Stop() {
    if (in) {
      Send("quit\n");
      fclose(in);
    }
    if (out) fclose(out);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
};

struct Sample {
  std::string command;              // "position fen ... moves ..."
  std::string fen;                  // our FEN text of the position
  std::map<std::string, u64> ours;  // move text -> perft(1) after it
};

// Our divide at depth 2 of the current position.
std::map<std::string, u64> Divide2() {
  GenerateLegalMoves(0);
  const std::vector<Move> moves = ListMoves(0, move_count);
  std::map<std::string, u64> out;
  for (Move m : moves) {
    move_count = 0;
    make_move(m, 1);
    perft_nodes = 0;
    Perft(1);
    unmake_move();
    out[MoveText(m)] = perft_nodes;
  }
  move_count = 0;
  return out;
}

TEST(MovegenOracle, RandomPlayMatchesStockfish) {
  if (access(STOCKFISH_PATH, X_OK) != 0) GTEST_SKIP() << "stockfish not installed";
  signal(SIGPIPE, SIG_IGN);

  const char* const starts[] = {START_FEN,  KIWIPETE,   POSITION_3, POSITION_4,
                                POSITION_5, POSITION_6, PROMOTIONS, "4k3/1P6/8/3pP3/8/8/6p1/4K2R w K d6 0 1"};
  const i32 kGamesPerStart = 6;
  const i32 kMaxPlies = 40;

  // Random games; every position visited is a sample.
  std::mt19937 random(20240611);
  std::vector<Sample> samples;
  for (const char* fen : starts) {
    for (i32 game = 0; game < kGamesPerStart; game++) {
      SetFen(fen);
      std::string moves;
      for (i32 plyNo = 0; plyNo <= kMaxPlies; plyNo++) {
        Sample s;
        s.command = std::string("position fen ") + fen + (moves.empty() ? "" : " moves" + moves) + "\n";
        WritePositionText(0);
        s.fen = position_text;
        s.ours = Divide2();
        samples.push_back(s);
        GenerateLegalMoves(0);
        if (move_count == 0) break;
        const Move m = move_list[random() % u32(move_count)].move;
        move_count = 0;
        moves += " " + MoveText(m);
        make_move(m, 1);
      }
    }
  }
  ASSERT_GE(samples.size(), 1000u);

  // Our FEN text reads back into the same position: same text, same moves.
  for (const Sample& sample : samples) {
    SetFen(sample.fen.c_str());
    WritePositionText(0);
    ASSERT_EQ(std::string(position_text), sample.fen);
    ASSERT_EQ(Divide2(), sample.ours) << sample.fen;
  }

  Stockfish sf;
  ASSERT_TRUE(sf.Start());
  sf.Send("uci\n");
  std::string line;
  while (sf.ReadLine(&line) && line != "uciok") {
  }

  // Batches small enough that the replies fit in the pipe while we write.
  const size_t kBatch = 40;
  size_t mismatches = 0;
  for (size_t first = 0; first < samples.size(); first += kBatch) {
    const size_t last = std::min(samples.size(), first + kBatch);
    std::string batch;
    // Each position twice: from its start and moves, and from our FEN text of it.
    for (size_t i = first; i < last; i++)
      batch += samples[i].command + "go perft 2\nposition fen " + samples[i].fen + "\ngo perft 2\n";
    sf.Send(batch);
    for (size_t k = 2 * first; k < 2 * last; k++) {
      const size_t i = k / 2;
      std::map<std::string, u64> theirs;
      bool ended = false;
      while (sf.ReadLine(&line)) {
        if (line.rfind("Nodes searched", 0) == 0) {
          ended = true;
          break;
        }
        const size_t colon = line.find(": ");
        if (colon >= 4 && colon <= 5 && IsMoveText(line.c_str()))
          theirs[line.substr(0, colon)] = std::strtoull(line.c_str() + colon + 2, nullptr, 10);
      }
      ASSERT_TRUE(ended) << "stockfish stopped answering";
      if (theirs != samples[i].ours && ++mismatches <= 5) {
        std::ostringstream diff;
        for (const auto& [m, n] : samples[i].ours)
          if (!theirs.count(m) || theirs[m] != n) diff << " ours " << m << "=" << n;
        for (const auto& [m, n] : theirs)
          if (!samples[i].ours.count(m)) diff << " missing " << m << "=" << n;
        ADD_FAILURE() << (k % 2 ? "position fen " + samples[i].fen + "\n" : samples[i].command) << diff.str();
      }
    }
  }
  sf.Stop();
  EXPECT_EQ(mismatches, 0u) << "of " << 2 * samples.size() << " position texts";
}

}  // namespace
