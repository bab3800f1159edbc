// A fresh temporary directory for a test, removed with everything in it at the
// end. When none can be made the constructor throws, which fails the test
// (or the fixture) that asked for it before any file is written.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

struct TempDir {
  // Made as <system temporary directory>/<prefix>-XXXXXX.
  explicit TempDir(const std::string& prefix = "vorn-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory from " + pattern);
    path = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of a file in the directory.
  std::string File(const std::string& name) const { return path + "/" + name; }
  // A subdirectory, made when missing.
  std::string Sub(const std::string& name) const {
    std::filesystem::create_directories(File(name));
    return File(name);
  }

  std::string path;
};
