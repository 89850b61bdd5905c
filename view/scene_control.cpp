#include "view/scene_control.h"

#include <ctime>

#include "platform/android_log.h"

// Initialised statically, so that they are usable from the first call on.
pthread_mutex_t render_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_mutex_t reader_mutex = PTHREAD_MUTEX_INITIALIZER;

extern "C" void initializeThreads() {
  LOGI("THREADS INIT START");
  // The tile reader thread is started here once the tile pipeline exists.
}

extern "C" void cacheData() {
  const clock_t t0 = clock();
  // The buffers of the widest zoom bucket are built here once the layer rebuild exists.
  LOGI("Data cached in %ld ms \n", static_cast<long>((clock() - t0) * 1000 / CLOCKS_PER_SEC));
}

extern "C" void controlScene() {}
