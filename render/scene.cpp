#include "render/scene.h"

#include <GLES2/gl2.h>
// sqlite3.h first: spatialite.h uses its types.
#include <sqlite3.h>
#include <spatialite.h>

#include "platform/android_log.h"
#include "platform/gl_matrix.h"
#include "render/custom_layer_setup.h"
#include "render/frame.h"
#include "render/programs.h"
#include "view/camera.h"
#include "view/scene_control.h"
#include "view/tiles.h"

float* mProjectionMatrix = nullptr;
float* mViewMatrix = nullptr;
float* mMVPMatrix = nullptr;

namespace {

// A new set-up (a new surface or context) reuses the matrices of the earlier one.
float* matrixOnce(float*& m) {
  if (!m) m = mat4_create(nullptr);
  return mat4_identity(m);
}

}  // namespace

extern "C" void setupScene(int width, int height) {
  spatialite_init(0);
  LOGI("SQLite version: %s\n", sqlite3_libversion());
  LOGI("SpatiaLite version: %s\n", spatialite_version());
  // The user-layer queries of the first view refresh below rely on these.
  createCustomLayerContainers();
  // The visit order is built at compile time. A new context holds none of the tile
  // textures of an earlier one: the slots are emptied and the block asked for again,
  // so tiles are read and uploaded anew instead of drawing black.
  setupTileLoadAlgorithm();
  resetTilesForNewContext();
  frame_forgetTiles();

  matrixOnce(mMVPMatrix);
  matrixOnce(mProjectionMatrix);
  matrixOnce(mViewMatrix);

  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  glViewport(0, 0, static_cast<int>(w), static_cast<int>(h));
  mat4_perspective(90.0f, w / h, 20.0f, 1000000.0f, mProjectionMatrix);

  buildPrograms();

  glEnable(GL_BLEND);
  // Premultiplied alpha, as the host uploads its atlas images.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  // The camera's start: screen size, field of view, the tilted start placement and its
  // whole-metre move, which recomputes the visible box and runs the view refresh.
  startCamera(width, height);
  const camerastate c = cameraSnapshot();
  const float eye[3] = {c.camera.x, c.camera.y, c.camera.z};
  const float at[3] = {c.lookAtPosition.x, c.lookAtPosition.y, c.lookAtPosition.z};
  const float up[3] = {c.up.x, c.up.y, c.up.z};
  mat4_lookAt(eye, at, up, mViewMatrix);
  mat4_multiply(mProjectionMatrix, mViewMatrix, mMVPMatrix);
  forceReadData();
  setCurrentBox();

  LOGI("OpenGL Scene setup completed\n");
}
