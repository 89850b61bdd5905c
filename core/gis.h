// Plane geometry on polylines and rings (Web Mercator metres, or any plane unit):
// point-to-polyline distance, the nearest segment and the projection on it, cutting
// a polyline at a point, the distance along it, point in polygon, segment crossing,
// points spread along a polyline, direction angles and the `linesegment` value.
//
// Segment i of a polyline runs from point i to point i + 1. The nearest-segment
// search keeps a segment only when it is strictly nearer than the best so far, so
// the lowest of equally near segments wins; a zero-length segment measures NaN and
// never wins. Operations that return a list create it with _geometry_new; the
// caller frees it with _geometry_free.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// A segment with its length, direction and angle; note sin before cos.
struct linesegment {
  float x1;
  float y1;
  float x2;
  float y2;
  float length;  // sqrtf(dx * dx + dy * dy)
  float sin;     // dy / length
  float cos;     // dx / length
  float angle;   // degrees in [0, 360), counter-clockwise from east
};

// ---- gis ----
double _gis_point_to_geometry_distancev2(geometry polyline, float x, float y);
int _gis_is_point_inside_polygon(geometry ring, float x, float y);
geometry _gis_snap_point_to_polylinev2(geometry polyline, float x, float y, uint8_t forward);
int _gis_is_line_intersects_polyline(geometry polyline, float x1, float y1, float x2, float y2);
geometry _gis_create_points_on_polyline(geometry polyline, int spacing);
int _gis_snapped_distance_from_beginningv2(geometry polyline, float x, float y);
point _gis_projected_point_on_polyline(geometry polyline, float x, float y);
linesegment _gis_closest_line_segment(geometry polyline, float x, float y);
int _gis_closest_line_segment_index(geometry polyline, float x, float y);

// ---- ls ----
linesegment _linesegment_new(float x1, float y1, float x2, float y2);
linesegment _linesegment_first_segment_from_geometry(geometry g);
linesegment _linesegment_last_segment_from_geometry(geometry g);

// Called by name, not through a table.
double _line_to_point_distance_2d(float ax, float ay, float bx, float by, float px, float py);
point _gis_projected_point_on_line(float ax, float ay, float bx, float by, float px, float py);
double _gis_angle_from_line(float x1, float y1, float x2, float y2);

// The older generation: the nearest place found by sampling 100 points a segment.
double _gis_point_to_geometry_distance(geometry polyline, float x, float y);
geometry _gis_snap_point_to_polyline(geometry polyline, float x, float y, uint8_t forward);
int _gis_snapped_distance_from_beginning(geometry polyline, float x, float y);

struct gis_module {
  double (*point_to_geometry_distancev2)(geometry polyline, float x, float y);                 // 0
  int (*is_point_inside_polygon)(geometry ring, float x, float y);                            // 1
  geometry (*snap_point_to_polylinev2)(geometry polyline, float x, float y, uint8_t forward);  // 2
  int (*is_line_intersects_polyline)(geometry polyline, float x1, float y1, float x2,
                                     float y2);                                                // 3
  geometry (*create_points_on_polyline)(geometry polyline, int spacing);                      // 4
  int (*snapped_distance_from_beginningv2)(geometry polyline, float x, float y);              // 5
  point (*projected_point_on_polyline)(geometry polyline, float x, float y);                  // 6
  linesegment (*closest_line_segment)(geometry polyline, float x, float y);                   // 7
  int (*closest_line_segment_index)(geometry polyline, float x, float y);                     // 8
};
extern const gis_module gis;

struct linesegment_module {
  linesegment (*new_)(float x1, float y1, float x2, float y2);  // 0
  linesegment (*first_segment_from_geometry)(geometry g);       // 1
  linesegment (*last_segment_from_geometry)(geometry g);        // 2
};
extern const linesegment_module ls;

}  // extern "C"
