/*
 * Checks the polyline functions of the gis and ls tables: nearest segment, snapping, distance
 * along the line, crossing, point in polygon and evenly spread points. Inputs live in Poly, which
 * owns the points, and returned lists go into Owned, which frees them. The nearest-segment
 * functions are held to shared rules: ties go to the lower index, zero-length segments do not
 * count, and when no segment qualifies snapping and measuring start from the first point.
 * Hand-worked cases fix these rules, and random polylines are compared with a separate
 * double-precision calculation. Older functions that sample points along the line are called
 * directly.
 */
#include "core/gis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

#include "core/pointlist.h"
#include "tests/common/testkit.h"

namespace {

// A polyline in storage of exactly its own size, so that any read past it is caught
// by the address sanitizer.
struct Poly {
  // Owns the points; g only borrows them, so g must not be passed to _geometry_free or used after
  // the Poly is gone. Moving a Poly keeps the heap block in place, so the moved g.array stays
  // valid.
  std::unique_ptr<point[]> pts;
  geometry g{};
  Poly(std::initializer_list<point> list) : Poly(std::vector<point>(list)) {}
  explicit Poly(const std::vector<point>& v) {
    if (!v.empty()) {
      // Empty braces also reach this constructor through the initializer list, and then g keeps a
      // null array with used and capacity at 0.
      pts.reset(new point[v.size()]);
      std::copy(v.begin(), v.end(), pts.get());
    }
    g.array = pts.get();
    g.used = static_cast<int32_t>(v.size());
    g.capacity = g.used;
  }
};

// A result list, freed at the end of the test.
struct Owned {
  // Takes over the result's storage. Make one Owned per result: a copy would hold the same array
  // and free it a second time.
  geometry g;
  explicit Owned(geometry r) : g(r) {}
  ~Owned() { _geometry_free(&g); }
  std::vector<point> points() const { return std::vector<point>(g.array, g.array + g.used); }
};

// A failed size check returns from this helper only, which protects the indexing below; the
// calling test carries on.
void expect_points(const std::vector<point>& got, const std::vector<point>& want, float tol = 0) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); i++) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

// Independent reference: distance from p to segment a-b in double precision.
double reference_segment_distance(point a, point b, point p) {
  // Each coordinate is widened before the subtraction, so the difference is not rounded to float
  // first.
  const double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
  const double l2 = abx * abx + aby * aby;
  // t is the position of the foot along a-b, 0 at a and 1 at b, and clamping it keeps the foot on
  // the segment. A zero-length segment counts as the point a here, whereas the tested distance
  // function gives NaN for it.
  double t = l2 == 0 ? 0 : ((double(p.x) - a.x) * abx + (double(p.y) - a.y) * aby) / l2;
  t = std::clamp(t, 0.0, 1.0);
  const double qx = a.x + t * abx - p.x, qy = a.y + t * aby - p.y;
  return std::sqrt(qx * qx + qy * qy);
}

template <typename Table>
const void* slot(const Table& t, int i) {
  return reinterpret_cast<const void* const*>(&t)[i];
}

}  // namespace

TEST(GisTables, SlotsInFixedOrder) {
  // Three slots hold the v2 functions. The sampling versions of the same operations are in none of
  // the nine slots, which is why the tests below call those by their own names.
  const void* want[] = {(const void*)_gis_point_to_geometry_distancev2,
                        (const void*)_gis_is_point_inside_polygon,
                        (const void*)_gis_snap_point_to_polylinev2,
                        (const void*)_gis_is_line_intersects_polyline,
                        (const void*)_gis_create_points_on_polyline,
                        (const void*)_gis_snapped_distance_from_beginningv2,
                        (const void*)_gis_projected_point_on_polyline,
                        (const void*)_gis_closest_line_segment,
                        (const void*)_gis_closest_line_segment_index};
  for (int i = 0; i < 9; i++) EXPECT_EQ(slot(gis, i), want[i]) << "gis slot " << i;
  EXPECT_EQ(sizeof(gis_module), 9 * sizeof(void*));
  EXPECT_EQ(slot(ls, 0), (const void*)_linesegment_new);
  EXPECT_EQ(slot(ls, 1), (const void*)_linesegment_first_segment_from_geometry);
  EXPECT_EQ(slot(ls, 2), (const void*)_linesegment_last_segment_from_geometry);
  EXPECT_EQ(sizeof(linesegment_module), 3 * sizeof(void*));
}

TEST(GisLineSegment, FieldsInOrderWithSineBeforeCosine) {
  const linesegment s = ls.new_(1, 2, 4, 6);
  // Reading the struct by position catches a swap of the sine and cosine that access by name would
  // hide. From (1, 2) to (4, 6), dx is 3 and dy 4, so the length is 5, the sine 0.8 and the cosine
  // 0.6.
  const float* f = reinterpret_cast<const float*>(&s);
  EXPECT_EQ(sizeof(linesegment), 8 * sizeof(float));
  EXPECT_EQ(f[0], 1.0f);
  EXPECT_EQ(f[1], 2.0f);
  EXPECT_EQ(f[2], 4.0f);
  EXPECT_EQ(f[3], 6.0f);
  EXPECT_EQ(f[4], 5.0f);   // length
  EXPECT_EQ(f[5], 0.8f);   // dy / length
  EXPECT_EQ(f[6], 0.6f);   // dx / length
  EXPECT_NEAR(f[7], 53.130102f, 1e-4f);
}

TEST(GisLineSegment, FirstAndLastSegments) {
  Poly p{{0, 0}, {3, 4}, {3, 10}, {-5, 10}};
  const linesegment first = ls.first_segment_from_geometry(p.g);
  EXPECT_EQ(first.x2, 3.0f);
  EXPECT_EQ(first.y2, 4.0f);
  EXPECT_EQ(first.length, 5.0f);
  // The last segment joins the final two points, (3, 10) and (-5, 10), in list order, so it points
  // west: length 8, angle 180 degrees.
  const linesegment last = ls.last_segment_from_geometry(p.g);
  EXPECT_EQ(last.x1, 3.0f);
  EXPECT_EQ(last.y1, 10.0f);
  EXPECT_EQ(last.x2, -5.0f);
  EXPECT_EQ(last.length, 8.0f);
  EXPECT_NEAR(last.angle, 180.0f, 1e-5f);
}

TEST(GisMend, SegmentConstructorsReadNothingOutsideShortLists) {
  testkit::capture_log();
  Poly one{{7, 9}};
  // A single point serves as both ends, giving a segment of length 0 at that place. An empty list
  // gives zeros, which look like a real position, so callers should check the point count first.
  for (const linesegment s : {ls.first_segment_from_geometry(one.g), ls.last_segment_from_geometry(one.g)}) {
    EXPECT_EQ(s.x1, 7.0f);
    EXPECT_EQ(s.y1, 9.0f);
    EXPECT_EQ(s.x2, 7.0f);
    EXPECT_EQ(s.y2, 9.0f);
    EXPECT_EQ(s.length, 0.0f);
  }
  Poly none{};
  const linesegment e = ls.last_segment_from_geometry(none.g);
  EXPECT_EQ(e.x1, 0.0f);
  EXPECT_EQ(e.y2, 0.0f);
  EXPECT_TRUE(testkit::log_contains("_linesegment_last_segment_from_geometry: polyline has fewer than two points"));
}

TEST(GisAngle, DirectionTable) {
  struct Case {
    float x2, y2;
    double deg;
  };
  // Degrees counter-clockwise from +x, running up to 360 rather than turning negative: (10, -10)
  // is 315, not -45.
  const Case cases[] = {{10, 0, 0},    {10, 10, 45},   {0, 10, 90},   {-10, 10, 135}, {-10, 0, 180},
                        {-10, -10, 225}, {0, -10, 270}, {10, -10, 315}, {3, 4, 53.13010235415598}};
  for (const Case& c : cases) {
    EXPECT_NEAR(_gis_angle_from_line(0, 0, c.x2, c.y2), c.deg, 1e-9) << c.x2 << "," << c.y2;
    // Moving both ends by the same amount must leave the angle unchanged.
    EXPECT_NEAR(_gis_angle_from_line(100, -50, 100 + c.x2, -50 + c.y2), c.deg, 1e-9);
    EXPECT_NEAR(ls.new_(0, 0, c.x2, c.y2).angle, static_cast<float>(c.deg), 1e-4f);
  }
  EXPECT_TRUE(std::isnan(_gis_angle_from_line(1, 1, 1, 1)));
}

TEST(GisSegment, DistanceAndProjectionOntoTheNearerEnd) {
  // Both functions stop at the segment's ends instead of following the infinite line: (-3, 4) is
  // measured to A, sqrt(9 + 16) = 5, although the line itself is only 4 away.
  struct Case {
    point p;
    double distance;
    point projection;
  };
  // Segment (0, 0)-(10, 0).
  const Case cases[] = {
      {{5, 3}, 3, {5, 0}},      {{5, -4}, 4, {5, 0}},    {{-3, 4}, 5, {0, 0}},  // before A
      {{14, -3}, 5, {10, 0}},   // beyond B
      {{0, 2}, 2, {0, 0}},      {{10, 0}, 0, {10, 0}},   {{7.5f, 0}, 0, {7.5f, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(_line_to_point_distance_2d(0, 0, 10, 0, c.p.x, c.p.y), c.distance) << c.p.x << "," << c.p.y;
    const point q = _gis_projected_point_on_line(0, 0, 10, 0, c.p.x, c.p.y);
    EXPECT_EQ(q.x, c.projection.x) << c.p.x << "," << c.p.y;
    EXPECT_EQ(q.y, c.projection.y) << c.p.x << "," << c.p.y;
  }
  // Slanted segment: the foot of the perpendicular.
  EXPECT_NEAR(_line_to_point_distance_2d(0, 0, 10, 10, 0, 10), std::sqrt(50.0), 1e-6);
  const point foot = _gis_projected_point_on_line(0, 0, 10, 10, 0, 10);
  EXPECT_NEAR(foot.x, 5.0f, 1e-5f);
  EXPECT_NEAR(foot.y, 5.0f, 1e-5f);
  // Zero-length segment: not a number.
  EXPECT_TRUE(std::isnan(_line_to_point_distance_2d(2, 2, 2, 2, 5, 5)));
}

TEST(GisNearest, NoSegmentResults) {
  Poly none{}, one{{4, 5}};
  for (const Poly* pp : {&none, &one}) {
    const Poly& p = *pp;
    // Without a segment the distance stays at its starting value of 9999999. The index 0 and the
    // point (0, 0) are also possible real answers, so a caller cannot recognise this case from
    // them and has to check for at least two points.
    EXPECT_EQ(gis.point_to_geometry_distancev2(p.g, 1, 1), 9999999.0);
    EXPECT_EQ(gis.closest_line_segment_index(p.g, 1, 1), 0);
    const point q = gis.projected_point_on_polyline(p.g, 1, 1);
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 0.0f);
    const linesegment s = gis.closest_line_segment(p.g, 1, 1);
    EXPECT_EQ(s.x1, 0.0f);
    EXPECT_EQ(s.y1, 0.0f);
    EXPECT_EQ(s.x2, 0.0f);
    EXPECT_EQ(s.y2, 0.0f);
    EXPECT_EQ(gis.is_line_intersects_polyline(p.g, -10, -10, 10, 10), 0);
  }
}

TEST(GisNearest, TiesGoToTheLowerSegmentIndex) {
  struct Case {
    Poly poly;
    point p;
    point projection;
    int distance_from_beginning;
  };
  Case cases[] = {
      // Corner: (5, 5) is 5 from segment 0 and 5 from segment 1.
      {Poly{{0, 0}, {10, 0}, {10, 10}}, {5, 5}, {5, 0}, 5},
      // U-turn: (5, 2) is 2 from segments 0 and 2.
      {Poly{{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {5, 2}, {5, 0}, 5},
      // Shared vertex: (10, -2) is 2 from the end of segment 0 and the start of segment 1.
      {Poly{{0, 0}, {10, 0}, {10, 10}, {20, 0}}, {10, -2}, {10, 0}, 10},
  };
  for (Case& c : cases) {
    const geometry& g = c.poly.g;
    // Both candidates are equally far, so only a strictly smaller distance may replace the current
    // best; accepting equal ones would return the later segment and change every result below.
    EXPECT_EQ(gis.closest_line_segment_index(g, c.p.x, c.p.y), 0);
    EXPECT_EQ(gis.point_to_geometry_distancev2(g, c.p.x, c.p.y),
              _line_to_point_distance_2d(g.array[0].x, g.array[0].y, g.array[1].x, g.array[1].y, c.p.x, c.p.y));
    const point q = gis.projected_point_on_polyline(g, c.p.x, c.p.y);
    EXPECT_EQ(q.x, c.projection.x);
    EXPECT_EQ(q.y, c.projection.y);
    const linesegment s = gis.closest_line_segment(g, c.p.x, c.p.y);
    EXPECT_EQ(s.x1, g.array[0].x);
    EXPECT_EQ(s.x2, g.array[1].x);
    EXPECT_EQ(s.y2, g.array[1].y);
    EXPECT_EQ(gis.snapped_distance_from_beginningv2(g, c.p.x, c.p.y), c.distance_from_beginning);
    Owned back(gis.snap_point_to_polylinev2(g, c.p.x, c.p.y, 0));
    // Going back from a cut in segment 0 leaves the cut and point 0.
    expect_points(back.points(), {c.projection, g.array[0]});
    Owned ahead(gis.snap_point_to_polylinev2(g, c.p.x, c.p.y, 1));
    std::vector<point> rest{c.projection};
    // Going ahead, the list continues with point 1, the end of the nearest segment; point 0 lies
    // behind the cut and is left out.
    for (int i = 1; i < g.used; i++) rest.push_back(g.array[i]);
    expect_points(ahead.points(), rest);
  }
}

TEST(GisNearest, ZeroLengthSegmentIsNeverNearest) {
  // Segment 0 is a zero-length segment lying on the point itself.
  Poly p{{5, 5}, {5, 5}, {0, 0}, {10, 0}};
  // The distance to a zero-length segment is NaN, and a NaN compares false with everything, so it
  // cannot win a "smaller than the best" test. Segment 1 starts at the same point and is chosen at
  // distance 0.
  EXPECT_EQ(gis.closest_line_segment_index(p.g, 5, 5), 1);
  EXPECT_EQ(gis.point_to_geometry_distancev2(p.g, 5, 5), 0.0);
  Poly q{{0, 0}, {10, 0}, {10, 0}, {10, 10}};
  EXPECT_EQ(gis.closest_line_segment_index(q.g, 10, -1), 0);
  // Skipped segments still keep their number: the vertical segment is 2, not 1, so the index can
  // be used directly on the point array.
  EXPECT_EQ(gis.closest_line_segment_index(q.g, 11, 5), 2);
}

TEST(GisSnap, CutAtTheProjection) {
  // The last argument picks the direction: 1 goes on to the last point, 0 goes back to the first.
  // The list begins with the cut Q either way, so a backward list runs against the polyline's own
  // order.
  Poly p{{0, 0}, {10, 0}, {10, 10}, {20, 10}};
  // Nearest segment 0, backward: [Q, point 0].
  Owned a(gis.snap_point_to_polylinev2(p.g, 3, 1, 0));
  expect_points(a.points(), {{3, 0}, {0, 0}});
  // Nearest segment 0, forward: Q and the rest.
  Owned b(gis.snap_point_to_polylinev2(p.g, 3, 1, 1));
  expect_points(b.points(), {{3, 0}, {10, 0}, {10, 10}, {20, 10}});
  // Last segment, forward: [Q, last point].
  Owned c(gis.snap_point_to_polylinev2(p.g, 15, 12, 1));
  expect_points(c.points(), {{15, 10}, {20, 10}});
  // Last segment, backward: Q and every point back to the first, reversed.
  Owned d(gis.snap_point_to_polylinev2(p.g, 15, 12, 0));
  expect_points(d.points(), {{15, 10}, {10, 10}, {10, 0}, {0, 0}});
  // Beyond the end: the projection is the end point.
  Owned e(gis.snap_point_to_polylinev2(p.g, 25, 10, 1));
  // The end point appears twice, once as the cut and once as the last vertex, so a snapped list
  // can begin with a zero-length segment.
  expect_points(e.points(), {{20, 10}, {20, 10}});
}

// Distance is measured along the line to the projection and cut to whole metres; how far the point
// lies to the side does not count.
TEST(GisDistanceFromBeginning, Table) {
  struct Case {
    Poly poly;
    point p;
    int want;
  };
  // In the last case (-1, 11) projects to (-1, 10) on the third segment, so the result is 5 + 6 +
  // 4 = 15.
  Case cases[] = {
      {Poly{{0, 0}, {101, 0}}, {0, 0}, 0},           // on the first point
      {Poly{{0, 0}, {101, 0}}, {50.5f, 7}, 50},       // beside the middle: 50.5 truncates to 50
      {Poly{{0, 0}, {101, 0}}, {-20, 3}, 0},          // before the start
      {Poly{{0, 0}, {101, 0}}, {130, 0}, 101},        // past the end
      {Poly{{0, 0}, {100, 0}, {100, 100}}, {105, 40}, 140},
      {Poly{{0, 0}, {3, 4}, {3, 10}, {-5, 10}}, {-1, 11}, 15},
  };
  for (Case& c : cases) EXPECT_EQ(gis.snapped_distance_from_beginningv2(c.poly.g, c.p.x, c.p.y), c.want) << c.p.x;
}

TEST(GisMend, NoQualifyingSegmentUsesTheFirstPoint) {
  testkit::capture_log();
  // Only zero-length segments: the cut and the distance start at the first point,
  // not at (0, 0) (which would measure 100 m here).
  Poly flat{{100, 0}, {100, 0}};
  // No segment qualifies, so the measuring starts and ends at the first point and gives 0.
  EXPECT_EQ(gis.snapped_distance_from_beginningv2(flat.g, 100, 50), 0);
  Owned f(gis.snap_point_to_polylinev2(flat.g, 100, 50, 1));
  expect_points(f.points(), {{100, 0}, {100, 0}});
  Owned b(gis.snap_point_to_polylinev2(flat.g, 100, 50, 0));
  expect_points(b.points(), {{100, 0}, {100, 0}});
  // One point, in storage of exactly one element.
  Poly one{{30, 40}};
  EXPECT_EQ(gis.snapped_distance_from_beginningv2(one.g, 0, 0), 0);
  Owned of(gis.snap_point_to_polylinev2(one.g, 0, 0, 1));
  // Forward is the cut plus the points from index 1 on, and there are none here. Backward is the
  // cut plus point 0, so the same input gives two equal points below.
  expect_points(of.points(), {{30, 40}});
  Owned ob(gis.snap_point_to_polylinev2(one.g, 0, 0, 0));
  expect_points(ob.points(), {{30, 40}, {30, 40}});
  // No point at all: an empty list and 0.
  Poly none{};
  Owned e(gis.snap_point_to_polylinev2(none.g, 1, 1, 1));
  // An empty input has no first point to fall back on, so the list is empty, and it can still be
  // handed to _geometry_free like the others.
  EXPECT_EQ(e.g.used, 0);
  EXPECT_EQ(gis.snapped_distance_from_beginningv2(none.g, 1, 1), 0);
  // A point so far away that no segment beats the starting distance of 9999999.
  Poly road{{1000, 2000}, {1010, 2000}};
  // The point is 12,000,000 m north of the road, more than the starting distance of 9999999, so no
  // segment is chosen. The answer is 0 although the projection would lie 5 m along.
  EXPECT_EQ(gis.snapped_distance_from_beginningv2(road.g, 1005, 2000 + 1.2e7f), 0);
  Owned far(gis.snap_point_to_polylinev2(road.g, 1005, 2000 + 1.2e7f, 1));
  expect_points(far.points(), {{1000, 2000}, {1010, 2000}});
  // The same for the sampling generation.
  Owned old(_gis_snap_point_to_polyline(flat.g, 100, 50, 1));
  expect_points(old.points(), {{100, 0}, {100, 0}});
  Owned old_none(_gis_snap_point_to_polyline(none.g, 1, 1, 0));
  EXPECT_EQ(old_none.g.used, 0);
}

// A point is inside when a ray from it crosses the outline an odd number of times. Toward +x, (2,
// 5) meets only the notch wall at x = 4 and is inside, while (-1, 5) meets x = 0 and x = 4 and is
// outside.
TEST(GisPolygon, EvenOddWithAndWithoutRepeatedFirstPoint) {
  // A concave "C" shape: the notch (4..10, 3..7) is outside.
  const std::vector<point> ring = {{0, 0}, {10, 0}, {10, 3}, {4, 3}, {4, 7}, {10, 7}, {10, 10}, {0, 10}};
  std::vector<point> closed = ring;
  // Repeating the first point turns the implied closing edge into a real one and adds only a
  // zero-length edge, so both forms must give the same answers.
  closed.push_back(ring.front());
  Poly open_ring(ring), closed_ring(closed);
  struct Case {
    point p;
    int inside;
  };
  // The points at 3.9 and 4.1 lie on either side of the notch wall at x = 4. No case lies on an
  // edge, so the result there is not fixed by this test.
  const Case cases[] = {{{2, 5}, 1},  {{2, 1}, 1},   {{8, 1.5f}, 1}, {{8, 8.5f}, 1}, {{7, 5}, 0},
                        {{11, 5}, 0}, {{-1, 5}, 0},  {{5, -1}, 0},   {{5, 11}, 0},   {{3.9f, 5}, 1},
                        {{4.1f, 5}, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(gis.is_point_inside_polygon(open_ring.g, c.p.x, c.p.y), c.inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(gis.is_point_inside_polygon(closed_ring.g, c.p.x, c.p.y), c.inside) << c.p.x << "," << c.p.y;
  }
  Poly empty{};
  EXPECT_EQ(gis.is_point_inside_polygon(empty.g, 0, 0), 0);
  Poly triangle{{0, 0}, {10, 0}, {0, 10}};
  EXPECT_EQ(gis.is_point_inside_polygon(triangle.g, 2, 2), 1);
  EXPECT_EQ(gis.is_point_inside_polygon(triangle.g, 6, 6), 0);
}

TEST(GisCrossing, SegmentAgainstPolyline) {
  Poly p{{0, 0}, {10, 0}, {10, 10}};
  struct Case {
    point a, b;
    int want;
    const char* what;
  };
  // Touching counts as crossing, but running along a segment does not. The long collinear line
  // still gives 1, because it meets the vertical segment 1 at (10, 0), so the answer for an
  // overlap depends on the neighbouring segments.
  const Case cases[] = {
      {{5, -5}, {5, 5}, 1, "crosses segment 0"},
      {{5, 5}, {15, 5}, 1, "crosses segment 1"},
      {{10, 10}, {20, 20}, 1, "touches the last point"},
      {{5, 0}, {5, 5}, 1, "starts on segment 0"},
      {{-5, 5}, {0, 0}, 1, "ends on the first point"},
      {{0, 1}, {9, 1}, 0, "parallel to segment 0"},
      {{2, 0}, {8, 0}, 0, "collinear with segment 0"},
      {{-5, 0}, {15, 0}, 1, "collinear with segment 0, through the start of segment 1"},
      {{20, 20}, {30, 30}, 0, "apart"},
      {{4, 1}, {6, 2}, 0, "short of the polyline"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gis.is_line_intersects_polyline(p.g, c.a.x, c.a.y, c.b.x, c.b.y), c.want) << c.what;
}

// Each segment is divided on its own into length / spacing whole parts: 100 / 30 gives 3 parts of
// 33.33 m, so points are never closer than the spacing but may be further apart. Each part
// contributes its start, and the remainder is not carried into the next segment.
TEST(GisPointsAlong, SpreadEvenlyWithoutTheEndPoint) {
  Poly one{{0, 0}, {100, 0}};
  Owned a(gis.create_points_on_polyline(one.g, 30));
  expect_points(a.points(), {{0, 0}, {33.333332f, 0}, {66.666664f, 0}}, 1e-4f);
  Poly two{{0, 0}, {100, 0}, {100, 50}, {100, 60}};
  Owned b(gis.create_points_on_polyline(two.g, 30));
  // 3 points on the first segment, 1 on the second (50 / 30), none on the 10 m one.
  expect_points(b.points(), {{0, 0}, {33.333332f, 0}, {66.666664f, 0}, {100, 0}}, 1e-4f);
  Poly slanted{{0, 0}, {30, 40}};
  Owned c(gis.create_points_on_polyline(slanted.g, 10));
  // The segment is 50 m long, so there are five parts of (6, 8) each; the fifth point is at 4 *
  // (6, 8) = (24, 32), short of the end.
  ASSERT_EQ(c.g.used, 5);
  EXPECT_NEAR(c.g.array[4].x, 24.0f, 1e-4f);
  EXPECT_NEAR(c.g.array[4].y, 32.0f, 1e-4f);
  // The zero-length segment has 0 parts and adds nothing, so (5, 5) appears only once.
  Poly with_zero{{5, 5}, {5, 5}, {5, 25}};
  Owned d(gis.create_points_on_polyline(with_zero.g, 10));
  expect_points(d.points(), {{5, 5}, {5, 15}});
}

TEST(GisMend, PointsAlongWithSpacingZeroOrLessIsEmpty) {
  testkit::capture_log();
  Poly one{{0, 0}, {100, 0}};
  // Spacing is a divisor, so zero and negative values are turned down before any point is made;
  // the list comes back empty with a log record.
  for (int spacing : {0, -1, -30}) {
    Owned r(gis.create_points_on_polyline(one.g, spacing));
    EXPECT_EQ(r.g.used, 0) << spacing;
  }
  EXPECT_TRUE(testkit::log_contains("_gis_create_points_on_polyline: spacing 0 is not positive"));
}

TEST(GisNearest, DistanceMatchesBruteForceOnRandomPolylines) {
  // The fixed seed produces the same polylines in every run, so a failing polyline number can be
  // reproduced.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> coord(-500.0f, 500.0f);
  std::uniform_int_distribution<int> count(2, 12);
  for (int n = 0; n < 300; n++) {
    std::vector<point> v(count(rng));
    for (point& p : v) p = point{coord(rng), coord(rng)};
    // Only with more than two points, since otherwise the sole segment would have no length and
    // there would be no distance to compare.
    if (n % 10 == 0 && v.size() > 2) v[1] = v[0];  // a zero-length segment now and then
    Poly poly(v);
    for (int k = 0; k < 5; k++) {
      // Points spread half as far again as the polylines, so many fall outside and exercise the
      // clamping at segment ends.
      const point p{coord(rng) * 1.5f, coord(rng) * 1.5f};
      double brute = 1e300;
      for (size_t i = 0; i + 1 < v.size(); i++)
        if (v[i].x != v[i + 1].x || v[i].y != v[i + 1].y)
          brute = std::min(brute, reference_segment_distance(v[i], v[i + 1], p));
      const double got = gis.point_to_geometry_distancev2(poly.g, p.x, p.y);
      EXPECT_NEAR(got, brute, 1e-3 + brute * 1e-5) << "polyline " << n;
      // The index and the projection belong to a nearest segment.
      const int idx = gis.closest_line_segment_index(poly.g, p.x, p.y);
      // Compares the distance to the chosen segment, not its index, because two nearly equal
      // segments may be ranked differently in float and in double.
      EXPECT_NEAR(reference_segment_distance(v[idx], v[idx + 1], p), brute, 1e-3 + brute * 1e-5);
      const point q = gis.projected_point_on_polyline(poly.g, p.x, p.y);
      EXPECT_NEAR(std::hypot(double(q.x) - p.x, double(q.y) - p.y), brute, 1e-2 + brute * 1e-4);
      // The sampling generation never does better than the true distance, and is
      // within half a sample step of it.
      const double old = _gis_point_to_geometry_distance(poly.g, p.x, p.y);
      // Every sample lies on the polyline, so a sampled distance cannot be smaller than the true
      // one except by rounding.
      EXPECT_GE(old, brute - 1e-3);
      // The longest possible segment is the diagonal of the square, 1000 * sqrt(2) = 1414 m, and a
      // step is a hundredth of it, 14.1 m. The bound allows one and a half steps, 21.2 m, because
      // the end point is not sampled and a point beside it can be a whole step off.
      EXPECT_LE(old, brute + 1.0e3 * std::sqrt(2.0) * 1.5 / 100.0);
    }
  }
}

TEST(GisOlderGeneration, SamplingResults) {
  // The step is a hundredth of the segment's length, so accuracy depends on the segment: 1 m here,
  // 2 m on the 200 m segment further down.
  Poly line{{0, 0}, {100, 0}};
  // Samples at x = 0, 1, ..., 99; the nearest to (50.2, 3) is x = 50.
  EXPECT_NEAR(_gis_point_to_geometry_distance(line.g, 50.2f, 3), std::hypot(0.2, 3.0), 1e-5);
  // The recorded running total already includes the nearest sample's own step: 51.
  EXPECT_EQ(_gis_snapped_distance_from_beginning(line.g, 50.2f, 3), 51);
  // The nearest sample is the first one and its step is already counted, so a point before the
  // start gives 1, where the v2 function gives 0.
  EXPECT_EQ(_gis_snapped_distance_from_beginning(line.g, -5, 0), 1);
  Owned fwd(_gis_snap_point_to_polyline(line.g, 50.2f, 3, 1));
  // The cut is the sample at 50, not the projection at 50.2, which is what separates this from the
  // v2 snap.
  expect_points(fwd.points(), {{50, 0}, {100, 0}});
  Owned back(_gis_snap_point_to_polyline(line.g, 50.2f, 3, 0));
  expect_points(back.points(), {{50, 0}, {0, 0}});
  // The end point is never a sample.
  EXPECT_NEAR(_gis_point_to_geometry_distance(line.g, 100, 0), 1.0, 1e-6);
  Poly none{};
  // This starting distance has one digit fewer than the v2 function's 9999999, so a check for "no
  // segment" cannot share one constant.
  EXPECT_EQ(_gis_point_to_geometry_distance(none.g, 0, 0), 999999.0);
  EXPECT_EQ(_gis_snapped_distance_from_beginning(none.g, 0, 0), 0);
  Poly two{{0, 0}, {100, 0}, {100, 200}};
  // Second segment: step 2 m; sample j = 20 at y = 40 is nearest; total 100 + 21 * 2.
  EXPECT_EQ(_gis_snapped_distance_from_beginning(two.g, 103, 40.5f), 142);
}
