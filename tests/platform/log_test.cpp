/*
 * Checks the log as written to a file: one line per call, long text kept whole, and no mixing of
 * lines between threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/android_log.h"
#include "tests/common/testkit.h"

TEST(AndroidLog, OneRecordPerCallWithPriorityAndTag) {
  testkit::capture_log();
  __android_log_print(ANDROID_LOG_INFO, KARVON_LOG_TAG, "Layers are loaded in %ld ms \n", 12L);
  // The inner newline is stored as a backslash and an n, so the record stays on one line; the last
  // one just ends it.
  __android_log_write(ANDROID_LOG_ERROR, "other", "two\nlines\n");
  __android_log_print(ANDROID_LOG_INFO, KARVON_LOG_TAG, "%s", "");
  const std::string file = testkit::read_file(testkit::capture_log());
  EXPECT_EQ(file,
            "I karvon_logcat: Layers are loaded in 12 ms \n"
            "E other: two\\nlines\n"
            "I karvon_logcat: \n");
}

TEST(AndroidLog, LongRecordIsNotCut) {
  testkit::capture_log();
  const std::string long_text(5000, 'x');
  // The bar follows 5000 characters, so a record cut short would lose it.
  LOGI("%s|", long_text.c_str());
  ASSERT_EQ(testkit::log_lines().size(), 1u);
  EXPECT_EQ(testkit::log_lines()[0], long_text + "|");
}

TEST(AndroidLog, ConcurrentCallsKeepWholeLines) {
  testkit::capture_log();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; t++)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; i++) LOGI("thread %d line %d end\n", t, i);
    });
  for (auto& th : threads) th.join();
  const auto lines = testkit::log_lines();
  // 8 threads x 200 calls; a split or merged record would change this count or fail the checks
  // below.
  ASSERT_EQ(lines.size(), 1600u);
  for (const auto& l : lines) {
    EXPECT_EQ(l.rfind("thread ", 0), 0u) << l;
    EXPECT_EQ(l.substr(l.size() - 3), "end") << l;
  }
}
