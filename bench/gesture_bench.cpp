// Gesture latency: one `Drag` and one `MultiTouch` entry call (the JNI functions called
// directly, without a VM) on a 1080 x 1920 screen. BM_Drag and BM_MultiTouch replace the
// view refresh by an empty one, so they time the gesture arithmetic, the camera lock and
// the visible-box recomputation; the ...CrossingARebuild forms run the real scene
// controller on the 300-block province, each call leaving the drawn box (a drag over the
// whole screen) or the zoom bucket (a pinch between 500 and 1000 m), so every call
// includes a whole layer rebuild.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <string>

#include "bench/map_boxes.h"
#include "bench/route_pairs.h"
#include "host/camera_jni.h"
#include "host/engine.h"
#include "mapdata/mapfiles.h"
#include "view/camera.h"
#include "view/layer_setup.h"
#include "view/scene_control.h"
#include "view/style.h"
#include "view/tiles.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

void noRefresh() {}

void startView() {
  cameraViewRefresh = noRefresh;
  global_rotation_enabled = 1;
  startCamera(1080, 1920);
  changeCameraZoom(750.0f);
  global_is_scene_ready = 1;
}

// One MultiTouch per iteration: finger A from (a1) to (a2) and finger B from (b1) to
// (b2), given as {a1x, a1y, a2x, a2y, b1x, b1y, b2x, b2y}, then the same pinch reversed.
void pinchBackAndForth(benchmark::State& state, const std::array<float, 8>& p) {
  bool out = true;
  for (auto _ : state) {
    if (out)
      Java_com_pelistrom_duvaruveriduzivava_Karvon_MultiTouch(nullptr, nullptr, p[0], p[1], p[2], p[3], p[4], p[5],
                                                              p[6], p[7]);
    else
      Java_com_pelistrom_duvaruveriduzivava_Karvon_MultiTouch(nullptr, nullptr, p[2], p[3], p[0], p[1], p[6], p[7],
                                                              p[4], p[5]);
    out = !out;
  }
}

// A finger moving 40 px down, then back up: the view stays near the start.
void BM_Drag(benchmark::State& state) {
  startView();
  float dy = 40.0f;
  for (auto _ : state) {
    Java_com_pelistrom_duvaruveriduzivava_Karvon_Drag(nullptr, nullptr, 540.0f, 960.0f, 540.0f, 960.0f + dy);
    dy = -dy;
  }
  benchmark::DoNotOptimize(cameraSnapshot().lookAtPosition);
}
BENCHMARK(BM_Drag);

// A pinch that spreads and turns the fingers, then its reverse: the view stays near
// the start.
void BM_MultiTouch(benchmark::State& state) {
  startView();
  pinchBackAndForth(state, {340, 960, 330, 970, 740, 960, 750, 990});
  benchmark::DoNotOptimize(cameraSnapshot().camera);
}
BENCHMARK(BM_MultiTouch);

// The province loaded once, the layers and styles made, the refresh the real controller
// and the view over the province's centre at `height`; false without a province.
bool provinceView(float height) {
  static const bool loaded = [] {
    const std::string folder = routepairs::province_folder(KARVON_BUILD_DIR, KARVON_MAPGEN, 300);
    if (folder.empty()) return false;
    std::freopen("/dev/null", "w", stderr);
    mapfiles::load_for_tests(folder.c_str());
    initializeGraphicLayers();
    initializeStyle();
    return true;
  }();
  if (!loaded) return false;
  // No tile thread runs here: the controller's tile requests only wait in their slot.
  global_tile_enabled = 0;
  cameraViewRefresh = controlScene;
  global_rotation_enabled = 1;
  startCamera(1080, 1920);
  changeCameraZoom(height);
  const vector4 extent = mapboxes::network_extent();
  changeCameraPosition((extent.minx + extent.maxx) / 2, (extent.miny + extent.maxy) / 2);
  global_is_scene_ready = 1;
  return true;
}

// A drag over the whole screen height, down then up: the view moves about 1.3 times the
// visible height each call, out of the box the layers were built for.
void BM_DragCrossingARebuild(benchmark::State& state) {
  if (!provinceView(300.0f)) {
    state.SkipWithError("no province");
    return;
  }
  float dy = 1900.0f;
  for (auto _ : state) {
    Java_com_pelistrom_duvaruveriduzivava_Karvon_Drag(nullptr, nullptr, 540.0f, 10.0f + (dy < 0 ? 1900.0f : 0.0f),
                                                      540.0f, 10.0f + (dy < 0 ? 0.0f : 1900.0f));
    dy = -dy;
  }
  state.counters["bucket"] = currentZoom;
  benchmark::DoNotOptimize(cameraSnapshot().lookAtPosition);
}
BENCHMARK(BM_DragCrossingARebuild)->Unit(benchmark::kMillisecond);

// A pinch that halves the spread, then doubles it: the height moves between about 500
// and 1000 m, from bucket 600 to 2500 and back, and every call rebuilds the layers.
void BM_MultiTouchCrossingARebuild(benchmark::State& state) {
  if (!provinceView(500.0f)) {
    state.SkipWithError("no province");
    return;
  }
  pinchBackAndForth(state, {340, 960, 440, 960, 740, 960, 640, 960});
  state.counters["height"] = cameraSnapshot().cameraHeight;
  benchmark::DoNotOptimize(cameraSnapshot().camera);
}
BENCHMARK(BM_MultiTouchCrossingARebuild)->Unit(benchmark::kMillisecond);

}  // namespace
