// A small column-major 4x4 matrix kit in the gl-matrix style, used for the GL
// projection, view and model-view-projection matrices.
//
// A kit matrix is a heap buffer of 16 floats in GL's column-major order: element
// 4 * c + r holds row r of column c, so a translation sits in elements 12, 13, 14 and
// the buffer goes to glUniformMatrix4fv untransposed. A kit vector is a heap buffer of
// 3 floats. Products act on column vectors: mat4_multiply(a, b) is a x b, which
// applies b first and a second (projection x view).
//
// Every builder writes its result into `dest` and returns it. `dest` may be one of
// the operands (the operands are read before anything is written). A null `dest`
// gets a new buffer from mat4_create, which the caller owns. A null operand is
// logged and gives a null result, with `dest` left untouched.
#pragma once

extern "C" {

// New matrix: a copy of `src`, or the identity when `src` is null.
float* mat4_create(const float* src);
// New vector: a copy of `src`, or (0, 0, 0) when `src` is null.
float* vec3_create(const float* src);
// Releases a buffer of mat4_create or vec3_create (null is allowed).
void mat4_free(float* m);
void vec3_free(float* v);

// dest = identity.
float* mat4_identity(float* dest);
// dest = a x b.
float* mat4_multiply(const float* a, const float* b, float* dest);
// dest = m x Rz(angle): rotation about the z axis by `angle` radians, counter-clockwise
// seen from +z, applied before m.
float* mat4_rotateZ(const float* m, float angle, float* dest);
// dest = GL perspective projection; fovy is the vertical field of view in degrees.
float* mat4_perspective(float fovy, float aspect, float near_plane, float far_plane, float* dest);
// dest = view matrix of an eye at `eye` looking at `center` with `up` upward. An eye on
// the centre gives the identity; an up along the line of sight gives zero x and y rows.
float* mat4_lookAt(const float* eye, const float* center, const float* up, float* dest);
// dest (4 floats) = m x v for the column vector v (4 floats); dest may be v. A null
// dest gets a new 4-float buffer, released with mat4_free.
float* mat4_multiplyVec4(const float* m, const float* v, float* dest);

}  // extern "C"
