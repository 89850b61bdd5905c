/*
 * Turns building footprints into triangle and line vertices, appended to the caller's lists
 * without clearing them. The generators that make a roof triangulate the footprint first and add
 * nothing if that fails; they then lift the roof to its height and, for extruded buildings, walk
 * the ring's edges to raise two triangles per wall. Where a `vertex` is filled, `vert` and `tex`
 * grow by one triple each per vertex and must stay in step. The integer results are 1 in every
 * case, so they do not tell success from failure.
 */
#include "view/buildings.h"

#include <initializer_list>

#include "core/list.h"
#include "core/pointlist.h"
#include "view/triangulate.h"

namespace {

void add3(floatlist* l, float x, float y, float z) {
  _floatlist_add(l, x);
  _floatlist_add(l, y);
  _floatlist_add(l, z);
}

// The footprint's triangles in a temporary list; false (nothing kept) when it does
// not triangulate.
bool roofOf(geometry footprint, floatlist* roof) {
  // On success the caller owns the list and must free it; on failure it is already freed, so
  // callers return at once.
  _floatlist_new(roof);
  if (t_process(footprint, roof)) return true;
  _floatlist_free(roof);
  return false;
}

// The ring repeats its first point at the end, so a square has 5 points and 4 edges. A null array
// or a single point gives 0, which keeps the edge loops from reading any point.
int32_t edgeCount(const geometry& g) { return g.array && g.used > 1 ? g.used - 1 : 0; }

// The footprint's edges as line pairs at height 0.
void addOutline(floatlist* outline, const geometry& footprint) {
  const point* p = footprint.array;
  for (int32_t i = 0; i < edgeCount(footprint); i++) {
    add3(outline, p[i].x, p[i].y, 0);
    add3(outline, p[i + 1].x, p[i + 1].y, 0);
  }
}

}  // namespace

extern "C" int32_t _mapgl_building_3d_vertices(geometry footprint, int32_t height, vertex* out) {
  if (out == nullptr) return 1;
  int32_t h = height;
  // Integer division drops the half metre of an odd excess: 21 becomes 19.
  if (h > 18) h = 18 + (h - 18) / 2;
  const float z = static_cast<float>(h);
  floatlist roof;
  if (!roofOf(footprint, &roof)) return 1;
  // The roof list holds x, y pairs, three to a triangle; the height is added here.
  for (int32_t i = 0; i + 1 < roof.used; i += 2) {
    add3(&out->vert, roof.array[i], roof.array[i + 1], z);
    add3(&out->tex, 0, 0, 1);
  }
  // Walls counter-clockwise: the caller's points are reversed where they lie.
  if (t_area(&footprint) <= 0) _geometry_reverse(&footprint);
  const point* p = footprint.array;
  for (int32_t i = 0; i < edgeCount(footprint); i++) {
    const point a = p[i], b = p[i + 1];
    // Two triangles share the diagonal from the foot of a to the top of b.
    add3(&out->vert, a.x, a.y, 0);
    add3(&out->vert, b.x, b.y, 0);
    add3(&out->vert, b.x, b.y, z);
    add3(&out->vert, a.x, a.y, 0);
    add3(&out->vert, b.x, b.y, z);
    add3(&out->vert, a.x, a.y, z);
    // Same order as the six vertices above: feet 0.5, top of b 0.9, top of a 0.8. Reordering one
    // block means reordering the other.
    add3(&out->tex, 0, 0, 0.5f);
    add3(&out->tex, 0, 0, 0.5f);
    add3(&out->tex, 0, 0, 0.9f);
    add3(&out->tex, 0, 0, 0.5f);
    add3(&out->tex, 0, 0, 0.9f);
    add3(&out->tex, 0, 0, 0.8f);
  }
  _floatlist_free(&roof);
  return 1;
}

extern "C" int32_t _mapgl_building_2d_vertices_v2(geometry footprint, vertex* out, floatlist* outline) {
  if (out == nullptr || outline == nullptr) return 1;
  floatlist roof;
  if (!roofOf(footprint, &roof)) return 1;
  for (int32_t i = 0; i + 1 < roof.used; i += 2) {
    add3(&out->vert, roof.array[i], roof.array[i + 1], 0);
    add3(&out->tex, 0, 0, 1);
  }
  // The ring is read in the order given; the flat generators do not reverse it.
  addOutline(outline, footprint);
  _floatlist_free(&roof);
  return 1;
}

extern "C" int32_t _mapgl_building_2d_vertices(geometry footprint, floatlist* triangles, floatlist* outline) {
  if (triangles == nullptr || outline == nullptr) return 1;
  floatlist roof;
  if (!roofOf(footprint, &roof)) return 1;
  for (int32_t i = 0; i + 1 < roof.used; i += 2) add3(triangles, roof.array[i], roof.array[i + 1], 0);
  addOutline(outline, footprint);
  _floatlist_free(&roof);
  return 1;
}

extern "C" int32_t _mapgl_building_3d_vertices_old(geometry footprint, int32_t height, buildingwalls* walls,
                                                   floatlist* verticalEdges, floatlist* topOutline) {
  if (walls == nullptr || verticalEdges == nullptr || topOutline == nullptr) return 1;
  const float z = static_cast<float>(height);
  floatlist roof;
  if (!roofOf(footprint, &roof)) return 1;
  for (int32_t i = 0; i + 1 < roof.used; i += 2) add3(&walls->roof, roof.array[i], roof.array[i + 1], z);
  const point* p = footprint.array;
  for (int32_t i = 0; i < edgeCount(footprint); i++) {
    const point a = p[i], b = p[i + 1];
    // Only the start corner is drawn: in a closed ring the end of each edge is the start of the
    // next, so every corner gets one vertical.
    add3(verticalEdges, a.x, a.y, z);
    add3(verticalEdges, a.x, a.y, 0);
    add3(topOutline, a.x, a.y, z);
    add3(topOutline, b.x, b.y, z);
    // In a square, opposite walls share a list. With an odd number of edges the first and last
    // walls, which meet, both land in wallsA.
    floatlist* w = i % 2 == 0 ? &walls->wallsA : &walls->wallsB;
    add3(w, a.x, a.y, 0);
    add3(w, b.x, b.y, 0);
    add3(w, b.x, b.y, z);
    add3(w, a.x, a.y, 0);
    add3(w, b.x, b.y, z);
    add3(w, a.x, a.y, z);
  }
  _floatlist_free(&roof);
  return 1;
}

// The length is twice the triangle's area, and 0 when the points lie on one line. Swapping p2 and
// p3 flips the direction.
extern "C" void _mapgl_get_normal(vector3* out, vector3 p1, vector3 p2, vector3 p3) {
  if (out == nullptr) return;
  const vector3 u = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z};
  const vector3 v = {p3.x - p1.x, p3.y - p1.y, p3.z - p1.z};
  *out = vector3{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

namespace {

// One triangle and its normal, three times.
void addShadedTriangle(vertex* out, vector3 a, vector3 b, vector3 c) {
  // All three corners get the same normal, so the triangle is shaded flat.
  vector3 n;
  _mapgl_get_normal(&n, a, b, c);
  for (const vector3& q : {a, b, c}) {
    add3(&out->vert, q.x, q.y, q.z);
    add3(&out->tex, n.x, n.y, n.z);
  }
}

}  // namespace

extern "C" int32_t _mapgl_building_3d_vertices_v2(geometry footprint, int32_t height, vertex* out) {
  if (out == nullptr) return 1;
  const float z = static_cast<float>(height);
  floatlist roof;
  if (!roofOf(footprint, &roof)) return 1;
  // Six floats make one triangle; an incomplete one at the end is left out.
  for (int32_t i = 0; i + 5 < roof.used; i += 6) {
    const float* t = roof.array + i;
    addShadedTriangle(out, {t[0], t[1], z}, {t[2], t[3], z}, {t[4], t[5], z});
  }
  // Wall normals point outward only on a counter-clockwise ring. There, the edge (0,0) to (10,0)
  // at height 5 gives (0,-50,0), away from the inside.
  if (t_area(&footprint) <= 0) _geometry_reverse(&footprint);
  const point* p = footprint.array;
  for (int32_t i = 0; i < edgeCount(footprint); i++) {
    const point a = p[i], b = p[i + 1];
    addShadedTriangle(out, {a.x, a.y, 0}, {b.x, b.y, 0}, {b.x, b.y, z});
    addShadedTriangle(out, {a.x, a.y, 0}, {b.x, b.y, z}, {a.x, a.y, z});
  }
  _floatlist_free(&roof);
  return 1;
}

// Needs no triangulation, so it also outlines footprints the other generators give up on. Each
// edge adds three segments, 18 floats.
extern "C" void getBuildingBorders(geometry footprint, floatlist* out, int32_t height) {
  if (out == nullptr) return;
  // Added in double, then rounded to float: a height of 10 gives about 10.0001, just above a roof
  // at 10.
  const float top = static_cast<float>(height + 0.0001);
  const point* p = footprint.array;
  for (int32_t i = 0; i < edgeCount(footprint); i++) {
    const point a = p[i], b = p[i + 1];
    add3(out, a.x, a.y, 0);
    add3(out, b.x, b.y, 0);
    add3(out, a.x, a.y, top);
    add3(out, b.x, b.y, top);
    add3(out, a.x, a.y, 0);
    add3(out, a.x, a.y, top);
  }
}
