#include "render/scene.h"

// sqlite3.h first: spatialite.h uses its types.
#include <sqlite3.h>
#include <spatialite.h>

#include "platform/android_log.h"
#include "render/custom_layer_setup.h"
#include "view/camera.h"

extern "C" void setupScene(int width, int height) {
  spatialite_init(0);
  LOGI("SQLite version: %s\n", sqlite3_libversion());
  LOGI("SpatiaLite version: %s\n", spatialite_version());
  // The user-layer queries of the first view refresh below rely on these.
  createCustomLayerContainers();
  // The camera's start: screen size, field of view, placement and first view box.
  startCamera(width, height);
}

extern "C" void updateScene() {}
