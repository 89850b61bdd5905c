/*
 * Applies the shared list templates to float and integer pairs and triples, and adds measuring,
 * reversing, merging and sorting for the float pairs. Growth, clearing and release therefore
 * follow the same rules as the number lists. The measuring functions take the header by value and
 * only read the caller's points; functions that take a pointer may move the array, after which
 * headers copied earlier can hold a stale pointer. Each point type ends in a constant table of its
 * functions.
 */
#include "core/pointlist.h"

#include <cmath>
#include <limits>

#include "core/list.h"
#include "core/sort.h"
#include "platform/android_log.h"

// ---- geometry ------------------------------------------------------------------

extern "C" geometry _geometry_new(geometry* g) { return listops::make(g); }
extern "C" void _geometry_add(geometry* g, float x, float y) { listops::add(g, point{x, y}); }
extern "C" void _geometry_add_unsafe(geometry* g, float x, float y) { listops::add_unsafe(g, point{x, y}); }
extern "C" void _geometry_free(geometry* g) { listops::release(g); }
extern "C" void _geometry_expand(geometry* g, int n) { listops::expand(g, n); }
extern "C" void _geometry_clr(geometry* g) { listops::clr(g); }

extern "C" geometry _geometry_copy(geometry* dst, const geometry* src) {
  if (!src) {
    LOGI("_geometry_copy: null source\n");
    return listops::make(dst);
  }
  return listops::clone(dst, *src);
}

// The same deep copy as _geometry_copy, but with the source header by value, so there is no null
// source to handle. Here too the former array of dst is not released.
extern "C" geometry _geometry_clone(geometry* dst, geometry src) { return listops::clone(dst, src); }

extern "C" double _geometry_get_length(geometry g) {
  double length = 0;
  // Adds up consecutive pairs: (0,0), (3,0), (3,4) give 3 + 4 = 7. The way from the last point
  // back to the first is not counted, so a ring must repeat its first point to be measured in
  // full.
  for (int32_t i = 1; i < g.used && g.array; i++) {
    // Differences in single precision, the rest in double.
    const double dx = g.array[i].x - g.array[i - 1].x;
    const double dy = g.array[i].y - g.array[i - 1].y;
    length += std::sqrt(dx * dx + dy * dy);
  }
  return length;
}

extern "C" point _geometry_get_center(geometry g) {
  if (g.used <= 0 || !g.array) {
    // The mean of nothing: 0 / 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return point{nan, nan};
  }
  // Summing in double keeps rounding small until the final narrowing to float. A repeated closing
  // point weighs twice: (0,0), (2,0), (2,2), (0,0) average to (1, 0.5).
  double sx = 0;
  double sy = 0;
  for (int32_t i = 0; i < g.used; i++) {
    sx += g.array[i].x;
    sy += g.array[i].y;
  }
  return point{static_cast<float>(sx / g.used), static_cast<float>(sy / g.used)};
}

extern "C" vector4 _geometry_get_mbr(geometry g) {
  if (g.used <= 0 || !g.array) return vector4{0, 0, 0, 0};
  // Starting from the first point matters: starting from zeros would pull the origin into every
  // box. (2,5) and (4,3) give {2, 3, 4, 5}.
  vector4 box{g.array[0].x, g.array[0].y, g.array[0].x, g.array[0].y};
  for (int32_t i = 1; i < g.used; i++) {
    const point p = g.array[i];
    if (p.x < box.minx) box.minx = p.x;
    if (p.x > box.maxx) box.maxx = p.x;
    if (p.y < box.miny) box.miny = p.y;
    if (p.y > box.maxy) box.maxy = p.y;
  }
  return box;
}

extern "C" void _geometry_print(geometry g) {
  LOGI("total points %d\n", g.used);
  for (int32_t i = 0; i < g.used && g.array; i++)
    LOGI("x: %f  y:%f\n", static_cast<double>(g.array[i].x), static_cast<double>(g.array[i].y));
}

extern "C" geometry _geometry_snap(geometry) { return geometry{nullptr, 0, 0}; }

extern "C" void _geometry_reverse(geometry* g) {
  if (!listops::check(g, "_geometry_reverse")) return;
  // Swaps from both ends inward: 5 points take two swaps and the middle one stays. With used 0, j
  // starts at -1 and the array is not touched.
  for (int32_t i = 0, j = g->used - 1; i < j; i++, j--) std::swap(g->array[i], g->array[j]);
}

extern "C" void _geometry_merge(geometry* a, geometry b) {
  if (!listops::check(a, "_geometry_merge")) return;
  const int32_t n = b.array ? b.used : 0;
  if (n <= 0) return;
  // Merging a list into itself: b's storage is a's and may move in expand.
  const bool same = b.array == a->array;
  // Unlike in _intlist_merge, an exact fit grows: 6 used plus 2 reaches a capacity of 8 and
  // reallocates to 16.
  listops::expand(a, n);
  const point* from = same ? a->array : b.array;
  for (int32_t i = 0; i < n; i++) listops::add_unsafe(a, from[i]);
}

extern "C" void _geometry_sort_by_x(geometry* g) {
  if (!listops::check(g, "_geometry_sort_by_x")) return;
  // Whole points move, so each y stays with its x, but the sequence along a polyline is lost.
  list_quicksort(g->array, g->used, [](const point& p) { return p.x; });
}

extern "C" void _geometry_sort_by_y(geometry* g) {
  if (!listops::check(g, "_geometry_sort_by_y")) return;
  list_quicksort(g->array, g->used, [](const point& p) { return p.y; });
}

extern "C" geometry _geometry_simplify(geometry, float) { return listops::make<geometry>(nullptr); }

// Filled by position. sort_by_x and sort_by_y share one type, as do add and add_unsafe, so the
// compiler would accept them exchanged.
constinit const geometry_module geo = {
    _geometry_new,        _geometry_add,        _geometry_add_unsafe, _geometry_free,   _geometry_expand,
    _geometry_clr,        _geometry_copy,       _geometry_clone,      _geometry_get_length,
    _geometry_get_center, _geometry_get_mbr,    _geometry_print,      _geometry_snap,   _geometry_reverse,
    _geometry_merge,      _geometry_sort_by_x,  _geometry_sort_by_y,
};

// ---- igeometry -----------------------------------------------------------------

extern "C" igeometry _igeometry_new(igeometry* g) { return listops::make(g); }
extern "C" void _igeometry_add(igeometry* g, int32_t x, int32_t y) { listops::add(g, ivector2{x, y}); }
extern "C" void _igeometry_free(igeometry* g) { listops::release(g); }
extern "C" void _igeometry_clr(igeometry* g) { listops::clr(g); }

constinit const igeometry_module igeo = {_igeometry_new, _igeometry_add, _igeometry_free, _igeometry_clr};

// ---- geometry3 -----------------------------------------------------------------

extern "C" geometry3 _geometry3_new(geometry3* g) { return listops::make(g); }
extern "C" void _geometry3_add(geometry3* g, float x, float y, float z) { listops::add(g, vector3{x, y, z}); }
extern "C" void _geometry3_free(geometry3* g) { listops::release(g); }
extern "C" void _geometry3_clr(geometry3* g) { listops::clr(g); }

constinit const geometry3_module geo3 = {_geometry3_new, _geometry3_add, _geometry3_free, _geometry3_clr};

// ---- igeometry3 ----------------------------------------------------------------

extern "C" igeometry3 _igeometry3_new(igeometry3* g) { return listops::make(g); }
extern "C" void _igeometry3_add(igeometry3* g, int32_t x, int32_t y, int32_t z) {
  listops::add(g, ivector3{x, y, z});
}
extern "C" void _igeometry3_free(igeometry3* g) { listops::release(g); }
extern "C" void _igeometry3_clr(igeometry3* g) { listops::clr(g); }

extern "C" void _igeometry3_sort(igeometry3* g) {
  if (!listops::check(g, "_igeometry3_sort")) return;
  // Ascending by y alone: {7, 30, 1} and {9, 12, 2} come out with the 9 first. x and z travel
  // along and do not break ties.
  list_quicksort(g->array, g->used, [](const ivector3& v) { return v.y; });
}

// igeo, geo3 and igeo3 keep the same slot order: new, add, free, clr.
constinit const igeometry3_module igeo3 = {_igeometry3_new, _igeometry3_add, _igeometry3_free, _igeometry3_clr};
