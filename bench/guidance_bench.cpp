// Guidance on the large generated province (mapgen --blocks 300, made once into the
// build folder; KARVON_ROUTE_PROVINCE names another folder): the manifest build of a
// route of about 100 and about 1000 steps (goal: under 5 ms for 1000), also with the
// junction links of the reference form (the eight box queries a junction), and one
// guidance query per position fix along the same routes (a fix every 20 m at 50 km/h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/route_pairs.h"
#include "guidance/manifest.h"
#include "guidance/navquery.h"
#include "guidance/navstop.h"
#include "routing/containers.h"
#include "routing/navigation.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

constexpr int kBlocks = 300;

bool load_once() { return routepairs::load_once(KARVON_BUILD_DIR, KARVON_MAPGEN, kBlocks); }

void noop() {}

// A found route kept for rebuilding its manifest: the best path and the search's
// hand-over state.
struct route {
  std::vector<guidance::pathstep> steps;
  int32_t startingFromNode = -1;
  int32_t targetRoad = -1;
  routepairs::pair ends{};
  bool found = false;
};

bool rebuild(const route& r) {
  return guidance::buildManifest(r.steps.data(), static_cast<int32_t>(r.steps.size()), r.startingFromNode,
                                 r.targetRoad, r.ends.start.x, r.ends.start.y, r.ends.target.x, r.ends.target.y);
}

// The seeded route whose path length is nearest to `wanted` steps.
const route& routeOf(int64_t wanted) {
  static std::map<int64_t, route> cache;
  auto it = cache.find(wanted);
  if (it != cache.end()) return it->second;
  static routepairs::picker picker;
  routepairs::rng r{static_cast<uint64_t>(wanted) * 104729u + 3u};
  route best;
  int64_t bestMiss = INT64_MAX;
  // Start from about 25 steps a kilometre of straight distance, then aim by what the
  // routes found so far gave.
  double metres = static_cast<double>(wanted) * 40.0;
  for (int k = 0; k < 60 && bestMiss > wanted / 20; ++k) {
    routepairs::pair p;
    if (!picker.pick(r, metres * (0.9 + 0.2 * r.unit()), &p)) {
      metres *= 0.95;  // beyond the province: come closer
      continue;
    }
    stopNavigation();
    navigate_v4(p.start.x, p.start.y, p.target.x, p.target.y, 1, 0, 0, noop);
    route candidate;
    if (!guidance::readBestPath(&candidate.steps, &candidate.startingFromNode, &candidate.targetRoad)) continue;
    const double steps = static_cast<double>(candidate.steps.size());
    if (steps > 0) metres = std::min(metres * 1.5, std::max(metres / 1.5, p.distance * wanted / steps));
    const int64_t miss = std::llabs(static_cast<int64_t>(candidate.steps.size()) - wanted);
    if (miss < bestMiss) {
      bestMiss = miss;
      candidate.ends = p;
      candidate.found = true;
      best = std::move(candidate);
    }
  }
  stopNavigation();
  return cache[wanted] = best;
}

// Positions every `step` metres along the manifest's route line, without the last
// 300 m (where the arrival would release the route).
std::vector<point> fixesAlongRoute(double step) {
  std::vector<point> out;
  const geometry& line = global_Manifest_NEW.routeLine;
  const double stopAt = global_Manifest_NEW.routeLength - 300.0;
  double along = 0, next = 0;
  for (int32_t i = 0; i + 1 < line.used && next < stopAt; i++) {
    const point a = line.array[i], b = line.array[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    while (len > 0 && next < along + len && next < stopAt) {
      const double t = (next - along) / len;
      out.push_back({static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t)});
      next += step;
    }
    along += len;
  }
  return out;
}

void manifestBuild(benchmark::State& state, uint8_t plainLinks) {
  if (!load_once()) {
    state.SkipWithError("no large province (mapgen missing or failed)");
    return;
  }
  const route& r = routeOf(state.range(0));
  if (!r.found) {
    state.SkipWithError("no route of about this many steps");
    return;
  }
  global_manifest_plain_links = plainLinks;
  for (auto _ : state) {
    rebuild(r);
    benchmark::DoNotOptimize(global_Manifest_NEW.count);
  }
  global_manifest_plain_links = 0;
  state.counters["steps"] = static_cast<double>(r.steps.size());
  state.counters["segments"] = global_Manifest_NEW.count;
  state.counters["points"] = global_Manifest_NEW.routeLine.used;
  stopNavigation();
}

void BM_ManifestBuild(benchmark::State& state) { manifestBuild(state, 0); }
void BM_ManifestBuildPlain(benchmark::State& state) { manifestBuild(state, 1); }

void BM_GuidanceQuery(benchmark::State& state) {
  if (!load_once()) {
    state.SkipWithError("no large province (mapgen missing or failed)");
    return;
  }
  const route& r = routeOf(state.range(0));
  if (!r.found || !rebuild(r)) {
    state.SkipWithError("no route of about this many steps");
    return;
  }
  const std::vector<point> fixes = fixesAlongRoute(20.0);
  if (fixes.empty()) {
    state.SkipWithError("route too short");
    return;
  }
  size_t next = 0;
  int64_t announced = 0;
  for (auto _ : state) {
    if (next == fixes.size()) {
      // Back to the start is a new drive on a new manifest.
      state.PauseTiming();
      rebuild(r);
      next = 0;
      state.ResumeTiming();
    }
    queryresult q;
    queryManifestData_NEW(&q, fixes[next].x, fixes[next].y, 50.0f);
    announced += q.kind != 3;
    next++;
  }
  state.counters["steps"] = static_cast<double>(r.steps.size());
  state.counters["points"] = global_Manifest_NEW.routeLine.used;
  state.counters["announced"] = benchmark::Counter(static_cast<double>(announced), benchmark::Counter::kAvgIterations);
  stopNavigation();
}

}  // namespace

BENCHMARK(BM_ManifestBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManifestBuildPlain)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuidanceQuery)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
