// userlayer_sample FILE: writes the demo's user-layer database, a SpatiaLite file with
// table "places" (OGC_FID, name, GEOMETRY in degrees, spatial index): points round the
// engine's starting look-at (the Kizilay square) and points far outside any view of
// it. Prints one line per row with its place, for the reader of the demo.
#include <sqlite3.h>
#include <spatialite.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/userlayer_fixture.h"

namespace {

constexpr double kEarthRadius = 6378137.0;
constexpr double kCentreX = 3648504.0, kCentreY = 4851397.0;  // the starting look-at, Web Mercator metres

struct Place {
  const char* name;
  double dx, dy;  // metres from the starting look-at
};

// Eight within 300 m of the look-at (inside the start view at 750 m), four 20 to 60 km
// away (outside it, inside only the widest views).
constexpr Place kPlaces[] = {
    {"Kizilay Meydani", 0, 0},          {"Guvenpark", -150, 120},       {"Sakarya Caddesi", 120, -80},
    {"Mesrutiyet Caddesi", 200, 150},   {"Ziya Gokalp Caddesi", 250, 0}, {"Izmir Caddesi", -120, -160},
    {"Necatibey Caddesi", -220, 200},   {"Ataturk Bulvari", 0, -280},    {"Elmadag", 45000, 3000},
    {"Kirikkale", 60000, 5000},         {"Golbasi", -2000, -20000},      {"Polatli", -60000, -10000},
};

std::string wkt_point(double x, double y) {
  const double lon = x / kEarthRadius * 180.0 / M_PI;
  const double lat = (2.0 * std::atan(std::exp(y / kEarthRadius)) - M_PI / 2.0) * 180.0 / M_PI;
  char b[96];
  std::snprintf(b, sizeof b, "POINT(%.9f %.9f)", lon, lat);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: userlayer_sample FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  std::error_code ec;
  std::filesystem::remove(path, ec);  // a fresh file each run: the table is created, not appended to
  // The fixture opens its own connection: SpatiaLite's functions come with every
  // connection once it is registered as an auto-extension, as the engine does.
  spatialite_init(0);
  std::vector<userlayer_fixture::Row> rows;
  int fid = 1;
  for (const Place& p : kPlaces) rows.push_back({fid++, p.name, wkt_point(kCentreX + p.dx, kCentreY + p.dy)});
  const std::string error = userlayer_fixture::create(path, "places", rows);
  if (!error.empty()) {
    std::fprintf(stderr, "userlayer_sample: %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  for (const userlayer_fixture::Row& r : rows) std::printf("%d %s %s\n", r.fid, r.name.c_str(), r.wkt.c_str());
  return 0;
}
