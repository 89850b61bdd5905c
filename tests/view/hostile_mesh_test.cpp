// Mesh generators fed coordinates no map file holds (NaN, infinities, values beyond
// the int32 range, huge widths): nothing may overflow, and every index they emit must
// name a vertex of its own buffer. Run under the sanitizers, these also catch
// undefined float-to-int conversions and signed overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/view/mesh_helpers.h"
#include "view/atlas.h"
#include "view/buildings.h"
#include "view/labels.h"
#include "view/mapgl.h"
#include "view/triangulate.h"

namespace {

using meshtest::line;

constexpr float kInf = std::numeric_limits<float>::infinity();
const std::vector<float> kHostile = {std::nanf(""), kInf, -kInf, 3e38f, -3e38f, 3e9f, -3e9f, 0.25f, 0};

void expectIndicesInside(const vertex& v, const char* what) {
  const int32_t count = v.vert.used / 2;
  EXPECT_EQ(v.indices.used % 6, 0) << what;
  for (int32_t i = 0; i < v.indices.used; i++) ASSERT_LT(v.indices.array[i], count) << what << " index " << i;
}

TEST(HostileMesh, SegmentBeyondTheIntRangeKeepsItsNormal) {
  // Both whole-metre differences saturate at -2^31: their squares sum to 2^63, which
  // overflows a signed 64-bit sum.
  floatlist lines;
  _floatlist_new(&lines);
  vertex caps = meshtest::newVertex();
  _mapgl_singleCappedLineToTriangle(&lines, 0, 0, -3e9f, -3e9f, &caps, 2, 100);
  ASSERT_EQ(lines.used, 12);
  // The right-hand normal of a south-west run points north-west, length 2.
  EXPECT_NEAR(lines.array[0], -std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(lines.array[1], std::sqrt(2.0f), 1e-5);
  _floatlist_free(&lines);
  meshtest::freeVertex(&caps);
}

TEST(HostileMesh, GeneratorsStayDefinedOnAnyCoordinate) {
  std::memset(glyphs, 0, sizeof(glyphs));
  glyphs['B'].ADV = 10;
  glyphs['B'].W = 10;
  glyphs['B'].H = 12;
  glyphs['B'].YOFF = 12;
  floatlist lines;
  _floatlist_new(&lines);
  vertex caps = meshtest::newVertex(), markers = meshtest::newVertex(), labels = meshtest::newVertex();
  char name[] = "BBB";
  for (float a : kHostile) {
    for (float b : kHostile) {
      geometry g = line({{0, 0}, {a, b}, {b, a}});
      _mapgl_getRoundedLineVertices(g, &lines, &caps, 2, 100);
      _mapgl_getRoundedLineVertices(g, &lines, &caps, a, 100);
      _mapgl_getLineVertices(g, &lines);
      isGeometryDirectionLeftToRight(g);
      _mapgl_generateCurvedLabelVertices(g, string{name, 3, 0}, 1, 3, &labels);
      _mapgl_generateCurvedLabelVertices(g, string{name, 3, 0}, a, b, &labels);
      _mapgl_get_marker_vertices(a, b, &markers, 125);
      _mapgl_get_marker_vertices_center(a, b, &markers, 125);

      geometry ring = line({{0, 0}, {a, 0}, {a, b}, {0, b}, {0, 0}});
      floatlist tri;
      _floatlist_new(&tri);
      t_process(ring, &tri);
      _floatlist_free(&tri);
      vertex building = meshtest::newVertex();
      _mapgl_building_3d_vertices(ring, static_cast<int32_t>(b == b && std::fabs(b) < 1e9f ? b : 0), &building);
      meshtest::freeVertex(&building);
      _geometry_free(&ring);
      _geometry_free(&g);
    }
  }
  for (int32_t height : {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
    vertex building = meshtest::newVertex();
    geometry ring = line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    _mapgl_building_3d_vertices(ring, height, &building);
    getBuildingBorders(ring, &lines, height);
    meshtest::freeVertex(&building);
    _geometry_free(&ring);
  }
  expectIndicesInside(caps, "caps");
  expectIndicesInside(markers, "markers");
  expectIndicesInside(labels, "labels");
  EXPECT_EQ(labels.tex.used, labels.vert.used);
  _floatlist_free(&lines);
  meshtest::freeVertex(&caps);
  meshtest::freeVertex(&markers);
  meshtest::freeVertex(&labels);
}

}  // namespace
