// Real frames on Mesa, read back: what each pass leaves on the screen, in frame order.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "core/vertex.h"
#include "render/frame.h"
#include "render/scene.h"
#include "tests/common/case_names.h"
#include "tests/render/gl_fixture.h"
#include "view/atlas.h"
#include "view/buildings.h"
#include "view/camera.h"
#include "view/layer_setup.h"
#include "view/mapgl.h"
#include "view/scene_control.h"
#include "view/style.h"
#include "view/tiles.h"

namespace {

const std::string kSample = std::string(KARVON_BUILD_DIR) + "/sample/";
constexpr int W = 270, H = 480;

struct rgb {
  int r, g, b;
};

bool near(rgb a, rgb b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::ostream& operator<<(std::ostream& o, rgb c) { return o << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

struct picture {
  std::vector<unsigned char> rgba;
  // x from the left, y from the top.
  rgb at(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(H - 1 - y) * W + x) * 4];
    return {p[0], p[1], p[2]};
  }
};

picture frame() {
  updateScene();
  picture p;
  EXPECT_TRUE(glhost::read_pixels(W, H, p.rgba));
  return p;
}

// A square of half-side `r` metres about the look-at point, as two triangles.
void square(floatlist* out, float r, float dx = 0, float dy = 0) {
  const camerastate c = cameraSnapshot();
  const float x = c.lookAtPosition.x + dx, y = c.lookAtPosition.y + dy;
  const float v[12] = {x - r, y - r, x + r, y - r, x + r, y + r, x - r, y - r, x + r, y + r, x - r, y + r};
  for (float f : v) fl.add(out, f);
}

geometry line(float dx0, float dy0, float dx1, float dy1) {
  const camerastate c = cameraSnapshot();
  geometry g;
  geo.new_(&g);
  geo.add(&g, c.lookAtPosition.x + dx0, c.lookAtPosition.y + dy0);
  geo.add(&g, c.lookAtPosition.x + dx1, c.lookAtPosition.y + dy1);
  return g;
}

// Hands new layer contents to the frame the way a rebuild does.
void publish(const std::function<void(layerset*)>& fill) {
  pthread_mutex_lock(&reader_mutex);
  fill(layers_back());
  layers_swap();
  pthread_mutex_unlock(&reader_mutex);
}

// Puts decoded pixels into slot 0 as the tile reader does: `fill` gets (row, column).
void putTile(float minx, float miny, float maxx, float maxy, const std::function<rgb(int, int)>& fill) {
  auto* pixels = static_cast<uint8_t*>(std::malloc(TILE_PIXELS * TILE_PIXELS * 3));
  for (int row = 0; row < TILE_PIXELS; row++)
    for (int col = 0; col < TILE_PIXELS; col++) {
      const rgb c = fill(row, col);
      uint8_t* p = pixels + (row * TILE_PIXELS + col) * 3;
      p[0] = static_cast<uint8_t>(c.r);
      p[1] = static_cast<uint8_t>(c.g);
      p[2] = static_cast<uint8_t>(c.b);
    }
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  tile& t = loadedTiles[0];
  t = tile{};
  t.minx = minx, t.miny = miny, t.maxx = maxx, t.maxy = maxy;
  t.imageData = pixels;
  t.textureName = 3;
  t.free = 0;
  t.uploaded = 0;
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
}

class FrameTest : public rendertest::GlTest {
 protected:
  int surfaceWidth() const override { return W; }
  int surfaceHeight() const override { return H; }
  void SetUp() override {
    rendertest::GlTest::SetUp();
    initializeGraphicLayers();
    initializeStyle();
    // No tiles are asked for: the tests put their own into the slots.
    global_tile_enabled = 0;
    string folder;
    _string_new(&folder, "%s", kSample.c_str());
    loadAtlas(folder);
    loadFontAtlas(folder);
    std::free(folder.text);
    ASSERT_TRUE(glhost::load_texture(1, (kSample + "k.png").c_str())) << glhost::last_error();
    ASSERT_TRUE(glhost::load_texture(2, (kSample + "o11.png").c_str())) << glhost::last_error();
    setupScene(W, H);
  }
};

TEST_F(FrameTest, AnEmptyFrameIsTheClearColourEverywhere) {
  const picture p = frame();
  for (int y = 0; y < H; y += 7)
    for (int x = 0; x < W; x += 7) ASSERT_TRUE(near(p.at(x, y), {91, 176, 255}, 1)) << x << "," << y << " " << p.at(x, y);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Layers stacked over the screen centre in frame order; each row adds one and the
// centre shows the colour of the last one drawn.
struct stackcase {
  const char* name;
  int layers;  // how many of the stack below are filled
  rgb expected;
};

class PassOrder : public FrameTest, public ::testing::WithParamInterface<stackcase> {};

void fillStack(layerset* b, int layers) {
  int n = 0;
  auto next = [&] { return n++ < layers; };
  if (next()) {
    layers_clear(LAYER_ORDER);
    square(&b->orderPolygonGraphicLayer.vertices, 400);
  }
  if (next()) {
    layers_clear(LAYER_REGION + 1);
    square(&b->regionGraphicLayer[1].vertices, 300);
  }
  if (next()) {
    const camerastate c = cameraSnapshot();
    putTile(c.lookAtPosition.x - 200, c.lookAtPosition.y - 200, c.lookAtPosition.x + 200, c.lookAtPosition.y + 200,
            [](int, int) { return rgb{200, 40, 160}; });
  }
  if (next()) {
    layers_clear(LAYER_NETWORK_LINE + 0);
    for (float dy = -30; dy <= 30; dy += 0.5f) {
      geometry g = line(-150, dy, 150, dy);
      _mapgl_getLineVertices(g, &b->networkLineGraphicLayer[0].vertices);
      geo.free(&g);
    }
  }
  if (next()) {
    layers_clear(LAYER_NETWORK + 7);
    layers_clear(LAYER_CAPS + 7);
    geometry g = line(-150, 0, 150, 0);
    _mapgl_getRoundedLineVertices(g, &b->networkGraphicLayer[7].vertices, &b->roundingCapVertices[7], 60,
                                  networkStyle[7].capSprite);
    geo.free(&g);
  }
  if (next()) {
    layers_clear(LAYER_NETWORK + 0);
    layers_clear(LAYER_CAPS + 0);
    geometry g = line(-150, 0, 150, 0);
    _mapgl_getRoundedLineVertices(g, &b->networkGraphicLayer[0].vertices, &b->roundingCapVertices[0], 40,
                                  networkStyle[0].capSprite);
    geo.free(&g);
  }
  if (next()) {
    layers_clear(LAYER_BUILDING);
    const camerastate c = cameraSnapshot();
    const float x = c.lookAtPosition.x, y = c.lookAtPosition.y;
    geometry f;
    geo.new_(&f);
    for (point p : {point{x - 40, y - 40}, point{x + 40, y - 40}, point{x + 40, y + 40}, point{x - 40, y + 40},
                    point{x - 40, y - 40}})
      geo.add(&f, p.x, p.y);
    _mapgl_building_3d_vertices(f, 30, &b->buildingVertices);
    geo.free(&f);
  }
}

TEST_P(PassOrder, TheCentreShowsTheLastLayerDrawn) {
  const stackcase& c = GetParam();
  publish([&](layerset* b) { fillStack(b, c.layers); });
  const picture p = frame();
  EXPECT_TRUE(near(p.at(W / 2, H / 2), c.expected)) << c.name << ": " << p.at(W / 2, H / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Stack, PassOrder,
    ::testing::Values(stackcase{"administrative_area", 1, {230, 230, 230}},
                      stackcase{"land_use_over_it", 2, {202, 223, 170}},
                      stackcase{"tile_over_land_use", 3, {200, 40, 160}},
                      stackcase{"thin_road_over_the_tile", 4, {179, 179, 179}},
                      stackcase{"road_class_7_over_thin_roads", 5, {251, 250, 248}},
                      stackcase{"road_class_0_over_class_7", 6, {250, 158, 37}},
                      stackcase{"building_roof_over_the_roads", 7, {206, 205, 189}}),
    [](const ::testing::TestParamInfo<stackcase>& info) { return std::string(info.param.name); });

TEST_F(FrameTest, APointOfInterestSitsOnItsPointOverTheBuildings) {
  const camerastate c = cameraSnapshot();
  publish([&](layerset* b) {
    fillStack(b, 7);
    layers_clear(LAYER_POI);
    _mapgl_get_marker_vertices(c.lookAtPosition.x, c.lookAtPosition.y, &b->poiGraphicLayer, 50 + 3);
  });
  const picture with = frame();
  publish([&](layerset*) { layers_clear(LAYER_POI); });
  const picture without = frame();
  // The standing sprite rises above its point: somewhere just above the centre the
  // picture changes, and far from it nothing does.
  int changed = 0;
  for (int y = H / 2 - 60; y <= H / 2; y++)
    for (int x = W / 2 - 20; x <= W / 2 + 20; x++) changed += !near(with.at(x, y), without.at(x, y), 20);
  EXPECT_GT(changed, 50);
  for (int x = 0; x < 20; x++) EXPECT_TRUE(near(with.at(x, 5), without.at(x, 5), 1));
}

TEST_F(FrameTest, TileNorthIsUpAndItIsUploadedOnce) {
  const camerastate c = cameraSnapshot();
  const float x = c.lookAtPosition.x, y = c.lookAtPosition.y;
  // Image rows from the top: the first half red (north), the second blue.
  putTile(x - 300, y - 300, x + 300, y + 300,
          [](int row, int) { return row < TILE_PIXELS / 2 ? rgb{255, 0, 0} : rgb{0, 0, 255}; });
  const picture p = frame();
  EXPECT_TRUE(near(p.at(W / 2, H / 2 - 40), {255, 0, 0})) << p.at(W / 2, H / 2 - 40);
  EXPECT_TRUE(near(p.at(W / 2, H / 2 + 40), {0, 0, 255})) << p.at(W / 2, H / 2 + 40);
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  EXPECT_EQ(loadedTiles[0].uploaded, 1);
  EXPECT_EQ(loadedTiles[0].imageData, nullptr);
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  // Drawn again from the texture alone.
  EXPECT_TRUE(near(frame().at(W / 2, H / 2 - 40), {255, 0, 0}));
}

TEST_F(FrameTest, ATileWhoseSlotIsBusyIsUploadedOnALaterFrame) {
  const camerastate c = cameraSnapshot();
  const float x = c.lookAtPosition.x, y = c.lookAtPosition.y;
  putTile(x - 300, y - 300, x + 300, y + 300, [](int, int) { return rgb{0, 255, 0}; });
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  const picture busy = frame();  // completes although the slot lock is held
  EXPECT_EQ(loadedTiles[0].uploaded, 0);
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  EXPECT_TRUE(near(busy.at(W / 2, H / 2), {91, 176, 255}));
  EXPECT_TRUE(near(frame().at(W / 2, H / 2), {0, 255, 0}));
}

TEST_F(FrameTest, ExtrudedBuildingsShowRoofAndDarkerWalls) {
  // Tilted and turned so the south walls face the camera.
  editCameraThen([](camerastate* s, void*) { s->cameraTilt = 45; }, nullptr, CAMERA_EDIT_ZOOM);
  publish([&](layerset* b) { fillStack(b, 7); });
  const picture p = frame();
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE) == GL_FALSE);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST) == GL_FALSE);
  int roof = 0, wall = 0;
  for (int y = 0; y < H; y += 2)
    for (int x = 0; x < W; x += 2) {
      const rgb c = p.at(x, y);
      if (near(c, {206, 205, 189}, 6)) roof++;
      // Walls carry shading below the roof's: the same warm grey, darker.
      else if (c.r > 60 && c.r < 196 && std::abs(c.r - c.g) < 8 && c.b < c.g) wall++;
    }
  EXPECT_GT(roof, 50);
  EXPECT_GT(wall, 20);
  if (const char* dir = std::getenv("KARVON_TEST_PNG_DIR")) glhost::write_png((std::string(dir) + "/buildings.png").c_str());
}

TEST_F(FrameTest, ANewContextShowsTheTilesAgain) {
  const camerastate c = cameraSnapshot();
  const float x = c.lookAtPosition.x, y = c.lookAtPosition.y;
  putTile(x - 300, y - 300, x + 300, y + 300, [](int, int) { return rgb{255, 0, 0}; });
  ASSERT_TRUE(near(frame().at(W / 2, H / 2), {255, 0, 0}));
  // A new surface and context: the old textures are gone with it.
  ASSERT_TRUE(glhost::create(W, H)) << glhost::last_error();
  ASSERT_TRUE(glhost::load_texture(1, (kSample + "k.png").c_str()));
  ASSERT_TRUE(glhost::load_texture(2, (kSample + "o11.png").c_str()));
  setupScene(W, H);
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  for (const tile& t : loadedTiles) EXPECT_EQ(t.free, 1);
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  EXPECT_EQ(previousTileZoom.load(), -1);
  // What the reader reads again is uploaded into the new context and drawn.
  putTile(x - 300, y - 300, x + 300, y + 300, [](int, int) { return rgb{255, 0, 0}; });
  EXPECT_TRUE(near(frame().at(W / 2, H / 2), {255, 0, 0}));
}

}  // namespace
