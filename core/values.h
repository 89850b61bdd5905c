// The small value records of the core library, shared by every module table.
// Records have public fields and travel by value; list headers and strings are
// {storage, used, capacity} and their holder owns the storage.
#pragma once

#include <cstdint>

extern "C" {

// A position in metres or degrees (x east / longitude, y north / latitude).
struct point {
  float x;
  float y;
};

struct vector3 {
  float x;
  float y;
  float z;
};

// An axis-aligned box {minx, miny, maxx, maxy}; also a homogeneous vector x, y, z, w.
struct vector4 {
  float minx;
  float miny;
  float maxx;
  float maxy;
};

// A colour with components in 0..1.
struct vector4f {
  float r;
  float g;
  float b;
  float a;
};

// Four corners in order.
struct quad {
  point p[4];
};

// 16 floats, element k at row k / 4 and column k % 4.
struct matrix {
  float m[16];
};

struct ivector2 {
  int32_t x;
  int32_t y;
};

struct ivector3 {
  int32_t x;
  int32_t y;
  int32_t z;
};

// List headers: `array`, `used`, `capacity`, in this order for every list type.
struct intlist {
  int32_t* array;
  int32_t used;
  int32_t capacity;
};

struct floatlist {
  float* array;
  int32_t used;
  int32_t capacity;
};

struct ushortlist {
  uint16_t* array;
  int32_t used;
  int32_t capacity;
};

struct geometry {
  point* array;
  int32_t used;
  int32_t capacity;
};

struct igeometry {
  ivector2* array;
  int32_t used;
  int32_t capacity;
};

struct geometry3 {
  vector3* array;
  int32_t used;
  int32_t capacity;
};

// Pick results: {id, distance in whole metres, layer type}.
struct igeometry3 {
  ivector3* array;
  int32_t used;
  int32_t capacity;
};

// A byte string: `len` counts the terminating NUL (an empty string has len 1).
struct string {
  char* text;
  int32_t len;
  int32_t capacity;
};

struct stringlist {
  string* array;
  int32_t used;
  int32_t capacity;
};

}  // extern "C"
