// The shader programs on a real GLES2 context (Mesa on an EGL pbuffer).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/programs.h"
#include "tests/common/testkit.h"
#include "tests/render/gl_fixture.h"

namespace {

using rendertest::joined_log;

class ProgramsTest : public rendertest::GlTest {};

TEST_F(ProgramsTest, AllSevenLinkWithTheirNames) {
  // Fills the global program ids, so it has to run before the table below copies them by value.
  buildPrograms();
  struct Case {
    const char* name;
    GLuint program;
    std::vector<const char*> attributes;
    std::vector<const char*> uniforms;
  };
  const Case cases[] = {
      {"rotatingTextures", rotatingTexturesProgram, {"vPosition", "rPosition", "a_texCoord"},
       {"viewProjectionMatrix", "rotaterMatrix", "scaler", "size", "s_texture"}},
      {"rotatingTexturesOpt", rotatingTexturesProgramOpt, {"vPosition", "rPosition", "a_texCoord"},
       {"viewProjectionMatrix", "rotaterMatrix", "s_texture"}},
      {"solidColor", solidColorProgram, {"vPosition"}, {"uMVPMatrix", "vColor"}},
      {"labelAndTile", labelAndTileProgram, {"vPosition", "a_texCoord"}, {"uMVPMatrix", "s_texture"}},
      {"dynamicColor", dynamicColorProgram, {"vPosition", "colorArray"}, {"uMVPMatrix"}},
      {"tile", tileProgram, {"vPosition", "a_texCoord"}, {"uMVPMatrix", "s_texture"}},
      {"solidLight", solidLightProgram, {"aPosition", "aNormal"}, {"uMVPMatrix"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A zero id stops the test here, because the queries below would only add GL errors of their
    // own.
    ASSERT_NE(c.program, 0u);
    GLint linked = 0;
    glGetProgramiv(c.program, GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // GL gives -1 for a name that is missing or that the linked program does not use, so this also
    // shows that the shaders really read each input.
    for (const char* a : c.attributes) EXPECT_GE(glGetAttribLocation(c.program, a), 0) << a;
    for (const char* u : c.uniforms) EXPECT_GE(glGetUniformLocation(c.program, u), 0) << u;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ProgramsTest, BuildingLogsTheLightProgram) {
  // Capturing starts before the build, so that the lines written during it are in the log.
  testkit::capture_log();
  buildPrograms();
  EXPECT_NE(joined_log().find("PROGRAM " + std::to_string(solidLightProgram)), std::string::npos);
}

TEST_F(ProgramsTest, FailuresGiveZeroAndLogTheInfoLog) {
  testkit::capture_log();
  EXPECT_EQ(loadShader(GL_VERTEX_SHADER, "void main() { this is not glsl }"), 0u);
  EXPECT_NE(joined_log().find("vertex shader compile failed"), std::string::npos);
  EXPECT_EQ(loadShader(GL_FRAGMENT_SHADER, nullptr), 0u);
  // Links fail when the fragment shader reads a varying the vertex shader never writes
  // with another type.
  const char* vs = "attribute vec4 p; varying vec3 v; void main() { v = p.xyz; gl_Position = p; }";
  // Each shader compiles by itself; the clash between vec3 v and vec4 v shows only when the two
  // are linked, which takes createProgram past its compile steps.
  const char* fs = "precision mediump float; varying vec4 v; void main() { gl_FragColor = v; }";
  EXPECT_EQ(createProgram(vs, fs), 0u);
  EXPECT_NE(joined_log().find("program link failed"), std::string::npos);
}

TEST_F(ProgramsTest, CheckOpenGLErrorLogsOncePerError) {
  testkit::capture_log();
  CheckOpenGLError("glFinish()", "scene", 7);
  // With no error pending the check has to stay silent; the same call after a bad glEnable gives
  // the line expected below.
  EXPECT_EQ(joined_log().find("OpenGL error"), std::string::npos);
  glEnable(0x1234);  // GL_INVALID_ENUM
  CheckOpenGLError("glEnable(0x1234)", "scene", 9);
  EXPECT_NE(joined_log().find("OpenGL error 00000500, at scene:9 - for glEnable(0x1234)"), std::string::npos);
}

TEST_F(ProgramsTest, SelectorsEnableOnlyWhatTheySay) {
  buildPrograms();
  auto enabled = [](GLint location) {
    GLint on = 0;
    // A location of -1 counts as not enabled; cast to unsigned it would be an index far out of
    // range and raise a GL error, which the last check would catch.
    if (location >= 0) glGetVertexAttribiv(static_cast<GLuint>(location), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &on);
    return on != 0;
  };
  useSolidColorProgram();
  EXPECT_TRUE(enabled(shader_position));
  EXPECT_GE(shader_color, 0);
  // Enabled arrays belong to the context, not to a program. Left on, this one would still read as
  // enabled after the next selector if both programs use the same location for their position.
  glDisableVertexAttribArray(static_cast<GLuint>(shader_position));
  useLabelAndTileProgram();
  // This selector leaves its arrays off, so code that draws with it has to enable position and
  // texture coordinates itself.
  EXPECT_FALSE(enabled(shader_position));
  EXPECT_FALSE(enabled(shader_textureCoord));
  EXPECT_GE(shader_sampler, 0);
  useDynamicColorProgram();
  EXPECT_TRUE(enabled(shader_position));
  EXPECT_TRUE(enabled(shader_colorArray));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
