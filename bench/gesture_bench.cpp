// Gesture latency: one `Drag` and one `MultiTouch` entry call (the JNI functions called
// directly, without a VM) on a 1080 x 1920 screen at the start view. The view refresh
// is replaced by an empty one, so the numbers are the gesture arithmetic, the camera
// lock and the visible-box recomputation; what a refresh costs is the scene
// controller's.
#include <benchmark/benchmark.h>

#include "host/camera_jni.h"
#include "host/engine.h"
#include "view/camera.h"

namespace {

void noRefresh() {}

void startView() {
  cameraViewRefresh = noRefresh;
  global_rotation_enabled = 1;
  startCamera(1080, 1920);
  changeCameraZoom(750.0f);
  global_is_scene_ready = 1;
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
  bool out = true;
  for (auto _ : state) {
    if (out)
      Java_com_pelistrom_duvaruveriduzivava_Karvon_MultiTouch(nullptr, nullptr, 340.0f, 960.0f, 330.0f, 970.0f, 740.0f,
                                                              960.0f, 750.0f, 990.0f);
    else
      Java_com_pelistrom_duvaruveriduzivava_Karvon_MultiTouch(nullptr, nullptr, 330.0f, 970.0f, 340.0f, 960.0f, 750.0f,
                                                              990.0f, 740.0f, 960.0f);
    out = !out;
  }
  benchmark::DoNotOptimize(cameraSnapshot().camera);
}
BENCHMARK(BM_MultiTouch);

}  // namespace
