#include "platform/gl_matrix.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

#include "tests/common/testkit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Kit buffers freed at the end of a test.
struct Buf {
  float* p;
  explicit Buf(float* q) : p(q) {}
  ~Buf() { mat4_free(p); }
  Buf(const Buf&) = delete;
  Buf& operator=(const Buf&) = delete;
  float& operator[](int i) { return p[i]; }
  operator float*() { return p; }
};

// m x (x, y, z, 1) for a column-major m, as GL applies a uniform matrix.
std::array<double, 4> apply(const float* m, double x, double y, double z) {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; row++) r[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  return r;
}

}  // namespace

TEST(GlMatrix, CreateCopiesOrStartsFromIdentityAndZero) {
  Buf id(mat4_create(nullptr));
  for (int k = 0; k < 16; k++) EXPECT_EQ(id[k], (k % 5 == 0) ? 1.0f : 0.0f) << k;
  float src[16];
  for (int k = 0; k < 16; k++) src[k] = static_cast<float>(k) * 0.5f;
  Buf copy(mat4_create(src));
  src[3] = 99;  // a copy, not a view
  for (int k = 0; k < 16; k++) EXPECT_EQ(copy[k], static_cast<float>(k) * 0.5f);
  Buf v(vec3_create(nullptr));
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.0f);
  EXPECT_EQ(v[2], 0.0f);
  const float e[3] = {1, 2, 3};
  Buf w(vec3_create(e));
  EXPECT_EQ(w[2], 3.0f);
  mat4_identity(copy);
  for (int k = 0; k < 16; k++) EXPECT_EQ(copy[k], id[k]);
}

TEST(GlMatrix, MultiplyIsATimesBOnColumnVectors) {
  // A translation by (5, 0, 0) in column-major places 12..14, and a scale by 2.
  float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
  float s[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  // t x s: scale first, then translate: (1, 0, 0) -> (7, 0, 0).
  Buf ts(mat4_multiply(t, s, nullptr));
  EXPECT_EQ(ts[12], 5.0f);
  EXPECT_EQ(apply(ts, 1, 0, 0)[0], 7.0);
  // s x t: translate first, then scale: (1, 0, 0) -> (12, 0, 0).
  Buf st(mat4_multiply(s, t, nullptr));
  EXPECT_EQ(st[12], 10.0f);
  EXPECT_EQ(apply(st, 1, 0, 0)[0], 12.0);
  // The operands are not changed; the result may overwrite one of them.
  EXPECT_EQ(t[12], 5.0f);
  EXPECT_EQ(s[0], 2.0f);
  EXPECT_EQ(mat4_multiply(t, s, t), t);
  for (int k = 0; k < 16; k++) EXPECT_EQ(t[k], ts[k]) << k;
  EXPECT_EQ(mat4_multiply(s, s, s), s);
  EXPECT_EQ(s[0], 4.0f);
}

TEST(GlMatrix, RotateZTurnsCounterClockwiseAfterTheMatrix) {
  Buf id(mat4_create(nullptr));
  Buf r(mat4_rotateZ(id, static_cast<float>(kPi / 2), nullptr));
  // Column-major: element 1 is row 1 of column 0 (sin), element 4 row 0 of column 1 (-sin).
  EXPECT_NEAR(r[0], 0.0f, 1e-7f);
  EXPECT_NEAR(r[1], 1.0f, 1e-7f);
  EXPECT_NEAR(r[4], -1.0f, 1e-7f);
  EXPECT_NEAR(r[5], 0.0f, 1e-7f);
  const auto p = apply(r, 1, 0, 0);
  EXPECT_NEAR(p[0], 0.0, 1e-7);
  EXPECT_NEAR(p[1], 1.0, 1e-7);
  // m x Rz: the rotation acts before the translation of m.
  float t[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
  Buf tr(mat4_rotateZ(t, static_cast<float>(kPi / 2), nullptr));
  const auto q = apply(tr, 1, 0, 0);
  EXPECT_NEAR(q[0], 10.0, 1e-6);
  EXPECT_NEAR(q[1], 21.0, 1e-6);
  // In place.
  EXPECT_EQ(mat4_rotateZ(t, static_cast<float>(kPi), t), t);
  const auto u = apply(t, 1, 0, 0);
  EXPECT_NEAR(u[0], 9.0, 1e-6);
  EXPECT_NEAR(u[1], 20.0, 1e-6);
}

TEST(GlMatrix, PerspectiveColumnMajorPlaces) {
  Buf p(mat4_perspective(90, 2, 1, 101, nullptr));
  EXPECT_NEAR(p[0], 0.5f, 1e-7f);
  EXPECT_NEAR(p[5], 1.0f, 1e-7f);
  EXPECT_NEAR(p[10], -102.0f / 100.0f, 1e-6f);
  EXPECT_EQ(p[11], -1.0f);  // w = -z: column 2, row 3
  EXPECT_NEAR(p[14], -2.0f * 101.0f / 100.0f, 1e-6f);
  EXPECT_EQ(p[15], 0.0f);
  for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(p[k], 0.0f) << k;
  // The near plane maps to depth -1 and the far plane to +1.
  const auto n = apply(p, 0, 0, -1);
  EXPECT_NEAR(n[2] / n[3], -1.0, 1e-6);
  const auto f = apply(p, 0, 0, -101);
  EXPECT_NEAR(f[2] / f[3], 1.0, 1e-6);
  // The top edge of a 90 degree view at distance 10 is at y = 10.
  const auto top = apply(p, 0, 10, -10);
  EXPECT_NEAR(top[1] / top[3], 1.0, 1e-6);
  // dest receives the result.
  Buf d(mat4_create(nullptr));
  EXPECT_EQ(mat4_perspective(60, 1, 1, 10, d), d.p);
  EXPECT_NEAR(d[5], 1.0 / std::tan(kPi / 6), 1e-6);
}

TEST(GlMatrix, LookAtPlacesTranslationInElements12To14) {
  const float eye[3] = {0, 0, 10}, center[3] = {0, 0, 0}, up[3] = {0, 1, 0};
  Buf v(mat4_lookAt(eye, center, up, nullptr));
  const float want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
  for (int k = 0; k < 16; k++) EXPECT_NEAR(v[k], want[k], 1e-7f) << k;
  // Looking straight down with up along the line of sight: zero x and y rows.
  const float above[3] = {5, 7, 100}, below[3] = {5, 7, 0}, z_up[3] = {0, 0, 1};
  Buf down(mat4_lookAt(above, below, z_up, nullptr));
  for (int k : {0, 4, 8, 12, 1, 5, 9, 13}) EXPECT_EQ(down[k], 0.0f) << k;
  EXPECT_EQ(down[14], -100.0f);
  // Eye on the centre: identity, no NaN.
  Buf same(mat4_lookAt(below, below, z_up, nullptr));
  for (int k = 0; k < 16; k++) EXPECT_EQ(same[k], (k % 5 == 0) ? 1.0f : 0.0f);
}

TEST(GlMatrix, ProjectionTimesViewAsTheFrameUsesIt) {
  // The start camera: 26 m south of and 750 m above the look-at point, up +z.
  Buf camera(vec3_create(nullptr)), look(vec3_create(nullptr)), up(vec3_create(nullptr));
  camera[0] = 3648504;
  camera[1] = 4851345;
  camera[2] = 750;
  look[0] = 3648504;
  look[1] = 4851371;
  up[2] = 1;
  Buf proj(mat4_perspective(90, 1080.0f / 1920.0f, 20, 1000000, nullptr));
  Buf view(mat4_lookAt(camera, look, up, nullptr));
  Buf mvp(mat4_create(nullptr));
  EXPECT_EQ(mat4_multiply(proj, view, mvp), mvp.p);
  // projection x view: the product equals the view applied first, then the projection.
  const double px = 3648600, py = 4851500;
  const auto through_view = apply(view, px, py, 0);
  float as_float[4] = {static_cast<float>(through_view[0]), static_cast<float>(through_view[1]),
                       static_cast<float>(through_view[2]), 1};
  float two_step[4];
  mat4_multiplyVec4(proj, as_float, two_step);
  const auto one_step = apply(mvp, px, py, 0);
  for (int i = 0; i < 4; i++) EXPECT_NEAR(one_step[i], two_step[i], 1e-2 * std::fabs(two_step[i]) + 1e-2) << i;
  // The look-at point is the centre of the screen.
  const auto c = apply(mvp, look[0], look[1], 0);
  EXPECT_NEAR(c[0] / c[3], 0.0, 1e-3);
  EXPECT_NEAR(c[1] / c[3], 0.0, 2e-3);
  EXPECT_GT(c[3], 0.0);
  // East is right and north (away from the camera) is up on the screen.
  const auto east = apply(mvp, look[0] + 100, look[1], 0);
  EXPECT_GT(east[0] / east[3], 0.05);
  const auto north = apply(mvp, look[0], look[1] + 100, 0);
  EXPECT_GT(north[1] / north[3], 0.05);
  // Depth inside the clip range.
  EXPECT_GT(c[2] / c[3], -1.0);
  EXPECT_LT(c[2] / c[3], 1.0);
  // The reversed product is a different matrix.
  Buf reversed(mat4_multiply(view, proj, nullptr));
  bool differs = false;
  for (int k = 0; k < 16; k++) differs |= std::fabs(reversed[k] - mvp[k]) > 1e-3f * (1 + std::fabs(mvp[k]));
  EXPECT_TRUE(differs);
}

TEST(GlMatrix, NullOperandsAreLoggedAndLeaveDestAlone) {
  testkit::capture_log();
  Buf d(mat4_create(nullptr));
  d[3] = 42;
  EXPECT_EQ(mat4_multiply(nullptr, d, d), nullptr);
  EXPECT_EQ(mat4_lookAt(d, nullptr, d, d), nullptr);
  EXPECT_EQ(mat4_rotateZ(nullptr, 1.0f, d), nullptr);
  EXPECT_EQ(d[3], 42.0f);
  EXPECT_TRUE(testkit::log_contains("mat4_multiply: null operand"));
  EXPECT_TRUE(testkit::log_contains("mat4_lookAt: null operand"));
  mat4_free(nullptr);
  vec3_free(nullptr);
}
