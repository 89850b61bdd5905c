// Ear-clipping triangulation of simple polygons (land use, administrative areas,
// building footprints, overlay polygons). `t_process` is slot 0 of `mapgl`.
//
// Polygons from the map files are closed (last point = first); the closing point takes
// part as an ordinary vertex, so k distinct corners give k - 1 triangles, one of them
// of zero area.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// Appends x, y of three corners a triangle to `out`. 1 on success; 0 when the polygon
// has fewer than three points or is not simple (the triangles appended before the
// failure stay). Four points are taken as a closed triangle: its first three points.
int32_t t_process(geometry polygon, floatlist* out);
// Signed area, positive for counter-clockwise order (y up); no closing term.
double t_area(const geometry* polygon);
// 1 when (px, py) lies inside or on the edge of the triangle a, b, c (counter-clockwise).
int32_t t_inTriangle(float ax, float ay, float bx, float by, float cx, float cy, float px, float py);
// 1 when the corner (u, v, w) of the remaining polygon V[0..n-1] is an ear.
int32_t t_snip(const geometry* polygon, int32_t u, int32_t v, int32_t w, int32_t n, const int32_t* V);

}  // extern "C"
