// Point lists: `geometry` (float x, y: polylines and rings in metres or degrees),
// `igeometry` (int32 pairs), `geometry3` (float triples: label glyph positions) and
// `igeometry3` (int32 triples: pick results {id, distance in whole metres, layer type}).
//
// Same header and growth rules as core/list.h; module tables `geo`, `igeo`, `geo3`,
// `igeo3`, slots in fixed order, every operation also exported by its own name.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// ---- geometry ------------------------------------------------------------------
geometry _geometry_new(geometry* g);
void _geometry_add(geometry* g, float x, float y);
void _geometry_add_unsafe(geometry* g, float x, float y);
void _geometry_free(geometry* g);
void _geometry_expand(geometry* g, int n);
void _geometry_clr(geometry* g);
geometry _geometry_copy(geometry* dst, const geometry* src);
geometry _geometry_clone(geometry* dst, geometry src);
// Sum of the segment lengths, in double precision; 0 for fewer than two points.
double _geometry_get_length(geometry g);
// Mean of the points (NaN coordinates for an empty list).
point _geometry_get_center(geometry g);
// Bounding box {minx, miny, maxx, maxy}; {0, 0, 0, 0} for an empty list.
vector4 _geometry_get_mbr(geometry g);
void _geometry_print(geometry g);
// Placeholder: an empty header {none, 0, 0}, nothing allocated.
geometry _geometry_snap(geometry g);
void _geometry_reverse(geometry* g);
void _geometry_merge(geometry* a, geometry b);
void _geometry_sort_by_x(geometry* g);
void _geometry_sort_by_y(geometry* g);
// Not in the table: returns a new empty geometry whatever it is given.
geometry _geometry_simplify(geometry g, float tolerance);

struct geometry_module {
  geometry (*new_)(geometry* g);                          // 0
  void (*add)(geometry* g, float x, float y);             // 1
  void (*add_unsafe)(geometry* g, float x, float y);      // 2
  void (*free)(geometry* g);                              // 3
  void (*expand)(geometry* g, int n);                     // 4
  void (*clr)(geometry* g);                               // 5
  geometry (*copy)(geometry* dst, const geometry* src);   // 6
  geometry (*clone)(geometry* dst, geometry src);         // 7
  double (*get_length)(geometry g);                       // 8
  point (*get_center)(geometry g);                        // 9
  vector4 (*get_mbr)(geometry g);                         // 10
  void (*print)(geometry g);                              // 11
  geometry (*snap)(geometry g);                           // 12
  void (*reverse)(geometry* g);                           // 13
  void (*merge)(geometry* a, geometry b);                 // 14
  void (*sort_by_x)(geometry* g);                         // 15
  void (*sort_by_y)(geometry* g);                         // 16
};
extern const geometry_module geo;

// ---- igeometry -----------------------------------------------------------------
igeometry _igeometry_new(igeometry* g);
void _igeometry_add(igeometry* g, int32_t x, int32_t y);
void _igeometry_free(igeometry* g);
void _igeometry_clr(igeometry* g);

struct igeometry_module {
  igeometry (*new_)(igeometry* g);                   // 0
  void (*add)(igeometry* g, int32_t x, int32_t y);   // 1
  void (*free)(igeometry* g);                        // 2
  void (*clr)(igeometry* g);                         // 3
};
extern const igeometry_module igeo;

// ---- geometry3 -----------------------------------------------------------------
geometry3 _geometry3_new(geometry3* g);
void _geometry3_add(geometry3* g, float x, float y, float z);
void _geometry3_free(geometry3* g);
void _geometry3_clr(geometry3* g);

struct geometry3_module {
  geometry3 (*new_)(geometry3* g);                        // 0
  void (*add)(geometry3* g, float x, float y, float z);   // 1
  void (*free)(geometry3* g);                             // 2
  void (*clr)(geometry3* g);                              // 3
};
extern const geometry3_module geo3;

// ---- igeometry3 (pick results) -------------------------------------------------
igeometry3 _igeometry3_new(igeometry3* g);
void _igeometry3_add(igeometry3* g, int32_t x, int32_t y, int32_t z);
void _igeometry3_free(igeometry3* g);
void _igeometry3_clr(igeometry3* g);
// Not in the table: the list quicksort keyed by the second element (the distance).
void _igeometry3_sort(igeometry3* g);

struct igeometry3_module {
  igeometry3 (*new_)(igeometry3* g);                               // 0
  void (*add)(igeometry3* g, int32_t x, int32_t y, int32_t z);     // 1
  void (*free)(igeometry3* g);                                     // 2
  void (*clr)(igeometry3* g);                                      // 3
};
extern const igeometry3_module igeo3;

}  // extern "C"
