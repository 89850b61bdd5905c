#include "render/scene.h"

// sqlite3.h first: spatialite.h uses its types.
#include <sqlite3.h>
#include <spatialite.h>

#include "platform/android_log.h"
#include "view/camera.h"

float* mProjectionMatrix = nullptr;
float* mViewMatrix = nullptr;
float* mMVPMatrix = nullptr;

extern "C" void setupScene(int width, int height) {
  spatialite_init(0);
  LOGI("SQLite version: %s\n", sqlite3_libversion());
  LOGI("SpatiaLite version: %s\n", spatialite_version());
  // The user-layer containers, tile visit order, viewport, projection, shader
  // programs and first layer build are set up here once the renderer exists.
  // The camera's start: screen size, field of view, placement and first view box.
  startCamera(width, height);
}

extern "C" void updateScene() {}
