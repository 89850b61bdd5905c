/*
 * Measures, cuts and walks polylines by reducing each question to a scan over consecutive point
 * pairs. The newer operations share one search, which picks a segment by exact distance and hands
 * its index and projection to the distance, cut and length functions. The older ones step through
 * 100 samples a segment instead, two of them through a shared search of their own. Both kinds of
 * snap finish in the same cutting helper. Nothing is kept between calls, and input lists are only
 * read.
 */
#include "core/gis.h"

#include <cmath>

#include "core/geomath.h"
#include "core/pointlist.h"
#include "platform/android_log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Also the result of the distance query when no segment qualifies, and a cut-off: a segment at
// this distance or farther is not picked.
constexpr double kNoSegment = 9999999.0;     // start of the best distance, v2 operations
constexpr double kNoSampleOld = 999999.0;    // the same for the sampling generation
constexpr int kSamplesPerSegment = 100;

// Number of points that may be read; a header without storage holds none.
int point_count(const geometry& g) { return (g.array && g.used > 0) ? g.used : 0; }

// The nearest segment by projection: strictly nearer replaces, so ties keep the
// lower index and a NaN distance (zero-length segment) never wins.
struct nearest_segment {
  double distance = kNoSegment;
  int index = 0;
  point projection{0.0f, 0.0f};
  point a{0.0f, 0.0f};
  point b{0.0f, 0.0f};
  // Tells a real hit on segment 0 from the defaults, since index is 0 in both cases. Callers that
  // need a usable cut point must test it before using projection.
  bool found = false;
};

// Distance and projection come from separate functions; the projection is computed only for a
// segment that has just become the best. A segment with identical ends measures NaN, fails the
// comparison and so never reaches the projection, where it would divide by zero.
nearest_segment find_nearest_segment(const geometry& g, float x, float y) {
  nearest_segment best;
  const int n = point_count(g);
  for (int i = 0; i + 1 < n; i++) {
    const point a = g.array[i];
    const point b = g.array[i + 1];
    const double d = _line_to_point_distance_2d(a.x, a.y, b.x, b.y, x, y);
    if (d < best.distance) {
      best.distance = d;
      best.index = i;
      best.a = a;
      best.b = b;
      best.projection = _gis_projected_point_on_line(a.x, a.y, b.x, b.y, x, y);
      best.found = true;
    }
  }
  return best;
}

// Point j of the samples or spread points of a segment: x1 + j * step * cos, in double.
point point_along(const linesegment& s, int j, double step) {
  // The sum is done in double and narrowed once at the end, so rounding does not build up with j.
  return point{static_cast<float>(static_cast<double>(s.x1) + j * step * static_cast<double>(s.cos)),
               static_cast<float>(static_cast<double>(s.y1) + j * step * static_cast<double>(s.sin))};
}

// The nearest of 100 samples a segment (older generation).
struct nearest_sample {
  double distance = kNoSampleOld;
  int index = 0;
  point sample{0.0f, 0.0f};
  bool found = false;
};

// Has the same strict comparison as the segment search, so the earliest of equally near samples
// wins. A zero-length segment has NaN sin and cos, which makes its samples NaN and keeps them from
// being chosen.
nearest_sample find_nearest_sample(const geometry& g, float x, float y) {
  nearest_sample best;
  const point p{x, y};
  const int n = point_count(g);
  for (int i = 0; i + 1 < n; i++) {
    const linesegment s = _linesegment_new(g.array[i].x, g.array[i].y, g.array[i + 1].x, g.array[i + 1].y);
    const double step = static_cast<double>(s.length / kSamplesPerSegment);
    // Samples start at the segment's first point and stop one step before its end. With length 200
    // the step is 2 and they lie at 0, 2, up to 198; the end point is sample 0 of the following
    // segment.
    for (int j = 0; j < kSamplesPerSegment; j++) {
      const point q = point_along(s, j, step);
      const double d = _vector_distance(q, p);
      if (d < best.distance) {
        best.distance = d;
        best.index = i;
        best.sample = q;
        best.found = true;
      }
    }
  }
  return best;
}

// The polyline cut at q on segment k: q, then the rest toward the end (forward) or
// back to the first point (reverse order).
geometry cut_polyline(const geometry& g, point q, int k, bool forward) {
  // With points P0 to P3 and k = 1, forward gives q, P2, P3 and reverse gives q, P1, P0. A q that
  // equals Pk therefore appears twice in the reverse list.
  geometry out;
  _geometry_new(&out);
  _geometry_add(&out, q.x, q.y);
  const int n = point_count(g);
  if (forward) {
    for (int i = k + 1; i < n; i++) _geometry_add(&out, g.array[i].x, g.array[i].y);
  } else {
    for (int i = k; i >= 0 && i < n; i--) _geometry_add(&out, g.array[i].x, g.array[i].y);
  }
  return out;
}

bool has_segment(const geometry& g, const char* op) {
  if (point_count(g) >= 2) return true;
  LOGI("%s: polyline has fewer than two points\n", op);
  return false;
}

}  // namespace

extern "C" {

// ---- segments and angles ----

double _line_to_point_distance_2d(float ax, float ay, float bx, float by, float px, float py) {
  // The two dot products detect a point beyond b or before a, where the nearest place is that end.
  // Otherwise the cross product, twice the triangle's area, divided by the base gives the height.
  // For (0,0)-(10,0), point (13,4) is past b and yields 5, while (5,3) yields 30 / 10 = 3.
  const float abx = bx - ax;
  const float aby = by - ay;
  if ((px - bx) * abx + (py - by) * aby > 0) return _vector_distance(point{bx, by}, point{px, py});
  if ((ax - bx) * (px - ax) + (ay - by) * (py - ay) > 0) return _vector_distance(point{ax, ay}, point{px, py});
  const float cross = abx * (py - ay) - aby * (px - ax);
  return std::fabs(static_cast<double>(cross)) / _vector_distance(point{ax, ay}, point{bx, by});
}

point _gis_projected_point_on_line(float ax, float ay, float bx, float by, float px, float py) {
  const float abx = bx - ax;
  const float aby = by - ay;
  const float l2 = abx * abx + aby * aby;
  const float t = ((px - ax) * abx + (py - ay) * aby) / l2;
  const float qx = ax + abx * t;
  const float qy = ay + aby * t;
  const float da = (qx - ax) * (qx - ax) + (qy - ay) * (qy - ay);
  const float db = (qx - bx) * (qx - bx) + (qy - by) * (qy - by);
  // The squared distances to both ends add up to more than l2 only when t is outside 0 to 1, so
  // this clamps to the nearer end. For (0,0)-(10,0) and point (13,4), t = 1.3 and 169 + 9 > 100,
  // so b is returned.
  if (db + da > l2) return da < db ? point{ax, ay} : point{bx, by};
  return point{qx, qy};
}

double _gis_angle_from_line(float x1, float y1, float x2, float y2) {
  const double dx = static_cast<double>(x2 - x1);
  const double dy = static_cast<double>(y2 - y1);
  const double r = std::sqrt(dx * dx + dy * dy);
  const double sn = dy / r;
  const double cs = dx / r;
  double rad;
  // acos covers only 0 to 180 degrees and asin only -90 to 90, so the signs of sine and cosine
  // choose the quadrant. Direction (-1,-1) gives 360 - 135 = 225, and (1,-1) gives 360 - 45 = 315.
  // Due west has sn = 0 and takes the last branch, giving 180. Equal points make both ratios NaN,
  // and the result is NaN.
  if (sn < 0 && cs < 0)
    rad = 2 * kPi - std::acos(cs);
  else if (sn < 0 && cs >= 0)
    rad = 2 * kPi + std::asin(sn);
  else if (sn > 0 && cs < 0)
    rad = kPi - std::asin(sn);
  else
    rad = std::acos(cs);
  double deg = rad / kPi * 180.0;
  if (deg > 360.0) deg -= 360.0;
  if (deg < 0.0) deg += 360.0;
  return deg;
}

// ---- ls ----

linesegment _linesegment_new(float x1, float y1, float x2, float y2) {
  linesegment s;
  s.x1 = x1;
  s.y1 = y1;
  s.x2 = x2;
  s.y2 = y2;
  const float dx = x2 - x1;
  const float dy = y2 - y1;
  s.length = std::sqrt(dx * dx + dy * dy);
  // Equal end points leave length at 0 and make sin, cos and angle NaN. Code that takes such a
  // segment has to tolerate that.
  s.sin = dy / s.length;
  s.cos = dx / s.length;
  s.angle = static_cast<float>(_gis_angle_from_line(x1, y1, x2, y2));
  return s;
}

// With fewer than two points there is no segment: the degenerate segment on the
// first point (or at (0, 0) for an empty list) stands in, and nothing past the list is read.
linesegment _linesegment_first_segment_from_geometry(geometry g) {
  if (!has_segment(g, "_linesegment_first_segment_from_geometry")) {
    const point p = point_count(g) > 0 ? g.array[0] : point{0.0f, 0.0f};
    return _linesegment_new(p.x, p.y, p.x, p.y);
  }
  return _linesegment_new(g.array[0].x, g.array[0].y, g.array[1].x, g.array[1].y);
}

linesegment _linesegment_last_segment_from_geometry(geometry g) {
  if (!has_segment(g, "_linesegment_last_segment_from_geometry")) {
    const point p = point_count(g) > 0 ? g.array[0] : point{0.0f, 0.0f};
    return _linesegment_new(p.x, p.y, p.x, p.y);
  }
  // The check above guarantees used is at least 2, so both indexes stay inside the list.
  const point a = g.array[g.used - 2];
  const point b = g.array[g.used - 1];
  return _linesegment_new(a.x, a.y, b.x, b.y);
}

// ---- gis ----

double _gis_point_to_geometry_distancev2(geometry polyline, float x, float y) {
  // A list with fewer than two points gives kNoSegment, not an error code.
  return find_nearest_segment(polyline, x, y).distance;
}

// Even-odd rule: each edge crossed by a ray going right from (x, y) flips the result. In the
// square (0,0), (10,0), (10,10), (0,10), point (5,5) flips once, at x = 10, and is inside. An
// empty ring gives 0.
int _gis_is_point_inside_polygon(geometry ring, float x, float y) {
  int inside = 0;
  const int n = point_count(ring);
  for (int i = 0; i < n; i++) {
    const point pi = ring.array[i];
    // Point 0 is paired with the last point, so the ring closes itself. Repeating the first point
    // at the end does no harm, because that edge has equal y values and is skipped.
    const point pj = ring.array[i == 0 ? n - 1 : i - 1];
    // Comparing with > on both ends counts a vertex lying exactly at height y for one side only.
    // It also guarantees different y values, so the division below cannot be by zero.
    if ((pi.y > y) != (pj.y > y)) {
      const float c = (pj.x - pi.x) * (y - pi.y) / (pj.y - pi.y) + pi.x;
      if (x < c) inside = !inside;
    }
  }
  return inside;
}

geometry _gis_snap_point_to_polylinev2(geometry polyline, float x, float y, uint8_t forward) {
  if (point_count(polyline) == 0) {
    LOGI("_gis_snap_point_to_polylinev2: polyline has no point\n");
    geometry empty;
    return _geometry_new(&empty);
  }
  const nearest_segment best = find_nearest_segment(polyline, x, y);
  // No segment qualified: cut at the first point rather than at (0, 0).
  const point q = best.found ? best.projection : polyline.array[0];
  // When nothing was found, index is still 0, so a forward cut returns the polyline from its first
  // point on.
  return cut_polyline(polyline, q, best.index, forward != 0);
}

// Solves for s along the given line and t along the polyline segment; both must lie in 0 to 1, so
// touching at an end counts. For segment (0,0)-(10,0) and line (5,-5)-(5,5), d = 100 and s = t =
// 0.5, giving 1.
int _gis_is_line_intersects_polyline(geometry polyline, float x1, float y1, float x2, float y2) {
  const int n = point_count(polyline);
  const float s2x = x2 - x1;
  const float s2y = y2 - y1;
  for (int i = 0; i + 1 < n; i++) {
    const point p0 = polyline.array[i];
    const point p1 = polyline.array[i + 1];
    const float s1x = p1.x - p0.x;
    const float s1y = p1.y - p0.y;
    const float d = -s2x * s1y + s1x * s2y;
    // D = 0 (parallel, collinear) gives a quotient that is not a finite number in [0, 1].
    const float s = (-s1y * (p0.x - x1) + s1x * (p0.y - y1)) / d;
    if (s >= 0 && s <= 1) {
      const float t = (s2x * (p0.y - y1) - s2y * (p0.x - x1)) / d;
      if (t >= 0 && t <= 1) return 1;
    }
  }
  return 0;
}

geometry _gis_create_points_on_polyline(geometry polyline, int spacing) {
  geometry out;
  _geometry_new(&out);
  if (spacing <= 0) {
    LOGI("_gis_create_points_on_polyline: spacing %d is not positive\n", spacing);
    return out;
  }
  const int n = point_count(polyline);
  for (int i = 0; i + 1 < n; i++) {
    const point a = polyline.array[i];
    const point b = polyline.array[i + 1];
    const linesegment s = _linesegment_new(a.x, a.y, b.x, b.y);
    // An infinite length would saturate k at the int maximum and send the inner loop through that
    // many points.
    if (!std::isfinite(s.length)) {
      LOGI("_gis_create_points_on_polyline: segment %d has no finite length\n", i);
      continue;
    }
    const int k = geomath::truncate_to_int32(static_cast<double>(s.length / static_cast<float>(spacing)),
                                             "_gis_create_points_on_polyline");
    // A segment shorter than the spacing adds no points, and its length is not carried over to the
    // next one.
    if (k <= 0) continue;
    // Stretches the step so that k equal parts fill the segment. Length 100 with spacing 30 gives
    // k = 3 and points at 0, 33.3 and 66.7; the end point is left to the next segment.
    const double step = static_cast<double>(s.length / static_cast<float>(k));
    for (int j = 0; j < k; j++) {
      const point p = point_along(s, j, step);
      _geometry_add(&out, p.x, p.y);
    }
  }
  return out;
}

int _gis_snapped_distance_from_beginningv2(geometry polyline, float x, float y) {
  const int n = point_count(polyline);
  if (n == 0) {
    LOGI("_gis_snapped_distance_from_beginningv2: polyline has no point\n");
    return 0;
  }
  const nearest_segment best = find_nearest_segment(polyline, x, y);
  // No segment qualified: measure from the first point rather than from (0, 0).
  const point q = best.found ? best.projection : polyline.array[0];
  const int k = best.index;
  // Adds the part from q back to point k, then the whole segments before it. On (0,0), (10,0),
  // (10,10), point (12,4) projects to (10,4) on segment 1, giving 4 + 10 = 14. Fractions are
  // dropped.
  double sum = _vector_distance(q, polyline.array[k]);
  for (int i = k; i > 0; i--) sum += _vector_distance(polyline.array[i], polyline.array[i - 1]);
  return geomath::truncate_to_int32(sum, "_gis_snapped_distance_from_beginningv2");
}

point _gis_projected_point_on_polyline(geometry polyline, float x, float y) {
  // Yields (0, 0) when no segment qualifies, which a caller cannot tell from a real projection
  // there.
  return find_nearest_segment(polyline, x, y).projection;
}

linesegment _gis_closest_line_segment(geometry polyline, float x, float y) {
  const nearest_segment best = find_nearest_segment(polyline, x, y);
  // Without a hit both ends are (0, 0), so the result has length 0 and NaN direction fields.
  return _linesegment_new(best.a.x, best.a.y, best.b.x, best.b.y);
}

int _gis_closest_line_segment_index(geometry polyline, float x, float y) {
  return find_nearest_segment(polyline, x, y).index;
}

// ---- older generation ----

double _gis_point_to_geometry_distance(geometry polyline, float x, float y) {
  return find_nearest_sample(polyline, x, y).distance;
}

geometry _gis_snap_point_to_polyline(geometry polyline, float x, float y, uint8_t forward) {
  if (point_count(polyline) == 0) {
    LOGI("_gis_snap_point_to_polyline: polyline has no point\n");
    geometry empty;
    return _geometry_new(&empty);
  }
  const nearest_sample best = find_nearest_sample(polyline, x, y);
  const point q = best.found ? best.sample : polyline.array[0];
  return cut_polyline(polyline, q, best.index, forward != 0);
}

int _gis_snapped_distance_from_beginning(geometry polyline, float x, float y) {
  const point p{x, y};
  const int n = point_count(polyline);
  double total = 0.0;
  double recorded = 0.0;
  double best = kNoSampleOld;
  for (int i = 0; i + 1 < n; i++) {
    const point a = polyline.array[i];
    const point b = polyline.array[i + 1];
    const linesegment s = _linesegment_new(a.x, a.y, b.x, b.y);
    const double step = static_cast<double>(s.length / kSamplesPerSegment);
    for (int j = 0; j < kSamplesPerSegment; j++) {
      // A zero-length segment adds 0 here, so it leaves the running total unchanged.
      total += step;  // before the test: a recorded total includes the sample's own step
      const double d = _vector_distance(point_along(s, j, step), p);
      if (d < best) {
        best = d;
        recorded = total;
      }
    }
  }
  return geomath::truncate_to_int32(recorded, "_gis_snapped_distance_from_beginning");
}

// ---- module tables ----

const gis_module gis = {
    _gis_point_to_geometry_distancev2,
    _gis_is_point_inside_polygon,
    _gis_snap_point_to_polylinev2,
    _gis_is_line_intersects_polyline,
    _gis_create_points_on_polyline,
    _gis_snapped_distance_from_beginningv2,
    _gis_projected_point_on_polyline,
    _gis_closest_line_segment,
    _gis_closest_line_segment_index,
};

// Filled by position, so the order must match the struct. The last two entries share a signature,
// and swapping them would still compile.
const linesegment_module ls = {
    _linesegment_new,
    _linesegment_first_segment_from_geometry,
    _linesegment_last_segment_from_geometry,
};

}  // extern "C"
