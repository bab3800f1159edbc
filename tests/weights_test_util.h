// Shared helpers of the weight, piece-square and material-table tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "eval/material_table.h"
#include "eval/values_file.h"
#include "eval/weights.h"

// A private file in the temporary directory, removed on destruction.
class TempValuesFile {
 public:
  TempValuesFile() {
    static int counter = 0;
    path_ = (std::filesystem::temp_directory_path() /
             ("vorn_values_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".txt"))
                .string();
  }
  ~TempValuesFile() { std::remove(path_.c_str()); }
  void Write(const std::string& text) const {
    FILE* f = std::fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // One number per line.
  void WriteNumbers(const std::vector<i32>& numbers) const {
    std::string text;
    for (i32 n : numbers) text += std::to_string(n) + "\n";
    Write(text);
  }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The five scratch arrays of one load.
struct MaterialScratch {
  std::vector<i32> block = std::vector<i32>(MATERIAL_BLOCK_SIZE);
  std::vector<i32> pawn_diff_0 = std::vector<i32>(MATERIAL_BLOCK_SIZE);
  std::vector<i32> pawn_diff_1 = std::vector<i32>(MATERIAL_BLOCK_SIZE);
  std::vector<i32> correction = std::vector<i32>(MATERIAL_PAWN_INDEX_SIZE);
  std::vector<i32> time_scale = std::vector<i32>(MATERIAL_PAWN_INDEX_SIZE);

  bool Load(const char* path) {
    return LoadValuesFromFile(path, block.data(), pawn_diff_0.data(), pawn_diff_1.data(), correction.data(),
                              time_scale.data());
  }
  // The state of a start without values.txt.
  void Clear() {
    for (auto* v : {&block, &pawn_diff_0, &pawn_diff_1, &correction}) std::fill(v->begin(), v->end(), 0);
    std::fill(time_scale.begin(), time_scale.end(), 256);
  }
  void Build() {
    BuildMaterialTable(block.data(), pawn_diff_0.data(), pawn_diff_1.data(), correction.data(), time_scale.data());
  }
};

// Compiled weights before and after each test; the material table is left
// as a start without values.txt builds it.
class WeightsFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetEvalWeights(); }
  void TearDown() override {
    ResetEvalWeights();
    MaterialScratch scratch;
    scratch.Clear();
    scratch.Build();
  }
};
