// Helpers shared by the native tests.
#pragma once

#include <string>
#include <vector>

namespace testkit {

// Points KARVON_LOG_FILE at a fresh file for this test process and returns its path.
std::string capture_log();

// The records written to the captured log so far, without the "PRIO TAG: " prefix.
std::vector<std::string> log_lines();

// True when some captured record contains the text.
bool log_contains(const std::string& text);

// A new empty directory under the build's temporary folder, unique to this process.
std::string temp_dir(const std::string& name);

// Whole file contents, or an empty string.
std::string read_file(const std::string& path);

}  // namespace testkit
