#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/view/mesh_helpers.h"
#include "view/triangulate.h"

namespace {

using meshtest::floats;
using meshtest::line;

struct Triangulated {
  int32_t result;
  std::vector<float> triangles;
};

Triangulated triangulate(geometry g) {
  floatlist out;
  _floatlist_new(&out);
  Triangulated t{t_process(g, &out), floats(out)};
  _floatlist_free(&out);
  _geometry_free(&g);
  return t;
}

TEST(Triangulate, ClosedSquareEitherWayGivesTheSameThreeTriangles) {
  const std::vector<float> expected = {0, 0, 0, 0, 1, 0,  // zero area: the closing point
                                       1, 0, 1, 1, 0, 1,  //
                                       0, 1, 0, 0, 1, 0};
  Triangulated ccw = triangulate(line({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}));
  EXPECT_EQ(ccw.result, 1);
  EXPECT_EQ(ccw.triangles, expected);
  Triangulated cw = triangulate(line({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}}));
  EXPECT_EQ(cw.result, 1);
  EXPECT_EQ(cw.triangles, expected);
}

TEST(Triangulate, FourPointsAreTakenAsAClosedTriangle) {
  struct row {
    std::string name;
    std::vector<std::pair<float, float>> pts;
  };
  const std::vector<row> rows = {
      {"counter-clockwise", {{0, 0}, {4, 0}, {0, 3}, {0, 0}}},
      {"clockwise", {{0, 0}, {0, 3}, {4, 0}, {0, 0}}},
      {"open quadrilateral", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}},
  };
  for (const row& r : rows) {
    geometry g;
    _geometry_new(&g);
    for (auto p : r.pts) _geometry_add(&g, p.first, p.second);
    Triangulated t = triangulate(g);
    EXPECT_EQ(t.result, 1) << r.name;
    EXPECT_EQ(t.triangles, (std::vector<float>{r.pts[0].first, r.pts[0].second, r.pts[1].first, r.pts[1].second,
                                               r.pts[2].first, r.pts[2].second}))
        << r.name;
  }
}

TEST(Triangulate, BowTieFailsAndKeepsWhatItAppended) {
  floatlist out;
  _floatlist_new(&out);
  _floatlist_add(&out, 42);
  geometry g = line({{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}});
  EXPECT_EQ(t_process(g, &out), 0);
  // The earlier contents stay, and so do the two ears clipped before the walk stuck.
  EXPECT_EQ(floats(out), (std::vector<float>{42, 0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0}));
  _floatlist_free(&out);
  _geometry_free(&g);
}

TEST(Triangulate, FewerThanThreePointsAppendNothing) {
  for (int n = 0; n < 3; n++) {
    geometry g;
    _geometry_new(&g);
    for (int i = 0; i < n; i++) _geometry_add(&g, static_cast<float>(i), 0);
    Triangulated t = triangulate(g);
    EXPECT_EQ(t.result, 0) << n;
    EXPECT_TRUE(t.triangles.empty()) << n;
  }
}

TEST(Triangulate, ConcaveOutlineIsCoveredExactly) {
  // An L shape, clockwise and closed: 6 corners, 5 triangles (one of zero area).
  geometry g = line({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}, {0, 0}});
  const double area = -t_area(&g);
  Triangulated t = triangulate(g);
  ASSERT_EQ(t.result, 1);
  ASSERT_EQ(t.triangles.size(), 5u * 6u);
  double sum = 0;
  for (size_t i = 0; i < t.triangles.size(); i += 6) {
    const float* p = &t.triangles[i];
    const double a = ((p[2] - p[0]) * (p[5] - p[1]) - (p[3] - p[1]) * (p[4] - p[0])) * 0.5;
    EXPECT_GE(a, 0) << "triangle " << i / 6;  // every triangle counter-clockwise
    sum += a;
  }
  EXPECT_DOUBLE_EQ(area, 3);
  EXPECT_DOUBLE_EQ(sum, 3);
}

TEST(Triangulate, LargeOutlineNeedsNoStackArray) {
  // A closed, strictly convex ring of 6001 corners (a parabola closed across its top):
  // the vertex order lives in a growable buffer, whatever the point count.
  geometry g;
  _geometry_new(&g);
  const int h = 3000;
  for (int i = -h; i <= h; i++) _geometry_add(&g, static_cast<float>(i), static_cast<float>(i * i));
  _geometry_add(&g, static_cast<float>(-h), static_cast<float>(h * h));
  Triangulated t = triangulate(g);
  EXPECT_EQ(t.result, 1);
  EXPECT_EQ(t.triangles.size(), 6u * 2 * h);
}

TEST(Triangulate, PointInTriangleMultipliesInDouble) {
  // (4234, 4341) lies just right of the edge (0, 0)-(8191, 8398): the exact cross term
  // is -1, while products rounded to float cancel to 0 and would count it inside.
  EXPECT_EQ(t_inTriangle(0, 0, 8191, 8398, -8000, 16000, 4234, 4341), 0);
  EXPECT_EQ(t_inTriangle(0, 0, 8191, 8398, -8000, 16000, 4233, 4341), 1);
}

TEST(Triangulate, EarTestCrossIsFormedInFloat) {
  // The same corner: its exact cross product is -1 (reflex), but formed in float it is
  // 0, and the zero tolerance lets it pass as an ear.
  geometry g = line({{0, 0}, {8191, 8398}, {4234, 4341}});
  const int32_t V[3] = {0, 1, 2};
  EXPECT_EQ(t_snip(&g, 0, 1, 2, 3, V), 1);
  // A plainly reflex corner is refused.
  geometry r = line({{0, 0}, {10, 10}, {10, 0}});
  EXPECT_EQ(t_snip(&r, 0, 1, 2, 3, V), 0);
  _geometry_free(&r);
  _geometry_free(&g);
}

TEST(Triangulate, HugeOutlineFailsWithoutExhaustingTheStack) {
  // Four million copies of one point: every ear test fails at its first other vertex,
  // so the walk gives up after 2n cheap tries. Its vertex order (16 MB) would not fit
  // a thread's stack.
  geometry g;
  _geometry_new(&g);
  const int32_t n = 4000000;
  _geometry_expand(&g, n);
  for (int32_t i = 0; i < n; i++) _geometry_add_unsafe(&g, 5, 5);
  Triangulated t = triangulate(g);
  EXPECT_EQ(t.result, 0);
  EXPECT_TRUE(t.triangles.empty());
}

TEST(Triangulate, AreaAndPointInTriangle) {
  geometry g = line({{0, 0}, {4, 0}, {4, 3}, {0, 0}});
  EXPECT_DOUBLE_EQ(t_area(&g), 6);
  _geometry_reverse(&g);
  EXPECT_DOUBLE_EQ(t_area(&g), -6);
  _geometry_free(&g);
  struct row {
    float px, py;
    int inside;
  };
  for (const row& r : std::vector<row>{{1, 0.5f, 1}, {2, 0, 1}, {4, 3, 1}, {2, 1.5f, 1}, {3, 2.9f, 0}, {-1, 0, 0}}) {
    EXPECT_EQ(t_inTriangle(0, 0, 4, 0, 4, 3, r.px, r.py), r.inside) << r.px << ", " << r.py;
  }
}

}  // namespace
