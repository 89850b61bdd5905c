// The ground-footprint model of the camera: which ground point lies under a screen
// pixel of the tilted, rotated map. A pinhole camera at the camera's height looks at
// the look-at point on the flat ground with the field of view of the projection; the
// model is the engine's own, not an inversion of the GL matrices. Also the angle
// helpers it rests on and the kit-style axis-angle rotation builder and matrix loggers.
//
// Everything here is pure and keeps no state; the camera-bound forms
// (`screenToWorldCoordinate`, `unproject`, `calculatesSightDegrees`) are in view/camera.h.
#pragma once

#include "core/values.h"

extern "C" {

// The camera's field of view in degrees.
struct sightdegrees {
  float vertical;
  float horizontal;
};

// radians * 57.29577951308232 and degrees * 0.017453292519943295, in double, to float.
float to_degrees(float radians);
float to_radians(float degrees);

// Direction of (dx, dy) in degrees, in [-180, 180]: (1, 0) is 0, (0, 1) is 90.
float getLineAngle(float dx, float dy);

// The horizontal field of view that belongs to `vertical` degrees at `aspect`
// (width / height); 90 at aspect 1.
float sightHorizontalDegrees(int vertical, float aspect);

// The ground point under the screen point (sx, sy) of a W x H surface (pixels, origin at
// the top-left corner, y downward) for a camera at `camera` (z its height) looking at
// `lookAt` with field of view `sight`: x, y in metres and z the half-width in metres of
// the ground footprint on that screen row. A row at or above the horizon has no ground
// point; the result then lies far away or behind the camera. A surface without size
// (W or H not above 0, or not finite) gives the look-at point and half-width 0.
vector3 groundFootprintPoint(float sx, float sy, float W, float H, vector3 camera, vector3 lookAt,
                             sightdegrees sight);

// m (16 floats, the kit's column-major order) = rotation by `angle` degrees about the
// axis (x, y, z); an axis that is not a unit vector is normalised. Returns m; a null m
// is logged and gives null.
float* mat4_setRotate(float* m, float angle, float x, float y, float z);

// Log a kit matrix: four lines of four elements, or one line of all sixteen.
void printMat4(const float* m);
void mat4_str(const float* m);

}  // extern "C"
