#include "tests/render/gl_fixture.h"

#include <cstdlib>

#include "core/str.h"
#include "render/scene.h"
#include "tests/common/testkit.h"
#include "view/atlas.h"
#include "view/layer_setup.h"
#include "view/style.h"

// Mesa's software driver keeps allocations of its own to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:swrast_dri.so\nleak:libgallium\n"; }

namespace rendertest {

std::string joined_log() {
  std::string all;
  for (const std::string& line : testkit::log_lines()) all += line + "\n";
  return all;
}

std::string sample_folder() { return std::string(KARVON_BUILD_DIR) + "/sample/"; }

void SceneTest::SetUp() {
  GlTest::SetUp();
  initializeGraphicLayers();
  initializeStyle();
  global_tile_enabled = 0;
  const std::string sample = sample_folder();
  string folder;
  _string_new(&folder, "%s", sample.c_str());
  loadAtlas(folder);
  loadFontAtlas(folder);
  std::free(folder.text);
  ASSERT_TRUE(glhost::load_texture(1, (sample + "k.png").c_str())) << glhost::last_error();
  ASSERT_TRUE(glhost::load_texture(2, (sample + "o11.png").c_str())) << glhost::last_error();
  setupScene(surfaceWidth(), surfaceHeight());
}

bool read_picture(int width, int height, picture* out) {
  out->width = width;
  out->height = height;
  return glhost::read_pixels(width, height, out->rgba);
}

picture frame(int width, int height) {
  updateScene();
  picture p;
  EXPECT_TRUE(read_picture(width, height, &p));
  return p;
}

}  // namespace rendertest
