// Picking: one tap with every layer type pickable, at street level (camera 300 m high,
// the default multiplier: 45 m) on the generated province of 300 x 300 blocks (mapgen
// --blocks 300, made once into the build folder), with all 256 slots of each overlay
// kind in use. Time per tap; the counters give the hits per tap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/route_pairs.h"
#include "core/list.h"
#include "core/pointlist.h"
#include "host/engine.h"
#include "host/nav_markers.h"
#include "host/picking.h"
#include "view/camera.h"
#include "view/layer_setup.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

constexpr int kBlocks = 300;
// The generated provinces are centred on the engine's starting look-at point.
constexpr float kCentreX = 3648504;
constexpr float kCentreY = 4851397;

// A deterministic scatter within +-2 km of the centre.
point scatter(uint64_t* seed) {
  auto next = [seed] {
    *seed = *seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<float>((*seed >> 33) % 4000) - 2000.0f;
  };
  const float dx = next();
  const float dy = next();
  return point{kCentreX + dx, kCentreY + dy};
}

void fillOverlays() {
  initializeGraphicLayers();
  uint64_t seed = 7;
  pthread_mutex_lock(&overlay_mutex);
  for (int i = 0; i < OVERLAY_SLOTS; i++) {
    const point m = scatter(&seed);
    CustomPointLayerItems[i].x = m.x;
    CustomPointLayerItems[i].y = m.y;
    CustomPointLayerItems[i].free = 0;

    const point l = scatter(&seed);
    CustomPolylineLayerItem& line = CustomPolylineLayerItems[i];
    _geometry_new(&line.metres);
    for (int k = 0; k < 10; k++) _geometry_add(&line.metres, l.x + 40.0f * k, l.y + 15.0f * (k % 2));
    line.free = 0;

    const point g = scatter(&seed);
    CustomPolygonLayerItem& poly = CustomPolygonLayerItems[i];
    _geometry_new(&poly.metres);
    const float xs[] = {-150, 150, 150, -150, -150};
    const float ys[] = {-150, -150, 150, 150, -150};
    for (int k = 0; k < 5; k++) _geometry_add(&poly.metres, g.x + xs[k], g.y + ys[k]);
    poly.centre = g;
    poly.free = 0;
  }
  global_nav_from_location = scatter(&seed);
  global_nav_to_location = scatter(&seed);
  global_nav_gps_location = point{kCentreX, kCentreY};
  global_nav_is_from_marker_added = global_nav_is_to_marker_added = global_nav_is_gps_marker_added = 1;
  pthread_mutex_unlock(&overlay_mutex);
}

void BM_TapEveryLayer(benchmark::State& state) {
  if (!routepairs::load_once(KARVON_BUILD_DIR, KARVON_MAPGEN, kBlocks)) {
    state.SkipWithError("no generated province (mapgen missing or failed)");
    return;
  }
  static const bool filled = (fillOverlays(), true);
  (void)filled;
  cameraViewRefresh = [] {};
  editCamera([](camerastate* s, void*) { s->camera.z = 300; }, nullptr);
  global_pick_threshold_multiplier = 0.15f;

  intlist types;
  _intlist_new(&types);
  for (int32_t code : {1, 0, 2, 4, 5, 3}) _intlist_add(&types, code);
  std::vector<point> taps;
  uint64_t seed = 11;
  for (int k = 0; k < 1024; k++) taps.push_back(scatter(&seed));

  int64_t hits = 0, k = 0;
  for (auto _ : state) {
    const point p = taps[k++ % taps.size()];
    igeometry3 r = pickFeature(p.x, p.y, types);
    hits += r.used;
    benchmark::DoNotOptimize(r.array);
    _igeometry3_free(&r);
  }
  _intlist_free(&types);
  state.counters["hits/tap"] = benchmark::Counter(static_cast<double>(hits) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_TapEveryLayer)->Unit(benchmark::kMicrosecond);

}  // namespace
