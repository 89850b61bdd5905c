/*
 * Checks the vector, box, quad and matrix functions reached through the vec, vec3, vec4, qu and
 * mat tables against hand-worked values, against the mat4 functions of gl_matrix and against
 * identities such as inverse times matrix. Matrices are sixteen floats indexed as m[4 * i + j],
 * but the builders use two layouts: translate keeps its offsets in m[3], m[7] and m[11], while
 * ortho and lookat keep theirs in m[12] to m[14]. Products and transformations have to be read
 * with that difference in mind. Tests that read log records call testkit::capture_log before the
 * code that writes them.
 */
#include "core/geomath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "platform/gl_matrix.h"
#include "tests/common/testkit.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Compares exactly, so a NaN in either box fails. It also serves for plain four-component vectors,
// where minx, miny, maxx and maxy stand for x, y, z and w.
void expect_box(vector4 got, vector4 want) {
  EXPECT_EQ(got.minx, want.minx);
  EXPECT_EQ(got.miny, want.miny);
  EXPECT_EQ(got.maxx, want.maxx);
  EXPECT_EQ(got.maxy, want.maxy);
}

// A tolerance of 0 asks for equal values, though 0 and -0 still count as equal; a NaN element
// fails at any tolerance.
void expect_matrix_near(const matrix& got, const matrix& want, float tol) {
  for (int k = 0; k < 16; k++) EXPECT_NEAR(got.m[k], want.m[k], tol) << "element " << k;
}

// Reads a table as a plain array of pointers. This holds only while the table consists of function
// pointers alone, and i must stay below their number because nothing here checks it.
template <typename Table>
const void* slot(const Table& t, int i) {
  return reinterpret_cast<const void* const*>(&t)[i];
}

}  // namespace

// Fixes each function's position as well as its name: swapping two members, or inserting one in
// the middle, shifts the pointers and fails an index check. The size checks catch a member
// appended at the end, which the loops alone would miss.
TEST(GeoMathTables, SlotsInFixedOrder) {
  const std::array<const void*, 3> v = {(const void*)_vector_distance, (const void*)_vector_angle,
                                        (const void*)_vector_transformation};
  for (int i = 0; i < 3; i++) EXPECT_EQ(slot(vec, i), v[i]) << "vec slot " << i;
  EXPECT_EQ(slot(vec3, 0), (const void*)_vector3_add);
  EXPECT_EQ(slot(vec3, 1), (const void*)_vector3_transformation);
  const std::array<const void*, 7> b = {
      (const void*)_vector4_contains, (const void*)_vector4_intersects, (const void*)_vector4_scale,
      (const void*)_vector4_make_square, (const void*)_vector4_print, (const void*)_vector4_add,
      (const void*)_vector4_substract};
  for (int i = 0; i < 7; i++) EXPECT_EQ(slot(vec4, i), b[i]) << "vec4 slot " << i;
  EXPECT_EQ(slot(qu, 0), (const void*)_quad_bbox);
  EXPECT_EQ(slot(qu, 1), (const void*)_quad_rotate);
  const std::array<const void*, 16> m = {
      (const void*)_matrix_create_identity, (const void*)_matrix_inverse,
      (const void*)_matrix_scale,           (const void*)_matrix_lookat,
      (const void*)_matrix_frustum,         (const void*)_matrix_perspective,
      (const void*)_matrix_multiply,        (const void*)_matrix_multiply_with_vector,
      (const void*)_matrix_translate,       (const void*)_matrix_rotate_x,
      (const void*)_matrix_rotate_y,        (const void*)_matrix_rotate_z,
      (const void*)_matrix_rotate,          (const void*)_matrix_isometric,
      (const void*)_matrix_ortho,           (const void*)_matrix_print};
  for (int i = 0; i < 16; i++) EXPECT_EQ(slot(mat, i), m[i]) << "mat slot " << i;
  EXPECT_EQ(sizeof(vector_module), 3 * sizeof(void*));
  EXPECT_EQ(sizeof(vector4_module), 7 * sizeof(void*));
  EXPECT_EQ(sizeof(matrix_module), 16 * sizeof(void*));
}

// ---- vectors ----

TEST(GeoMathVector, DistanceAndAngleTable) {
  EXPECT_EQ(vec.distance(point{0, 0}, point{3, 4}), 5.0);
  EXPECT_EQ(vec.distance(point{-1, -1}, point{2, 3}), 5.0);
  struct Case {
    point to;
    double angle;
  };
  // Angles run counter-clockwise from +x through 0 to 2 pi, so straight down is 3 pi / 2 and not
  // -pi / 2. All four axes and all four quadrants appear, since a quadrant mix-up shows only in
  // some of them.
  const Case cases[] = {
      {{1, 0}, 0.0},           {{0, 1}, kPi / 2},          {{-1, 0}, kPi},
      {{0, -1}, 3 * kPi / 2},  {{1, -1}, 7 * kPi / 4},     {{1, 1}, kPi / 4},
      {{-1, 1}, 3 * kPi / 4},  {{-1, -1}, 5 * kPi / 4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(vec.angle(point{0, 0}, c.to), c.angle, 1e-12) << c.to.x << "," << c.to.y;
    // The direction only depends on b - a.
    EXPECT_NEAR(vec.angle(point{10, 20}, point{10 + c.to.x, 20 + c.to.y}), c.angle, 1e-12);
  }
  // Equal points have no direction and give NaN rather than 0, so a caller whose points may
  // coincide has to test for it.
  EXPECT_TRUE(std::isnan(vec.angle(point{2, 2}, point{2, 2})));
}

TEST(GeoMathVector, TransformationsUseTheRowVectorRule) {
  // The fourth component is 0, so a translation does not move a point.
  const point p = vec.transformation(point{3, 4}, _matrix_translate(100, 200, 300));
  // Under the row rule the offsets in m[3] and m[7] feed only the fourth output: 3 * 100 + 4 * 200
  // would land there, not in x or y.
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
  const vector3 v = vec3.transformation(vector3{1, 2, 3}, _matrix_scale(2, 3, 4));
  EXPECT_EQ(v.x, 2.0f);
  EXPECT_EQ(v.y, 6.0f);
  EXPECT_EQ(v.z, 12.0f);
  // A row vector times rotate_z turns clockwise: +x goes to -y.
  const point r = vec.transformation(point{1, 0}, _matrix_rotate_z(kPi / 2));
  // rotate_z keeps -sin in m[1], so y = 1 * m[1] = -1. The tolerance is needed because cos(kPi /
  // 2) is tiny but not exactly 0.
  EXPECT_NEAR(r.x, 0.0f, 1e-7);
  EXPECT_NEAR(r.y, -1.0f, 1e-7);
  const vector3 s = vec3.add(vector3{1, 2, 3}, vector3{0.5f, -2, 10});
  EXPECT_EQ(s.x, 1.5f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(s.z, 13.0f);
}

// ---- boxes ----

TEST(GeoMathBox, ContainsTable) {
  // The containing box is the first argument; the last case swaps the roles and must give 0.
  const vector4 outer{0, 0, 10, 10};
  struct Case {
    vector4 inner;
    int want;
  };
  // Edges belong to the box, so equal bounds count as contained. Each of the four "past" cases
  // breaks a single bound, which means one lost or reversed comparison shows up as one failing
  // row.
  const Case cases[] = {
      {{0, 0, 10, 10}, 1},     // itself
      {{0, 2, 5, 8}, 1},       // on the left edge
      {{5, 5, 10, 10}, 1},     // in the top-right corner
      {{2, 2, 3, 3}, 1},       // strictly inside
      {{-1, 2, 5, 8}, 0},      // past minx
      {{2, 2, 11, 8}, 0},      // past maxx
      {{2, -0.5f, 5, 8}, 0},   // past miny
      {{2, 2, 5, 10.5f}, 0},   // past maxy
      {{-5, -5, 15, 15}, 0},   // holds the outer box
  };
  for (const Case& c : cases)
    EXPECT_EQ(vec4.contains(outer, c.inner), c.want)
        << c.inner.minx << " " << c.inner.miny << " " << c.inner.maxx << " " << c.inner.maxy;
}

// Boxes must share some area to intersect; touching at an edge or corner gives 0, unlike contains,
// which accepts equal edges.
TEST(GeoMathBox, IntersectsIsStrict) {
  const vector4 a{0, 0, 10, 10};
  struct Case {
    vector4 b;
    int want;
  };
  const Case cases[] = {
      {{10, 0, 20, 10}, 0},   // shares the right edge
      {{0, 10, 10, 20}, 0},   // shares the top edge
      {{10, 10, 20, 20}, 0},  // shares a corner
      {{9, 9, 20, 20}, 1},    // overlaps a corner
      {{2, 2, 3, 3}, 1},      // inside
      {{-5, -5, 15, 15}, 1},  // around
      {{11, 0, 20, 10}, 0},   // apart
      {{0, 0, 10, 10}, 1},    // itself, positive area
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vec4.intersects(a, c.b), c.want) << c.b.minx << " " << c.b.miny;
    // The answer must not depend on the order of the arguments.
    EXPECT_EQ(vec4.intersects(c.b, a), c.want) << "swapped " << c.b.minx << " " << c.b.miny;
  }
  // With miny equal to maxy the strict test becomes 5 < 5, so a box without height does not
  // intersect even itself. The box of a horizontal or vertical line needs some width before it is
  // tested this way.
  const vector4 flat{0, 5, 10, 5};
  EXPECT_EQ(vec4.intersects(flat, flat), 0);
  const vector4 thin{5, 0, 5, 10};
  EXPECT_EQ(vec4.intersects(thin, thin), 0);
}

// The half-size is multiplied by the factor around the centre, then each bound is cut to a whole
// number. For {10, 20, 30, 40} and 1.5 the centre is (20, 30) and the half-size 10 * 1.5 = 15,
// giving 5, 15, 35, 45.
TEST(GeoMathBox, ScaleTruncatesBoundsTowardZero) {
  struct Case {
    vector4 box;
    double factor;
    vector4 want;
  };
  // Truncation goes toward zero, not outward, so a box around the origin can come out smaller than
  // asked. Even factor 1 changes a fractional box: 0.5 to 1.5 becomes 0 to 1.
  const Case cases[] = {
      {{10, 20, 30, 40}, 1.5, {5, 15, 35, 45}},
      {{0, 0, 3, 3}, 1.5, {0, 0, 3, 3}},          // -0.75 and 3.75 truncate toward zero
      {{-3, -3, 0, 0}, 1.5, {-3, -3, 0, 0}},      // -3.75 and 0.75 likewise
      {{0.5f, 0.5f, 1.5f, 1.5f}, 1, {0, 0, 1, 1}},
      {{-10, -10, 10, 10}, 0.5, {-5, -5, 5, 5}},
      // The centre is summed in single precision: 8388609 + 8388610 rounds to 16777220,
      // so cx is 8388610 (8388609.5 in double would give {8388608, 0, 8388610, 0}).
      {{8388609, 0, 8388610, 0}, 2, {8388609, 0, 8388611, 0}},
      {{3647808, 4850276, 3649199, 4852489}, 1.8,
       {3647251, 4849390, 3649755, 4853374}},     // map-scale metres stay whole
  };
  for (const Case& c : cases) expect_box(vec4.scale(c.box, c.factor), c.want);
}

TEST(GeoMathBox, ScaleSaturatesInsteadOfOverflowing) {
  testkit::capture_log();
  // The x half-size becomes 3e9 * 2 = 6e9, beyond what int32 holds, so each bound stops at the
  // nearer int32 limit.
  const vector4 huge = vec4.scale(vector4{-3e9f, -1e30f, 3e9f, 1e30f}, 2.0);
  EXPECT_EQ(huge.minx, static_cast<float>(std::numeric_limits<int32_t>::min()));
  // The largest int32 has no exact float and rounds up to 2147483648, so the expected value has to
  // go through the same cast.
  EXPECT_EQ(huge.maxx, static_cast<float>(std::numeric_limits<int32_t>::max()));
  EXPECT_EQ(huge.miny, static_cast<float>(std::numeric_limits<int32_t>::min()));
  EXPECT_EQ(huge.maxy, static_cast<float>(std::numeric_limits<int32_t>::max()));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A NaN bound also makes the centre NaN. The conversion then yields 0 and leaves a log record
  // instead of passing NaN on.
  const vector4 bad = vec4.scale(vector4{nan, 0, 1, 1}, 1.0);
  EXPECT_EQ(bad.minx, 0.0f);
  EXPECT_TRUE(testkit::log_contains("_vector4_scale: value is not a number"));
}

TEST(GeoMathBox, SquareAddSubtractAndPrint) {
  // The third argument is the full side, so 200 reaches 100 each way from the centre. Unlike
  // scale, nothing is truncated: side 5 around 10 gives 7.5 and 12.5.
  expect_box(vec4.make_square(0, 0, 200), vector4{-100, -100, 100, 100});
  expect_box(vec4.make_square(10, -20, 5), vector4{7.5f, -22.5f, 12.5f, -17.5f});
  // add works component by component; it is a sum of bounds, not the union of two boxes.
  expect_box(vec4.add(vector4{1, 2, 3, 4}, vector4{10, 20, 30, 40}), vector4{11, 22, 33, 44});
  expect_box(vec4.substract(vector4{1, 2, 3, 4}, vector4{10, 20, 30, 40}), vector4{-9, -18, -27, -36});
  testkit::capture_log();
  vec4.print(vector4{1, 2.5f, -3, 4});
  const auto lines = testkit::log_lines();
  // All four numbers go into a single record, each followed by a space, including the last.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "1.000000 2.500000 -3.000000 4.000000 ");
}

// ---- quads ----

TEST(GeoMathQuad, BoundingBoxWhateverTheOrder) {
  std::array<point, 4> pts = {point{3, -1}, point{-2, 4}, point{7, 2}, point{0, -6}};
  // next_permutation visits every order only when it starts from the sorted one and uses the same
  // comparison, so the two lambdas must stay alike.
  std::sort(pts.begin(), pts.end(), [](point a, point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  int permutations = 0;
  do {
    quad q{{pts[0], pts[1], pts[2], pts[3]}};
    expect_box(qu.bbox(q), vector4{-2, -6, 7, 4});
    // rotate hands back the corners in the order it received them, whatever that order is.
    const quad same = qu.rotate(q);
    for (int i = 0; i < 4; i++) {
      EXPECT_EQ(same.p[i].x, q.p[i].x);
      EXPECT_EQ(same.p[i].y, q.p[i].y);
    }
    permutations++;
  } while (std::next_permutation(pts.begin(), pts.end(), [](point a, point b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  }));
  // Four distinct points have 4! = 24 orders; a smaller count would mean the loop started past the
  // first one.
  EXPECT_EQ(permutations, 24);
}

// ---- matrices ----

TEST(GeoMathMatrix, ElementPlacesOfTheBuilders) {
  // Elements are written row by row. With column vectors, m[3], m[7] and m[11] are the offsets
  // added to x, y and z.
  const matrix t = mat.translate(1, 2, 3);
  const matrix want_t = {{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}};
  expect_matrix_near(t, want_t, 0);
  const matrix s = mat.scale(2, 3, 4);
  const matrix want_s = {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}};
  expect_matrix_near(s, want_s, 0);
  const matrix id = mat.create_identity();
  const matrix want_id = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  expect_matrix_near(id, want_id, 0);

  // The sine and cosine are taken in double and only then rounded to float. Computing them in
  // float could differ in the last bit and fail the zero tolerance below.
  const float c = static_cast<float>(std::cos(0.3)), sn = static_cast<float>(std::sin(0.3));
  const matrix rx = mat.rotate_x(0.3);
  const matrix want_rx = {{1, 0, 0, 0, 0, c, -sn, 0, 0, sn, c, 0, 0, 0, 0, 1}};
  expect_matrix_near(rx, want_rx, 0);
  const matrix ry = mat.rotate_y(0.3);
  // The signs sit the other way round from rotate_x and rotate_z: here +sin is above the diagonal
  // and -sin below it.
  const matrix want_ry = {{c, 0, sn, 0, 0, 1, 0, 0, -sn, 0, c, 0, 0, 0, 0, 1}};
  expect_matrix_near(ry, want_ry, 0);
  const matrix rz = mat.rotate_z(0.3);
  const matrix want_rz = {{c, -sn, 0, 0, sn, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  expect_matrix_near(rz, want_rz, 0);

  const matrix iso = mat.isometric();
  const float k = 0.81649655f;
  // The third row is all zero, so depth is dropped for column vectors and the matrix has no
  // inverse.
  const matrix want_iso = {{k, k, k, 0, 0, k, k, 0, 0, 0, 0, 0, 0, 0, 0, 1}};
  expect_matrix_near(iso, want_iso, 0);
  EXPECT_EQ(iso.m[10], 0.0f);
  EXPECT_EQ(iso.m[15], 1.0f);
}

// multiply(a, b) puts b on the left, so a acts first on column vectors: scaling after moving by 1
// gives an offset of 2, moving after scaling leaves it 1. For matrices in the frustum and lookat
// layout, which is the transpose, the same call makes b act first.
TEST(GeoMathMatrix, MultiplyIsBTimesA) {
  // translate then scale, applied to column vectors: the offset is scaled too.
  EXPECT_EQ(mat.multiply(mat.translate(1, 0, 0), mat.scale(2, 2, 2)).m[3], 2.0f);
  EXPECT_EQ(mat.multiply(mat.scale(2, 2, 2), mat.translate(1, 0, 0)).m[3], 1.0f);
  // A non-commuting pair with every element checked: out[4i+j] = sum_k b[4i+k] a[4k+j].
  matrix a{}, b{};
  for (int k = 0; k < 16; k++) {
    a.m[k] = static_cast<float>(k + 1);
    // The entries are small whole numbers from -2 to 2, so the sums are exact in float and can be
    // compared without a tolerance.
    b.m[k] = static_cast<float>((k * 7) % 5 - 2);
  }
  const matrix r = mat.multiply(a, b);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) {
      double want = 0;
      for (int k = 0; k < 4; k++) want += static_cast<double>(b.m[4 * i + k]) * a.m[4 * k + j];
      EXPECT_EQ(r.m[4 * i + j], static_cast<float>(want)) << i << "," << j;
    }
  const matrix id = mat.create_identity();
  expect_matrix_near(mat.multiply(a, id), a, 0);
  expect_matrix_near(mat.multiply(id, a), a, 0);
}

TEST(GeoMathMatrix, MultiplyWithVectorFeedsTranslationToW) {
  // The vector is taken as a row: w = 1 * m[3] + 1 * m[15] = 5 + 1 = 6, while x stays 1. A column
  // vector would have been moved to x = 6 instead.
  const vector4 r = mat.multiply_with_vector(mat.translate(5, 0, 0), vector4{1, 0, 0, 1});
  expect_box(r, vector4{1, 0, 0, 6});
  const vector4 s = mat.multiply_with_vector(mat.scale(2, 3, 4), vector4{1, 1, 1, 1});
  expect_box(s, vector4{2, 3, 4, 1});
}

TEST(GeoMathMatrix, RotateComposesXThenYThenZ) {
  // With two angles at zero, the other two factors are exact identities, so the product must equal
  // the single rotation bit for bit. Angles are in radians.
  for (float a : {0.0f, 0.25f, 1.0f, -2.5f, 3.14159f}) {
    expect_matrix_near(mat.rotate(vector3{0, 0, a}), mat.rotate_z(a), 0);
    expect_matrix_near(mat.rotate(vector3{a, 0, 0}), mat.rotate_x(a), 0);
    expect_matrix_near(mat.rotate(vector3{0, a, 0}), mat.rotate_y(a), 0);
  }
  // rz x ry x rx in row-major terms: for column vectors x is applied first.
  const matrix r = mat.rotate(vector3{static_cast<float>(kPi / 2), 0, static_cast<float>(kPi / 2)});
  // Column vector e_y: rx turns it to e_z, rz leaves e_z alone.
  const float v[4] = {0, 1, 0, 0};
  float out[4];
  // Multiplies by rows, as for a column vector; the m[4 * i + 3] term is left out because v[3] is
  // 0. If z were applied first, e_y would turn to -e_x and stay there, so the result tells the two
  // orders apart.
  for (int i = 0; i < 4; i++) out[i] = r.m[4 * i] * v[0] + r.m[4 * i + 1] * v[1] + r.m[4 * i + 2] * v[2];
  EXPECT_NEAR(out[0], 0, 1e-6);
  EXPECT_NEAR(out[1], 0, 1e-6);
  EXPECT_NEAR(out[2], 1, 1e-6);
}

TEST(GeoMathMatrix, FrustumPerspectiveAndOrthoPlaces) {
  const matrix f = mat.frustum(-2, 2, -1, 1, 1, 100);
  // Here -1 is in m[11] and the depth offset -2fn / (f - n) = -200 / 99 in m[14], the layout
  // OpenGL reads as columns. It is the transpose of how translate and the rotations are stored.
  const matrix want_f = {{0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99.0f, -1, 0, 0, -200.0f / 99.0f, 0}};
  expect_matrix_near(f, want_f, 1e-6f);
  EXPECT_EQ(f.m[15], 0.0f);
  const matrix off = mat.frustum(0, 4, 1, 3, 2, 10);
  EXPECT_FLOAT_EQ(off.m[8], 1.0f);   // (r + l) / (r - l)
  EXPECT_FLOAT_EQ(off.m[9], 2.0f);   // (t + b) / (t - b)
  EXPECT_FLOAT_EQ(off.m[0], 1.0f);   // 2n / (r - l)
  EXPECT_FLOAT_EQ(off.m[5], 2.0f);   // 2n / (t - b)

  // 90 degrees: top = near, right = near * aspect.
  expect_matrix_near(mat.perspective(90, 2, 1, 100), mat.frustum(-2, 2, -1, 1, 1, 100), 1e-6f);

  const matrix o = mat.ortho(-1, 3, -2, 2, 1, 5);
  // With left -1 and right 3, m[0] = 2 / 4 and m[12] = -(3 - 1) / 4 = -0.5. With near 1 and far 5,
  // m[10] = -2 / 4 and m[14] = -(5 + 1) / 4 = -1.5.
  const matrix want_o = {{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, -0.5f, 0, -0.5f, 0, -1.5f, 1}};
  expect_matrix_near(o, want_o, 1e-7f);
}

TEST(GeoMathMatrix, PerspectiveAgreesWithTheKit) {
  float* k = mat4_perspective(90, 1080.0f / 1920.0f, 20, 1000000, nullptr);
  const matrix m = mat.perspective(90, 1080.0f / 1920.0f, 20, 1000000);
  // The tolerance grows with the element: m[14] is about -40 and may differ by 0.004, while
  // elements below 1 are held to 0.0001.
  for (int i = 0; i < 16; i++) EXPECT_NEAR(m.m[i], k[i], 1e-4f * std::max(1.0f, std::fabs(k[i]))) << i;
  mat4_free(k);
}

TEST(GeoMathMatrix, LookAtStraightDownHasZeroXAndYRows) {
  // The view direction is parallel to up, so no sideways axis can be derived. The x and y axes
  // come out as zeros rather than NaN, which sends every point to x = y = 0; a caller looking
  // straight down needs another up vector.
  const matrix l = mat.lookat(vector3{5, 7, 100}, vector3{5, 7, 0}, vector3{0, 0, 1});
  for (int k : {0, 4, 8, 1, 5, 9, 12, 13}) EXPECT_EQ(l.m[k], 0.0f) << "element " << k;
  EXPECT_EQ(l.m[2], 0.0f);
  EXPECT_EQ(l.m[6], 0.0f);
  EXPECT_EQ(l.m[10], 1.0f);
  EXPECT_EQ(l.m[14], -100.0f);
  EXPECT_EQ(l.m[15], 1.0f);
  for (int k : {3, 7, 11}) EXPECT_EQ(l.m[k], 0.0f);
}

TEST(GeoMathMatrix, LookAtAgreesWithTheKitAndMapsTheEyeToTheOrigin) {
  // Map-scale metres: floats near 4.85 million are 0.5 apart, so the offsets in m[12] to m[14]
  // cannot agree as closely as the axes do.
  const vector3 eye{3648504, 4851345, 750}, center{3648504, 4851371, 0}, up{0, 0, 1};
  const matrix l = mat.lookat(eye, center, up);
  const float e[3] = {eye.x, eye.y, eye.z}, c[3] = {center.x, center.y, center.z}, u[3] = {0, 0, 1};
  float* k = mat4_lookAt(e, c, u, nullptr);
  for (int i = 0; i < 12; i++) EXPECT_NEAR(l.m[i], k[i], 1e-5f) << i;
  for (int i = 12; i < 16; i++) EXPECT_NEAR(l.m[i], k[i], 1.0f) << i;  // metres: float resolution
  mat4_free(k);
  // Small coordinates: the eye goes to the origin and the centre to -z.
  const vector3 e2{1, -10, 10}, c2{1, 0, 0};
  const matrix m = mat.lookat(e2, c2, up);
  // Transforms a point in the lookat layout, where each output is gathered from every fourth
  // element and the offset comes from m[12 + row].
  auto apply = [&](vector3 p, int row) {
    return m.m[row] * p.x + m.m[4 + row] * p.y + m.m[8 + row] * p.z + m.m[12 + row];
  };
  for (int row = 0; row < 3; row++) EXPECT_NEAR(apply(e2, row), 0.0f, 1e-5f) << row;
  EXPECT_NEAR(apply(c2, 0), 0.0f, 1e-5f);
  EXPECT_NEAR(apply(c2, 1), 0.0f, 1e-5f);
  // The centre is sqrt(10 * 10 + 10 * 10) from the eye, and the view looks along -z, hence the
  // minus sign.
  EXPECT_NEAR(apply(c2, 2), -std::sqrt(200.0f), 1e-4f);
}

TEST(GeoMathMatrix, InverseTimesMatrixIsIdentity) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  const matrix id = mat.create_identity();
  for (int n = 0; n < 50; n++) {
    matrix m{};
    // k % 5 == 0 picks the diagonal, which lies between 2 and 4 while the other elements stay
    // within 1 of zero. Near-singular matrices would need a much looser tolerance.
    for (int k = 0; k < 16; k++) m.m[k] = d(rng) + (k % 5 == 0 ? 3.0f : 0.0f);  // well conditioned
    expect_matrix_near(mat.multiply(mat.inverse(m), m), id, 1e-5f);
    expect_matrix_near(mat.multiply(m, mat.inverse(m)), id, 1e-5f);
  }
  // Negated offsets and reciprocals of powers of two are exact in float, so no tolerance is
  // allowed.
  expect_matrix_near(mat.inverse(mat.translate(1, -2, 3)), mat.translate(-1, 2, -3), 0);
  expect_matrix_near(mat.inverse(mat.scale(2, 4, 8)), mat.scale(0.5f, 0.25f, 0.125f), 0);
  const matrix r = mat.rotate_z(0.7);
  const matrix rt = mat.inverse(r);
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++) EXPECT_NEAR(rt.m[4 * i + j], r.m[4 * j + i], 1e-6f);
  // A singular matrix yields non-finite values and no crash.
  const matrix singular = {{1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1}};
  // The second row is twice the first, so the determinant is 0. Nothing but the non-finite
  // elements reports this, so callers have to check them.
  EXPECT_FALSE(std::isfinite(mat.inverse(singular).m[0]));
}

TEST(GeoMathMatrix, PrintWritesTwentyOneLines) {
  testkit::capture_log();
  matrix m{};
  for (int k = 0; k < 16; k++) m.m[k] = static_cast<float>(k);
  mat.print(m);
  const auto lines = testkit::log_lines();
  // Sixteen numbers, an empty record after each group of four and one more at the end: 16 + 4 + 1.
  // Element k is therefore at record k + k / 4, which puts element 15 at 18.
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_EQ(lines[0], "0.000000  ");
  EXPECT_EQ(lines[3], "3.000000  ");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "4.000000  ");
  EXPECT_EQ(lines[18], "15.000000  ");
  EXPECT_EQ(lines[19], "");
  EXPECT_EQ(lines[20], "");
}
