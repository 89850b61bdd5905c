// The gesture entry points' guards, called directly (no VM: they use the environment
// only to record it): before GL set-up, with arguments that are not finite and with
// two fingers on one point the camera keeps every value and no view refresh runs.
// Also the tile folder names the host may set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "host/camera_jni.h"
#include "host/engine.h"
#include "host/settings_jni.h"
#include "view/camera.h"

namespace {

int refreshes = 0;
void countRefresh() { ++refreshes; }

class GestureGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    cameraViewRefresh = countRefresh;
    startCamera(1080, 1920);
    changeCameraZoom(300.0f);
    changeCameraRotation(15.0f);
    global_is_scene_ready = 1;
    refreshes = 0;
  }

  static void expectUnchanged(const camerastate& before, const char* what) {
    const camerastate after = cameraSnapshot();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before)) << what;
    EXPECT_EQ(0, refreshes) << what;
  }
};

void drag(float x0, float y0, float x1, float y1) {
  Java_com_pelistrom_duvaruveriduzivava_Karvon_Drag(nullptr, nullptr, x0, y0, x1, y1);
}
void touch(const float (&f)[8]) {
  Java_com_pelistrom_duvaruveriduzivava_Karvon_MultiTouch(nullptr, nullptr, f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                                                          f[7]);
}

TEST_F(GestureGuard, NonFiniteArgumentsLeaveTheCamera) {
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()};
  const camerastate before = cameraSnapshot();
  for (float v : bad) {
    for (int k = 0; k < 8; ++k) {
      float f[8] = {440, 960, 340, 960, 640, 960, 740, 960};
      f[k] = v;
      touch(f);
      expectUnchanged(before, "MultiTouch");
    }
    for (int k = 0; k < 4; ++k) {
      float f[4] = {540, 960, 600, 1100};
      f[k] = v;
      drag(f[0], f[1], f[2], f[3]);
      expectUnchanged(before, "Drag");
    }
    Java_com_pelistrom_duvaruveriduzivava_Karvon_Tilt(nullptr, nullptr, v);
    expectUnchanged(before, "Tilt");
    Java_com_pelistrom_duvaruveriduzivava_Karvon_MapMove(nullptr, nullptr, v, 40.0f);
    Java_com_pelistrom_duvaruveriduzivava_Karvon_MapMove(nullptr, nullptr, 33.0f, v);
    expectUnchanged(before, "MapMove");
  }
}

TEST_F(GestureGuard, FingersOnOnePointLeaveTheCamera) {
  const camerastate before = cameraSnapshot();
  const float touches[][8] = {
      {540, 960, 440, 960, 540, 960, 640, 960},  // start together
      {440, 960, 540, 960, 640, 960, 540, 960},  // end together
      {540, 960, 540, 960, 540, 960, 540, 960},  // never apart
  };
  for (const auto& t : touches) {
    touch(t);
    expectUnchanged(before, "MultiTouch");
  }
}

TEST_F(GestureGuard, TiltBeyondFloatRangeLeavesTheCamera) {
  const camerastate before = cameraSnapshot();
  // dy * maxTilt overflows to infinity.
  Java_com_pelistrom_duvaruveriduzivava_Karvon_Tilt(nullptr, nullptr, 3e38f);
  expectUnchanged(before, "Tilt");
}

TEST_F(GestureGuard, NothingBeforeGlSetUp) {
  global_is_scene_ready = 0;
  const camerastate before = cameraSnapshot();
  drag(540, 960, 540, 1200);
  touch({440, 960, 340, 960, 640, 960, 740, 960});
  Java_com_pelistrom_duvaruveriduzivava_Karvon_Tilt(nullptr, nullptr, -300.0f);
  Java_com_pelistrom_duvaruveriduzivava_Karvon_MapZoom(nullptr, nullptr, 1000.0f);
  Java_com_pelistrom_duvaruveriduzivava_Karvon_MapRotate(nullptr, nullptr, 90.0f);
  Java_com_pelistrom_duvaruveriduzivava_Karvon_MapMove(nullptr, nullptr, 33.0f, 40.0f);
  expectUnchanged(before, "before GL set-up");
  EXPECT_EQ(nullptr, Java_com_pelistrom_duvaruveriduzivava_Karvon_GetMapState(nullptr, nullptr));
}

TEST_F(GestureGuard, AcceptedGesturesRefreshOnce) {
  drag(540, 960, 540, 1100);
  EXPECT_EQ(1, refreshes);
  touch({440, 960, 340, 960, 640, 960, 740, 960});
  EXPECT_EQ(2, refreshes);
  EXPECT_NEAR(150.0f, cameraSnapshot().camera.z, 3.0f);
}

TEST(TileFolderName, OnlyOneNonEmptyComponent) {
  const struct {
    const char* name;
    int accepted;
  } cases[] = {
      {"tile", 1}, {"satellite_2024", 1}, {"tile.v2", 1}, {".hidden", 1},
      {"", 0},     {"a/b", 0},            {"/", 0},       {"/abs", 0},
      {"..", 0},   {"../up", 0},          {"x/..", 0},    {"x..y", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.accepted, isTileFolderName(c.name)) << '"' << c.name << '"';
  EXPECT_EQ(0, isTileFolderName(nullptr));
}

}  // namespace
