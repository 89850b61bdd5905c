// Every thread that touches the scene at once: tile requests from several threads, a
// tile folder change, layer rebuilds, route and overlay writers, and a fake frame that
// walks every slot and buffer under the render lock. Run under ThreadSanitizer by
// `make test`; here it checks that nothing the frame sees is torn.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/list.h"
#include "core/str.h"
#include "tests/common/testkit.h"
#include "view/layer_setup.h"
#include "view/scene_control.h"
#include "view/tiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kZ = 8, kX0 = 147, kY0 = 91, kCols = 14;

unsigned char redOf(int x) { return static_cast<unsigned char>(x * 37); }
unsigned char greenOf(int y) { return static_cast<unsigned char>(y * 53); }

void writeTiles(const std::string& data) {
  std::vector<unsigned char> px(256 * 256 * 3);
  for (int x = kX0; x < kX0 + kCols; ++x)
    for (int y = kY0; y < kY0 + 10; ++y) {
      for (size_t k = 0; k < px.size(); k += 3) {
        px[k] = redOf(x);
        px[k + 1] = greenOf(y);
        px[k + 2] = 128;
      }
      const fs::path p = fs::path(data) / "tile" / std::to_string(kZ) / std::to_string(x) / (std::to_string(y) + ".jpg");
      fs::create_directories(p.parent_path());
      ASSERT_NE(stbi_write_jpg(p.c_str(), 256, 256, 3, px.data(), 90), 0);
    }
}

void useFolder(const char* name) {
  string s;
  _string_new(&s, "%s", name);
  setTileFolderName(s);
  std::free(s.text);
}

void freeVertex(vertex* v) {
  _floatlist_free(&v->vert);
  _floatlist_free(&v->tex);
  _floatlist_free(&v->center);
  _ushortlist_free(&v->indices);
}

bool near(int a, int b) { return std::abs(a - b) <= 12; }

// Every float of a list holds the same value (a writer's stamp) or the list is empty.
bool uniform(const floatlist& l) {
  for (int k = 1; k < l.used; ++k)
    if (l.array[k] != l.array[0]) return false;
  return true;
}

}  // namespace

TEST(SceneStressThreads, TilesBuffersAndFrame) {
  testkit::capture_log();
  initializeGraphicLayers();
  const std::string data = testkit::temp_dir("stress");
  writeTiles(data);
  setTileFolders((data + "/").c_str(), "tile");
  tileHost = {[] { return 1; }, [] {}, waitForSceneLocks};
  createTileThread(ThreadAssignTiles);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, frames{0};

  std::thread frame([&] {
    tiledraw view[TILE_SLOTS] = {};
    while (!done) {
      pthread_mutex_lock(&render_mutex);
      tiles_frame_sync(
          view,
          [](const tile* s, void* c) {
            // The pixels belong to the tile the slot names.
            const bool ok = s->imageData && near(s->imageData[0], redOf(int(s->x))) &&
                            near(s->imageData[1], greenOf(int(s->y)));
            if (!ok) ++*static_cast<std::atomic<int>*>(c);
          },
          &torn);
      for (int k = 0; k < TILE_SLOTS; ++k)
        if (view[k].drawn && (view[k].textureName != uint32_t(k + 3) || !(view[k].minx < view[k].maxx))) ++torn;
      const layerset* s = layers_front();
      for (const graphicLayer& g : s->networkGraphicLayer) torn += !uniform(g.vertices);
      for (const graphicLayer& g : s->regionGraphicLayer) torn += !uniform(g.vertices);
      for (const vertex& v : s->roundingCapVertices) torn += !uniform(v.vert);
      torn += !uniform(s->poiGraphicLayer.vert) + !uniform(s->labelVertices.vert);
      const routebuffers* r = navigation_buffers_front();
      for (int k = 0; k < ROUTE_WIDTHS; ++k) {
        torn += !uniform(r->navigationRoundedLineVertices[k]);
        if (r->navigationRoundedLineVertices[k].used != r->navigationRoundedLineVertices[0].used) ++torn;
      }
      torn += !uniform(CustomPointLayerVertices.vert);
      for (const floatlist* l : {&dravikServisHattiVertices, &dravikAnaHatVertices, &testLabelVertices.vert})
        torn += l->used != 0;
      pthread_mutex_unlock(&render_mutex);
      ++frames;
    }
  });

  while (frames == 0) std::this_thread::yield();  // the frame is running
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([t] {
      std::mt19937 rng(t);
      for (int n = 0; n < 150; ++n) {
        const int x0 = kX0 + int(rng() % 5);
        if (rng() % 8 == 0)
          notifyTileRead(float(x0), kY0, 9, 10, 10);  // no files: a quick job
        else
          notifyTileRead(float(x0), kY0, kZ, 10, 10);
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400));
      }
    });
  workers.emplace_back([] {
    for (int n = 0; n < 4; ++n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      useFolder("tile");
    }
  });
  // Rebuilds: the controller's try-lock and the toggles' waiting lock.
  for (int t = 0; t < 2; ++t)
    workers.emplace_back([t] {
      std::mt19937 rng(10 + t);
      for (int n = 1; n <= 150; ++n) {
        if (t == 0) {
          if (pthread_mutex_trylock(&reader_mutex) != 0) continue;
        } else {
          pthread_mutex_lock(&reader_mutex);
        }
        layerset* back = layers_back();
        const float stamp = float(n * 2 + t);
        for (int c = 0; c < ROAD_CLASSES; ++c) {
          if (rng() % 3 == 0) continue;
          layers_clear(LAYER_NETWORK + c);
          layers_clear(LAYER_CAPS + c);
          for (int k = 0; k < 40; ++k) {
            _floatlist_add(&back->networkGraphicLayer[c].vertices, stamp);
            _floatlist_add(&back->roundingCapVertices[c].vert, stamp);
          }
        }
        layers_clear_range(LAYER_REGION, REGION_LAYERS);
        if (floatlist* l = layers_region(int(rng() % 40)))
          for (int k = 0; k < 30; ++k) _floatlist_add(l, stamp);
        layers_clear(LAYER_POI);
        for (int k = 0; k < 20; ++k) _floatlist_add(&back->poiGraphicLayer.vert, stamp);
        layers_swap();
        pthread_mutex_unlock(&reader_mutex);
      }
    });
  // Route start and stop on the route thread.
  workers.emplace_back([] {
    for (int n = 1; n <= 200; ++n) {
      routebuffers* r = navigation_buffers_begin();
      if (n % 4)
        for (int k = 0; k < ROUTE_WIDTHS; ++k)
          for (int j = 0; j < 50; ++j) _floatlist_add(&r->navigationRoundedLineVertices[k], float(n));
      navigation_buffers_publish();
    }
  });
  // Overlay markers rebuilt aside and swapped in.
  workers.emplace_back([] {
    vertex fresh;
    _vertex_new(&fresh);
    for (int n = 1; n <= 200; ++n) {
      pthread_mutex_lock(&overlay_mutex);
      _vertex_clr(&fresh);
      for (int j = 0; j < n % 17; ++j) _floatlist_add(&fresh.vert, float(n));
      overlay_publish_vertex(&CustomPointLayerVertices, &fresh);
      pthread_mutex_unlock(&overlay_mutex);
    }
    freeVertex(&fresh);
  });
  for (std::thread& w : workers) w.join();
  for (int k = 0; k < 20000 && !tileReaderIdle(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(tileReaderIdle());
  done = true;
  frame.join();

  EXPECT_EQ(torn.load(), 0);
  EXPECT_GT(frames.load(), 0);
  // The slots hold distinct tiles, each under its own texture name.
  std::set<std::pair<int, int>> tiles;
  for (int k = 0; k < TILE_SLOTS; ++k)
    if (!loadedTiles[k].free) {
      EXPECT_EQ(loadedTiles[k].textureName, uint32_t(k + 3));
      EXPECT_TRUE(tiles.insert({int(loadedTiles[k].x), int(loadedTiles[k].y)}).second);
    }
}
