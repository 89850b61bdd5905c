/*
 * Single-precision arithmetic on points, vectors, boxes, quads and 4 x 4 matrices, with one
 * guarded double-to-integer conversion that box scaling and the coordinate conversions share. The
 * C functions take their arguments by value and return new values, so calls depend on no earlier
 * call and keep no state. A matrix is 16 floats in a flat array; the product and the vector
 * transform read it with the same index rule, so a product can be handed straight to a transform.
 * Point and 3D transforms and the combined rotation are built on those two functions. The constant
 * tables at the end offer the same functions as pointers.
 */
#include "core/geomath.h"

#include <cmath>
#include <limits>

#include "platform/android_log.h"

namespace geomath {

// Drops the fraction toward zero, so 3.9 gives 3 and -3.9 gives -3; it does not round down. The
// text in `what` only names the caller in the log.
int32_t truncate_to_int32(double v, const char* what) {
  // NaN has to be caught first: both range comparisons below are false for it, so it would reach
  // the cast.
  if (std::isnan(v)) {
    LOGI("%s: value is not a number, converted to 0\n", what);
    return 0;
  }
  // The casts below are only defined inside the int range; saturate outside it.
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace geomath

namespace {

constexpr double kPi = 3.14159265358979323846;

float& at(matrix& m, int k) { return m.m[k]; }

matrix zero_matrix() {
  matrix r{};
  return r;
}

// Element of row r, column c of a row-major matrix.
float rc(const matrix& m, int r, int c) { return m.m[4 * r + c]; }

// Determinant of the 3x3 minor of m without row `skip_row` and column `skip_col`,
// single precision.
float minor3(const matrix& m, int skip_row, int skip_col) {
  // The indices that survive, in ascending order: skip_row 1 leaves rows 0, 2 and 3. The ascending
  // order matters, because swapping two rows would flip the sign of the determinant.
  int rows[3];
  int cols[3];
  for (int i = 0, n = 0; i < 4; i++)
    if (i != skip_row) rows[n++] = i;
  for (int i = 0, n = 0; i < 4; i++)
    if (i != skip_col) cols[n++] = i;
  const float a = rc(m, rows[0], cols[0]), b = rc(m, rows[0], cols[1]), c = rc(m, rows[0], cols[2]);
  const float d = rc(m, rows[1], cols[0]), e = rc(m, rows[1], cols[1]), f = rc(m, rows[1], cols[2]);
  const float g = rc(m, rows[2], cols[0]), h = rc(m, rows[2], cols[1]), i = rc(m, rows[2], cols[2]);
  return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Normalises v in place: the length formed in double and rounded to float; a length
// of exactly 0 gives the zero vector.
void normalise_or_zero(float& x, float& y, float& z) {
  // Exactly 0 also covers components so small that their squares underflow in float; the test
  // below then avoids dividing by 0.
  const float len = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
  if (len == 0.0f) {
    x = y = z = 0.0f;
    return;
  }
  const float inv = 1.0f / len;
  x *= inv;
  y *= inv;
  z *= inv;
}

}  // namespace

extern "C" {

// ---- 2D and 3D vectors ----

double _vector_distance(point a, point b) {
  // Differences and squares are formed in float and only the root in double, so the result has
  // float accuracy despite its type.
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float sum = dx * dx + dy * dy;
  return std::sqrt(static_cast<double>(sum));
}

// Direction from a to b in radians, counter-clockwise from the positive x axis. acos covers only 0
// to pi, so a downward direction is mirrored: from (0, 0) to (0, -1), ux is 0, acos gives pi/2 and
// the result is 3 pi/2. The points must differ, since equal ones give 0/0 and a NaN result.
double _vector_angle(point a, point b) {
  const double dx = static_cast<double>(b.x - a.x);
  const double dy = static_cast<double>(b.y - a.y);
  const double len = std::sqrt(dx * dx + dy * dy);
  const double ux = dx / len;
  if (dy >= 0) return std::acos(ux);
  return 2 * kPi - std::acos(ux);
}

// The fourth component goes in as 0, so elements 12 to 14 of m add nothing and only its upper 3 x
// 3 part acts on the point.
point _vector_transformation(point p, matrix m) {
  const vector4 r = _matrix_multiply_with_vector(m, vector4{p.x, p.y, 0.0f, 0.0f});
  return point{r.minx, r.miny};
}

vector3 _vector3_add(vector3 a, vector3 b) { return vector3{a.x + b.x, a.y + b.y, a.z + b.z}; }

vector3 _vector3_transformation(vector3 v, matrix m) {
  const vector4 r = _matrix_multiply_with_vector(m, vector4{v.x, v.y, v.z, 0.0f});
  return vector3{r.minx, r.miny, r.maxx};
}

// ---- boxes ----

int _vector4_contains(vector4 outer, vector4 inner) {
  // Shared edges count as inside, so a box contains itself.
  if (outer.minx > inner.minx) return 0;
  if (outer.maxx < inner.maxx) return 0;
  if (outer.miny > inner.miny) return 0;
  if (outer.maxy < inner.maxy) return 0;
  return 1;
}

// Strict comparisons: boxes that merely touch along an edge or corner do not intersect, unlike the
// containment test, which accepts shared edges.
int _vector4_intersects(vector4 a, vector4 b) {
  return a.minx < b.maxx && a.maxx > b.minx && a.miny < b.maxy && a.maxy > b.miny ? 1 : 0;
}

// Scales about the centre. For {0, 0, 10, 10} and factor 1.5 the centre is 5 and the half width
// 7.5, so the bounds -2.5 and 12.5 become {-2, -2, 12, 12}. Even a factor of 1 drops fractions.
vector4 _vector4_scale(vector4 box, double factor) {
  const double cx = static_cast<double>((box.maxx + box.minx) * 0.5f);
  const double cy = static_cast<double>((box.maxy + box.miny) * 0.5f);
  const double hw = static_cast<double>(box.maxx - box.minx) * factor * 0.5;
  const double hh = static_cast<double>(box.maxy - box.miny) * factor * 0.5;
  // Bounds are truncated toward zero to whole numbers (callers rely on whole metres).
  auto whole = [](double v) {
    return static_cast<float>(geomath::truncate_to_int32(v, "_vector4_scale"));
  };
  return vector4{whole(cx - hw), whole(cy - hh), whole(cx + hw), whole(cy + hh)};
}

// x and y are the centre and size is the full side, not the half side.
vector4 _vector4_make_square(float x, float y, float size) {
  const float h = size * 0.5f;
  return vector4{x - h, y - h, x + h, y + h};
}

void _vector4_print(vector4 box) {
  LOGI("%f %f %f %f \n", box.minx, box.miny, box.maxx, box.maxy);
}

vector4 _vector4_add(vector4 a, vector4 b) {
  return vector4{a.minx + b.minx, a.miny + b.miny, a.maxx + b.maxx, a.maxy + b.maxy};
}

vector4 _vector4_substract(vector4 a, vector4 b) {
  return vector4{a.minx - b.minx, a.miny - b.miny, a.maxx - b.maxx, a.maxy - b.maxy};
}

// ---- quads ----

vector4 _quad_bbox(quad q) {
  // Starting from a real corner keeps the result right for any corner order or sign; starting from
  // zeros would pull the origin into the box.
  vector4 r{q.p[0].x, q.p[0].y, q.p[0].x, q.p[0].y};
  for (int i = 1; i < 4; i++) {
    if (q.p[i].x < r.minx) r.minx = q.p[i].x;
    if (q.p[i].x > r.maxx) r.maxx = q.p[i].x;
    if (q.p[i].y < r.miny) r.miny = q.p[i].y;
    if (q.p[i].y > r.maxy) r.maxy = q.p[i].y;
  }
  return r;
}

quad _quad_rotate(quad q) { return q; }

// ---- matrices ----

matrix _matrix_create_identity(void) {
  matrix r = zero_matrix();
  at(r, 0) = at(r, 5) = at(r, 10) = at(r, 15) = 1.0f;
  return r;
}

matrix _matrix_inverse(matrix m) {
  // Adjugate: inv[4i + j] is the cofactor of row j, column i.
  matrix inv = zero_matrix();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      // The swapped indices j, i do the transposing, so no separate transpose step follows.
      const float c = minor3(m, j, i);
      inv.m[4 * i + j] = ((i + j) % 2 == 0) ? c : -c;
    }
  // Expands along row 0 of m, reusing the cofactors already stored in the first column of inv. The
  // matrix must be invertible: a determinant of 0 makes the reciprocal below infinite, and the
  // caller gets no signal.
  const float det = m.m[0] * inv.m[0] + m.m[1] * inv.m[4] + m.m[2] * inv.m[8] + m.m[3] * inv.m[12];
  const double inv_det = 1.0 / static_cast<double>(det);
  matrix r = zero_matrix();
  for (int k = 0; k < 16; k++) r.m[k] = static_cast<float>(static_cast<double>(inv.m[k]) * inv_det);
  return r;
}

matrix _matrix_scale(float sx, float sy, float sz) {
  matrix r = _matrix_create_identity();
  at(r, 0) = sx;
  at(r, 5) = sy;
  at(r, 10) = sz;
  return r;
}

// Builds a view matrix: z points from center back to eye, so the camera looks along negative z; x
// is up cross z, and y is z cross x. eye and center must differ, or z has no direction. If up is
// parallel to the view direction, x and y both become zero vectors.
matrix _matrix_lookat(vector3 eye, vector3 center, vector3 up) {
  float zx = eye.x - center.x;
  float zy = eye.y - center.y;
  float zz = eye.z - center.z;
  const float inv = static_cast<float>(1.0 / std::sqrt(static_cast<double>(zx * zx + zy * zy + zz * zz)));
  zx *= inv;
  zy *= inv;
  zz *= inv;

  float xx = up.y * zz - up.z * zy;
  float xy = up.z * zx - up.x * zz;
  float xz = up.x * zy - up.y * zx;
  normalise_or_zero(xx, xy, xz);

  float yx = zy * xz - zz * xy;
  float yy = zz * xx - zx * xz;
  float yz = zx * xy - zy * xx;
  normalise_or_zero(yx, yy, yz);

  matrix r = zero_matrix();
  at(r, 0) = xx;
  at(r, 1) = yx;
  at(r, 2) = zx;
  at(r, 4) = xy;
  at(r, 5) = yy;
  at(r, 6) = zy;
  at(r, 8) = xz;
  at(r, 9) = yz;
  at(r, 10) = zz;
  // Negative dot products with eye, so that eye itself, taken with a fourth component of 1, lands
  // on the origin.
  at(r, 12) = -(xx * eye.x + xy * eye.y + xz * eye.z);
  at(r, 13) = -(yx * eye.x + yy * eye.y + yz * eye.z);
  at(r, 14) = -(zx * eye.x + zy * eye.y + zz * eye.z);
  at(r, 15) = 1.0f;
  return r;
}

matrix _matrix_frustum(float left, float right, float bottom, float top, float near_plane,
                       float far_plane) {
  matrix r = zero_matrix();
  at(r, 0) = 2.0f * near_plane / (right - left);
  at(r, 5) = 2.0f * near_plane / (top - bottom);
  at(r, 8) = (right + left) / (right - left);
  at(r, 9) = (top + bottom) / (top - bottom);
  at(r, 10) = -(far_plane + near_plane) / (far_plane - near_plane);
  // Makes the output w equal to -z, so the later division by w shrinks distant points. With
  // elements 10 and 14, z = -near_plane ends at -1 and z = -far_plane at 1 after that division.
  // Opposite planes must differ.
  at(r, 11) = -1.0f;
  at(r, 14) = -(far_plane * near_plane + far_plane * near_plane) / (far_plane - near_plane);
  return r;
}

// fovy is the full vertical angle in degrees; pi / 360 halves it and converts to radians in one
// step. At 90 the tangent is 1, so top equals near_plane. aspect is width over height.
matrix _matrix_perspective(float fovy, float aspect, float near_plane, float far_plane) {
  const float top =
      static_cast<float>(std::tan(static_cast<double>(fovy) * kPi / 360.0) * static_cast<double>(near_plane));
  const float right = top * aspect;
  return _matrix_frustum(-right, right, -top, top, near_plane, far_plane);
}

// Applied to a vector, the product does b first and then a. The operands are therefore not
// interchangeable.
matrix _matrix_multiply(matrix a, matrix b) {
  matrix r = zero_matrix();
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      float sum = b.m[4 * i] * a.m[j];
      sum += b.m[4 * i + 1] * a.m[4 + j];
      sum += b.m[4 * i + 2] * a.m[8 + j];
      sum += b.m[4 * i + 3] * a.m[12 + j];
      r.m[4 * i + j] = sum;
    }
  return r;
}

// The box type serves as a plain four-component vector here: minx, miny, maxx, maxy stand for x,
// y, z, w. No division by w takes place; that is left to the caller.
vector4 _matrix_multiply_with_vector(matrix m, vector4 v) {
  const float in[4] = {v.minx, v.miny, v.maxx, v.maxy};
  float out[4];
  for (int j = 0; j < 4; j++)
    out[j] = in[0] * m.m[j] + in[1] * m.m[4 + j] + in[2] * m.m[8 + j] + in[3] * m.m[12 + j];
  return vector4{out[0], out[1], out[2], out[3]};
}

matrix _matrix_translate(float tx, float ty, float tz) {
  matrix r = _matrix_create_identity();
  at(r, 3) = tx;
  at(r, 7) = ty;
  at(r, 11) = tz;
  return r;
}

matrix _matrix_rotate_x(double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  matrix r = _matrix_create_identity();
  at(r, 5) = c;
  at(r, 6) = -s;
  at(r, 9) = s;
  at(r, 10) = c;
  return r;
}

matrix _matrix_rotate_y(double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  matrix r = _matrix_create_identity();
  at(r, 0) = c;
  at(r, 2) = s;
  at(r, 8) = -s;
  at(r, 10) = c;
  return r;
}

// The angle is in radians. Through _matrix_multiply_with_vector a quarter turn takes (1, 0) to (0,
// -1), which is clockwise with y pointing up.
matrix _matrix_rotate_z(double angle) {
  const float c = static_cast<float>(std::cos(angle));
  const float s = static_cast<float>(std::sin(angle));
  matrix r = _matrix_create_identity();
  at(r, 0) = c;
  at(r, 1) = -s;
  at(r, 4) = s;
  at(r, 5) = c;
  return r;
}

// Because the product applies its second operand first, a vector is turned about z, then y, then
// x. Changing the nesting order changes the result.
matrix _matrix_rotate(vector3 angles) {
  const matrix rx = _matrix_rotate_x(static_cast<double>(angles.x));
  const matrix ry = _matrix_rotate_y(static_cast<double>(angles.y));
  const matrix rz = _matrix_rotate_z(static_cast<double>(angles.z));
  return _matrix_multiply(_matrix_multiply(rx, ry), rz);
}

matrix _matrix_isometric(void) {
  matrix r = _matrix_create_identity();
  at(r, 0) = at(r, 1) = at(r, 2) = at(r, 5) = at(r, 6) = 0.81649655f;
  at(r, 10) = 0.0f;
  return r;
}

// Maps the box linearly to -1..1 on each axis and leaves w at 1, so depth does not change size.
// With left 0 and right 1080, x = 1080 gives 2 - 1 = 1 and x = 0 gives -1. Opposite bounds must
// differ.
matrix _matrix_ortho(float left, float right, float bottom, float top, float near_plane,
                     float far_plane) {
  matrix r = zero_matrix();
  at(r, 0) = 2.0f / (right - left);
  at(r, 5) = 2.0f / (top - bottom);
  at(r, 10) = -2.0f / (far_plane - near_plane);
  at(r, 12) = -(right + left) / (right - left);
  at(r, 13) = -(top + bottom) / (top - bottom);
  at(r, 14) = -(far_plane + near_plane) / (far_plane - near_plane);
  at(r, 15) = 1.0f;
  return r;
}

// Prints four elements per row in array order, so the offsets of a view matrix, elements 12 to 14,
// appear in the last row.
void _matrix_print(matrix m) {
  for (int k = 0; k < 16; k++) {
    LOGI("%f  ", m.m[k]);
    if (k % 4 == 3) LOGI("\n");
  }
  LOGI("\n");
}

// ---- module tables ----

const vector_module vec = {
    _vector_distance,
    _vector_angle,
    _vector_transformation,
};

const vector3_module vec3 = {
    _vector3_add,
    _vector3_transformation,
};

// Filled by position, so the order must follow the struct's members. Neighbours such as add and
// substract share a signature, and swapping them would still compile.
const vector4_module vec4 = {
    _vector4_contains, _vector4_intersects, _vector4_scale,     _vector4_make_square,
    _vector4_print,    _vector4_add,        _vector4_substract,
};

const quad_module qu = {
    _quad_bbox,
    _quad_rotate,
};

// The same positional rule applies: the three axis rotations are interchangeable to the compiler,
// as are frustum and ortho, so a misplaced entry shows up only as wrong results.
const matrix_module mat = {
    _matrix_create_identity,
    _matrix_inverse,
    _matrix_scale,
    _matrix_lookat,
    _matrix_frustum,
    _matrix_perspective,
    _matrix_multiply,
    _matrix_multiply_with_vector,
    _matrix_translate,
    _matrix_rotate_x,
    _matrix_rotate_y,
    _matrix_rotate_z,
    _matrix_rotate,
    _matrix_isometric,
    _matrix_ortho,
    _matrix_print,
};

}  // extern "C"
