// navigate_v4 per distance band (1, 5, 20, 50 km) on the large generated province
// (mapgen --blocks 500, made once into the build folder; KARVON_ROUTE_PROVINCE names
// another folder). Each iteration is one whole route request on the next of 16
// seeded pairs of the band. BM_NavigatePlain runs the short bands with the plain
// bookkeeping (every path copies its steps, dominance compares every pair) for
// comparison.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "routing/containers.h"
#include "routing/navigation.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

constexpr int kBlocks = 500;

bool load_once() { return routepairs::load_once(KARVON_BUILD_DIR, KARVON_MAPGEN, kBlocks); }

const std::vector<routepairs::pair>& pairs_of(int64_t metres) {
  static std::map<int64_t, std::vector<routepairs::pair>> cache;
  auto it = cache.find(metres);
  if (it != cache.end()) return it->second;
  static routepairs::picker picker;
  routepairs::rng r{static_cast<uint64_t>(metres) * 7919u + 11u};
  std::vector<routepairs::pair> v;
  for (int k = 0; k < 16; ++k) {
    routepairs::pair p;
    if (picker.pick(r, static_cast<double>(metres), &p)) v.push_back(p);
  }
  return cache[metres] = v;
}

void noop() {}

void run(benchmark::State& state, uint8_t plain) {
  if (!load_once()) {
    state.SkipWithError("no large province (mapgen missing or failed)");
    return;
  }
  const auto& pairs = pairs_of(state.range(0));
  if (pairs.empty()) {
    state.SkipWithError("no pair at this distance in one province");
    return;
  }
  global_navigation_plain_bookkeeping = plain;
  size_t next = 0;
  int64_t found = 0, iterations = 0;
  for (auto _ : state) {
    const routepairs::pair& p = pairs[next++ % pairs.size()];
    navigate_v4(p.start.x, p.start.y, p.target.x, p.target.y, 1, 0, 0, noop);
    found += global_navigation_report.found;
    iterations += global_navigation_report.iterations;
  }
  global_navigation_plain_bookkeeping = 0;
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  state.counters["iterations"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}

void BM_Navigate(benchmark::State& state) { run(state, 0); }
void BM_NavigatePlain(benchmark::State& state) { run(state, 1); }

}  // namespace

BENCHMARK(BM_Navigate)->Arg(1000)->Arg(5000)->Arg(20000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavigatePlain)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
