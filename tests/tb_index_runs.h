// Parameters of the sampled index tests: tables in runs of consecutive ids,
// so that one test process covers several.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tablebases/registry.h"

namespace tb_index_test {

// Sampled tests take smaller samples under the sanitizers.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

using IdRun = std::pair<i32, i32>;

// Every (id, side) of a run.
inline std::vector<std::pair<i32, i32>> FunctionsOf(const IdRun& run) {
  std::vector<std::pair<i32, i32>> functions;
  for (i32 id = run.first; id <= run.second; ++id)
    for (i32 side = 0; side < 2; ++side) functions.push_back({id, side});
  return functions;
}

// Ids from..to in runs of length ids.
inline std::vector<IdRun> Runs(i32 from, i32 to, i32 length) {
  std::vector<IdRun> runs;
  for (i32 id = from; id <= to; id += length) runs.push_back({id, std::min(to, id + length - 1)});
  return runs;
}

inline std::string RunName(const ::testing::TestParamInfo<IdRun>& info) {
  return std::string(tb_registry[info.param.first].Name) + "_to_" + tb_registry[info.param.second].Name;
}

}  // namespace tb_index_test
