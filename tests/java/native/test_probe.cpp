// Native probes of the Java tests, linked against libkarvonjni so that they reach the
// engine the test's JVM loaded: a stand-in for the tile reader thread (it attaches
// itself to the VM, publishes its environment as the tile thread does for a job, asks
// for a redraw and detaches), the host's string helper, and the user-layer fixture
// database with a query pass counted through the row-callback seam.
#include <jni.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/coordinate.h"
#include "host/custom_layers.h"
#include "host/engine.h"
#include "tests/common/userlayer_fixture.h"
#include "view/custom_layer_hook.h"
#include "view/camera.h"
#include "view/scene_control.h"
#include "view/tiles.h"

namespace {

enum Mode { kAttachAndPublish = 0, kAttachOnly = 1, kPublishCallerEnv = 2 };

void job(int mode, JNIEnv* caller) {
  if (mode == kPublishCallerEnv) {
    // A thread that is not attached finds the caller's environment published.
    attachedJniInstance = caller;
    requestRender();
    attachedJniInstance = nullptr;
    return;
  }
  JavaVM* vm = jvmInstance;
  JNIEnv* env = nullptr;
  if (!vm || vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
    requestRender();  // no VM yet: the request must be dropped
    return;
  }
  if (mode == kAttachAndPublish) attachedJniInstance = env;
  requestRender();
  attachedJniInstance = nullptr;
  vm->DetachCurrentThread();
}

std::thread pending;

// The query pass's box: 4 km around the camera's starting point, in metres.
constexpr vector4 kProbeBox = {3646504.0f, 4849397.0f, 3650504.0f, 4853397.0f};
long probe_rows = 0;
void count_probe_row(int32_t, const char*, int, char**, char**) { probe_rows++; }

std::string point_wkt(double lon, double lat) {
  char b[96];
  std::snprintf(b, sizeof b, "POINT(%.9f %.9f)", lon, lat);
  return b;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_TileThreadProbe_runJob(JNIEnv* env, jclass, jint mode) {
  std::thread worker(job, mode, env);
  worker.join();
}

JNIEXPORT void JNICALL Java_TileThreadProbe_startJob(JNIEnv* env, jclass, jint mode) {
  pending = std::thread(job, mode, env);
}

JNIEXPORT void JNICALL Java_TileThreadProbe_joinJob(JNIEnv*, jclass) {
  if (pending.joinable()) pending.join();
}

JNIEXPORT void JNICALL Java_TileThreadProbe_lock(JNIEnv*, jclass, jboolean renderLock) {
  pthread_mutex_lock(renderLock ? &render_mutex : &reader_mutex);
}

JNIEXPORT void JNICALL Java_TileThreadProbe_unlock(JNIEnv*, jclass, jboolean renderLock) {
  pthread_mutex_unlock(renderLock ? &render_mutex : &reader_mutex);
}

// Hands a block request to the engine's own tile reader thread.
JNIEXPORT void JNICALL Java_TileThreadProbe_requestTiles(JNIEnv*, jclass, jint x0, jint y0, jint zoom, jint cols,
                                                         jint rows) {
  notifyTileRead(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(zoom), cols, rows);
}

// 1 when the tile reader has no job running and no request waiting.
JNIEXPORT jboolean JNICALL Java_TileThreadProbe_tileReaderIdle(JNIEnv*, jclass) {
  return tileReaderIdle() ? JNI_TRUE : JNI_FALSE;
}

// The bytes and the len field of javaToCString's string for a Java string.
JNIEXPORT jbyteArray JNICALL Java_HostHelperProbe_javaToCString(JNIEnv* env, jclass, jstring text) {
  string s;
  javaToCString(&s, env, text);
  const jsize n = static_cast<jsize>(std::strlen(s.text));
  jbyteArray bytes = env->NewByteArray(n + 1);
  if (bytes) {
    env->SetByteArrayRegion(bytes, 0, n, reinterpret_cast<const jbyte*>(s.text));
    const jbyte len = static_cast<jbyte>(s.len);
    env->SetByteArrayRegion(bytes, n, 1, &len);
  }
  std::free(s.text);
  return bytes;
}

}  // extern "C"

extern "C" {

// Table "t" in a new SpatiaLite database: five points inside the probe's box, two
// outside. SpatiaLite is loaded into the connection by GL set-up's spatialite_init.
// The empty string on success, else the error.
JNIEXPORT jstring JNICALL Java_CustomLayerProbe_createDatabase(JNIEnv* env, jclass, jstring path) {
  const char* p = env->GetStringUTFChars(path, nullptr);
  const std::string file = p ? p : "";
  if (p) env->ReleaseStringUTFChars(path, p);
  const point lo = _coordinate_converter_meter_to_wgs(kProbeBox.minx, kProbeBox.miny);
  const point hi = _coordinate_converter_meter_to_wgs(kProbeBox.maxx, kProbeBox.maxy);
  const double cx = (lo.x + hi.x) / 2, cy = (lo.y + hi.y) / 2, w = hi.x - lo.x;
  std::vector<userlayer_fixture::Row> rows;
  for (int i = 0; i < 5; i++) rows.push_back({i + 1, "in", point_wkt(cx + (i - 2) * w / 8, cy)});
  rows.push_back({6, "out", point_wkt(cx + 2 * w, cy)});
  rows.push_back({7, "out", point_wkt(cx, cy - 2 * w)});
  const std::string error = userlayer_fixture::create(file, "t", rows);
  return env->NewStringUTF(error.c_str());
}

// One query pass at the camera height for the probe's box, as the end of a layer
// rebuild runs it; the number of rows the row callbacks saw.
JNIEXPORT jlong JNICALL Java_CustomLayerProbe_runPass(JNIEnv*, jclass, jfloat height) {
  probe_rows = 0;
  // Counted from here: the zoom change's own rebuild queries the layers too.
  changeCameraZoom(height);
  customLayerRowSeam = count_probe_row;
  currentDrawnBox = kProbeBox;
  readCustomLayerData();
  customLayerRowSeam = nullptr;
  return probe_rows;
}

}  // extern "C"
