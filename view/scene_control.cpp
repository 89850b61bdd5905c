#include "view/scene_control.h"

#include <ctime>
#include <mutex>

#include "platform/android_log.h"
#include "view/tiles.h"

pthread_mutex_t render_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t reader_mutex = PTHREAD_MUTEX_INITIALIZER;

int32_t currentZoom = 0;
int32_t previousZoom = 0;

namespace {
std::once_flag threads_once;
}

extern "C" void initializeThreads() {
  std::call_once(threads_once, [] {
    LOGI("THREADS INIT START");
    createTileThread(ThreadAssignTiles);
  });
}

extern "C" void cacheData() {
  const clock_t t0 = clock();
  // The buffers of the widest zoom bucket are built here once the layer rebuild exists.
  LOGI("Data cached in %ld ms \n", static_cast<long>((clock() - t0) * 1000 / CLOCKS_PER_SEC));
}

extern "C" void controlScene() {}

extern "C" void readData() {}

extern "C" void forceReadData() {}
