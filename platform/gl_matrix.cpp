/*
 * Builds and combines column-major 4x4 matrices for GL, with intermediate results held in double.
 * Most operations check their operands, compute into a local array and hand it to store, which
 * narrows to float and picks the output buffer. Because the output is written last, it may overlap
 * an input. A null output makes a new heap buffer that the caller must release, so calling in a
 * loop with null leaks unless each result is freed.
 */
#include "platform/gl_matrix.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/android_log.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Kit buffers live for the process; an allocation failure leaves nothing to recover.
float* new_buffer(int n) {
  // calloc matters here: mat4_create sets just the diagonal of an identity, and vec3_create leaves
  // a vector without a source untouched, so both count on zeroed memory.
  float* p = static_cast<float*>(std::calloc(static_cast<size_t>(n), sizeof(float)));
  if (!p) LOGI("mat4: out of memory\n");
  return p;
}

// The new matrix starts as an identity, but store overwrites all 16 elements. It can still be null
// when memory runs out, so store checks it.
float* target(float* dest) { return dest ? dest : mat4_create(nullptr); }

// The default for c is a non-null dummy, so operations with two operands pass the third test.
// mat4_rotateZ uses the same trick for its missing second operand.
bool operands_present(const char* op, const void* a, const void* b, const void* c = "") {
  if (a && b && c) return true;
  LOGI("%s: null operand\n", op);
  return false;
}

// Writes a column-major matrix computed in double into a kit buffer.
float* store(const double (&r)[16], float* dest) {
  float* out = target(dest);
  if (!out) return nullptr;
  for (int k = 0; k < 16; k++) out[k] = static_cast<float>(r[k]);
  return out;
}

// Normalises v; a zero vector stays zero.
void normalise(double (&v)[3]) {
  const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (len == 0.0) return;
  for (double& c : v) c /= len;
}

// Right-handed product: (1,0,0) x (0,1,0) gives (0,0,1). The output must not be one of the inputs,
// as it is written while they are still being read.
void cross(const double (&a)[3], const double (&b)[3], double (&out)[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

extern "C" {

float* mat4_create(const float* src) {
  float* m = new_buffer(16);
  if (!m) return nullptr;
  if (src)
    std::memcpy(m, src, 16 * sizeof(float));
  else
    m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

float* vec3_create(const float* src) {
  float* v = new_buffer(3);
  if (v && src) std::memcpy(v, src, 3 * sizeof(float));
  return v;
}

void mat4_free(float* m) { std::free(m); }

void vec3_free(float* v) { std::free(v); }

float* mat4_identity(float* dest) {
  const double r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  return store(r, dest);
}

float* mat4_multiply(const float* a, const float* b, float* dest) {
  if (!operands_present("mat4_multiply", a, b)) return nullptr;
  double r[16];
  for (int c = 0; c < 4; c++)
    for (int row = 0; row < 4; row++) {
      double sum = 0.0;
      // Row `row` of a times column c of b: stepping k by 4 walks along a row of a, stepping by 1
      // walks down a column of b.
      for (int k = 0; k < 4; k++) sum += static_cast<double>(a[4 * k + row]) * static_cast<double>(b[4 * c + k]);
      r[4 * c + row] = sum;
    }
  return store(r, dest);
}

float* mat4_rotateZ(const float* m, float angle, float* dest) {
  if (!operands_present("mat4_rotateZ", m, "")) return nullptr;
  const double s = std::sin(static_cast<double>(angle));
  const double c = std::cos(static_cast<double>(angle));
  double r[16];
  for (int k = 0; k < 16; k++) r[k] = m[k];
  // Only the first two columns change: x' = c x + s y, y' = -s x + c y (in m's frame).
  for (int row = 0; row < 4; row++) {
    // With a quarter turn (c = 0, s = 1) the new first column is the old second one, and the new
    // second column is the old first one negated.
    const double x = m[row];
    const double y = m[4 + row];
    r[row] = x * c + y * s;
    r[4 + row] = y * c - x * s;
  }
  return store(r, dest);
}

float* mat4_perspective(float fovy, float aspect, float near_plane, float far_plane, float* dest) {
  // Dividing by 360 rather than 180 turns degrees into half the angle in radians. A fovy of 90
  // gives tan(45°) = 1, so f = 1.
  const double f = 1.0 / std::tan(static_cast<double>(fovy) * kPi / 360.0);
  const double n = near_plane;
  const double fa = far_plane;
  double r[16] = {};
  r[0] = f / static_cast<double>(aspect);
  r[5] = f;
  // Together with r[11], which puts -z into w, these terms map the near plane to -1 and the far
  // plane to 1. For n = 1, fa = 3 they are -2 and -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
  r[10] = (fa + n) / (n - fa);
  r[11] = -1.0;
  r[14] = 2.0 * fa * n / (n - fa);
  return store(r, dest);
}

float* mat4_lookAt(const float* eye, const float* center, const float* up, float* dest) {
  if (!operands_present("mat4_lookAt", eye, center, up)) return nullptr;
  const double e[3] = {eye[0], eye[1], eye[2]};
  double z[3] = {e[0] - center[0], e[1] - center[1], e[2] - center[2]};
  // Without a viewing direction there are no axes to build, so this case leaves before the cross
  // products.
  if (z[0] == 0.0 && z[1] == 0.0 && z[2] == 0.0) return mat4_identity(dest);
  normalise(z);
  const double u[3] = {up[0], up[1], up[2]};
  double x[3];
  // x points right and y is rebuilt from z and x, so `up` need not be perpendicular to the view,
  // just not parallel to it.
  cross(u, z, x);
  normalise(x);
  double y[3];
  cross(z, x, y);
  normalise(y);
  // The axes form the rows, and the last column moves the eye to the origin. An eye at (0,0,5)
  // looking at the origin gets z = (0,0,1) and element 14 = -5, so the centre lands 5 units ahead
  // on -z.
  const double r[16] = {
      x[0], y[0], z[0], 0.0,
      x[1], y[1], z[1], 0.0,
      x[2], y[2], z[2], 0.0,
      -(x[0] * e[0] + x[1] * e[1] + x[2] * e[2]),
      -(y[0] * e[0] + y[1] * e[1] + y[2] * e[2]),
      -(z[0] * e[0] + z[1] * e[1] + z[2] * e[2]),
      1.0,
  };
  return store(r, dest);
}

float* mat4_multiplyVec4(const float* m, const float* v, float* dest) {
  if (!operands_present("mat4_multiplyVec4", m, v)) return nullptr;
  double r[4];
  for (int row = 0; row < 4; row++) {
    double sum = 0.0;
    for (int k = 0; k < 4; k++) sum += static_cast<double>(m[4 * k + row]) * static_cast<double>(v[k]);
    r[row] = sum;
  }
  // Does not go through store, which writes 16 floats; a vector buffer has room for 4.
  float* out = dest ? dest : new_buffer(4);
  if (!out) return nullptr;
  for (int k = 0; k < 4; k++) out[k] = static_cast<float>(r[k]);
  return out;
}

}  // extern "C"
