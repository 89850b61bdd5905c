#include "view/layer_setup.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/list.h"
#include "tests/common/testkit.h"
#include "view/scene_control.h"

namespace {

// A layer of a set by id, as the tests see it (lists and vertex positions).
const floatlist& listOf(const layerset& s, int id) {
  if (id < LAYER_NETWORK) return s.regionGraphicLayer[id - LAYER_REGION].vertices;
  if (id < LAYER_NETWORK_LINE) return s.networkGraphicLayer[id - LAYER_NETWORK].vertices;
  if (id < LAYER_ORDER) return s.networkLineGraphicLayer[id - LAYER_NETWORK_LINE].vertices;
  if (id == LAYER_ORDER) return s.orderPolygonGraphicLayer.vertices;
  if (id == LAYER_BUILDING) return s.buildingVertices.vert;
  if (id == LAYER_BUILDING_BORDERS) return s.buildingBorders;
  if (id == LAYER_BUILDING_BORDERS2) return s.buildingBorders2;
  if (id == LAYER_LABELS) return s.labelVertices.vert;
  if (id < LAYER_POI) return s.roundingCapVertices[id - LAYER_CAPS].vert;
  return s.poiGraphicLayer.vert;
}

floatlist* mutableListOf(layerset* s, int id) { return const_cast<floatlist*>(&listOf(*s, id)); }

// A rebuild's mark on a layer: `stamp` repeated a count that depends on layer and stamp,
// so a frame can tell a complete layer from a torn one.
int32_t countFor(int id, int stamp) { return 2 * (1 + (id * 7 + stamp) % 13); }

void fill(layerset* s, int id, int stamp) {
  floatlist* l = mutableListOf(s, id);
  for (int k = 0; k < countFor(id, stamp); ++k) _floatlist_add(l, static_cast<float>(stamp));
}

// The stamp of a complete layer, 0 for an empty one, -1 for a torn one.
int stampOf(const layerset& s, int id) {
  const floatlist& l = listOf(s, id);
  if (l.used == 0) return 0;
  const int stamp = static_cast<int>(l.array[0]);
  if (l.used != countFor(id, stamp)) return -1;
  for (int k = 0; k < l.used; ++k)
    if (l.array[k] != static_cast<float>(stamp)) return -1;
  return stamp;
}

// One rebuild under the reader lock: claims `ids` and stamps them.
void rebuild(const std::vector<int>& ids, int stamp) {
  pthread_mutex_lock(&reader_mutex);
  layerset* back = layers_back();
  for (int id : ids) {
    layers_clear(id);
    fill(back, id, stamp);
  }
  layers_swap();
  pthread_mutex_unlock(&reader_mutex);
}

void freeVertex(vertex* v) {
  _floatlist_free(&v->vert);
  _floatlist_free(&v->tex);
  _floatlist_free(&v->center);
  _ushortlist_free(&v->indices);
}

std::vector<int> allLayers() {
  std::vector<int> ids;
  for (int id = 0; id < LAYER_COUNT; ++id) ids.push_back(id);
  return ids;
}

int frontStamp(int id) {
  pthread_mutex_lock(&render_mutex);
  const int s = stampOf(*layers_front(), id);
  pthread_mutex_unlock(&render_mutex);
  return s;
}

}  // namespace

TEST(LayerSetup, EveryBufferExistsEmptyWithDefaults) {
  initializeGraphicLayers();
  for (const layerset* s : {layers_front(), static_cast<const layerset*>(layers_back())})
    for (int id = 0; id < LAYER_COUNT; ++id) {
      EXPECT_NE(listOf(*s, id).array, nullptr) << id;
      EXPECT_EQ(listOf(*s, id).used, 0) << id;
    }
  ASSERT_NE(CustomPointLayerItems, nullptr);
  ASSERT_NE(CustomPolylineLayerItems, nullptr);
  ASSERT_NE(CustomPolygonLayerItems, nullptr);
  for (int k = 0; k < OVERLAY_SLOTS; ++k) {
    EXPECT_EQ(CustomPointLayerItems[k].free, 1);
    EXPECT_EQ(CustomPolylineLayerItems[k].free, 1);
    EXPECT_NE(CustomPolylineLayerItems[k].lineVertices.array, nullptr);
    EXPECT_EQ(CustomPolygonLayerItems[k].free, 1);
    EXPECT_NE(CustomPolygonLayerItems[k].fillTriangles.array, nullptr);
    EXPECT_NE(CustomPolygonLayerItems[k].outline.array, nullptr);
  }
  for (const vertex* v : {&CustomPointLayerVertices, &NavigationLayerVertices, &GpsLayerVertices,
                          &testLabelVertices, &nuvetKapiVertices}) {
    EXPECT_NE(v->vert.array, nullptr);
    EXPECT_EQ(v->vert.used + v->tex.used + v->center.used + v->indices.used, 0);
  }
  for (const floatlist* l : {&dravikServisHattiVertices, &dravikServisKutuVertices, &dravikBinaVertices,
                             &dravikBaglantiVertices, &dravikAnaHatVertices, &dravikVanaVertices,
                             &dravikRegulatorVertices, &nuvetBinaVertices, &nuvetBinaBorderVertices,
                             &gridLineVertices, &boxLineVertices, &heatMapVertices, &heatMapColorData,
                             &cachedNetwork[0], &cachedNetwork[1], &cachedOrder, &debugLayer[0].vertices,
                             &debugLayer[DEBUG_LAYERS - 1].vertices}) {
    EXPECT_NE(l->array, nullptr);
    EXPECT_EQ(l->used, 0);
  }
  const routebuffers* route = navigation_buffers_front();
  for (int k = 0; k < ROUTE_WIDTHS; ++k) {
    EXPECT_NE(route->navigationRoundedLineVertices[k].array, nullptr);
    EXPECT_EQ(route->navigationRoundingCapVertices[k].indices.used, 0);
  }
  EXPECT_EQ(global_building_enabled.load(), 1);
  EXPECT_EQ(global_2d_building_enabled.load(), 0);
  EXPECT_EQ(global_poi_enabled.load(), 1);
  EXPECT_EQ(global_landuse_enabled.load(), 1);
  EXPECT_EQ(global_tile_enabled.load(), 1);
  ASSERT_EQ(obstacleGeometry.used, 7);
  EXPECT_EQ(obstacleGeometry.array[0].x, 3227533);
  EXPECT_EQ(obstacleGeometry.array[6].y, 5048689);
}

TEST(LayerSetup, SecondStartUpKeepsEveryBuffer) {
  initializeGraphicLayers();
  global_poi_enabled = 0;
  _floatlist_add(&CustomPolygonLayerItems[3].outline, 1);
  CustomPolygonLayerItems[3].free = 0;
  const void* items = CustomPolygonLayerItems;
  initializeGraphicLayers();
  EXPECT_EQ(CustomPolygonLayerItems, items);
  EXPECT_EQ(CustomPolygonLayerItems[3].free, 0);
  EXPECT_EQ(CustomPolygonLayerItems[3].outline.used, 1);
  EXPECT_EQ(global_poi_enabled.load(), 0);
}

TEST(LayerHandOver, SwapShowsTheRebuiltSet) {
  initializeGraphicLayers();
  rebuild(allLayers(), 1);
  for (int id = 0; id < LAYER_COUNT; ++id) EXPECT_EQ(frontStamp(id), 1) << id;
  rebuild(allLayers(), 2);
  for (int id = 0; id < LAYER_COUNT; ++id) EXPECT_EQ(frontStamp(id), 2) << id;
}

TEST(LayerHandOver, UnclaimedLayersKeepWhatTheyHold) {
  initializeGraphicLayers();
  rebuild(allLayers(), 1);
  // The widest bucket's pattern: roads 0 and 1 rewritten, roads 2..7 and the rest left.
  rebuild({LAYER_NETWORK + 0, LAYER_NETWORK + 1}, 2);
  // A rebuild that claims nothing (the cache already in the layers).
  rebuild({}, 3);
  rebuild({}, 4);
  for (int id = 0; id < LAYER_COUNT; ++id) {
    const int want = (id == LAYER_NETWORK || id == LAYER_NETWORK + 1) ? 2 : 1;
    EXPECT_EQ(frontStamp(id), want) << id;
  }
  // The back set too holds the kept contents, so the next partial rebuild shows them.
  rebuild({LAYER_POI}, 5);
  EXPECT_EQ(frontStamp(LAYER_POI), 5);
  EXPECT_EQ(frontStamp(LAYER_NETWORK + 1), 2);
  EXPECT_EQ(frontStamp(LAYER_NETWORK + 2), 1);
}

TEST(LayerHandOver, ClaimedLayerLeftUnwrittenIsEmpty) {
  initializeGraphicLayers();
  rebuild(allLayers(), 1);
  pthread_mutex_lock(&reader_mutex);
  layers_clear_range(LAYER_NETWORK + 2, 6);  // roads 2..7 emptied, nothing added
  layers_swap();
  pthread_mutex_unlock(&reader_mutex);
  for (int k = 2; k < 8; ++k) EXPECT_EQ(frontStamp(LAYER_NETWORK + k), 0) << k;
  EXPECT_EQ(frontStamp(LAYER_NETWORK + 1), 1);
}

TEST(LayerHandOver, LandUseClassWithoutLayerIsSkipped) {
  testkit::capture_log();
  initializeGraphicLayers();
  pthread_mutex_lock(&reader_mutex);
  EXPECT_EQ(layers_region(31), &layers_back()->regionGraphicLayer[31].vertices);
  EXPECT_EQ(layers_region(0), &layers_back()->regionGraphicLayer[0].vertices);
  EXPECT_EQ(layers_region(32), nullptr);
  EXPECT_EQ(layers_region(255), nullptr);
  EXPECT_EQ(layers_region(-1), nullptr);
  pthread_mutex_unlock(&reader_mutex);
  int lines = 0;
  for (const std::string& l : testkit::log_lines()) lines += l.find("has no layer") != std::string::npos;
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(testkit::log_contains("Land-use class 32 has no layer; region skipped"));
}

TEST(RouteHandOver, NewRouteReplacesTheOldOneAndStopEmptiesIt) {
  initializeGraphicLayers();
  routebuffers* r = navigation_buffers_begin();
  for (int k = 0; k < ROUTE_WIDTHS; ++k) _floatlist_add(&r->navigationRoundedLineVertices[k], 1);
  _floatlist_add(&r->navigationRoundingCapVertices[0].vert, 1);
  navigation_buffers_publish();
  EXPECT_EQ(navigation_buffers_front()->navigationRoundedLineVertices[4].used, 1);

  r = navigation_buffers_begin();  // a second route without a stop in between
  for (int k = 0; k < ROUTE_WIDTHS; ++k) _floatlist_add(&r->navigationRoundedLineVertices[k], 2);
  navigation_buffers_publish();
  const routebuffers* f = navigation_buffers_front();
  for (int k = 0; k < ROUTE_WIDTHS; ++k) {
    ASSERT_EQ(f->navigationRoundedLineVertices[k].used, 1) << k;
    EXPECT_EQ(f->navigationRoundedLineVertices[k].array[0], 2) << k;
  }
  EXPECT_EQ(f->navigationRoundingCapVertices[0].vert.used, 0);

  navigation_buffers_begin();  // stop
  navigation_buffers_publish();
  for (int k = 0; k < ROUTE_WIDTHS; ++k) EXPECT_EQ(navigation_buffers_front()->navigationRoundedLineVertices[k].used, 0);
}

TEST(OverlayHandOver, PublishSwapsFreshContentIn) {
  initializeGraphicLayers();
  vertex fresh;
  _vertex_new(&fresh);
  _floatlist_add(&fresh.vert, 7);
  pthread_mutex_lock(&overlay_mutex);
  overlay_publish_vertex(&CustomPointLayerVertices, &fresh);
  overlay_publish_free(&CustomPointLayerItems[0].free, 0);
  pthread_mutex_unlock(&overlay_mutex);
  ASSERT_EQ(CustomPointLayerVertices.vert.used, 1);
  EXPECT_EQ(CustomPointLayerVertices.vert.array[0], 7);
  EXPECT_EQ(fresh.vert.used, 0);  // the old (empty) contents
  EXPECT_EQ(CustomPointLayerItems[0].free, 0);
  freeVertex(&fresh);
}

// A frame reading the front set under the render lock while two kinds of rebuild (the
// controller's try-lock and the toggles' waiting lock) fill and swap: every layer it
// sees is complete, and no layer ever goes back to an older rebuild.
TEST(LayerHandOverThreads, FrameNeverSeesATornLayer) {
  initializeGraphicLayers();
  std::atomic<bool> done{false};
  std::atomic<int> next_stamp{1};
  std::atomic<int> torn{0}, backwards{0}, frames{0};

  std::thread frame([&] {
    std::vector<int> last(LAYER_COUNT, 0);
    while (!done) {
      pthread_mutex_lock(&render_mutex);
      const layerset* s = layers_front();
      for (int id = 0; id < LAYER_COUNT; ++id) {
        const int st = stampOf(*s, id);
        if (st < 0) ++torn;
        if (st > 0 && st < last[id]) ++backwards;
        if (st > 0) last[id] = st;
      }
      pthread_mutex_unlock(&render_mutex);
      ++frames;
    }
  });
  auto rebuilder = [&](bool tryLock, int seed) {
    while (frames == 0) std::this_thread::yield();  // the frame is running
    for (int n = 0; n < 300; ++n) {
      if (tryLock) {
        if (pthread_mutex_trylock(&reader_mutex) != 0) continue;
      } else {
        pthread_mutex_lock(&reader_mutex);
      }
      const int stamp = next_stamp++;
      layerset* back = layers_back();
      for (int id = 0; id < LAYER_COUNT; ++id) {
        if ((id + n + seed) % 3 == 0) continue;  // kept this time
        layers_clear(id);
        fill(back, id, stamp);
      }
      layers_swap();
      pthread_mutex_unlock(&reader_mutex);
    }
  };
  std::thread a(rebuilder, true, 0), b(rebuilder, false, 1);
  a.join();
  b.join();
  done = true;
  frame.join();
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(backwards.load(), 0);
  EXPECT_GT(frames.load(), 0);
}
