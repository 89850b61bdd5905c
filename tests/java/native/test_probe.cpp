// Native probes of the Java tests, linked against libkarvonjni so that they reach the
// engine the test's JVM loaded: a stand-in for the tile reader thread (it attaches
// itself to the VM, publishes its environment as the tile thread does for a job, asks
// for a redraw and detaches) and the host's string helper.
#include <jni.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/engine.h"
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
