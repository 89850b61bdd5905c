// The frame on llvmpipe: a 1080 x 1920 surface of the desktop GL host over the
// generated province of 300 x 300 blocks (mapgen --blocks 300, made once into the build
// folder, with its raster tiles), started as the engine starts (layers, style, tile
// thread, atlases, map files, cache, GL set-up). Two views over the province centre,
// with the start's tilt: street level (camera 140 m high, bucket 3: roads, labels,
// buildings, points of interest) and district level (3000 m, bucket 10000). Each view
// waits for the tile reader and a few frames that upload its tiles before timing.
//
// BM_Frame: one whole frame (updateScene, then glFinish) per iteration, with the draw
// calls of a frame. BM_FramePasses: the same frame step by step (its start and clear,
// then each pass), each step ended by glFinish and timed alone (in milliseconds,
// averaged over the iterations) with its draw calls; the iteration time is the sum of
// the steps. Every glFinish makes llvmpipe rasterise what it has binned, so a pass
// timed alone pays one flush of its own and the sum exceeds the whole frame's time.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "bench/map_boxes.h"
#include "bench/route_pairs.h"
#include "core/str.h"
#include "hostkit/glhost.h"
#include "mapdata/mapfiles.h"
#include "render/frame.h"
#include "render/overlay_passes.h"
#include "render/scene.h"
#include "view/atlas.h"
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

constexpr int kBlocks = 300, W = 1080, H = 1920;

// The passes in frame order, as updateScene calls them.
struct pass {
  const char* name;
  void (*draw)();
};
constexpr pass kPasses[] = {
    {"p01_admin_areas", drawTurkeyBorder},
    {"p02_land_use", drawRegions},
    {"p03_tiles", drawTiles},
    {"p04_thin_roads", drawNetworkLines},
    {"p05_roads", drawNetwork},
    {"p06_labels", drawLabels},
    {"p07_route", drawNavigation},
    {"p08_overlay_polygons", drawCustomPolygonLayer},
    {"p09_overlay_polylines", drawCustomPolylineLayer},
    {"p10_test_labels", drawTestLabels},
    {"p11_gas_network", drawDravikLayer},
    {"p12_buildings", draw3dBuildingNEW},
    {"p13_overlay_markers", drawCustomMarkerLayer},
    {"p14_pois", drawPoiOpt},
    {"p15_nav_markers", drawNavLayer},
};
constexpr int kPassCount = static_cast<int>(sizeof kPasses / sizeof kPasses[0]);

// The engine's start-up and GL set-up on the host's surface, once a process; false
// (with the reason in `why`) when the province or the surface cannot be had.
bool started(std::string* why) {
  static int state = 0;  // 0 not tried, 1 started, -1 failed
  static std::string reason;
  if (state == 0) {
    state = -1;
    const std::string folder = routepairs::generated_folder(KARVON_BUILD_DIR, kBlocks);
    if (!routepairs::ensure_province(KARVON_MAPGEN, folder, kBlocks)) {
      reason = "no province";
    } else if (!glhost::create(W, H)) {
      reason = "no GL surface: " + glhost::last_error();
    } else {
      const std::string dir = folder + "/";
      if (!glhost::load_texture(1, (dir + "k.png").c_str()) || !glhost::load_texture(2, (dir + "o11.png").c_str())) {
        reason = "no atlas textures: " + glhost::last_error();
      } else {
        std::freopen("/dev/null", "w", stderr);  // the engine logs every tile job
        setTileFolders(dir.c_str(), "tile");
        initializeGraphicLayers();
        initializeStyle();
        initializeThreads();
        string working;
        _string_new(&working, "%s", dir.c_str());
        loadAtlas(working);
        loadFontAtlas(working);
        std::free(working.text);
        mapfiles::load_for_tests(dir.c_str());
        cacheData();
        setupScene(W, H);
        state = 1;
      }
    }
  }
  if (why) *why = reason;
  return state > 0;
}

void waitForTiles() {
  for (int k = 0; k < 6000 && !tileReaderIdle(); k++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int drawnTiles() {
  int n = 0;
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  for (const tile& t : loadedTiles) n += !t.free;
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  return n;
}


void finishedFrame() {
  updateScene();
  glFinish();
}

// The view at a camera height in metres: the layers rebuilt for it, its tiles read and
// uploaded. False (the benchmark skipped) without the start-up.
bool showView(benchmark::State& state) {
  std::string why;
  if (!started(&why)) {
    state.SkipWithError(why.c_str());
    return false;
  }
  changeCameraZoom(static_cast<float>(state.range(0)));
  waitForTiles();
  for (int k = 0; k < 3; k++) finishedFrame();  // uploads what the reader decoded
  waitForTiles();
  finishedFrame();
  return true;
}

void viewCounters(benchmark::State& state) {
  state.counters["bucket"] = currentZoom;
  state.counters["tiles"] = drawnTiles();
  pthread_mutex_lock(&reader_mutex);
  state.counters["vertices"] = static_cast<double>(mapboxes::layer_vertices(*layers_front()));
  pthread_mutex_unlock(&reader_mutex);
}

void BM_Frame(benchmark::State& state) {
  if (!showView(state)) return;
  uint64_t draws = 0;
  for (auto _ : state) {
    const uint64_t before = frame_drawCalls();
    finishedFrame();
    draws += frame_drawCalls() - before;
  }
  viewCounters(state);
  state.counters["draws/frame"] = benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Frame)->ArgName("height")->Arg(140)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FramePasses(benchmark::State& state) {
  if (!showView(state)) return;
  using clock = std::chrono::steady_clock;
  double clear = 0, ms[kPassCount] = {};
  uint64_t draws[kPassCount] = {};
  for (auto _ : state) {
    pthread_mutex_lock(&render_mutex);
    glFinish();
    clock::time_point t0 = clock::now();
    frame_begin();
    glClearColor(0.356f, 0.69f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    double total = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
    clear += total;
    for (int k = 0; k < kPassCount; k++) {
      const uint64_t before = frame_drawCalls();
      t0 = clock::now();
      kPasses[k].draw();
      glFinish();
      draws[k] += frame_drawCalls() - before;
      const double d = std::chrono::duration<double, std::milli>(clock::now() - t0).count();
      ms[k] += d;
      total += d;
    }
    pthread_mutex_unlock(&render_mutex);
    state.SetIterationTime(total / 1000.0);
  }
  viewCounters(state);
  state.counters["p00_start_and_clear_ms"] = benchmark::Counter(clear, benchmark::Counter::kAvgIterations);
  for (int k = 0; k < kPassCount; k++) {
    const std::string name = kPasses[k].name;
    state.counters[name + "_ms"] = benchmark::Counter(ms[k], benchmark::Counter::kAvgIterations);
    state.counters[name + "_draws"] =
        benchmark::Counter(static_cast<double>(draws[k]), benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_FramePasses)->ArgName("height")->Arg(140)->Arg(3000)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
