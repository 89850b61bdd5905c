#include "platform/android_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex log_mutex;
FILE* log_file = nullptr;
std::string log_file_path;

char priority_letter(int prio) {
  static constexpr char letters[] = "??VDIWEFS";
  return (prio >= 0 && prio <= ANDROID_LOG_SILENT) ? letters[prio] : '?';
}

// One record per call: a trailing line feed ends the record, inner line feeds are
// written as the two characters "\n" so that a reader can split the file by lines.
std::string format_record(int prio, const char* tag, const char* text) {
  std::string line;
  line += priority_letter(prio);
  line += ' ';
  line += tag ? tag : "";
  line += ": ";
  size_t n = text ? std::strlen(text) : 0;
  while (n > 0 && text[n - 1] == '\n') n--;
  for (size_t i = 0; i < n; i++) {
    if (text[i] == '\n')
      line += "\\n";
    else
      line += text[i];
  }
  line += '\n';
  return line;
}

// The file follows KARVON_LOG_FILE as it is at each call, so a test may set it late.
FILE* current_log_file() {
  const char* path = std::getenv("KARVON_LOG_FILE");
  if (!path || !*path) {
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
    log_file_path.clear();
    return nullptr;
  }
  if (log_file && log_file_path == path) return log_file;
  if (log_file) std::fclose(log_file);
  log_file = std::fopen(path, "a");
  log_file_path = log_file ? path : "";
  return log_file;
}

}  // namespace

extern "C" int __android_log_write(int prio, const char* tag, const char* text) {
  const std::string line = format_record(prio, tag, text);
  std::lock_guard<std::mutex> lock(log_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (FILE* f = current_log_file()) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
  }
  return static_cast<int>(line.size());
}

extern "C" int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap) {
  if (!fmt) return __android_log_write(prio, tag, "");
  char small[512];
  va_list copy;
  va_copy(copy, ap);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  if (n < 0) return __android_log_write(prio, tag, fmt);
  if (static_cast<size_t>(n) < sizeof small) return __android_log_write(prio, tag, small);
  std::vector<char> big(static_cast<size_t>(n) + 1);
  std::vsnprintf(big.data(), big.size(), fmt, ap);
  return __android_log_write(prio, tag, big.data());
}

extern "C" int __android_log_print(int prio, const char* tag, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = __android_log_vprint(prio, tag, fmt, ap);
  va_end(ap);
  return n;
}
