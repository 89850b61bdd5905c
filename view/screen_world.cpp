#include "view/screen_world.h"

#include <cmath>

#include "platform/android_log.h"

// The arithmetic is single precision step by step except where double is written out:
// the visible box and the gestures rely on these exact roundings.

extern "C" float to_degrees(float radians) { return static_cast<float>(static_cast<double>(radians) * 57.29577951308232); }

extern "C" float to_radians(float degrees) {
  return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
}

extern "C" float getLineAngle(float dx, float dy) {
  const float a = std::atan2(dy, dx) * 180.0f;
  return static_cast<float>(std::fmod(static_cast<double>(a) / M_PI, 360.0));
}

extern "C" float sightHorizontalDegrees(int vertical, float aspect) {
  const float v = static_cast<float>(vertical);
  const double t = std::tan(static_cast<double>(to_radians(v * 0.5f)));
  const float focal = static_cast<float>(1000.0 / t);
  return 2.0f * to_degrees(std::atan2(aspect * 1000.0f, focal));
}

extern "C" vector3 groundFootprintPoint(float sx, float sy, float W, float H, vector3 camera, vector3 lookAt,
                                        sightdegrees sight) {
  if (!(W > 0.0f) || !(H > 0.0f) || !std::isfinite(W) || !std::isfinite(H)) return {lookAt.x, lookAt.y, 0.0f};

  // Ground offset of the camera from the look-at point.
  const float gx = camera.x - lookAt.x;
  const float gy = camera.y - lookAt.y;
  const float g = static_cast<float>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));

  // Offsets from the screen centre, right and up positive.
  const float hw = W * 0.5f;
  const float u = sx - hw;
  const float hh = H * 0.5f;
  const float v = (H - sy) - hh;

  // Focal distance in pixels, the row's angle above the optical axis and the axis's
  // angle from straight down.
  const float f = static_cast<float>(hh / std::tan(static_cast<double>(to_radians(sight.vertical * 0.5f))));
  const float a1 = to_degrees(std::atan2(v, f));
  const float a2 = to_degrees(std::atan2(g, camera.z));
  const float A = a1 + a2;

  // Forward distance on the ground from the look-at point to where the row's ray lands.
  const float D = camera.z * std::tan(to_radians(A)) - g;

  // Half-width of the footprint on this row: the half view width at the look-at point
  // corrected by how much farther the row's ray reaches.
  const float s = static_cast<float>(std::sqrt(static_cast<double>(camera.z * camera.z + g * g)));
  const double c1 = std::cos(static_cast<double>(to_radians(a1)));
  const double c2 = std::cos(static_cast<double>(to_radians(A)));
  const double w0 = static_cast<double>(s) * std::tan(static_cast<double>(to_radians(sight.horizontal * 0.5f)));
  const float q1 = static_cast<float>(camera.z / c2);
  const float q2 = static_cast<float>(s / c1);
  const float w = static_cast<float>(w0 + static_cast<double>(q1 - q2) * 1.145);

  const float m = (u * w) / hw;

  // Heading of the view: turn the (lateral, forward) offset onto the map axes.
  const float alpha = getLineAngle(gx, gy);
  const float rho = static_cast<float>(std::fmod(-90.0 - static_cast<double>(alpha) + 360.0, 360.0));
  const float phi = to_radians(-rho);
  const float sp = static_cast<float>(std::sin(static_cast<double>(phi)));
  const float cp = static_cast<float>(std::cos(static_cast<double>(phi)));

  return {(m * cp - D * sp) + lookAt.x, (m * sp + D * cp) + lookAt.y, w};
}

extern "C" float* mat4_setRotate(float* m, float angle, float x, float y, float z) {
  if (!m) {
    LOGI("mat4_setRotate: no matrix given\n");
    return nullptr;
  }
  m[3] = m[7] = m[11] = m[12] = m[13] = m[14] = 0.0f;
  m[15] = 1.0f;
  const float a = angle * 0.017453292f;
  const float s = static_cast<float>(std::sin(static_cast<double>(a)));
  const float c = static_cast<float>(std::cos(static_cast<double>(a)));
  if (x == 1.0f && y == 0.0f && z == 0.0f) {
    m[0] = 1.0f, m[5] = c, m[6] = s, m[9] = -s, m[10] = c;
    m[1] = m[2] = m[4] = m[8] = 0.0f;
  } else if (x == 0.0f && y == 1.0f && z == 0.0f) {
    m[5] = 1.0f, m[0] = c, m[8] = s, m[2] = -s, m[10] = c;
    m[1] = m[4] = m[6] = m[9] = 0.0f;
  } else if (x == 0.0f && y == 0.0f && z == 1.0f) {
    m[10] = 1.0f, m[0] = c, m[1] = s, m[4] = -s, m[5] = c;
    m[2] = m[6] = m[8] = m[9] = 0.0f;
  } else {
    const float len = static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    if (len != 1.0f) {
      const float k = 1.0f / len;
      x *= k, y *= k, z *= k;
    }
    const float nc = 1.0f - c;
    m[0] = x * x * nc + c;
    m[4] = x * y * nc - z * s;
    m[8] = z * x * nc + y * s;
    m[1] = x * y * nc + z * s;
    m[5] = y * y * nc + c;
    m[9] = y * z * nc - x * s;
    m[2] = z * x * nc - y * s;
    m[6] = y * z * nc + x * s;
    m[10] = z * z * nc + c;
  }
  return m;
}

extern "C" void printMat4(const float* m) {
  if (!m) return;
  for (int r = 0; r < 4; r++) LOGI("%f  %f  %f  %f  \n", m[4 * r], m[4 * r + 1], m[4 * r + 2], m[4 * r + 3]);
}

extern "C" void mat4_str(const float* m) {
  if (!m) return;
  LOGI("\n\n%f, %f, %f, %f \n%f, %f, %f, %f\n%f, %f, %f, %f\n%f, %f, %f, %f", m[0], m[1], m[2], m[3], m[4], m[5], m[6],
       m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
}
