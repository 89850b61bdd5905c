#include "host/engine.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/str.h"
#include "mapdata/mapfiles.h"
#include "platform/android_log.h"
#include "render/scene.h"
#include "routing/navigation_startup.h"
#include "view/atlas.h"
#include "view/camera.h"
#include "view/layer_setup.h"
#include "view/scene_control.h"

JNIEnv* jniInstance = nullptr;
JavaVM* jvmInstance = nullptr;
jclass KVClass = nullptr;
jmethodID RenderMid = nullptr;
JNIEnv* attachedJniInstance = nullptr;

string documentsFolderPath = {nullptr, 0, 0};
string tileFolderName = {nullptr, 0, 0};

// The five layer defaults hold from the start; the layer set-up at start-up sets them again.
uint8_t global_backgroundMode = 0;
uint8_t global_poi_enabled = 1;
uint8_t global_landuse_enabled = 1;
uint8_t global_building_enabled = 1;
uint8_t global_2d_building_enabled = 0;
uint8_t global_tile_enabled = 1;
float global_pick_threshold_multiplier = 0.15f;

uint8_t global_is_engine_started = 0;
uint8_t global_is_scene_ready = 0;

namespace {

constexpr const char* kKarvonClass = "com/pelistrom/duvaruveriduzivava/Karvon";

// Start-up runs once; the flag is taken atomically so that two racing calls cannot
// both start the engine.
std::atomic<bool> engine_starting{false};

// Calls out of order are reported once each, not on every frame.
std::atomic<bool> early_update_reported{false};
std::atomic<bool> early_refresh_reported{false};

long processor_ms_since(clock_t t0) {
  return static_cast<long>((clock() - t0) * 1000 / CLOCKS_PER_SEC);
}

// The class reference and the redraw method for the tile reader thread. A host without
// them still gets a working engine; only redraw requests are dropped.
void keepJavaReferences(JNIEnv* env) {
  if (KVClass) return;  // kept from an earlier attempt that ran out of memory
  jclass local = env->FindClass(kKarvonClass);
  if (clearJavaException(env, "FindClass Karvon") || !local) {
    LOGI("Class %s not found: redraw requests are disabled\n", kKarvonClass);
    return;
  }
  KVClass = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!KVClass) {
    clearJavaException(env, "NewGlobalRef Karvon");
    LOGI("No global reference to %s: redraw requests are disabled\n", kKarvonClass);
    return;
  }
  RenderMid = env->GetStaticMethodID(KVClass, "ForceToDraw", "()V");
  if (clearJavaException(env, "GetStaticMethodID ForceToDraw") || !RenderMid) {
    RenderMid = nullptr;
    LOGI("Static method ForceToDraw ()V not found: redraw requests are disabled\n");
  }
}

}  // namespace

bool clearJavaException(JNIEnv* env, const char* step) {
  if (!env || !env->ExceptionCheck()) return false;
  LOGI("Java exception at %s; cleared\n", step);
  env->ExceptionClear();
  return true;
}

void recordJniEnvironment(JNIEnv* env) {
  jniInstance = env;
  JavaVM* vm = nullptr;
  if (env && env->GetJavaVM(&vm) == JNI_OK) jvmInstance = vm;
}

string javaToCString(string* s, JNIEnv* env, jstring text) {
  const char* chars = text ? env->GetStringUTFChars(text, nullptr) : nullptr;
  _string_new(s, "%s", chars ? chars : "");
  if (chars) env->ReleaseStringUTFChars(text, chars);
  return *s;
}

string nameToUtf8(string name) {
  const string view = {name.text, name.text ? static_cast<int32_t>(std::strlen(name.text)) + 1 : 0, 0};
  return _string_convert_win1254_to_utf8(nullptr, view);
}

void dummy() {}

void getCurrentBox() { setCurrentBox(); }

void requestRender() {
  pthread_mutex_lock(&render_mutex);
  pthread_mutex_unlock(&render_mutex);
  pthread_mutex_lock(&reader_mutex);
  pthread_mutex_unlock(&reader_mutex);

  JNIEnv* env = attachedJniInstance;
  if (!env || !jvmInstance || !KVClass || !RenderMid) return;
  // The environment is only valid on the thread it belongs to: a thread that is not
  // the attached tile thread must not call through it.
  JNIEnv* own = nullptr;
  if (jvmInstance->GetEnv(reinterpret_cast<void**>(&own), JNI_VERSION_1_6) != JNI_OK || own != env) {
    LOGI("Redraw request from a thread that is not the attached tile thread; dropped\n");
    return;
  }
  clearJavaException(env, "before ForceToDraw");
  env->CallStaticVoidMethod(KVClass, RenderMid);
  clearJavaException(env, "ForceToDraw");
}

extern "C" {

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_InitializeApi(JNIEnv* env, jobject,
                                                                                  jstring dataFolder) {
  recordJniEnvironment(env);
  if (!dataFolder) {
    LOGI("InitializeApi: no data folder given; the engine is not started\n");
    return;
  }
  if (engine_starting.exchange(true)) {
    LOGI("InitializeApi: the engine is already started; this call does nothing\n");
    return;
  }

  keepJavaReferences(env);
  global_backgroundMode = 0;

  const char* folder = env->GetStringUTFChars(dataFolder, nullptr);
  if (!folder) {  // out of memory: the VM has an exception pending for the caller
    engine_starting = false;
    return;
  }
  string working;
  _string_new(&working, "%s/", folder);
  env->ReleaseStringUTFChars(dataFolder, folder);

  _string_new(&documentsFolderPath, "%s", working.text);
  _string_new(&tileFolderName, "tile");

  initializeNavigation();
  initializeGraphicLayers();
  initializeStyle();
  initializeThreads();
  loadAtlas(working);
  loadFontAtlas(working);

  const clock_t t0 = clock();
  loadMapFiles(working);
  global_rotation_enabled = 1;
  global_pick_threshold_multiplier = 0.15f;
  LOGI("Layers are loaded in %ld ms \n", processor_ms_since(t0));

  cacheData();
  std::free(working.text);
  global_is_engine_started = 1;
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetBackgroundMode(JNIEnv* env, jobject) {
  recordJniEnvironment(env);
  LOGI("Background mode is set \n");
  global_backgroundMode = 1;
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_OpenGLInitialize(JNIEnv* env, jobject,
                                                                                     jint width, jint height) {
  recordJniEnvironment(env);
  if (!global_is_engine_started) {
    LOGI("OpenGLInitialize before InitializeApi; GL set-up skipped\n");
    return;
  }
  if (width <= 0 || height <= 0) {
    LOGI("OpenGLInitialize with a surface of %d x %d pixels; GL set-up skipped\n", width, height);
    return;
  }
  LOGI("Open GL init started \n");
  setupScene(width, height);
  global_is_scene_ready = 1;
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_OpenGLUpdate(JNIEnv* env, jobject) {
  recordJniEnvironment(env);
  if (!global_is_scene_ready) {
    if (!early_update_reported.exchange(true)) LOGI("OpenGLUpdate before OpenGLInitialize; no frame drawn\n");
    return;
  }
  updateScene();
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_ForceOpenGLToDraw(JNIEnv* env, jobject) {
  recordJniEnvironment(env);
  if (!global_is_scene_ready) {
    if (!early_refresh_reported.exchange(true)) LOGI("ForceOpenGLToDraw before OpenGLInitialize; nothing refreshed\n");
    return;
  }
  controlScene();
}

}  // extern "C"
