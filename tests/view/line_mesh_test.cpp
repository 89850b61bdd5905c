#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/view/mesh_helpers.h"
#include "view/atlas.h"
#include "view/buildings.h"
#include "view/labels.h"
#include "view/mapgl.h"
#include "view/triangulate.h"

namespace {

using meshtest::floats;
using meshtest::indices;
using meshtest::line;

TEST(MapglTable, SlotsHoldTheGeneratorsInOrder) {
  static_assert(sizeof(mapgl_module) == 11 * sizeof(void*));
  const std::vector<std::pair<const void*, const void*>> slots = {
      {(void*)mapgl.t_process, (void*)t_process},
      {(void*)mapgl.getLineVertices, (void*)_mapgl_getLineVertices},
      {(void*)mapgl.getSquareVertices, (void*)_mapgl_getSquareVertices},
      {(void*)mapgl.getLineVerticesFromBox, (void*)_mapgl_getLineVerticesFromBox},
      {(void*)mapgl.getRoundedLineVertices, (void*)_mapgl_getRoundedLineVertices},
      {(void*)mapgl.generateCurvedLabelVertices, (void*)_mapgl_generateCurvedLabelVertices},
      {(void*)mapgl.get_marker_vertices_center, (void*)_mapgl_get_marker_vertices_center},
      {(void*)mapgl.get_marker_vertices, (void*)_mapgl_get_marker_vertices},
      {(void*)mapgl.generateHeatMapVertices, (void*)_mapgl_generateHeatMapVertices},
      {(void*)mapgl.building_3d_vertices, (void*)_mapgl_building_3d_vertices},
      {(void*)mapgl.building_2d_vertices_v2, (void*)_mapgl_building_2d_vertices_v2},
  };
  for (size_t i = 0; i < slots.size(); i++) EXPECT_EQ(slots[i].first, slots[i].second) << "slot " << i;
}

// Sprite entries with recognisable texture coordinates.
class LineMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int s : {100, 104, 125, 254}) {
      for (int k = 0; k < 10; k++) bitmaps[s].tex[k] = k < 8 ? static_cast<float>(s + k) / 1000.0f : 0;
    }
    lines = {};
    _floatlist_new(&lines);
    caps = meshtest::newVertex();
  }
  void TearDown() override {
    _floatlist_free(&lines);
    meshtest::freeVertex(&caps);
  }
  std::vector<float> spriteTex(int s) { return std::vector<float>(bitmaps[s].tex, bitmaps[s].tex + 8); }

  floatlist lines;
  vertex caps;
};

TEST_F(LineMesh, SegmentAlongXWidthTwoGivesTheBandAndTwoCaps) {
  geometry g = line({{0, 0}, {10, 0}});
  _mapgl_getRoundedLineVertices(g, &lines, &caps, 2, 100);
  EXPECT_EQ(floats(lines), (std::vector<float>{0, -2, 10, -2, 10, 2, 0, -2, 0, 2, 10, 2}));
  // A square of side 2w around each end, start first.
  EXPECT_EQ(floats(caps.vert),
            (std::vector<float>{-2, -2, -2, 2, 2, 2, 2, -2, 8, -2, 8, 2, 12, 2, 12, -2}));
  EXPECT_EQ(indices(caps.indices), (std::vector<int>{0, 1, 2, 0, 3, 2, 4, 5, 6, 4, 7, 6}));
  std::vector<float> tex = spriteTex(100);
  tex.insert(tex.end(), tex.begin(), tex.end());
  EXPECT_EQ(floats(caps.tex), tex);
  EXPECT_EQ(caps.center.used, 0);
  _geometry_free(&g);
}

TEST_F(LineMesh, EveryVertexGetsOneCapAndEverySegmentOneQuad) {
  struct row {
    std::vector<std::pair<float, float>> pts;
    int lineVertices;
    int capCount;
  };
  const std::vector<row> rows = {
      {{{0, 0}, {10, 0}}, 6, 2},
      {{{0, 0}, {10, 0}, {10, 10}}, 12, 3},
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 24, 5},
  };
  for (const row& r : rows) {
    _floatlist_clr(&lines);
    _vertex_clr(&caps);
    geometry g;
    _geometry_new(&g);
    for (auto p : r.pts) _geometry_add(&g, p.first, p.second);
    _mapgl_getRoundedLineVertices(g, &lines, &caps, 3, 104);
    EXPECT_EQ(lines.used / 2, r.lineVertices) << r.pts.size() << " points";
    EXPECT_EQ(caps.vert.used / 2, 4 * r.capCount);
    EXPECT_EQ(caps.indices.used, 6 * r.capCount);
    EXPECT_EQ(caps.tex.used, 8 * r.capCount);
    // Cap k sits on point k.
    for (int k = 0; k < r.capCount; k++) {
      EXPECT_EQ(caps.vert.array[8 * k] + 3, r.pts[k].first);
      EXPECT_EQ(caps.vert.array[8 * k + 1] + 3, r.pts[k].second);
      EXPECT_EQ(caps.indices.array[6 * k], 4 * k);
    }
    _geometry_free(&g);
  }
}

TEST_F(LineMesh, OffsetComesFromWholeMetreDifferences) {
  // dx exactly 0: offset (+w, 0) whichever way the segment runs.
  for (float y2 : {10.0f, -10.0f}) {
    _floatlist_clr(&lines);
    _mapgl_singleCappedLineToTriangle(&lines, 5, 0, 5, y2, &caps, 2, 100);
    EXPECT_EQ(floats(lines), (std::vector<float>{7, 0, 7, y2, 3, y2, 7, 0, 3, 0, 3, y2})) << y2;
  }
  // dx 0.4, dy 10: the normal of (0, 10), so the same offset of w along x.
  _floatlist_clr(&lines);
  _mapgl_singleCappedLineToTriangle(&lines, 0, 0, 0.4f, 10, &caps, 2, 100);
  EXPECT_EQ(floats(lines), (std::vector<float>{2, 0, 2.4f, 10, -1.6f, 10, 2, 0, -2, 0, -1.6f, 10}));
}

TEST_F(LineMesh, OffsetIsDividedAndAddedInDouble) {
  // (1, 1)-(2, 2), w = 3: A = B = 3 / sqrt(2), kept in double until each corner is
  // stored. Rounding the offset to float first gives y -1.12132025 for the first
  // corner; forming it all in float gives x 3.12132049.
  _mapgl_singleCappedLineToTriangle(&lines, 1, 1, 2, 2, &caps, 3, 100);
  EXPECT_EQ(floats(lines), (std::vector<float>{3.12132025f, -1.12132037f, 4.12132025f, -0.121320345f,
                                               -0.121320345f, 4.12132025f, 3.12132025f, -1.12132037f,
                                               -1.12132037f, 3.12132025f, -0.121320345f, 4.12132025f}));
}

TEST_F(LineMesh, LongSegmentKeepsItsNormal) {
  // 60 km: the squared whole-metre length passes 32 bits.
  _mapgl_singleCappedLineToTriangle(&lines, 3000000, 4500000, 3060000, 4500000, &caps, 5, 100);
  EXPECT_EQ(floats(lines), (std::vector<float>{3000000, 4499995, 3060000, 4499995, 3060000, 4500005,
                                               3000000, 4499995, 3000000, 4500005, 3060000, 4500005}));
  _floatlist_clr(&lines);
  _mapgl_singleCappedLineToTriangle(&lines, 3000000, 4500000, 3040000, 4530000, &caps, 5, 100);
  ASSERT_EQ(lines.used, 12);
  EXPECT_FLOAT_EQ(lines.array[0], 3000003);  // (3, -4): the right-hand normal of (4, 3), length 5
  EXPECT_FLOAT_EQ(lines.array[1], 4499996);
}

TEST_F(LineMesh, SubMetreSegmentAddsNoQuadButKeepsItsCaps) {
  _mapgl_doubleCappedLineToTriangle(&lines, 100, 100, 100.5f, 100.5f, &caps, 2, 100);
  EXPECT_EQ(lines.used, 0);
  EXPECT_EQ(caps.vert.used / 2, 8);
  // Inside a polyline: the other segments are unaffected.
  _vertex_clr(&caps);
  geometry g = line({{0, 0}, {0.5f, 0.25f}, {10.5f, 0.25f}});
  _mapgl_getRoundedLineVertices(g, &lines, &caps, 2, 100);
  EXPECT_EQ(lines.used / 2, 6);
  EXPECT_EQ(caps.vert.used / 2, 12);
  _geometry_free(&g);
}

TEST_F(LineMesh, FewerThanTwoPointsGiveNoQuad) {
  geometry empty;
  _geometry_new(&empty);
  _mapgl_getRoundedLineVertices(empty, &lines, &caps, 2, 100);
  EXPECT_EQ(lines.used, 0);
  EXPECT_EQ(caps.vert.used, 0);
  EXPECT_EQ(caps.indices.used, 0);
  geometry one = line({{7, 8}});
  _mapgl_getRoundedLineVertices(one, &lines, &caps, 2, 100);
  EXPECT_EQ(lines.used, 0);
  EXPECT_EQ(floats(caps.vert), (std::vector<float>{5, 6, 5, 10, 9, 10, 9, 6}));
  EXPECT_EQ(indices(caps.indices), (std::vector<int>{0, 1, 2, 0, 3, 2}));
  _geometry_free(&empty);
  _geometry_free(&one);
}

TEST_F(LineMesh, CapGuardKeepsIndicesWithin16Bits) {
  meshtest::fillVertices(&caps, 65533);
  // Single cap at 65533: 65533 + 3 passes 65535, so it is left out; the quad stays.
  _mapgl_singleCappedLineToTriangle(&lines, 0, 0, 10, 0, &caps, 2, 100);
  EXPECT_EQ(lines.used, 12);
  EXPECT_EQ(caps.vert.used / 2, 65533);
  EXPECT_EQ(caps.indices.used, 0);
  EXPECT_EQ(caps.tex.used, 0);

  // At 65528 the first cap of a double-capped segment fits (65528..65531), then the
  // second (65532..65535); the next one is left out.
  vertex v = meshtest::newVertex();
  meshtest::fillVertices(&v, 65528);
  _mapgl_doubleCappedLineToTriangle(&lines, 0, 0, 10, 0, &v, 2, 100);
  EXPECT_EQ(v.vert.used / 2, 65536);
  EXPECT_EQ(indices(v.indices), (std::vector<int>{65528, 65529, 65530, 65528, 65531, 65530, 65532, 65533,
                                                   65534, 65532, 65535, 65534}));
  _mapgl_doubleCappedLineToTriangle(&lines, 0, 0, 10, 0, &v, 2, 100);
  EXPECT_EQ(v.vert.used / 2, 65536);
  EXPECT_EQ(v.indices.used, 12);
  EXPECT_EQ(lines.used, 36);

  // The double-capped segment checks again before its second cap.
  vertex w = meshtest::newVertex();
  meshtest::fillVertices(&w, 65530);
  _mapgl_doubleCappedLineToTriangle(&lines, 0, 0, 10, 0, &w, 2, 100);
  EXPECT_EQ(w.vert.used / 2, 65534);
  EXPECT_EQ(w.indices.used, 6);
  meshtest::freeVertex(&v);
  meshtest::freeVertex(&w);
}

TEST_F(LineMesh, CapWithoutAtlasEntryIsLeftOut) {
  geometry g = line({{0, 0}, {10, 0}});
  for (int sprite : {255, 300, -1}) {
    _floatlist_clr(&lines);
    _mapgl_getRoundedLineVertices(g, &lines, &caps, 2, sprite);
    EXPECT_EQ(lines.used, 12) << sprite;
    EXPECT_EQ(caps.vert.used, 0) << sprite;
    EXPECT_EQ(caps.tex.used, 0) << sprite;
  }
  _mapgl_getRoundedLineVertices(g, &lines, &caps, 2, 254);
  EXPECT_EQ(caps.vert.used / 2, 8);
  _geometry_free(&g);
}

class Markers : public LineMesh {};

TEST_F(Markers, QuadsStartAtTheBufferVertexCount) {
  struct row {
    const char* name;
    void (*make)(float, float, vertex*, int32_t);
    std::vector<float> corners;
  };
  const std::vector<row> rows = {
      {"centred", _mapgl_get_marker_vertices_center, {950, 1950, 950, 2050, 1050, 2050, 1050, 1950}},
      {"standing", _mapgl_get_marker_vertices, {900, 2000, 900, 2200, 1100, 2200, 1100, 2000}},
  };
  for (const row& r : rows) {
    for (int k : {0, 7, 65532}) {
      vertex v = meshtest::newVertex();
      meshtest::fillVertices(&v, k);
      r.make(1000, 2000, &v, 125);
      EXPECT_EQ(std::vector<float>(v.vert.array + 2 * k, v.vert.array + v.vert.used), r.corners) << r.name;
      EXPECT_EQ(indices(v.indices), (std::vector<int>{k, k + 2, k + 3, k, k + 1, k + 2})) << r.name << " " << k;
      EXPECT_EQ(floats(v.center), (std::vector<float>{1000, 2000, 1000, 2000, 1000, 2000, 1000, 2000}));
      EXPECT_EQ(floats(v.tex), spriteTex(125));
      meshtest::freeVertex(&v);
    }
  }
}

TEST_F(Markers, FullBufferOrMissingSpriteAddsNothing) {
  struct row {
    int sprite;
    int before;
  };
  // A POI of category 205 asks for sprite 255; a host marker may name any index.
  for (const row& r : std::vector<row>{{255, 0}, {-3, 0}, {100000, 10}, {125, 65533}, {125, 70000}}) {
    for (auto make : {_mapgl_get_marker_vertices, _mapgl_get_marker_vertices_center}) {
      vertex v = meshtest::newVertex();
      meshtest::fillVertices(&v, r.before);
      make(1000, 2000, &v, r.sprite);
      EXPECT_EQ(v.vert.used, 2 * r.before) << r.sprite << " at " << r.before;
      EXPECT_EQ(v.indices.used + v.tex.used + v.center.used, 0);
      meshtest::freeVertex(&v);
    }
  }
}

TEST_F(Markers, OlderMarkerPutsSixAnchorsAside) {
  vertex v = meshtest::newVertex();
  meshtest::fillVertices(&v, 3);
  floatlist anchors;
  _floatlist_new(&anchors);
  _mapgl_getMarkerVertices(10, 20, &v, &anchors, 125);
  EXPECT_EQ(indices(v.indices), (std::vector<int>{3, 4, 5, 3, 5, 6}));
  EXPECT_EQ(floats(anchors), (std::vector<float>{10, 20, 10, 20, 10, 20, 10, 20, 10, 20, 10, 20}));
  EXPECT_EQ(v.center.used, 0);
  _mapgl_getMarkerVertices(10, 20, &v, &anchors, 255);
  EXPECT_EQ(v.indices.used, 6);
  _floatlist_free(&anchors);
  meshtest::freeVertex(&v);
}

TEST_F(LineMesh, ThinLinesBoxesSquaresAndHeatCells) {
  geometry g = line({{0, 0}, {1, 2}, {3, 4}});
  _mapgl_getLineVertices(g, &lines);
  EXPECT_EQ(floats(lines), (std::vector<float>{0, 0, 1, 2, 1, 2, 3, 4}));
  geometry one = line({{5, 5}});
  _mapgl_getLineVertices(one, &lines);
  EXPECT_EQ(lines.used, 8);

  _floatlist_clr(&lines);
  _mapgl_getLineVerticesFromBox(0, 1, 2, 3, &lines);
  EXPECT_EQ(floats(lines), (std::vector<float>{0, 1, 2, 1, 2, 1, 2, 3, 2, 3, 0, 3, 0, 3, 0, 1}));

  _floatlist_clr(&lines);
  _mapgl_getSquareVertices(10, 20, &lines, 4);
  EXPECT_EQ(floats(lines), (std::vector<float>{8, 18, 12, 18, 12, 22, 8, 18, 8, 22, 12, 22}));

  floatlist positions, colours;
  ushortlist idx;
  _floatlist_new(&positions);
  _floatlist_new(&colours);
  _ushortlist_new(&idx);
  _floatlist_add(&positions, 0);
  _floatlist_add(&positions, 0);
  _mapgl_generateHeatMapVertices(0, 1, 2, 3, vector4f{0.1f, 0.2f, 0.3f, 0.4f}, &positions, &idx, &colours);
  EXPECT_EQ(std::vector<float>(positions.array + 2, positions.array + positions.used),
            (std::vector<float>{0, 1, 0, 3, 2, 3, 2, 1}));
  EXPECT_EQ(indices(idx), (std::vector<int>{1, 3, 4, 1, 2, 3}));
  ASSERT_EQ(colours.used, 16);
  EXPECT_EQ(colours.array[12], 0.1f);
  EXPECT_EQ(colours.array[15], 0.4f);
  _floatlist_free(&positions);
  _floatlist_free(&colours);
  _ushortlist_free(&idx);
  _geometry_free(&g);
  _geometry_free(&one);
}

TEST(HeatCells, CellThatWouldPassIndex65535IsLeftOut) {
  floatlist positions, colours;
  ushortlist idx;
  _floatlist_new(&positions);
  _floatlist_new(&colours);
  _ushortlist_new(&idx);
  for (int32_t before : {65532, 65533}) {
    _floatlist_clr(&positions);
    _ushortlist_clr(&idx);
    _floatlist_clr(&colours);
    _floatlist_expand(&positions, 2 * before);
    for (int32_t i = 0; i < 2 * before; i++) _floatlist_add_unsafe(&positions, 0);
    _mapgl_generateHeatMapVertices(0, 1, 2, 3, vector4f{1, 1, 1, 1}, &positions, &idx, &colours);
    if (before == 65532) {
      EXPECT_EQ(indices(idx), (std::vector<int>{65532, 65534, 65535, 65532, 65533, 65534}));
      EXPECT_EQ(colours.used, 16);
    } else {
      EXPECT_EQ(positions.used, 2 * before);
      EXPECT_EQ(idx.used + colours.used, 0);
    }
  }
  _floatlist_free(&positions);
  _floatlist_free(&colours);
  _ushortlist_free(&idx);
}

TEST(DirectionTest, EastToWestNeedsOneWholeMetre) {
  struct row {
    float endX;
    int expected;
  };
  for (const row& r : std::vector<row>{{99.4f, 0}, {99.0f, 1}, {-500, 1}, {100, 0}, {150, 0}}) {
    geometry g = line({{100, 0}, {120, 40}, {r.endX, 5}});
    EXPECT_EQ(isGeometryDirectionLeftToRight(g), r.expected) << r.endX;
    _geometry_free(&g);
  }
  geometry empty;
  _geometry_new(&empty);
  EXPECT_EQ(isGeometryDirectionLeftToRight(empty), 0);
  _geometry_free(&empty);
}

}  // namespace
