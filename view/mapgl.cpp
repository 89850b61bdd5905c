/*
 * Turns points, polylines and boxes into triangles, line segments and textured quads appended to
 * lists the caller owns. Thick lines pass through `segmentQuad` for the band and `cap` for the
 * joints, while sprites pass through `markerRoom` for their checks. The generators reserve room
 * before their unchecked adds, and an indexed quad takes its base index from the vertices already
 * present. No state is kept between calls, so threads need to coordinate only over the lists they
 * pass in.
 */
#include "view/mapgl.h"

#include <cmath>
#include <initializer_list>
#include <limits>

#include "core/list.h"
#include "platform/android_log.h"
#include "view/atlas.h"
#include "view/buildings.h"
#include "view/labels.h"
#include "view/triangulate.h"

namespace meshops {

// Expanding is only a request: the list is checked afterwards, because the adds that follow do not
// test for room. The sum is taken in 64 bits so that a nearly full count cannot overflow. A null
// list gives false, which lets callers skip their own null test.
bool reserve(floatlist* l, int32_t n) {
  if (l == nullptr) return false;
  _floatlist_expand(l, n);
  return l->array != nullptr && static_cast<int64_t>(l->used) + n <= l->capacity;
}

bool reserve(ushortlist* l, int32_t n) {
  if (l == nullptr) return false;
  _ushortlist_expand(l, n);
  return l->array != nullptr && static_cast<int64_t>(l->used) + n <= l->capacity;
}

bool hasSprite(int32_t sprite) { return sprite >= 0 && sprite < ATLAS_ENTRIES; }

}  // namespace meshops

namespace {

using meshops::reserve;

// Truncation toward zero to int32; NaN gives 0 and values beyond the range saturate.
int32_t truncated(float v) {
  // Only NaN differs from itself. It and out-of-range values need their own branches because
  // converting them to an integer is undefined in C++.
  if (!(v == v)) return 0;
  // As a float this constant rounds up to 2147483648, so `>=` catches exactly the values the cast
  // could not hold; the next smaller float, 2147483520, still fits.
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void put(floatlist* l, double x, double y) {
  _floatlist_add_unsafe(l, static_cast<float>(x));
  _floatlist_add_unsafe(l, static_cast<float>(y));
}

// Indexes the atlas directly, so the sprite must have passed `hasSprite` first. The eight floats
// are one pair for each corner, in the order the corners were written.
void putTex(floatlist* tex, int32_t sprite) {
  for (int k = 0; k < 8; k++) _floatlist_add_unsafe(tex, bitmaps[sprite].tex[k]);
}

// The cast to 16 bits loses nothing as long as the caller has tested `quadFits` for this base.
void putIndices(ushortlist* l, int32_t base, const int (&order)[6]) {
  for (int k : order) _ushortlist_add_unsafe(l, static_cast<uint16_t>(base + k));
}

// The band of half-width w around one segment, as two triangles.
void segmentQuad(floatlist* out, float x1, float y1, float x2, float y2, float w) {
  const float dx = x2 - x1;
  double a, b;
  // A vertical segment is offset straight along x, so it gets its full width without needing a
  // length.
  if (dx == 0) {
    a = w;
    b = 0;
  } else {
    // From (0, 0) to (30, 40) with w = 5 the length is 50, so a = 4 and b = 3, and the corners are
    // (4, -3), (34, 37), (26, 43) and (-4, 3).
    const int32_t ix = truncated(dx);
    const int32_t iy = truncated(y2 - y1);
    // Squared in 64 bits: long simplified roads must not overflow. Unsigned, because
    // two saturated differences of -2^31 sum to 2^63.
    const uint64_t sq = static_cast<uint64_t>(int64_t{ix} * ix) + static_cast<uint64_t>(int64_t{iy} * iy);
    if (sq == 0) return;  // shorter than a metre both ways: no normal
    const double len = std::sqrt(static_cast<double>(sq));
    a = static_cast<double>(static_cast<float>(iy) * w) / len;
    b = static_cast<double>(static_cast<float>(ix) * w) / len;
  }
  if (!reserve(out, 12)) return;
  put(out, x1 + a, y1 - b);
  put(out, x2 + a, y2 - b);
  put(out, x2 - a, y2 + b);
  put(out, x1 + a, y1 - b);
  put(out, x1 - a, y1 + b);
  put(out, x2 - a, y2 + b);
}

// One cap square; left out when its sprite has no entry or its indices would pass 65535.
void cap(vertex* c, float x, float y, float w, int32_t sprite) {
  // The count before adding is the index of the first new corner.
  const int32_t base = meshops::vertexCount(*c);
  if (!meshops::hasSprite(sprite) || !meshops::quadFits(base)) return;
  // All three lists are reserved before the first write; a failure in one then leaves no corner
  // without its texture pair or indices.
  if (!reserve(&c->vert, 8) || !reserve(&c->tex, 8) || !reserve(&c->indices, 6)) return;
  put(&c->vert, x - w, y - w);
  put(&c->vert, x - w, y + w);
  put(&c->vert, x + w, y + w);
  put(&c->vert, x + w, y - w);
  // Both triangles share the diagonal from corner 0 to corner 2. With base 8 the indices are 8, 9,
  // 10, 8, 11, 10.
  putIndices(&c->indices, base, {0, 1, 2, 0, 3, 2});
  putTex(&c->tex, sprite);
}

// The reservation of the cap lists for `caps` caps, made once per segment.
void reserveCaps(vertex* c, int32_t caps) {
  // The result needs no check here, because `cap` reserves again and tests for itself.
  _floatlist_expand(&c->vert, 8 * caps);
  _floatlist_expand(&c->tex, 8 * caps);
  _ushortlist_expand(&c->indices, 6 * caps);
}

// `base` is meaningful only when this returns true. Anchor room is not covered: the callers keep
// anchors in different lists and reserve them themselves.
bool markerRoom(vertex* v, int32_t sprite, const char* what, int32_t* base) {
  if (v == nullptr) return false;
  if (!meshops::hasSprite(sprite)) {
    LOGI("%s: sprite index %d has no atlas entry\n", what, sprite);
    return false;
  }
  *base = meshops::vertexCount(*v);
  if (!meshops::quadFits(*base)) return false;
  return reserve(&v->vert, 8) && reserve(&v->tex, 8) && reserve(&v->indices, 6);
}

}  // namespace

extern "C" {

// Only the start is capped, since the next segment's start cap covers the joint. The cap is tried
// even when the band was left out.
void _mapgl_singleCappedLineToTriangle(floatlist* out, float x1, float y1, float x2, float y2, vertex* caps,
                                       float width, int32_t capSprite) {
  if (out == nullptr || caps == nullptr) return;
  segmentQuad(out, x1, y1, x2, y2, width);
  reserveCaps(caps, 1);
  cap(caps, x1, y1, width, capSprite);
}

void _mapgl_doubleCappedLineToTriangle(floatlist* out, float x1, float y1, float x2, float y2, vertex* caps,
                                       float width, int32_t capSprite) {
  if (out == nullptr || caps == nullptr) return;
  segmentQuad(out, x1, y1, x2, y2, width);
  reserveCaps(caps, 2);
  cap(caps, x1, y1, width, capSprite);
  cap(caps, x2, y2, width, capSprite);
}

void _mapgl_getRoundedLineVertices(geometry polyline, floatlist* out, vertex* caps, float width,
                                   int32_t capSprite) {
  if (out == nullptr || caps == nullptr || polyline.array == nullptr) return;
  const point* p = polyline.array;
  const int32_t n = polyline.used;
  if (n <= 0) return;
  if (n == 1) {
    reserveCaps(caps, 1);
    cap(caps, p[0].x, p[0].y, width, capSprite);
    return;
  }
  // Four points give single-capped segments 0-1 and 1-2, then the double-capped 2-3: three bands
  // and four caps, with no joint capped twice.
  for (int32_t i = 0; i + 2 < n; i++)
    _mapgl_singleCappedLineToTriangle(out, p[i].x, p[i].y, p[i + 1].x, p[i + 1].y, caps, width, capSprite);
  _mapgl_doubleCappedLineToTriangle(out, p[n - 2].x, p[n - 2].y, p[n - 1].x, p[n - 1].y, caps, width,
                                    capSprite);
}

void _mapgl_getLineVertices(geometry polyline, floatlist* out) {
  if (out == nullptr || polyline.array == nullptr || polyline.used < 2) return;
  const point* p = polyline.array;
  // Reserves four floats more than needed: three points make two segments, 8 floats, out of 12
  // reserved.
  if (!reserve(out, 4 * polyline.used)) return;
  for (int32_t i = 0; i + 1 < polyline.used; i++) {
    put(out, p[i].x, p[i].y);
    put(out, p[i + 1].x, p[i + 1].y);
  }
}

void _mapgl_getSquareVertices(float x, float y, floatlist* out, float size) {
  const float h = size * 0.5f;
  if (!reserve(out, 12)) return;
  put(out, x - h, y - h);
  put(out, x + h, y - h);
  put(out, x + h, y + h);
  put(out, x - h, y - h);
  put(out, x - h, y + h);
  put(out, x + h, y + h);
}

void _mapgl_getLineVerticesFromBox(float minx, float miny, float maxx, float maxy, floatlist* out) {
  // Each corner is written twice because the edges are separate segments: 4 edges x 2 ends x 2
  // floats.
  if (!reserve(out, 16)) return;
  put(out, minx, miny);
  put(out, maxx, miny);
  put(out, maxx, miny);
  put(out, maxx, maxy);
  put(out, maxx, maxy);
  put(out, minx, maxy);
  put(out, minx, maxy);
  put(out, minx, miny);
}

// Compares only the first and last points, whatever lies between. A difference of -0.5 truncates
// to 0 and gives 0; -1.5 gives 1.
int32_t isGeometryDirectionLeftToRight(geometry polyline) {
  if (polyline.array == nullptr || polyline.used <= 0) return 0;
  const float dx = polyline.array[polyline.used - 1].x - polyline.array[0].x;
  return truncated(dx) < 0 ? 1 : 0;
}

void _mapgl_get_marker_vertices_center(float x, float y, vertex* out, int32_t sprite) {
  int32_t base = 0;
  // `markerRoom` must come first, as it rejects a null `out` before `center` is touched.
  if (!markerRoom(out, sprite, "_mapgl_get_marker_vertices_center", &base) || !reserve(&out->center, 8)) return;
  for (int k = 0; k < 4; k++) put(&out->center, x, y);
  put(&out->vert, x - 50.0f, y - 50.0f);
  put(&out->vert, x - 50.0f, y + 50.0f);
  put(&out->vert, x + 50.0f, y + 50.0f);
  put(&out->vert, x + 50.0f, y - 50.0f);
  putIndices(&out->indices, base, {0, 2, 3, 0, 1, 2});
  putTex(&out->tex, sprite);
}

void _mapgl_get_marker_vertices(float x, float y, vertex* out, int32_t sprite) {
  int32_t base = 0;
  if (!markerRoom(out, sprite, "_mapgl_get_marker_vertices", &base) || !reserve(&out->center, 8)) return;
  for (int k = 0; k < 4; k++) put(&out->center, x, y);
  // The point is the middle of the bottom edge, so the quad spans y to y + 200 and its anchor lies
  // on its border.
  put(&out->vert, x - 100.0f, y);
  put(&out->vert, x - 100.0f, y + 200.0f);
  put(&out->vert, x + 100.0f, y + 200.0f);
  put(&out->vert, x + 100.0f, y);
  putIndices(&out->indices, base, {0, 2, 3, 0, 1, 2});
  putTex(&out->tex, sprite);
}

void _mapgl_getMarkerVertices(float x, float y, vertex* out, floatlist* anchors, int32_t sprite) {
  int32_t base = 0;
  if (!markerRoom(out, sprite, "_mapgl_getMarkerVertices", &base) || !reserve(anchors, 12)) return;
  // Six anchors match the six indices rather than the four corners; `center` is left untouched.
  for (int k = 0; k < 6; k++) put(anchors, x, y);
  put(&out->vert, x - 100.0f, y);
  put(&out->vert, x - 100.0f, y + 200.0f);
  put(&out->vert, x + 100.0f, y + 200.0f);
  put(&out->vert, x + 100.0f, y);
  putIndices(&out->indices, base, {0, 1, 2, 0, 2, 3});
  putTex(&out->tex, sprite);
}

void _mapgl_generateHeatMapVertices(float minx, float miny, float maxx, float maxy, vector4f colour,
                                    floatlist* positions, ushortlist* indices, floatlist* colours) {
  if (positions == nullptr || indices == nullptr || colours == nullptr) return;
  // There is no `vertex` here, so the base comes from the position list, and the three lists must
  // be passed together on every call to stay in step.
  const int32_t base = positions->used / 2;
  if (!meshops::quadFits(base)) return;
  if (!reserve(positions, 8) || !reserve(indices, 6) || !reserve(colours, 16)) return;
  put(positions, minx, miny);
  put(positions, minx, maxy);
  put(positions, maxx, maxy);
  put(positions, maxx, miny);
  putIndices(indices, base, {0, 2, 3, 0, 1, 2});
  for (int k = 0; k < 4; k++) {
    _floatlist_add_unsafe(colours, colour.r);
    _floatlist_add_unsafe(colours, colour.g);
    _floatlist_add_unsafe(colours, colour.b);
    _floatlist_add_unsafe(colours, colour.a);
  }
}

// Entries are matched by position, so the order must follow the struct. The two marker functions
// have the same type, and swapping them would still compile.
constinit const mapgl_module mapgl = {
    t_process,
    _mapgl_getLineVertices,
    _mapgl_getSquareVertices,
    _mapgl_getLineVerticesFromBox,
    _mapgl_getRoundedLineVertices,
    _mapgl_generateCurvedLabelVertices,
    _mapgl_get_marker_vertices_center,
    _mapgl_get_marker_vertices,
    _mapgl_generateHeatMapVertices,
    _mapgl_building_3d_vertices,
    _mapgl_building_2d_vertices_v2,
};

}  // extern "C"
