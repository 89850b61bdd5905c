/*
 * Cuts a polygon outline into triangles by clipping one corner at a time and appending its points
 * to the caller's list. t_process uses the sign of t_area to list vertex indices
 * counter-clockwise, the direction t_snip and t_inTriangle rely on. Each clip shortens that index
 * list and leaves the points untouched.
 */
#include "view/triangulate.h"

#include <vector>

#include "core/list.h"

namespace {

void addPoint(floatlist* out, point p) {
  _floatlist_add(out, p.x);
  _floatlist_add(out, p.y);
}

// The vertex order of one call; kept per thread and reused, so outlines of any size
// need neither a stack array nor an allocation per call.
thread_local std::vector<int32_t> order;

}  // namespace

extern "C" double t_area(const geometry* polygon) {
  if (polygon == nullptr || polygon->array == nullptr) return 0;
  const point* p = polygon->array;
  double a = 0;
  for (int32_t i = 0; i + 1 < polygon->used; i++) {
    const float dx = p[i + 1].x - p[i].x;
    const float sy = p[i + 1].y + p[i].y;
    // A closed counter-clockwise unit square at the origin gains 2 on its top edge (dx -1, sy 2),
    // so its area is 1.
    a = a - static_cast<double>(dx) * static_cast<double>(sy);
  }
  return a * 0.5;
}

extern "C" int32_t t_inTriangle(float ax, float ay, float bx, float by, float cx, float cy, float px,
                                float py) {
  auto edge = [](float ex, float ey, float fx, float fy) {
    return static_cast<double>(ex) * static_cast<double>(fy) - static_cast<double>(ey) * static_cast<double>(fx);
  };
  if (edge(cx - bx, cy - by, px - bx, py - by) < 0) return 0;
  if (edge(ax - cx, ay - cy, px - cx, py - cy) < 0) return 0;
  if (edge(bx - ax, by - ay, px - ax, py - ay) < 0) return 0;
  return 1;
}

extern "C" int32_t t_snip(const geometry* polygon, int32_t u, int32_t v, int32_t w, int32_t n, const int32_t* V) {
  const point* p = polygon->array;
  const point a = p[V[u]], b = p[V[v]], c = p[V[w]];
  const float cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Zero passes, so collinear and repeated points can still be clipped.
  if (cross < 0) return 0;
  for (int32_t k = 0; k < n; k++) {
    if (k == u || k == v || k == w) continue;
    const point q = p[V[k]];
    if (t_inTriangle(a.x, a.y, b.x, b.y, c.x, c.y, q.x, q.y)) return 0;
  }
  return 1;
}

extern "C" int32_t t_process(geometry polygon, floatlist* out) {
  const int32_t n = polygon.array ? polygon.used : 0;
  if (out == nullptr) return 0;
  const point* p = polygon.array;
  if (n == 4) {
    for (int32_t i = 0; i < 3; i++) addPoint(out, p[i]);
    return 1;
  }
  if (n < 3) return 0;

  std::vector<int32_t>& V = order;
  V.resize(static_cast<size_t>(n));
  if (t_area(&polygon) >= 0) {
    for (int32_t i = 0; i < n; i++) V[i] = i;
  } else {
    for (int32_t i = 0; i < n; i++) V[i] = n - 1 - i;
  }

  int32_t nv = n;
  // Two full rounds of failed corners since the last clip end the call.
  int32_t tries = 2 * nv;
  // The first corner tried is (n-1, 0, 1), so a closed ring normally sheds its repeated point at
  // once; left in, that point would block ears at its twin, since t_inTriangle counts edges as
  // inside.
  int32_t v = nv - 1;
  while (nv > 2) {
    int32_t u = v;
    if (u >= nv) u = 0;
    v = u + 1;
    if (v >= nv) v = 0;
    int32_t w = v + 1;
    if (w >= nv) w = 0;
    if (t_snip(&polygon, u, v, w, nv, V.data())) {
      addPoint(out, p[V[u]]);
      addPoint(out, p[V[v]]);
      addPoint(out, p[V[w]]);
      // Position v now holds the following vertex, which becomes the next u.
      V.erase(V.begin() + v);
      nv = nv - 1;
      tries = 2 * nv;
    } else if (--tries <= 0) {
      return 0;
    }
  }
  return 1;
}
