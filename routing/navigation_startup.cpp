#include "routing/navigation_startup.h"

#include <ctime>

#include "platform/android_log.h"
#include "routing/containers.h"

namespace {
constexpr int kBuildVersion = 128;
}

extern "C" void initializeNavigation() {
  LOGI("----------------\nKarvon has started --- Build Version: %d \n", kBuildVersion);
  const clock_t t0 = clock();
  // The restriction table (its rows come with the graph, on the first route), the
  // three search containers and the step pool.
  navigation_make_state();
  LOGI("Navigation is initialized in %ld ms\n", static_cast<long>((clock() - t0) * 1000 / CLOCKS_PER_SEC));
}
