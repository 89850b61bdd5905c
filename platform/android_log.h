// Stand-in for the Android log (liblog): the same entry points and priorities.
// Each call writes one line "PRIO TAG: text" to stderr, and appends the same line to
// the file named by KARVON_LOG_FILE when that variable is set (tests read it back).
#pragma once

#include <cstdarg>

extern "C" {

enum android_LogPriority {
  ANDROID_LOG_UNKNOWN = 0,
  ANDROID_LOG_DEFAULT,
  ANDROID_LOG_VERBOSE,
  ANDROID_LOG_DEBUG,
  ANDROID_LOG_INFO,
  ANDROID_LOG_WARN,
  ANDROID_LOG_ERROR,
  ANDROID_LOG_FATAL,
  ANDROID_LOG_SILENT,
};

int __android_log_write(int prio, const char* tag, const char* text);
int __android_log_print(int prio, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
int __android_log_vprint(int prio, const char* tag, const char* fmt, va_list ap);

}  // extern "C"

// The engine's one tag and priority.
#define KARVON_LOG_TAG "karvon_logcat"
#define LOGI(...) __android_log_print(ANDROID_LOG_INFO, KARVON_LOG_TAG, __VA_ARGS__)
