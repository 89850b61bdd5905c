// Mesh generators (table `mapgl`): stateless functions that turn points, polylines
// and boxes in Web Mercator metres into the vertex lists the renderer draws.
//
// Every generator appends to lists the caller owns; nothing is cleared, nothing is
// allocated beyond list growth. Road lines are unindexed triangle lists (two triangles
// a segment); their round ends and joints are textured squares, one per polyline
// vertex, in a `vertex` buffer of their own. Sprites are indexed quads with an anchor
// per vertex (`center`), so the sprite pass can turn and scale them about their point.
//
// Sprite texture coordinates are the first eight floats of `bitmaps`[sprite]
// (view/atlas.h). A sprite index outside 0..254 has no entry: that cap or marker is
// left out. Indexed quads go into 16-bit index lists: a quad is added only while its
// four vertices still get indices up to 65535, so indices never wrap.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "core/vertex.h"

extern "C" {

// ---- lines -----------------------------------------------------------------------
// Thin lines: x1, y1, x2, y2 for every pair of consecutive points (none for fewer
// than two points).
void _mapgl_getLineVertices(geometry polyline, floatlist* out);
// Two triangles covering the square of side `size` centred on (x, y).
void _mapgl_getSquareVertices(float x, float y, floatlist* out, float size);
// The four edges of the box as line segments, counter-clockwise from (minx, miny).
void _mapgl_getLineVerticesFromBox(float minx, float miny, float maxx, float maxy, floatlist* out);

// Thick line of half-width `width`: one quad a segment into `out`, one cap square a
// vertex into `caps`. A single point gets only its cap; an empty polyline nothing.
void _mapgl_getRoundedLineVertices(geometry polyline, floatlist* out, vertex* caps, float width,
                                   int32_t capSprite);
// One segment's quad, with a cap at its start (single) or at both ends (double).
// The quad's offset is the right-hand normal from the whole-metre differences; a
// segment with both whole-metre differences 0 has no normal and adds only its caps.
void _mapgl_singleCappedLineToTriangle(floatlist* out, float x1, float y1, float x2, float y2,
                                       vertex* caps, float width, int32_t capSprite);
void _mapgl_doubleCappedLineToTriangle(floatlist* out, float x1, float y1, float x2, float y2,
                                       vertex* caps, float width, int32_t capSprite);

// 1 when the polyline's end lies at least one whole metre west of its start (the
// truncated x difference is negative), else 0 (also for an empty polyline).
int32_t isGeometryDirectionLeftToRight(geometry polyline);

// ---- sprites ---------------------------------------------------------------------
// A 100 x 100 quad centred on (x, y).
void _mapgl_get_marker_vertices_center(float x, float y, vertex* out, int32_t sprite);
// A 200 x 200 quad standing on (x, y) (its bottom edge centred on the point).
void _mapgl_get_marker_vertices(float x, float y, vertex* out, int32_t sprite);
// Older standing marker: the anchor six times into `anchors` instead of `center`.
void _mapgl_getMarkerVertices(float x, float y, vertex* out, floatlist* anchors, int32_t sprite);

// ---- density view ----------------------------------------------------------------
// One indexed cell: four corners, six indices, the colour once per corner.
void _mapgl_generateHeatMapVertices(float minx, float miny, float maxx, float maxy, vector4f colour,
                                    floatlist* positions, ushortlist* indices, floatlist* colours);

// ---- module table ----------------------------------------------------------------
struct mapgl_module {
  int32_t (*t_process)(geometry polygon, floatlist* out);                                    // 0
  void (*getLineVertices)(geometry polyline, floatlist* out);                                // 1
  void (*getSquareVertices)(float x, float y, floatlist* out, float size);                   // 2
  void (*getLineVerticesFromBox)(float minx, float miny, float maxx, float maxy, floatlist* out);  // 3
  void (*getRoundedLineVertices)(geometry polyline, floatlist* out, vertex* caps, float width,
                                 int32_t capSprite);                                         // 4
  void (*generateCurvedLabelVertices)(geometry polyline, string name, float scale, float size,
                                      vertex* out);                                          // 5
  void (*get_marker_vertices_center)(float x, float y, vertex* out, int32_t sprite);         // 6
  void (*get_marker_vertices)(float x, float y, vertex* out, int32_t sprite);                // 7
  void (*generateHeatMapVertices)(float minx, float miny, float maxx, float maxy, vector4f colour,
                                  floatlist* positions, ushortlist* indices, floatlist* colours);  // 8
  int32_t (*building_3d_vertices)(geometry footprint, int32_t height, vertex* out);          // 9
  int32_t (*building_2d_vertices_v2)(geometry footprint, vertex* out, floatlist* outline);   // 10
};
extern const mapgl_module mapgl;

}  // extern "C"

// Shared by the mesh modules (view/mapgl, view/buildings, view/labels).
namespace meshops {

// Makes room for n more floats (or indices); false when the list cannot take them.
bool reserve(floatlist* l, int32_t n);
bool reserve(ushortlist* l, int32_t n);

// The vertex count of a 2D vertex buffer.
inline int32_t vertexCount(const vertex& v) { return v.vert.used / 2; }

// True when a quad of four vertices starting at `base` keeps every index <= 65535.
inline bool quadFits(int64_t base) { return base >= 0 && base + 3 <= 65535; }

// True when the sprite index has an atlas entry.
bool hasSprite(int32_t sprite);

}  // namespace meshops
