#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/view/mesh_helpers.h"
#include "view/buildings.h"
#include "view/triangulate.h"

namespace {

using meshtest::floats;
using meshtest::line;

// A closed 10 x 10 square footprint, counter-clockwise.
geometry square() { return line({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); }

std::vector<float> zs(const floatlist& vert) {
  std::vector<float> out;
  for (int32_t i = 2; i < vert.used; i += 3) out.push_back(vert.array[i]);
  return out;
}

TEST(ExtrudedBuilding, HeightsAboveEighteenAreHalved) {
  struct row {
    int height;
    float drawn;
  };
  for (const row& r : std::vector<row>{{30, 24}, {21, 19}, {19, 18}, {18, 18}, {15, 15}, {0, 0}}) {
    vertex b = meshtest::newVertex();
    geometry g = square();
    EXPECT_EQ(_mapgl_building_3d_vertices(g, r.height, &b), 1);
    // Roof: 3 triangles (one of zero area); walls: 4 edges, 6 vertices each.
    ASSERT_EQ(b.vert.used, 3 * (9 + 24)) << r.height;
    const std::vector<float> z = zs(b.vert);
    for (int i = 0; i < 9; i++) EXPECT_EQ(z[i], r.drawn) << r.height;
    float top = 0;
    for (int i = 9; i < 33; i++) top = std::max(top, z[i]);
    EXPECT_EQ(top, r.drawn) << r.height;
    meshtest::freeVertex(&b);
    _geometry_free(&g);
  }
}

TEST(ExtrudedBuilding, RoofAndWallsCarryTheirShadingTriples) {
  vertex b = meshtest::newVertex();
  geometry g = square();
  _mapgl_building_3d_vertices(g, 12, &b);
  ASSERT_EQ(b.tex.used, b.vert.used);
  const std::vector<float> shade = zs(b.tex);
  for (int i = 0; i < 9; i++) EXPECT_EQ(shade[i], 1) << i;
  for (int e = 0; e < 4; e++) {
    EXPECT_EQ(std::vector<float>(shade.begin() + 9 + 6 * e, shade.begin() + 15 + 6 * e),
              (std::vector<float>{0.5f, 0.5f, 0.9f, 0.5f, 0.9f, 0.8f}))
        << "edge " << e;
  }
  for (int32_t i = 0; i < b.tex.used; i += 3) {
    EXPECT_EQ(b.tex.array[i], 0);
    EXPECT_EQ(b.tex.array[i + 1], 0);
  }
  // First wall: (P, 0), (Q, 0), (Q, h) and (P, 0), (Q, h), (P, h) for the edge (0,0)-(10,0).
  EXPECT_EQ(std::vector<float>(b.vert.array + 27, b.vert.array + 45),
            (std::vector<float>{0, 0, 0, 10, 0, 0, 10, 0, 12, 0, 0, 0, 10, 0, 12, 0, 0, 12}));
  EXPECT_EQ(b.center.used + b.indices.used, 0);
  meshtest::freeVertex(&b);
  _geometry_free(&g);
}

TEST(ExtrudedBuilding, ClockwiseFootprintIsReversedInPlace) {
  vertex b = meshtest::newVertex();
  geometry cw = line({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}});
  _mapgl_building_3d_vertices(cw, 12, &b);
  // The caller's list now runs counter-clockwise, and the walls follow it.
  EXPECT_EQ(floats(floatlist{reinterpret_cast<float*>(cw.array), 2 * cw.used, 2 * cw.used}),
            (std::vector<float>{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}));
  EXPECT_GT(t_area(&cw), 0);
  EXPECT_EQ(b.vert.array[27 + 3], 10);  // first wall's Q is (10, 0)
  EXPECT_EQ(b.vert.array[27 + 4], 0);
  // A counter-clockwise footprint is left as it is.
  geometry ccw = square();
  _mapgl_building_3d_vertices(ccw, 12, &b);
  EXPECT_EQ(ccw.array[1].x, 10);
  EXPECT_EQ(ccw.array[1].y, 0);
  meshtest::freeVertex(&b);
  _geometry_free(&cw);
  _geometry_free(&ccw);
}

TEST(Buildings, FootprintThatDoesNotTriangulateAddsNothing) {
  geometry bowtie = line({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}});
  geometry two = line({{0, 0}, {10, 10}});
  for (geometry g : {bowtie, two}) {
    vertex b = meshtest::newVertex();
    floatlist outline;
    _floatlist_new(&outline);
    EXPECT_EQ(_mapgl_building_3d_vertices(g, 30, &b), 1);
    EXPECT_EQ(_mapgl_building_2d_vertices_v2(g, &b, &outline), 1);
    EXPECT_EQ(b.vert.used + b.tex.used + outline.used, 0);
    _floatlist_free(&outline);
    meshtest::freeVertex(&b);
  }
  _geometry_free(&bowtie);
  _geometry_free(&two);
}

TEST(FlatBuilding, RoofAtGroundAndOutlineSegments) {
  vertex b = meshtest::newVertex();
  floatlist outline;
  _floatlist_new(&outline);
  geometry g = line({{0, 0}, {4, 0}, {0, 3}, {0, 0}});
  EXPECT_EQ(_mapgl_building_2d_vertices_v2(g, &b, &outline), 1);
  EXPECT_EQ(floats(b.vert), (std::vector<float>{0, 0, 0, 4, 0, 0, 0, 3, 0}));
  EXPECT_EQ(floats(b.tex), (std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(floats(outline), (std::vector<float>{0, 0, 0, 4, 0, 0, 4, 0, 0, 0, 3, 0, 0, 3, 0, 0, 0, 0}));
  floatlist tri, out2;
  _floatlist_new(&tri);
  _floatlist_new(&out2);
  EXPECT_EQ(_mapgl_building_2d_vertices(g, &tri, &out2), 1);
  EXPECT_EQ(floats(tri), floats(b.vert));
  EXPECT_EQ(floats(out2), floats(outline));
  _floatlist_free(&tri);
  _floatlist_free(&out2);
  _floatlist_free(&outline);
  meshtest::freeVertex(&b);
  _geometry_free(&g);
}

TEST(OlderBuildings, NormalsWallsByParityAndBorders) {
  vector3 n;
  _mapgl_get_normal(&n, {0, 0, 0}, {2, 0, 0}, {0, 3, 0});
  EXPECT_EQ(n.x, 0);
  EXPECT_EQ(n.y, 0);
  EXPECT_EQ(n.z, 6);

  // v2: no height rule, true normals: roof +z, the wall of edge (0,0)-(10,0) faces -y.
  vertex b = meshtest::newVertex();
  geometry g = square();
  _mapgl_building_3d_vertices_v2(g, 30, &b);
  ASSERT_EQ(b.vert.used, 3 * (9 + 24));
  EXPECT_EQ(b.vert.array[2], 30);
  EXPECT_GT(b.tex.array[3 * 3 + 2], 0);  // the second roof triangle faces up
  EXPECT_LT(b.tex.array[9 * 3 + 1], 0);
  meshtest::freeVertex(&b);

  buildingwalls walls;
  _floatlist_new(&walls.roof);
  _floatlist_new(&walls.wallsA);
  _floatlist_new(&walls.wallsB);
  floatlist verticals, top;
  _floatlist_new(&verticals);
  _floatlist_new(&top);
  _mapgl_building_3d_vertices_old(g, 30, &walls, &verticals, &top);
  EXPECT_EQ(walls.roof.used, 27);
  EXPECT_EQ(walls.wallsA.used, 2 * 18);  // edges 0 and 2
  EXPECT_EQ(walls.wallsB.used, 2 * 18);  // edges 1 and 3
  EXPECT_EQ(std::vector<float>(verticals.array, verticals.array + 6), (std::vector<float>{0, 0, 30, 0, 0, 0}));
  EXPECT_EQ(std::vector<float>(top.array, top.array + 6), (std::vector<float>{0, 0, 30, 10, 0, 30}));

  floatlist borders;
  _floatlist_new(&borders);
  getBuildingBorders(g, &borders, 20);
  ASSERT_EQ(borders.used, 4 * 18);
  EXPECT_EQ(std::vector<float>(borders.array, borders.array + 18),
            (std::vector<float>{0, 0, 0, 10, 0, 0, 0, 0, 20.0001f, 10, 0, 20.0001f, 0, 0, 0, 0, 0, 20.0001f}));
  for (floatlist* l : {&walls.roof, &walls.wallsA, &walls.wallsB, &verticals, &top, &borders}) _floatlist_free(l);
  _geometry_free(&g);
}

}  // namespace
