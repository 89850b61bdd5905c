#include "tests/common/testkit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testkit {

namespace fs = std::filesystem;

static std::string log_path;

// Every test starts with an empty log, so a binary run as one process shows each test
// only its own records, as when each test runs alone. The log layer appends (its file
// is opened "a"), so it writes at the new end after the truncation.
class fresh_log_per_test : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (log_path.empty()) return;
    std::error_code ignored;
    fs::resize_file(log_path, 0, ignored);
  }
};

[[maybe_unused]] static const bool fresh_log_registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new fresh_log_per_test);
  return true;
}();

std::string temp_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("karvon-test-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string capture_log() {
  if (log_path.empty()) {
    log_path = (fs::path(temp_dir("log")) / "karvon.log").string();
    setenv("KARVON_LOG_FILE", log_path.c_str(), 1);
  }
  return log_path;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> log_lines() {
  std::vector<std::string> lines;
  if (log_path.empty()) return lines;
  std::istringstream in(read_file(log_path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t colon = line.find(": ");
    lines.push_back(colon == std::string::npos ? line : line.substr(colon + 2));
  }
  return lines;
}

bool log_contains(const std::string& text) {
  for (const std::string& line : log_lines())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace testkit
