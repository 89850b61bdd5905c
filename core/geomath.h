// Small value types and their operations: 2D and 3D vectors, axis-aligned boxes,
// quads and 4x4 matrices. Everything is by value, pure, allocation-free.
//
// `matrix` element k is row k / 4, column k % 4. Translation and the single-axis
// rotations fill the row-major places (translation in elements 3, 7, 11); the
// frustum, perspective, orthographic and look-at builders put their values where
// GL's column-major convention has them. `_matrix_multiply(a, b)` is b x a.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

// vec: 2D vectors.
double _vector_distance(point a, point b);
double _vector_angle(point a, point b);
point _vector_transformation(point p, matrix m);

// vec3: 3D vectors.
vector3 _vector3_add(vector3 a, vector3 b);
vector3 _vector3_transformation(vector3 v, matrix m);

// vec4: boxes {minx, miny, maxx, maxy}; containment inclusive, intersection strict.
int _vector4_contains(vector4 outer, vector4 inner);
int _vector4_intersects(vector4 a, vector4 b);
vector4 _vector4_scale(vector4 box, double factor);
vector4 _vector4_make_square(float x, float y, float size);
void _vector4_print(vector4 box);
vector4 _vector4_add(vector4 a, vector4 b);
vector4 _vector4_substract(vector4 a, vector4 b);

// qu: quads.
vector4 _quad_bbox(quad q);
quad _quad_rotate(quad q);

// mat: 4x4 matrices.
matrix _matrix_create_identity(void);
matrix _matrix_inverse(matrix m);
matrix _matrix_scale(float sx, float sy, float sz);
matrix _matrix_lookat(vector3 eye, vector3 center, vector3 up);
matrix _matrix_frustum(float left, float right, float bottom, float top, float near_plane,
                       float far_plane);
matrix _matrix_perspective(float fovy, float aspect, float near_plane, float far_plane);
matrix _matrix_multiply(matrix a, matrix b);
vector4 _matrix_multiply_with_vector(matrix m, vector4 v);
matrix _matrix_translate(float tx, float ty, float tz);
matrix _matrix_rotate_x(double angle);
matrix _matrix_rotate_y(double angle);
matrix _matrix_rotate_z(double angle);
matrix _matrix_rotate(vector3 angles);
matrix _matrix_isometric(void);
matrix _matrix_ortho(float left, float right, float bottom, float top, float near_plane,
                     float far_plane);
void _matrix_print(matrix m);

// Module tables; slot order is fixed.
struct vector_module {
  double (*distance)(point a, point b);  // 0
  double (*angle)(point a, point b);  // 1
  point (*transformation)(point p, matrix m);  // 2
};

struct vector3_module {
  vector3 (*add)(vector3 a, vector3 b);  // 0
  vector3 (*transformation)(vector3 v, matrix m);  // 1
};

struct vector4_module {
  int (*contains)(vector4 outer, vector4 inner);  // 0
  int (*intersects)(vector4 a, vector4 b);  // 1
  vector4 (*scale)(vector4 box, double factor);  // 2
  vector4 (*make_square)(float x, float y, float size);  // 3
  void (*print)(vector4 box);  // 4
  vector4 (*add)(vector4 a, vector4 b);  // 5
  vector4 (*substract)(vector4 a, vector4 b);  // 6
};

struct quad_module {
  vector4 (*bbox)(quad q);  // 0
  quad (*rotate)(quad q);  // 1
};

struct matrix_module {
  matrix (*create_identity)(void);  // 0
  matrix (*inverse)(matrix m);  // 1
  matrix (*scale)(float sx, float sy, float sz);  // 2
  matrix (*lookat)(vector3 eye, vector3 center, vector3 up);  // 3
  matrix (*frustum)(float left, float right, float bottom, float top, float near_plane,  // 4
                    float far_plane);
  matrix (*perspective)(float fovy, float aspect, float near_plane, float far_plane);  // 5
  matrix (*multiply)(matrix a, matrix b);  // 6
  vector4 (*multiply_with_vector)(matrix m, vector4 v);  // 7
  matrix (*translate)(float tx, float ty, float tz);  // 8
  matrix (*rotate_x)(double angle);  // 9
  matrix (*rotate_y)(double angle);  // 10
  matrix (*rotate_z)(double angle);  // 11
  matrix (*rotate)(vector3 angles);  // 12
  matrix (*isometric)(void);  // 13
  matrix (*ortho)(float left, float right, float bottom, float top, float near_plane,  // 14
                  float far_plane);
  void (*print)(matrix m);  // 15
};

extern const vector_module vec;
extern const vector3_module vec3;
extern const vector4_module vec4;
extern const quad_module qu;
extern const matrix_module mat;

}  // extern "C"

namespace geomath {

// Truncation toward zero to a 32-bit int without the undefined cases: values beyond
// the int range saturate, and NaN becomes 0 with a log line naming `what`.
int32_t truncate_to_int32(double v, const char* what);

}  // namespace geomath
