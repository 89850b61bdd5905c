// Building meshes: a triangulated roof on a footprint, flat (2D) with an outline or
// extruded (3D) with walls. Footprints are closed rings in metres; heights whole metres.
//
// The building buffers hold x, y, z triples in `vert` and one shading triple a vertex in
// `tex` (fed to "aNormal"): roofs (0, 0, 1), wall feet (0, 0, 0.5), wall tops (0, 0, 0.9)
// and (0, 0, 0.8). `center` and `indices` are not written.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "core/vertex.h"

extern "C" {

// Extruded building (`mapgl` slot 9). Heights above 18 m are halved above 18 m
// (30 becomes 24). A clockwise footprint is reversed in place (the caller's points) so
// that the walls run counter-clockwise. A footprint that does not triangulate adds
// nothing. Returns 1.
int32_t _mapgl_building_3d_vertices(geometry footprint, int32_t height, vertex* out);
// Flat building (`mapgl` slot 10): roof triangles at z = 0 and the outline as x, y, z
// line segments. A footprint that does not triangulate adds nothing. Returns 1.
int32_t _mapgl_building_2d_vertices_v2(geometry footprint, vertex* out, floatlist* outline);

// ---- older generators, reached from no entry point ----------------------------
// Flat building as plain x, y, 0 triangle vertices and the same outline.
int32_t _mapgl_building_2d_vertices(geometry footprint, floatlist* triangles, floatlist* outline);

// The three triangle lists of the oldest extruded generator.
struct buildingwalls {
  floatlist roof;
  floatlist wallsA;  // walls of even edges
  floatlist wallsB;  // walls of odd edges
};
// Roof at the height, walls split by edge parity, the vertical edge at each corner and
// the top outline as x, y, z segments; no height rule.
int32_t _mapgl_building_3d_vertices_old(geometry footprint, int32_t height, buildingwalls* walls,
                                        floatlist* verticalEdges, floatlist* topOutline);
// Extruded building without the height rule, each triangle shaded by its true normal.
int32_t _mapgl_building_3d_vertices_v2(geometry footprint, int32_t height, vertex* out);
// out = (p2 - p1) x (p3 - p1), not normalised.
void _mapgl_get_normal(vector3* out, vector3 p1, vector3 p2, vector3 p3);
// For every edge: its foot, its top at height + 0.0001 and the vertical at its start.
void getBuildingBorders(geometry footprint, floatlist* out, int32_t height);

}  // extern "C"
