// Address searches from two threads at once: a forced search lifts the length limit
// for itself only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/search/search_fixture.h"

namespace {

using namespace searchtest;

// The results of one search, without the fixture's assertions (which are for the
// test's own thread).
hitset results(const std::string& query, bool forced) {
  intlist layers = layers_of({8, 1});
  string q = text_of(query);
  addressresultlist r = forced ? twoWordForcedAddressSearch(q, layers, 0, 0, 0, 0, 0)
                               : twoWordAddressSearch(q, layers, 0, 0, 0, 0, 0);
  hitset out;
  for (int32_t i = 0; i < r.used; i++) out.insert({r.array[i].layer, r.array[i].position});
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
  return out;
}

TEST(ConcurrentSearch, ForcedSearchesOnAnotherThreadLeaveThePlainLimitAlone) {
  load_small_map();
  // "ç" is one letter and "çi" two: forced they find names, plain nothing.
  const std::string oneLetter = "\xC3\xA7";
  const std::string twoLetters = "\xC3\xA7i";
  const hitset forcedAlone = results(oneLetter, true);
  ASSERT_FALSE(forcedAlone.empty());
  ASSERT_TRUE(results(twoLetters, false).empty());

  std::atomic<bool> stop{false};
  std::atomic<int> forcedRuns{0};
  std::atomic<int> forcedWrong{0};
  std::thread forcing([&] {
    while (!stop.load()) {
      if (results(oneLetter, true) != forcedAlone) forcedWrong++;
      forcedRuns++;
    }
  });
  // Plain searches while the other thread searches forced; a few hundred, so that
  // most of them overlap a forced search.
  while (forcedRuns.load() == 0) std::this_thread::yield();
  int plainWithResults = 0;
  for (int i = 0; i < 400; i++) {
    if (!results(i % 2 ? oneLetter : twoLetters, false).empty()) plainWithResults++;
  }
  stop = true;
  forcing.join();
  EXPECT_EQ(plainWithResults, 0) << "plain short searches answered with results";
  EXPECT_EQ(forcedWrong.load(), 0) << "of " << forcedRuns.load() << " forced searches";
  EXPECT_EQ(tempaddressSearchLimitOverride, 0);
}

}  // namespace
