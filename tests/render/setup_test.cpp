// GL set-up on a real context: viewport, projection, blending, programs, camera start.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "render/programs.h"
#include "render/scene.h"
#include "tests/common/testkit.h"
#include "tests/render/gl_fixture.h"
#include "view/camera.h"

namespace {

// The surface has the same size that the tests pass to setupScene.
class SetupTest : public rendertest::GlTest {
 protected:
  int surfaceWidth() const override { return 1080; }
  int surfaceHeight() const override { return 1920; }
};

TEST_F(SetupTest, LeavesTheStateTheFrameRelies) {
  testkit::capture_log();
  setupScene(1080, 1920);

  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 0);
  EXPECT_EQ(viewport[2], 1080);
  EXPECT_EQ(viewport[3], 1920);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC_RGB, &src);
  glGetIntegerv(GL_BLEND_DST_RGB, &dst);
  // This pair suits colours already multiplied by their alpha: half-transparent red is stored as
  // (0.5, 0, 0, 0.5) and over white gives (1, 0.5, 0.5).
  EXPECT_EQ(src, GL_ONE);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

  for (GLuint p : {rotatingTexturesProgram, rotatingTexturesProgramOpt, solidColorProgram, labelAndTileProgram,
                   dynamicColorProgram, tileProgram, solidLightProgram})
    EXPECT_NE(p, 0u);

  // Perspective: 90 degrees vertically, aspect 1080 / 1920, near 20, far 1000000.
  ASSERT_NE(mProjectionMatrix, nullptr);
  // The matrix is column-major. Element 5 is 1 / tan(45 degrees) = 1, element 0 divides that by
  // the aspect and gives about 1.778, and element 10 comes to about -1.00004.
  EXPECT_NEAR(mProjectionMatrix[5], 1.0f, 1e-6);
  EXPECT_NEAR(mProjectionMatrix[0], 1.0f / 0.5625f, 1e-5);
  EXPECT_NEAR(mProjectionMatrix[10], -(1000000.0f + 20.0f) / (1000000.0f - 20.0f), 1e-6);

  const camerastate c = cameraSnapshot();
  EXPECT_EQ(c.lookAtPosition.x, 3648504.0f);
  EXPECT_EQ(c.lookAtPosition.y, 4851371.0f);
  EXPECT_EQ(c.camera.x, 3648504.0f);
  // The eye lies 26 below the look-at in y and 750 above the ground, which fits a tilt of 2
  // degrees: 750 * tan(2) is about 26.2, and floats of this size step by 0.5.
  EXPECT_EQ(c.camera.y, 4851345.0f);
  EXPECT_EQ(c.camera.z, 750.0f);
  EXPECT_EQ(c.cameraTilt, 2.0f);
  EXPECT_EQ(c.screenSize.width, 1080.0f);

  const std::string log = rendertest::joined_log();
  const size_t sqlite = log.find("SQLite version: ");
  const size_t program = log.find("PROGRAM " + std::to_string(solidLightProgram));
  const size_t done = log.find("OpenGL Scene setup completed");
  // All three must be found before their order is compared: npos is the largest size_t, so a
  // missing later line would pass EXPECT_LT.
  ASSERT_NE(sqlite, std::string::npos);
  ASSERT_NE(program, std::string::npos);
  ASSERT_NE(done, std::string::npos);
  EXPECT_LT(sqlite, program);
  EXPECT_LT(program, done);
  EXPECT_EQ(log.find("OpenGL error"), std::string::npos);
}

// The one check of the set-up runs after the last program and names that call.
TEST_F(SetupTest, ReportsAPendingErrorAfterTheLastProgram) {
  testkit::capture_log();
  glEnable(0x1234);  // GL_INVALID_ENUM, still pending when the set-up checks
  setupScene(1080, 1920);
  EXPECT_NE(rendertest::joined_log().find(
                "OpenGL error 00000500, at scene:"),
            std::string::npos);
  // The message is matched in two pieces because the line number between them changes whenever the
  // scene code moves.
  EXPECT_NE(rendertest::joined_log().find(" - for solidLightProgram = createProgram(lightningSolidColorVertexShaderCode, "
                                          "lightningHueChangeFragmentShaderCode)\n"),
            std::string::npos);
  // glGetError clears what it returns, so a clean state here means the set-up's own check took the
  // pending error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SetupTest, ASecondSetUpReturnsTheCameraToItsStart) {
  setupScene(1080, 1920);
  changeCameraPosition(3650000.0f, 4852000.0f);
  // Makes sure the camera really moved, or the checks after the second set-up would prove nothing.
  ASSERT_NE(cameraSnapshot().lookAtPosition.x, 3648504.0f);
  setupScene(1080, 1920);
  EXPECT_EQ(cameraSnapshot().lookAtPosition.x, 3648504.0f);
  EXPECT_EQ(cameraSnapshot().lookAtPosition.y, 4851371.0f);
}

}  // namespace
