#include "core/coordinate.h"

#include <cmath>

#include "core/geomath.h"
#include "platform/android_log.h"

namespace {

constexpr double kRadius = 6378137.0;
constexpr double kHalfRadius = 3189068.5;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxZoom = 22;

// At +-90 degrees the logarithm has no finite value, nor beyond them or for an
// infinity: those latitudes are held to the edge of the square world. Every latitude
// short of +-90 converts with the formula, those past the square world's edge (85.05
// to 90) included. NaN is left to the integer step, which makes it 0 and logs it.
double clamp_latitude(double lat) {
  if (lat >= 90.0) return kMercatorLatitudeLimit;
  if (lat <= -90.0) return -kMercatorLatitudeLimit;
  return lat;
}

// 256 << zoom must fit a signed 32-bit int.
int clamp_zoom(int zoom) {
  if (zoom < 0 || zoom > kMaxZoom) {
    LOGI("Coordinate conversion: zoom %d is outside 0..%d\n", zoom, kMaxZoom);
    return zoom < 0 ? 0 : kMaxZoom;
  }
  return zoom;
}

// ln((1 + s) / (1 - s)) for s = sin(latitude): twice the Mercator y in units of the radius.
double mercator_log(double s) { return std::log((1.0 + s) / (1.0 - s)); }

}  // namespace

extern "C" {

point _coordinate_converter_wgs_to_meter(float lon, float lat) {
  const double x = static_cast<double>(lon) * kDegToRad * kRadius;
  const double s = std::sin(clamp_latitude(static_cast<double>(lat)) * kDegToRad);
  const double y = mercator_log(s) * kHalfRadius;
  return point{static_cast<float>(geomath::truncate_to_int32(x, "_coordinate_converter_wgs_to_meter")),
               static_cast<float>(geomath::truncate_to_int32(y, "_coordinate_converter_wgs_to_meter"))};
}

point _coordinate_converter_meter_to_wgs(float x, float y) {
  const double a = static_cast<double>(x) / kRadius * kRadToDeg;
  const double lon = a - std::floor((a + 180.0) / 360.0) * 360.0;
  const double lat = (1.5707963267948966 - 2 * std::atan(std::exp(-static_cast<double>(y) / kRadius))) * kRadToDeg;
  return point{static_cast<float>(lon), static_cast<float>(lat)};
}

vector3 _coordinate_converter_wgs_to_tile(float lon, float lat, int zoom) {
  zoom = clamp_zoom(zoom);
  const double n = static_cast<double>(256 << zoom);
  const double u = (static_cast<double>(lon) + 180.0) / 360.0;
  // The pixel is rounded before the division by the tile size.
  const int32_t px = geomath::truncate_to_int32(u * n + 0.5, "_coordinate_converter_wgs_to_tile");
  const double s = std::sin(clamp_latitude(static_cast<double>(lat)) * kPi / 180.0);
  const double v = 0.5 - mercator_log(s) / (4 * kPi);
  const int32_t py = geomath::truncate_to_int32(v * n + 0.5, "_coordinate_converter_wgs_to_tile");
  return vector3{static_cast<float>(px / 256), static_cast<float>(py / 256), static_cast<float>(zoom)};
}

vector3 _coordinate_converter_meter_to_tile(float x, float y, int zoom) {
  const point p = coord.meter_to_wgs(x, y);
  return coord.wgs_to_tile(p.x, p.y, zoom);
}

point _coordinate_converter_tile_to_wgs(float column, float row, float zoom) {
  const int z = clamp_zoom(geomath::truncate_to_int32(static_cast<double>(zoom), "_coordinate_converter_tile_to_wgs"));
  const double n = static_cast<double>(256 << z);
  const double a = static_cast<double>(column * 256.0f) / n - 0.5;
  const double b = 0.5 - static_cast<double>(row * 256.0f) / n;
  const double lon = a * 360.0;
  const double lat = 90.0 - std::atan(std::exp(-2 * b * kPi)) * 360.0 / kPi;
  return point{static_cast<float>(lon), static_cast<float>(lat)};
}

point _coordinate_converter_tile_to_meter(float column, float row, float zoom) {
  const point p = coord.tile_to_wgs(column, row, zoom);
  return coord.wgs_to_meter(p.x, p.y);
}

const coordinate_converter_module coord = {
    _coordinate_converter_wgs_to_meter,  _coordinate_converter_meter_to_wgs,
    _coordinate_converter_wgs_to_tile,   _coordinate_converter_meter_to_tile,
    _coordinate_converter_tile_to_wgs,   _coordinate_converter_tile_to_meter,
};

}  // extern "C"
