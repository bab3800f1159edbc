// The 32-bit builds run everywhere: on a host whose kernel cannot execute
// 32-bit programs the tests start them under qemu-i386. The host here may well
// run them itself, so the tests pretend it cannot and check that the emulated
// engine starts, runs under the emulator and searches as the native one does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/e2e_harness.h"
#include "tests/protocol_util.h"

namespace fs = std::filesystem;

namespace {

// Sets the pretend variable for the lifetime of the object.
struct PretendNo32Bit {
  PretendNo32Bit() { setenv(E2E_NO_32BIT_ENV, "1", 1); }
  ~PretendNo32Bit() { unsetenv(E2E_NO_32BIT_ENV); }
};

#ifdef VORN_ENGINE_X86  // only where the 32-bit deliverables are built
// Start-up, then the best move and node count of a fixed-depth search.
std::string SearchFigures(E2eEngine& e) {
  if (!e.ReadUntil(protocol_test::kStartupEnd)) return "no start-up output";
  e.Send("uci");
  e.Send("position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  e.Send("go depth 5");
  std::vector<std::string> lines;
  if (!e.ReadUntil("bestmove", &lines, 120000)) return "no bestmove";
  std::string lastInfo;
  for (const std::string& line : lines)
    if (line.rfind("info depth", 0) == 0) lastInfo = line;
  const size_t nodes = lastInfo.find(" nodes ");
  return lines.back() + " |" + (nodes == std::string::npos ? "" : lastInfo.substr(nodes, lastInfo.find(' ', nodes + 7) - nodes));
}

TEST(E2eEmulation, ThirtyTwoBitBuildsRunUnderQemuWhereTheHostCannot) {
  const std::vector<E2eBuild> builds = E2eBuilds();
  ASSERT_EQ(builds.size(), 3u) << "this configuration builds the 32-bit deliverables";
  for (const E2eBuild& build : builds) {
    if (build.name == "x64") continue;
    SCOPED_TRACE(build.name);
    std::string native;
    {
      E2eEngine e;
      ASSERT_TRUE(e.Start(build.path));
      native = SearchFigures(e);
      e.Send("quit");
      EXPECT_EQ(e.WaitExit(), 0);
    }
    PretendNo32Bit pretend;
    E2eEngine e;
    ASSERT_TRUE(e.Start(build.path));
    ASSERT_FALSE(e.Emulator().empty());
    ASSERT_NE(e.Emulator(), E2E_EMULATOR_MISSING);
    const std::string emulated = SearchFigures(e);
    // The process (which has answered, so it is past its exec) is the emulator's.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(e.Pid()) + "/exe", ec);
    EXPECT_FALSE(ec);
    EXPECT_EQ(exe, fs::canonical(e.Emulator()));
    EXPECT_EQ(emulated, native);
    EXPECT_EQ(emulated.rfind("bestmove ", 0), 0u) << emulated;
    e.Send("quit");
    EXPECT_EQ(e.WaitExit(), 0);
  }
}

#endif

// The 64-bit build never goes through the emulator, pretend or not.
TEST(E2eEmulation, SixtyFourBitBuildRunsNatively) {
  PretendNo32Bit pretend;
  EXPECT_EQ(E2eEmulatorFor(VORN_ENGINE_X64), "");
}

}  // namespace
