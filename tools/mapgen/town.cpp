// The sample province.
//
// Ankara (6): a town of 400 m main blocks around the engine's starting view (the
// Kizilay square with eight roads at the centre), a roundabout, divided and one-way
// streets, a motorway interchange, an underpass and overpasses, two tunnels in a row,
// a hospital service road, a military road; the motorway (toll east of the town) and
// the D-200 state road east through Mamak and Elmadag. Kirikkale (71): Yahsihan with
// a ferry over the Kizilirmak, Kirikkale Merkez with the restricted factory road.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/mapgen/layouts.h"
#include "tools/mapgen/poi_categories.h"
#include "tools/mapgen/rng.h"
#include "tools/mapgen/text1254.h"

namespace {

// ---- small helpers ---------------------------------------------------------------------

ipoint L(double lx, double ly) { return P(MG_CENTRE_X + lx, MG_CENTRE_Y + ly); }
ipoint W(double lon, double lat) { return mg_mercator(lon, lat); }

struct way_opts {
  int direction = DIR_TWO_WAY;
  int linkType = LT_ORDINARY;
  int access = ACC_NONE;
  int level = 0;
  bool restricted = false;
  int limit = 0;
  int avg = 0;
};

// Appends the road as drawn and cuts nothing; mg_build_graph splits it later. Two ways of the same
// level therefore join where they share an exact point, cross, or one ends on the other. The unit
// and searchable fields keep the defaults of mg_way.
void way(mg_model* m, std::vector<ipoint> pts, int cls, const std::string& name, way_opts o = {}) {
  mg_way w;
  w.points = std::move(pts);
  w.cls = cls;
  w.name = name;
  w.direction = o.direction;
  w.linkType = o.linkType;
  w.access = o.access;
  w.level = o.level;
  w.restricted = o.restricted;
  w.speedLimit = o.limit;
  w.averageSpeed = o.avg;
  m->ways.push_back(std::move(w));
}

way_opts one_way(int dir = DIR_ALONG) {
  way_opts o;
  o.direction = dir;
  return o;
}

struct vec2 {
  double x, y;
};

vec2 sub(ipoint a, ipoint b) { return {double(a.x) - b.x, double(a.y) - b.y}; }
vec2 unit(vec2 v) {
  double l = std::hypot(v.x, v.y);
  return l > 0 ? vec2{v.x / l, v.y / l} : vec2{1, 0};
}
// Goes a metres along t and b metres along n, then rounds to whole metres. With n as the left
// normal of t, a positive b lies to the left of the direction of travel.
ipoint add(ipoint p, vec2 t, double a, vec2 n, double b) { return P(p.x + a * t.x + b * n.x, p.y + a * t.y + b * n.y); }

// A smooth curve through the waypoints (every waypoint kept exactly), about `spacing`
// metres between points. Hermite spans whose tangents follow the neighbouring waypoints
// but are scaled to the span's own length, so uneven spans do not overshoot.
std::vector<ipoint> smooth(const std::vector<ipoint>& wp, double spacing) {
  // The tangent at an inner waypoint is the direction from its predecessor to its successor; at
  // the two ends the missing neighbour is replaced by the waypoint itself, so the curve starts and
  // finishes along its first and last chord.
  auto direction = [&](size_t i) {
    ipoint a = wp[i == 0 ? 0 : i - 1], b = wp[i + 1 < wp.size() ? i + 1 : i];
    return unit(sub(b, a));
  };
  std::vector<ipoint> out{wp.front()};
  for (size_t i = 0; i + 1 < wp.size(); ++i) {
    ipoint p1 = wp[i], p2 = wp[i + 1];
    double len = std::hypot(double(p2.x) - p1.x, double(p2.y) - p1.y);
    vec2 m1 = direction(i), m2 = direction(i + 1);
    // Rounding up keeps the steps close to the spacing or below it: 700 m at a spacing of 300
    // gives 3 steps of roughly 233 m. At least one step is taken, so the end waypoint is reached
    // even when two waypoints coincide.
    int steps = std::max(1, static_cast<int>(std::ceil(len / spacing)));
    for (int s = 1; s <= steps; ++s) {
      double t = double(s) / steps, t2 = t * t, t3 = t2 * t;
      // Cubic Hermite weights. Halfway, at t = 0.5, they are 0.5, 0.125, 0.5 and -0.125, so the
      // point is the middle of the chord moved by len / 8 times the difference of the two
      // tangents.
      double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
      // The last step copies the waypoint itself, so its position does not depend on the
      // arithmetic; other roads are joined to waypoints by their exact coordinates.
      ipoint q = s == steps ? p2
                            : P(h00 * p1.x + h10 * len * m1.x + h01 * p2.x + h11 * len * m2.x,
                                h00 * p1.y + h10 * len * m1.y + h01 * p2.y + h11 * len * m2.y);
      if (q.x != out.back().x || q.y != out.back().y) out.push_back(q);
    }
  }
  return out;
}

// The polyline moved `d` metres to its left (negative: right).
std::vector<ipoint> offset(const std::vector<ipoint>& pts, double d) {
  std::vector<ipoint> out;
  for (size_t i = 0; i < pts.size(); ++i) {
    // The direction at a vertex is taken across its two neighbours, and (-t.y, t.x) is its left
    // normal: heading east, d = 15 moves the point 15 m north. One point comes out for each one
    // that goes in, so index i marks the same place on the original and on the moved line; diamond
    // and rest_area depend on that.
    vec2 t = unit(sub(pts[std::min(i + 1, pts.size() - 1)], pts[i == 0 ? 0 : i - 1]));
    out.push_back(P(pts[i].x - t.y * d, pts[i].y + t.x * d));
  }
  return out;
}

size_t nearest_vertex(const std::vector<ipoint>& pts, ipoint p) {
  size_t best = 0;
  double bd = 1e300;
  for (size_t i = 0; i < pts.size(); ++i) {
    double d = std::hypot(double(pts[i].x) - p.x, double(pts[i].y) - p.y);
    if (d < bd) {
      bd = d;
      best = i;
    }
  }
  return best;
}

// Both ends are included: slice(pts, 0, 3) returns 4 points. Two slices that share an index
// therefore share a point, which is what joins consecutive motorway pieces. Needs a <= b <
// pts.size().
std::vector<ipoint> slice(const std::vector<ipoint>& pts, size_t a, size_t b) {
  return std::vector<ipoint>(pts.begin() + a, pts.begin() + b + 1);
}

std::vector<ipoint> reversed(std::vector<ipoint> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// ---- units --------------------------------------------------------------------------------

enum unit_id {
  // Province ids 6 and 71 have to match the ones mg_add_provinces hands out in 1..81. Districts
  // continue at 82 and neighbourhoods start at 100, so the ranges do not collide; entries without
  // a value count up, which makes MERKEZ 87 and U_OVACIK 122.
  ANKARA = 6,
  KIRIKKALE = 71,
  CANKAYA = 82,
  YENIMAHALLE,
  MAMAK,
  ELMADAG,
  YAHSIHAN,
  MERKEZ,
  U_KIZILAY = 100,
  U_BAHCELIEVLER,
  U_KAVAKLIDERE,
  U_EMEK,
  U_KOCATEPE,
  U_CUKURAMBAR,
  U_DIKMEN,
  U_ORAN,
  U_UMITKOY,
  U_DEMETEVLER,
  U_SENTEPE,
  U_BATIKENT,
  U_MUTLU,
  U_KUTLUDUGUN,
  U_LALAHAN,
  U_HASANOGLAN,
  U_CUMHURIYET_ELMADAG,
  U_TEKKE,
  U_KILICLAR,
  U_YENISEHIR,
  U_CUMHURIYET_YAHSIHAN,
  U_FABRIKALAR,
  U_OVACIK,
};

// Longitudes of the district and neighbourhood bands east of the town.
constexpr double LON_KUTLUDUGUN = 32.93, LON_LALAHAN = 33.00, LON_ELMADAG = 33.08, LON_CUMHURIYET = 33.18,
                 LON_TEKKE = 33.27, LON_BORDER = 33.365, LON_YENISEHIR = 33.41, LON_RIVER = 33.4745,
                 LON_EAST = 33.56;
constexpr double LAT_SOUTH = 39.80, LAT_NORTH = 40.00;

void add_unit(mg_model* m, int id, int parent, const std::string& name, int level, std::vector<ipoint> ring) {
  mg_unit u;
  u.id = id;
  u.parent = parent;
  u.name = name;
  u.level = level;
  u.ring = std::move(ring);
  m->units.push_back(u);
}

std::vector<ipoint> local_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ipoint a = L(x0, y0), b = L(x1, y1);
  return mg_rect(a.x, a.y, b.x, b.y);
}

std::vector<ipoint> band_rect(double lon0, double lon1, double lat0 = LAT_SOUTH, double lat1 = LAT_NORTH) {
  ipoint a = W(lon0, lat0), b = W(lon1, lat1);
  return mg_rect(a.x, a.y, b.x, b.y);
}

// A band from the town's east edge (local x 2200) to a longitude.
std::vector<ipoint> band_from_town(double lon1) {
  // Only y is used from this point, so its longitude of 0 has no effect. The western edge comes
  // from the town's local grid instead, which makes the band meet the town rectangles at x = 2200
  // without a gap.
  ipoint a = W(0, LAT_SOUTH), b = W(lon1, LAT_NORTH);
  return mg_rect(L(2200, 0).x, a.y, b.x, b.y);
}

std::vector<ipoint> lonlat_ring(const std::vector<std::pair<double, double>>& ll) {
  std::vector<ipoint> r;
  for (auto [lon, lat] : ll) r.push_back(W(lon, lat));
  r.push_back(r.front());
  return r;
}

// Provinces are added first because mg_find_unit is then asked for two of them and the result is
// used straight away. All of this has to run before anything calls mg_poi, which looks up the unit
// at a point.
void add_units(mg_model* m) {
  mg_add_provinces(m);
  // Rough outlines of the two provinces; their common border runs along 33.365 E where
  // the sample crosses it.
  mg_find_unit(m, ANKARA)->ring = lonlat_ring({{31.00, 40.05}, {31.45, 40.55}, {32.10, 40.75}, {32.75, 40.70},
                                               {33.20, 40.45}, {LON_BORDER, 40.05}, {LON_BORDER, 39.70},
                                               {33.55, 39.20}, {33.40, 38.75}, {32.60, 38.80}, {31.80, 38.95},
                                               {31.20, 39.40}});
  mg_find_unit(m, KIRIKKALE)->ring = lonlat_ring({{LON_BORDER, 40.05}, {33.75, 40.32}, {34.15, 40.10}, {34.20, 39.65},
                                                  {33.95, 39.30}, {33.55, 39.20}, {LON_BORDER, 39.70}});

  add_unit(m, CANKAYA, ANKARA, "Çankaya", 1, local_rect(-9000, -5600, 2200, 800));
  add_unit(m, YENIMAHALLE, ANKARA, "Yenimahalle", 1, local_rect(-9000, 800, 2200, 2600));
  add_unit(m, MAMAK, ANKARA, "Mamak", 1, band_from_town(LON_ELMADAG));
  add_unit(m, ELMADAG, ANKARA, "Elmadağ", 1, band_rect(LON_ELMADAG, LON_BORDER));
  add_unit(m, YAHSIHAN, KIRIKKALE, "Yahşihan", 1, band_rect(LON_BORDER, LON_RIVER));
  add_unit(m, MERKEZ, KIRIKKALE, "Merkez", 1, band_rect(LON_RIVER, LON_EAST));

  // The neighbourhoods tile their districts exactly; those of Çankaya, for instance, fill x
  // -9000..2200 and y -5600..800. A gap would leave roads or POIs without the neighbourhood that
  // mg_check asks for, so an edge that moves here must move in its neighbour too.
  add_unit(m, U_KIZILAY, CANKAYA, "Kızılay Mahallesi", 2, local_rect(-800, -800, 800, 800));
  add_unit(m, U_BAHCELIEVLER, CANKAYA, "Bahçelievler Mahallesi", 2, local_rect(-2200, -800, -800, 800));
  add_unit(m, U_KAVAKLIDERE, CANKAYA, "Kavaklıdere Mahallesi", 2, local_rect(800, -800, 2200, 800));
  add_unit(m, U_EMEK, CANKAYA, "Emek Mahallesi", 2, local_rect(-2200, -2200, -800, -800));
  add_unit(m, U_KOCATEPE, CANKAYA, "Kocatepe Mahallesi", 2, local_rect(-800, -2200, 800, -800));
  add_unit(m, U_CUKURAMBAR, CANKAYA, "Çukurambar Mahallesi", 2, local_rect(800, -2200, 2200, -800));
  add_unit(m, U_DIKMEN, CANKAYA, "Dikmen Mahallesi", 2, local_rect(-2200, -3700, 2200, -2200));
  add_unit(m, U_ORAN, CANKAYA, "Oran Mahallesi", 2, local_rect(-2200, -5600, 2200, -3700));
  add_unit(m, U_UMITKOY, CANKAYA, "Ümitköy Mahallesi", 2, local_rect(-9000, -5600, -2200, 800));
  add_unit(m, U_DEMETEVLER, YENIMAHALLE, "Demetevler Mahallesi", 2, local_rect(-2200, 800, -400, 2600));
  add_unit(m, U_SENTEPE, YENIMAHALLE, "Şentepe Mahallesi", 2, local_rect(-400, 800, 2200, 2600));
  add_unit(m, U_BATIKENT, YENIMAHALLE, "Batıkent Mahallesi", 2, local_rect(-9000, 800, -2200, 2600));
  add_unit(m, U_MUTLU, MAMAK, "Mutlu Mahallesi", 2, band_from_town(LON_KUTLUDUGUN));
  add_unit(m, U_KUTLUDUGUN, MAMAK, "Kutludüğün Mahallesi", 2, band_rect(LON_KUTLUDUGUN, LON_LALAHAN));
  add_unit(m, U_LALAHAN, MAMAK, "Lalahan Mahallesi", 2, band_rect(LON_LALAHAN, LON_ELMADAG));
  add_unit(m, U_HASANOGLAN, ELMADAG, "Hasanoğlan Mahallesi", 2, band_rect(LON_ELMADAG, LON_CUMHURIYET));
  add_unit(m, U_CUMHURIYET_ELMADAG, ELMADAG, "Cumhuriyet Mahallesi", 2, band_rect(LON_CUMHURIYET, LON_TEKKE));
  add_unit(m, U_TEKKE, ELMADAG, "Tekke Köyü", 2, band_rect(LON_TEKKE, LON_BORDER));
  add_unit(m, U_KILICLAR, YAHSIHAN, "Kılıçlar Köyü", 2, band_rect(LON_BORDER, LON_YENISEHIR));
  add_unit(m, U_YENISEHIR, YAHSIHAN, "Yenişehir Mahallesi", 2, band_rect(LON_YENISEHIR, LON_RIVER, 39.862, LAT_NORTH));
  add_unit(m, U_CUMHURIYET_YAHSIHAN, YAHSIHAN, "Cumhuriyet Mahallesi", 2,
           band_rect(LON_YENISEHIR, LON_RIVER, LAT_SOUTH, 39.862));
  add_unit(m, U_FABRIKALAR, MERKEZ, "Fabrikalar Mahallesi", 2, band_rect(LON_RIVER, LON_EAST, 39.842, LAT_NORTH));
  add_unit(m, U_OVACIK, MERKEZ, "Ovacık Köyü", 2, band_rect(LON_RIVER, LON_EAST, LAT_SOUTH, 39.842));
}

// ---- the Ankara town ------------------------------------------------------------------

// Names of the main lines (every 400 m) and of the minor lines (every 200 m between them).
const char* main_x_name(int x) {
  switch (x) {
    case -2000: return "Söğütözü Caddesi";
    case -1600: return "Çetin Emeç Bulvarı";
    case -1200: return "Ahmet Haşim Caddesi";
    case -800: return "Mithatpaşa Caddesi";
    case -400: return "Selanik Caddesi";
    case 0: return "Atatürk Bulvarı";
    case 400: return "İnkılap Sokak";
    case 800: return "Kâzım Karabekir Caddesi";
    case 1200: return "Tunalı Hilmi Caddesi";
    case 1600: return "Mevlânâ Bulvarı";
    default: return "Şehit Ömer Halisdemir Caddesi";  // 2000
  }
}
// x_side matters just for y = 0, where the street changes its name at the square: negative gives
// the western name, other values the eastern one.
const char* main_y_name(int y, int x_side) {
  switch (y) {
    case 2000: return "Fatih Sultan Mehmet Bulvarı";
    case 1600: return "İvedik Caddesi";
    case 1200: return "Şehitler Caddesi";
    case 800: return "Ragıp Tüzün Caddesi";
    case 400: return "Cumhuriyet Caddesi";
    case 0: return x_side < 0 ? "Gazi Mustafa Kemal Bulvarı" : "Ziya Gökalp Caddesi";
    case -400: return "Millî Egemenlik Caddesi";
    case -800: return "Aşkabat Caddesi";
    case -1200: return "İnönü Caddesi";
    case -1600: return "Turan Güneş Bulvarı";
    default: return "Öveçler Caddesi";  // -2000
  }
}
int main_x_class(int x) { return x == 0 || x == 1600 ? 2 : 3; }
int main_y_class(int y) { return y == 0 || y == 2000 || y == -1600 ? 2 : 3; }

const char* minor_x_name(int x) {
  switch (x) {
    case -1400: return "Zambak Sokak";
    case -1000: return "Lale Sokak";
    case -600: return "Nergis Sokak";
    case -200: return "Menekşe Sokak";
    case 200: return "Gül Sokak";
    case 600: return "Çiçek Sokak";
    case 1000: return "Papatya Sokak";
    default: return "Sümbül Sokak";  // 1400
  }
}
const char* minor_y_name(int y) {
  switch (y) {
    case -1400: return "Gül Sokak";
    case -1000: return "Uğur Mumcu Sokak";
    case -600: return "Bestekâr Sokak";
    case -200: return "Karanfil Sokak";
    case 200: return "Sükûn Sokak";
    case 600: return "Çağdaş Sokak";
    case 1000: return "Ilgaz Sokak";
    default: return "Şair Nedim Sokak";  // 1400
  }
}

// Main blocks are 400 m squares with their south-west corner at (400 cx, 400 cy), cx, cy in -5..4.
bool is_military_block(int cx, int cy) { return cx == 3 && cy == -4; }
bool is_centre_block(int cx, int cy) { return (cx == -1 || cx == 0) && (cy == -1 || cy == 0); }
bool is_park_block(int cx, int cy) { return (cx == -3 && cy == 1) || (cx == 0 && cy == -5) || (cx == -5 && cy == 3); }
// The block x -2000..-1600, y -800..-400, which also holds the hospital's service loop and its
// large building; moving it means moving those coordinates too.
bool is_hospital_block(int cx, int cy) { return cx == -5 && cy == -2; }
bool is_industrial_block(int cx, int cy) { return cy == 4 && cx <= -3; }

// Roundabout at the south end of Atatuerk Bulvari.
constexpr double RB_X = 0, RB_Y = -1600, RB_R = 40;
// Whole-metre point of the ring at an angle counted from east. The arcs and the road that starts
// at 225 degrees take their ends from here, so they round alike and share nodes; at 0 degrees the
// point is L(40, -1600), where the eastern half of Turan Güneş Bulvarı begins.
ipoint ring_node(double degrees) {
  double a = degrees * 3.14159265358979323846 / 180.0;
  return L(RB_X + RB_R * std::cos(a), RB_Y + RB_R * std::sin(a));
}

struct interchange {
  ipoint north, south;  // the ends of the bridge over the motorway
};

struct motorway {
  // Three lines with the same number of vertices; index i is the same place along the road in
  // each. Both carriageways are stored from west to east, so wb has to be reversed before it is
  // driven along its points.
  std::vector<ipoint> centre, eb, wb;  // eb: driving east (south side), wb: driving west
};

// A diamond interchange at centre vertex i: the cross road bridges the motorway from
// `north` to `south`, four ramps join the carriageways one vertex before and after.
interchange diamond(mg_model* m, const motorway& mw, size_t i, const std::string& crossName, int crossClass) {
  // Vertex i needs a neighbour on both sides, for the tangent here and for the ramp ends below.
  // Since the centre line runs eastwards, n points north.
  ipoint c = mw.centre[i];
  vec2 t = unit(sub(mw.centre[i + 1], mw.centre[i - 1]));
  vec2 n{-t.y, t.x};
  interchange ic;
  ic.north = add(c, t, 0, n, 150);
  ic.south = add(c, t, 0, n, -150);
  way_opts bridge;
  // Being on level 1, the bridge is not joined to the level 0 motorway it crosses; traffic changes
  // between them by the ramps. The bridge ends lie 150 m from the centre line, well past the
  // carriageways at 15 m.
  bridge.level = 1;
  bridge.linkType = LT_OVERPASS;
  way(m, {ic.north, ic.south}, crossClass, crossName, bridge);
  way_opts ramp = one_way();
  ramp.linkType = LT_RAMP;
  ramp.limit = 60;
  ramp.avg = 40;
  const std::string rampName = crossName + " Bağlantısı";
  // The shape points at 200 m and 70 m from the bridge assume that vertex i - 1 is farther away
  // than 200 m. With vertices about 400 m apart the ramp goes from 400 to 200 to 70 and then to
  // the bridge end, without doubling back.
  way(m, {mw.eb[i - 1], add(c, t, -200, n, -35), add(c, t, -70, n, -100), ic.south}, 3, rampName, ramp);  // EB off
  way(m, {ic.south, add(c, t, 70, n, -100), add(c, t, 200, n, -35), mw.eb[i + 1]}, 3, rampName, ramp);   // EB on
  // Westbound traffic meets vertex i + 1 first, so its exit starts there and its entry ends at i -
  // 1, the reverse of the eastbound pair.
  way(m, {mw.wb[i + 1], add(c, t, 200, n, 35), add(c, t, 70, n, 100), ic.north}, 3, rampName, ramp);     // WB off
  way(m, {ic.north, add(c, t, -70, n, 100), add(c, t, -200, n, 35), mw.wb[i - 1]}, 3, rampName, ramp);   // WB on
  return ic;
}

// Rest area with a one-way service loop on both carriageways at centre vertex i.
void rest_area(mg_model* m, const motorway& mw, size_t i, const std::string& name) {
  ipoint c = mw.centre[i];
  vec2 t = unit(sub(mw.centre[i + 1], mw.centre[i - 1]));
  vec2 n{-t.y, t.x};
  way_opts svc = one_way();
  svc.linkType = LT_SERVICE;
  svc.limit = 30;
  svc.avg = 20;
  // The loop leaves at one neighbour of vertex i and returns at the other, swinging out to 70 m
  // from the centre line, 55 m beyond the carriageway.
  way(m, {mw.eb[i - 1], add(c, t, -250, n, -70), add(c, t, 250, n, -70), mw.eb[i + 1]}, 7, name, svc);
  way(m, {mw.wb[i + 1], add(c, t, 250, n, 70), add(c, t, -250, n, 70), mw.wb[i - 1]}, 7, name, svc);
  mg_poi(m, add(c, t, -60, n, -95), POI_AKARYAKIT, name + " Akaryakıt");
  mg_poi(m, add(c, t, 60, n, -95), POI_RESTORAN, name + " Lokantası");
  mg_poi(m, add(c, t, 0, n, 95), POI_KAFE, name + " Çay Bahçesi");
}

// Draws streets as long lines and leaves the crossings to mg_build_graph. A line is broken by hand
// where its name, class, direction or level changes, or where the roundabout interrupts it; the
// pieces repeat the same end coordinates so that they connect.
void town_grid(mg_model* m) {
  way_opts two;
  // Main vertical lines.
  for (int x = -2000; x <= 2000; x += 400) {
    const char* name = main_x_name(x);
    int cls = main_x_class(x);
    if (x == 0) {
      // Atatürk Bulvarı stops at the ring's north node, y = -1560, and goes on from the south
      // node, y = -1640. Its end at -2250 is the north end of the bridge that diamond builds 150 m
      // either side of y = -2400; if one of them moves, the road is cut off.
      way(m, {L(0, 2000), L(0, RB_Y + RB_R)}, cls, name);  // to the roundabout
      way(m, {L(0, RB_Y - RB_R), L(0, -2250)}, cls, name);  // to the interchange
    } else if (x == 1600) {
      // Divided between y -800 and 800: two one-way carriageways 20 m apart.
      way(m, {L(1600, -2000), L(1600, -800)}, cls, name);
      // Both carriageways start and end on the centre line at y = -800 and 800, where they join
      // the undivided parts, and run 10 m to either side of it in between. Points follow the
      // traffic: northbound on the east side, southbound on the west side.
      way(m, {L(1600, -800), L(1610, -780), L(1610, 780), L(1600, 800)}, cls, name, one_way());
      way(m, {L(1600, 800), L(1590, 780), L(1590, -780), L(1600, -800)}, cls, name, one_way());
      way(m, {L(1600, 800), L(1600, 2000)}, cls, name);
    } else if (x == -1200) {
      way(m, {L(x, 2000), L(x, -2300)}, cls, name);
      way_opts under;
      // Level -1 applies to the piece from -2300 to -2500 alone, enough to pass beneath the
      // carriageways at -2385 and -2415 without meeting them. Its end points also belong to the
      // ground-level pieces, where the street carries on.
      under.level = -1;
      under.linkType = LT_UNDERPASS;
      way(m, {L(x, -2300), L(x, -2500)}, cls, name, under);
      way(m, {L(x, -2500), L(x, -3200)}, cls, name);
    } else if (x == 1200) {
      way(m, {L(x, 2000), L(x, -2250)}, cls, name);
      way_opts over;
      over.level = 1;
      over.linkType = LT_OVERPASS;
      way(m, {L(x, -2250), L(x, -2550)}, cls, name, over);
      way(m, {L(x, -2550), L(x, -3200)}, cls, name);
    } else {
      way(m, {L(x, 2000), L(x, -2000)}, cls, name);
    }
  }
  // Main horizontal lines.
  for (int y = -2000; y <= 2000; y += 400) {
    int cls = main_y_class(y);
    if (y == 0) {
      // Split at the square because the name changes there. The eastern half is given class 3
      // directly, although main_y_class(0) returns 2.
      way(m, {L(-2000, 0), L(0, 0)}, cls, main_y_name(0, -1));
      way(m, {L(0, 0), L(2000, 0)}, 3, main_y_name(0, 1));
    } else if (y == -1600) {
      // Interrupted by the roundabout: the halves end at x = -40 and start at x = 40, the ring's
      // west and east nodes.
      way(m, {L(-2000, y), L(RB_X - RB_R, y)}, cls, main_y_name(y, 0));
      way(m, {L(RB_X + RB_R, y), L(2000, y)}, cls, main_y_name(y, 0));
    } else {
      way(m, {L(-2000, y), L(2000, y)}, cls, main_y_name(y, 0));
    }
  }
  // Minor streets: a cross in every inner main block but the special ones.
  for (int cx = -4; cx <= 3; ++cx)
    for (int cy = -4; cy <= 3; ++cy) {
      if (is_military_block(cx, cy)) continue;
      int x0 = cx * 400, y0 = cy * 400, xm = x0 + 200, ym = y0 + 200;
      // Vertical minor street.
      {
        const char* name = minor_x_name(xm);
        int cls = std::abs(xm) <= 600 ? 5 : 6;
        way_opts o = two;
        std::vector<ipoint> pts{L(xm, y0), L(xm, y0 + 400)};
        if (xm == 200 && (cy == -1 || cy == 0)) o = one_way(DIR_ALONG);     // Gul Sokak: northbound only
        // The points still run from south to north as in the other vertical streets; DIR_AGAINST
        // reverses the traffic, so the data holds both one-way codes.
        if (xm == -200 && (cy == -1 || cy == 0)) o = one_way(DIR_AGAINST);  // Menekse Sokak: southbound only
        way(m, pts, cls, name, o);
      }
      // Horizontal minor street; in the blocks west of the divided boulevard it ends on the
      // southbound carriageway.
      {
        const char* name = minor_y_name(ym);
        int cls = std::abs(ym) <= 600 ? 5 : 6;
        // In blocks with cx = 3 the boulevard at x = 1600 is divided for y between -800 and 800,
        // and no carriageway lies on x = 1600 itself there. Ending at 1590 puts the street on the
        // southbound carriageway instead of leaving a stub of 10 m in the median. Rows -600, -200,
        // 200 and 600 are affected.
        int x1 = (x0 + 400 == 1600 && ym > -800 && ym < 800) ? 1590 : x0 + 400;
        way_opts o = two;
        if (ym == -200 && (cx == -1 || cx == 0)) o = one_way(DIR_ALONG);  // Karanfil Sokak: eastbound only
        way(m, {L(x0, ym), L(x1, ym)}, cls, name, o);
      }
    }

  // Kizilay square: four diagonal streets make eight roads at the centre.
  way(m, {L(0, 0), L(200, 200), L(400, 400)}, 4, "Meşrutiyet Caddesi");
  // The middle point (-200, 200) is where the minor streets x = -200 and y = 200 cross, so all of
  // them meet in one node.
  way(m, {L(0, 0), L(-200, 200), L(-400, 400)}, 4, "Necatibey Caddesi");
  way(m, {L(0, 0), L(-200, -200), L(-400, -400)}, 4, "İzmir Caddesi");
  way(m, {L(0, 0), L(200, -200)}, 4, "Sakarya Caddesi");
  way_opts pedestrian;
  pedestrian.direction = DIR_NO_CARS;
  way(m, {L(200, -200), L(400, -400)}, 6, "Sakarya Caddesi", pedestrian);

  // The roundabout: five one-way arcs, counter-clockwise, five roads leaving it.
  {
    // Six angles bound five arcs, and 360 is the same point as 0, which closes the ring. The
    // uneven steps come from the extra node at 225 for Kennedy Caddesi.
    const double nodes[6] = {0, 90, 180, 225, 270, 360};
    way_opts ringo = one_way();
    ringo.linkType = LT_ROUNDABOUT;
    ringo.limit = 30;
    ringo.avg = 24;
    for (int k = 0; k < 5; ++k) {
      std::vector<ipoint> arc = mg_arc(MG_CENTRE_X + RB_X, MG_CENTRE_Y + RB_Y, RB_R, nodes[k], nodes[k + 1], 15);
      // The end points of mg_arc are replaced by those of ring_node, so consecutive arcs and the
      // roads outside share identical coordinates however mg_arc rounds.
      arc.front() = ring_node(nodes[k]);
      arc.back() = ring_node(nodes[k + 1]);
      way(m, arc, 3, "Kuğulu Meydanı", ringo);
    }
    way(m, {ring_node(225), L(-200, -1800), L(-400, -2000)}, 4, "Kennedy Caddesi");
  }

  // Two roads between the same two nodes: Cagdas Sokak and a park road beside it.
  way(m, {L(-1000, 600), L(-990, 660), L(-900, 690), L(-810, 660), L(-800, 600)}, 6, "Gençlik Parkı Yolu");

  // Hospital service loop (unnamed) off Cetin Emec Bulvari.
  {
    way_opts svc;
    svc.linkType = LT_SERVICE;
    svc.limit = 20;
    svc.avg = 10;
    way(m, {L(-1600, -700), L(-1700, -700), L(-1700, -500), L(-1600, -500)}, 7, "", svc);
  }

  // Military road across the military block: restricted.
  {
    way_opts mil;
    mil.restricted = true;
    way(m, {L(1200, -1200), L(1400, -1300), L(1600, -1600)}, 5, "Askeri Bölge Yolu", mil);
  }

  // Dead-end alleys into some blocks, numbered as Turkish municipalities do.
  mg_rng rng = mg_rng_make(7);
  // The generator above has its own fixed seed, so the alleys are the same whatever seed
  // mg_build_sample gets. The number advances when an alley is named, which leaves no gaps: 1001,
  // 1002 and so on.
  int number = 1001;
  for (int cx = -4; cx <= 3; ++cx)
    for (int cy = -4; cy <= 3; ++cy) {
      if (is_military_block(cx, cy) || is_centre_block(cx, cy) || (cx == -3 && cy == 1)) continue;
      for (int q = 0; q < 4; ++q) {
        int qx = cx * 400 + (q % 2) * 200, qy = cy * 400 + (q / 2) * 200;
        // About 35 of 100 quadrants get an alley. The draw for the name is made after this test,
        // so changing the 35 also shifts the draws that follow.
        if (mg_rng_below(&rng, 100) >= 35) continue;
        std::string name = mg_rng_below(&rng, 100) < 85 ? std::to_string(number++) + ". Sokak" : std::string();
        // Starts in the middle of the quadrant's south side, on a street, and stops 90 m into the
        // 200 m quadrant, short of the next street. For cx = 0, cy = 1, q = 1 it runs from (300,
        // 400) to (300, 490).
        way(m, {L(qx + 100, qy), L(qx + 100, qy + 90)}, 7, name);
      }
    }

  // South of the motorway: Dikmen.
  way(m, {L(-1600, -2800), L(1600, -2800)}, 4, "Hoşdere Caddesi");
  way(m, {L(-1600, -3200), L(1600, -3200)}, 4, "Aşık Veysel Sokak");
  // The lines x = -1200, 0 and 1200 are missing because the streets that come from the town across
  // the motorway already serve them.
  const std::pair<int, const char*> dikmen_x[] = {{-1600, "Keklik Sokak"}, {-800, "Turna Sokak"}, {-400, "Serçe Sokak"},
                                                  {400, "Bülbül Sokak"},   {800, "Kartal Sokak"}, {1600, "Şahin Sokak"}};
  for (auto [x, name] : dikmen_x) way(m, {L(x, -2800), L(x, -3200)}, 5, name);

  // Atatuerk Bulvari crosses the motorway (see the interchange), then Dikmen Caddesi runs
  // south through two tunnels in a row to Oran.
  way(m, {L(0, -2550), L(0, -3400)}, 2, "Dikmen Caddesi");
  way_opts tunnel;
  // Level -1 keeps the tunnels from meeting ground roads above them. They are separate ways with
  // 150 m of open road between, from -4000 to -4150, so a route passes two tunnels in a row.
  tunnel.level = -1;
  tunnel.linkType = LT_TUNNEL;
  tunnel.limit = 70;
  tunnel.avg = 60;
  way(m, {L(0, -3400), L(20, -3700), L(0, -4000)}, 2, "Dikmen Tüneli", tunnel);
  way(m, {L(0, -4000), L(0, -4150)}, 2, "Dikmen Caddesi");
  way(m, {L(0, -4150), L(-20, -4350), L(0, -4550)}, 2, "Dikmen Tüneli", tunnel);
  way(m, {L(0, -4550), L(0, -5200)}, 2, "Dikmen Caddesi");
  way(m, {L(-1200, -4800), L(1200, -4800)}, 4, "Oran Caddesi");
  way(m, {L(-1200, -5200), L(1200, -5200)}, 5, "Yıldız Sokak");
  const std::pair<int, const char*> oran_x[] = {{-1200, "Çamlık Sokak"}, {-400, "Ihlamur Sokak"}, {400, "Çınar Sokak"},
                                                {1200, "Kestane Sokak"}};
  for (auto [x, name] : oran_x) way(m, {L(x, -4800), L(x, -5200)}, 6, name);
}

// ---- outside the town ---------------------------------------------------------------------

struct east_places {
  // Points and junctions that motorway_and_roads works out and that the POIs, buildings, land use
  // and notes use afterwards, so the coordinates are fixed in one place.
  ipoint m0, me;           // motorway ends
  ipoint e0, y0, h0, km;   // Elmadag, Yahsihan, Hasanoglan centres, Kirikkale Merkez junction
  interchange town, hasanoglan, elmadag, kirikkale;
  ipoint borderMotorwayEB, borderMotorwayWB, borderD200;
  ipoint ferryWest, ferryEast;
  size_t restVertex = 0;
  motorway mw;
};

void motorway_and_roads(mg_model* m, east_places* ep) {
  motorway& mw = ep->mw;
  // Centre line: straight past the town (vertices every 400 m), then east.
  for (int x = -2800; x <= 3200; x += 400) mw.centre.push_back(L(x, -2400));
  // The first waypoint repeats the last straight vertex so that the curve continues from it; that
  // copy is dropped again by begin() + 1 when the parts are joined.
  std::vector<ipoint> wp{mw.centre.back(),   W(32.85, 39.8840), W(32.95, 39.8880), W(33.05, 39.8950),
                         W(33.13, 39.9020),  W(33.22, 39.9000), W(33.30, 39.8950), W(LON_BORDER, 39.8900),
                         W(33.42, 39.8820),  W(33.49, 39.8750)};
  std::vector<ipoint> east = smooth(wp, 400);
  mw.centre.insert(mw.centre.end(), east.begin() + 1, east.end());
  // The line heads east, so -15 shifts to the south and 15 to the north, giving right-hand traffic
  // with the carriageways 30 m apart.
  mw.eb = offset(mw.centre, -15);
  mw.wb = offset(mw.centre, 15);
  // This comes after the offsets, which would otherwise leave two separate ends 30 m apart; m0 and
  // me can then serve as single junctions for the connecting roads.
  mw.eb.front() = mw.wb.front() = mw.centre.front();  // the carriageways meet at both ends
  mw.eb.back() = mw.wb.back() = mw.centre.back();
  ep->m0 = mw.centre.front();
  ep->me = mw.centre.back();

  // The straight part has a vertex every 400 m, so x = 0 is index 7. The other points looked up
  // here are waypoints, which smooth keeps exactly, so each search hits its vertex at distance 0
  // and the junctions land where they were planned.
  size_t iTown = nearest_vertex(mw.centre, L(0, -2400));
  size_t iRest = nearest_vertex(mw.centre, W(32.95, 39.888));
  size_t iHas = nearest_vertex(mw.centre, W(33.13, 39.902));
  size_t iElm = nearest_vertex(mw.centre, W(33.22, 39.900));
  size_t iBorder = nearest_vertex(mw.centre, W(LON_BORDER, 39.890));
  size_t iKir = nearest_vertex(mw.centre, W(33.42, 39.882));
  ep->restVertex = iRest;
  ep->borderMotorwayEB = mw.eb[iBorder];
  ep->borderMotorwayWB = mw.wb[iBorder];

  // Carriageways: free west of the town interchange, toll east of it, cut at the border.
  const std::string mwName = "Ankara-Kırıkkale Otoyolu";
  way_opts eb = one_way(), wb = one_way(), ebToll = one_way(), wbToll = one_way();
  ebToll.access = wbToll.access = ACC_TOLL;
  // The free part runs on to iTown + 1, the vertex where the entry ramp joins, so the toll begins
  // behind the interchange. Each cut vertex appears in both slices and stays a common node.
  way(m, slice(mw.eb, 0, iTown + 1), 0, mwName, eb);
  way(m, slice(mw.eb, iTown + 1, iBorder), 0, mwName, ebToll);
  // Cut at the border so that no piece reaches into both provinces; a road has one unit, found at
  // its middle.
  way(m, slice(mw.eb, iBorder, mw.eb.size() - 1), 0, mwName, ebToll);
  // The line is stored from west to east like eb, so the slices are reversed to make DIR_ALONG
  // mean westbound.
  way(m, reversed(slice(mw.wb, iBorder, mw.wb.size() - 1)), 0, mwName, wbToll);
  way(m, reversed(slice(mw.wb, iTown + 1, iBorder)), 0, mwName, wbToll);
  way(m, reversed(slice(mw.wb, 0, iTown + 1)), 0, mwName, wb);

  ep->town = diamond(m, mw, iTown, "Atatürk Bulvarı", 2);
  rest_area(m, mw, iRest, "Mamak Dinlenme Tesisi");
  ep->hasanoglan = diamond(m, mw, iHas, "Hasanoğlan Bağlantı Yolu", 3);
  ep->elmadag = diamond(m, mw, iElm, "Elmadağ Bağlantı Yolu", 3);
  ep->kirikkale = diamond(m, mw, iKir, "Ankara Yolu", 1);

  // West end: Dumlupinar Bulvari into the town, Eskisehir Yolu west to Uemitkoey.
  way(m, {ep->m0, L(-2000, -1600)}, 1, "Dumlupınar Bulvarı");
  way(m, {ep->m0, L(-5000, -2400), L(-8000, -2400)}, 1, "Eskişehir Yolu");
  way(m, {L(-8000, -2900), L(-8000, -2400), L(-8000, -1700)}, 4, "Ümitköy Caddesi");
  way(m, {L(-8400, -2000), L(-8000, -2000), L(-7600, -2000)}, 6, "Alacaatlı Sokak");

  // D-200 (Samsun Yolu) from the town's east edge through Mamak and Elmadag.
  ep->h0 = W(33.13, 39.935);
  ep->e0 = W(33.23, 39.920);
  ep->y0 = W(33.45, 39.855);
  ep->km = W(33.50, 39.847);
  // The first waypoint is the crossing of the main lines x = 2000 and y = 800, which ties the
  // D-200 to the town. The last two bring the road level with e0 before the straight part.
  std::vector<ipoint> d200wp{L(2000, 800),       W(32.83, 39.9085), W(32.90, 39.9150), W(32.96, 39.9190),
                             W(33.02, 39.9250),  W(33.08, 39.9300), ep->h0,           W(33.18, 39.9290),
                             P(ep->e0.x - 700, ep->e0.y + 150), P(ep->e0.x - 350, ep->e0.y)};
  std::vector<ipoint> d200 = smooth(d200wp, 300);
  // A single straight segment from 350 m west to 350 m east of e0 passes exactly through e0, so
  // the Elmadağ streets cross it at whole-metre points and e0 becomes a node. Yahşihan is treated
  // the same way below, with 500 m.
  d200.push_back(P(ep->e0.x + 350, ep->e0.y));  // straight through Elmadag
  std::vector<ipoint> d200b =
      smooth({P(ep->e0.x + 350, ep->e0.y), P(ep->e0.x + 700, ep->e0.y - 150), W(33.29, 39.9120), W(LON_BORDER, 39.9050)}, 300);
  d200.insert(d200.end(), d200b.begin() + 1, d200b.end());
  ep->borderD200 = d200.back();
  way(m, d200, 1, "Samsun Yolu");
  // Kirikkale side: to the interchange bridge, then south to Yahsihan.
  way(m, smooth({ep->borderD200, W(33.40, 39.8970), ep->kirikkale.north}, 300), 1, "Ankara Yolu");
  std::vector<ipoint> ky = smooth({ep->kirikkale.south, W(33.43, 39.8700), P(ep->y0.x - 900, ep->y0.y + 300),
                                   P(ep->y0.x - 500, ep->y0.y)},
                                  300);
  ky.push_back(P(ep->y0.x + 500, ep->y0.y));  // straight through Yahsihan
  std::vector<ipoint> kb = smooth({P(ep->y0.x + 500, ep->y0.y), W(33.4755, 39.8520), ep->km}, 300);
  ky.insert(ky.end(), kb.begin() + 1, kb.end());
  way(m, ky, 1, "Ankara Yolu");
  way(m, {ep->km, W(33.515, 39.8460), W(33.530, 39.8450)}, 1, "Ankara Yolu");

  // Villages on the D-200.
  {
    size_t k = nearest_vertex(d200, W(32.96, 39.919));
    ipoint j = d200[k];
    way(m, {j, P(j.x + 150, j.y + 1200), P(j.x + 100, j.y + 2400)}, 5, "Kutludüğün Yolu");
    ipoint v = P(j.x + 100, j.y + 2400);
    way(m, {P(v.x - 400, v.y), v, P(v.x + 400, v.y)}, 6, "Çeşme Sokak");
    way(m, {v, P(v.x, v.y + 400)}, 6, "Cami Sokak");
  }
  {
    // This position is no waypoint of the D-200; the nearest vertex is taken so that Lalahan Yolu
    // starts exactly on the road.
    size_t k = nearest_vertex(d200, W(33.05, 39.928));
    ipoint j = d200[k];
    ipoint v = P(j.x - 50, j.y - 1300);
    way(m, {j, P(j.x - 80, j.y - 700), v}, 5, "Lalahan Yolu");
    way(m, {P(v.x - 350, v.y), v, P(v.x + 350, v.y)}, 6, "Harman Sokak");
  }
  // Hasanoglan: link road from its interchange, a street north and a cross street.
  way(m, smooth({ep->hasanoglan.north, P(ep->hasanoglan.north.x + 100, (ep->hasanoglan.north.y + ep->h0.y) / 2), ep->h0}, 300),
      3, "Hasanoğlan Bağlantı Yolu");
  way(m, {ep->h0, P(ep->h0.x, ep->h0.y + 500), P(ep->h0.x, ep->h0.y + 900)}, 4, "Köy Enstitüsü Caddesi");
  way(m, {P(ep->h0.x - 400, ep->h0.y + 500), P(ep->h0.x, ep->h0.y + 500), P(ep->h0.x + 400, ep->h0.y + 500)}, 5,
      "Okul Sokak");
  way(m, {ep->hasanoglan.south, P(ep->hasanoglan.south.x - 100, ep->hasanoglan.south.y - 1200),
          P(ep->hasanoglan.south.x - 50, ep->hasanoglan.south.y - 2200)},
      5, "Deliler Köyü Yolu");
  // Elmadag: a small grid that the D-200 runs through.
  {
    ipoint e = ep->e0;
    const std::pair<int, const char*> ns[] = {{-300, "Hükümet Caddesi"}, {0, "Cumhuriyet Caddesi"}, {300, "İstasyon Caddesi"}};
    // The streets run 350 m to each side while the cross streets lie at 300, so they reach 50 m
    // beyond the crossings. The middle one's south end is where the link road from the interchange
    // arrives.
    for (auto [dx, name] : ns) way(m, {P(e.x + dx, e.y - 350), P(e.x + dx, e.y + 350)}, 4, name);
    way(m, {P(e.x - 350, e.y + 300), P(e.x + 350, e.y + 300)}, 5, "Şehitler Caddesi");
    way(m, {P(e.x - 350, e.y - 300), P(e.x + 350, e.y - 300)}, 5, "Atatürk Caddesi");
    way(m, smooth({ep->elmadag.north, P((ep->elmadag.north.x + e.x) / 2, (ep->elmadag.north.y + e.y - 350) / 2),
                   P(e.x, e.y - 350)},
                  300),
        3, "Elmadağ Bağlantı Yolu");
    way(m, {ep->elmadag.south, P(ep->elmadag.south.x + 200, ep->elmadag.south.y - 1500)}, 5, "Tekke Köyü Yolu");
  }
  // Yahsihan: a grid of 250 m; the D-200 is its main street.
  {
    ipoint y = ep->y0;
    const std::pair<int, const char*> ns[] = {{-500, "İstiklal Caddesi"}, {-250, "Gül Sokak"}, {0, "Cumhuriyet Caddesi"},
                                              {250, "Fevzi Çakmak Caddesi"}, {500, "Atatürk Bulvarı"}};
    for (auto [dx, name] : ns) way(m, {P(y.x + dx, y.y - 500), P(y.x + dx, y.y + 500)}, dx == 0 || dx == 500 ? 3 : 5, name);
    // No entry for 0: the main road itself is the middle row. Rows and columns end at 500, so the
    // grid has closed corners, and the one at (500, -500) is where the road to the ferry begins.
    const std::pair<int, const char*> ew[] = {{-500, "Irmak Caddesi"}, {-250, "Şehit Pilot Sokak"}, {250, "Yıldız Sokak"},
                                              {500, "Kırıkkale Caddesi"}};
    for (auto [dy, name] : ew) way(m, {P(y.x - 500, y.y + dy), P(y.x + 500, y.y + dy)}, 5, name);
    // To the ferry and across the Kizilirmak; Ovacik Yolu on the east bank.
    ep->ferryWest = W(33.4735, 39.8380);
    // The landings stand on either side of the water strip add_landuse draws between 33.4745 and
    // 33.4765; the western one is in Yahşihan and the eastern one in Merkez, since the unit border
    // runs at 33.4745.
    ep->ferryEast = W(33.4775, 39.8380);
    way(m, {P(y.x + 500, y.y - 500), P(y.x + 1200, y.y - 1300), ep->ferryWest}, 5, "Irmak Caddesi");
    way_opts ferry;
    ferry.access = ACC_TOLL_FERRY;
    ferry.limit = 10;
    ferry.avg = 8;
    way(m, {ep->ferryWest, ep->ferryEast}, 5, "Kızılırmak Feribotu", ferry);
    ipoint ov = W(33.495, 39.8360);
    way(m, {ep->ferryEast, ov}, 5, "Ovacık Yolu");
    way(m, smooth({ov, W(33.499, 39.8420), ep->km}, 300), 5, "Ovacık Yolu");
    way(m, {P(ov.x, ov.y - 500), ov, P(ov.x + 300, ov.y + 60)}, 6, "Köy Sokak");
  }
  // Kirikkale Merkez: the ring road from the motorway's end and the restricted factory road.
  way(m, smooth({ep->me, W(33.497, 39.8620), ep->km}, 300), 1, "Kırıkkale Çevre Yolu");
  {
    way_opts mil;
    mil.restricted = true;
    ipoint f = W(33.525, 39.8600);
    way(m, {ep->km, W(33.510, 39.8530), f}, 4, "MKE Fabrika Yolu", mil);
    way(m, {P(f.x - 300, f.y + 200), f, P(f.x + 300, f.y - 150)}, 6, "Fabrika İçi Yolu", mil);
  }
}

// ---- points of interest ---------------------------------------------------------------------

void add_pois(mg_model* m, const east_places& ep, mg_rng* rng) {
  struct fixed {
    double lx, ly;
    int cat;
    const char* name;
  };
  const fixed town[] = {
      {60, 120, POI_PARK, "Güvenpark"},
      {-130, 60, POI_AVM, "Kızılay AVM"},
      {-300, 250, POI_OTEL, "ANKARA ÖĞRETMENEVİ"},
      {300, -300, POI_CAMI, "Kocatepe Camii"},
      {-250, -120, POI_BANKA, "Ziraat Bankası"},
      {120, -90, POI_BANKA, "İş Bankası"},
      {90, 310, POI_ECZANE, "Şifa Eczanesi"},
      {-1750, -600, POI_HASTANE, "Çankaya Devlet Hastanesi"},
      {-1640, -560, POI_ECZANE, "Hastane Eczanesi"},
      {-520, -460, POI_MUZE, "MİLLÎ KÜTÜPHANE"},
      {680, 300, POI_MUZE, "TÜRK MÛSİKÎSİ VAKFI"},
      {880, -420, POI_OKUL, "KÂZIM KARABEKİR ANADOLU LİSESİ"},
      {-880, 820, POI_OKUL, "Atatürk İlkokulu"},
      {-1120, 680, POI_PARK, "Gençlik Parkı"},
      {200, -1800, POI_PARK, "Kuğulu Park"},
      {520, -120, POI_OTOPARK, "Ulaştırma Otoparkı"},
      {-90, -330, POI_POLIS, "Kızılay Polis Merkezi"},
      {-330, 90, POI_PTT, "PTT Kızılay Şubesi"},
      {330, 120, POI_KAFE, "Çay Bahçesi"},
      {-470, 650, POI_KAFE, "Kahve Dünyası"},
      {720, 700, POI_RESTORAN, "Lezzet Lokantası"},
      {-700, -1300, POI_RESTORAN, "Gökçe Pide Salonu"},
      {1300, -1500, POI_POLIS, "Askeri Bölge Nizamiye"},
      {2100, 880, POI_AKARYAKIT, "Doğan Akaryakıt"},
      {-1900, 1900, POI_AVM, "İvedik Çarşısı"},
      {100, -3000, POI_OKUL, "Dikmen Ortaokulu"},
      {-300, -4900, POI_CAMI, "Oran Camii"},
      {-8050, -2100, POI_ECZANE, "Ümitköy Eczanesi"},
      {1750, 350, POI_HASTANE, "Kavaklıdere Sağlık Ocağı"},
      {-1000, -1700, POI_OTEL, "Kennedy Oteli"},
  };
  for (const fixed& f : town) mg_poi(m, L(f.lx, f.ly), f.cat, f.name);
  // Bus stops along the boulevards: one name shared by many stops, as in real data.
  for (int y = -1400; y <= 1800; y += 400) mg_poi(m, L(25, y), POI_DURAK, "Atatürk Bulvarı Durağı");
  for (int x = -1800; x <= -200; x += 400) mg_poi(m, L(x, 25), POI_DURAK, "Gazi Mustafa Kemal Durağı");
  // Random shops and cafes in the blocks (kept off the roads by the caller's check later).
  const int kinds[] = {POI_RESTORAN, POI_KAFE, POI_ECZANE, POI_BANKA, POI_RESTORAN, POI_KAFE};
  // Parallel to kinds: one random index picks the category and the matching word, so both arrays
  // need 6 entries and owners needs 10, as the numbers in the draws say.
  const char* names[] = {"Lokanta", "Kafe", "Eczanesi", "Bankası", "Kebap Salonu", "Pastanesi"};
  const char* owners[] = {"Yıldız", "Çınar", "Özgür", "Güneş", "Doğa", "Şahin", "İnci", "Ağaoğlu", "Ümit", "Işık"};
  for (int k = 0; k < 40; ++k) {
    int kind = mg_rng_below(rng, 6);
    // Only x is snapped: 730 goes to the line at 800 and ends at 782 or 818, while y stays where
    // it fell.
    double lx = mg_rng_range(rng, -1500, 1500), ly = mg_rng_range(rng, -1500, 1500);
    // Snap beside the nearest 200 m line so the POI sits at a street front.
    double sx = std::round(lx / 200) * 200 + (mg_rng_below(rng, 2) ? 18 : -18);
    mg_poi(m, L(sx, ly), kinds[kind], std::string(owners[mg_rng_below(rng, 10)]) + " " + names[kind]);
  }
  // Elmadag, Hasanoglan, Yahsihan, Kirikkale.
  auto at = [](ipoint c, double dx, double dy) { return P(c.x + dx, c.y + dy); };
  mg_poi(m, at(ep.e0, 60, 40), POI_HASTANE, "Elmadağ Devlet Hastanesi");
  mg_poi(m, at(ep.e0, -150, 40), POI_CAMI, "Elmadağ Merkez Camii");
  mg_poi(m, at(ep.e0, 150, -60), POI_ECZANE, "Şifa Eczanesi");
  mg_poi(m, at(ep.e0, -60, 330), POI_PTT, "PTT Elmadağ Şubesi");
  mg_poi(m, at(ep.h0, 60, 700), POI_MUZE, "Hasanoğlan Köy Enstitüsü");
  mg_poi(m, at(ep.h0, -60, 520), POI_OKUL, "Hasanoğlan Atatürk Lisesi");
  mg_poi(m, at(ep.y0, 60, 40), POI_ECZANE, "Şifa Eczanesi");
  mg_poi(m, at(ep.y0, -130, 60), POI_CAMI, "Yahşihan Merkez Camii");
  mg_poi(m, at(ep.y0, 300, -280), POI_OKUL, "Yahşihan Anadolu Lisesi");
  mg_poi(m, at(ep.y0, -280, 300), POI_POLIS, "Yahşihan İlçe Emniyet Müdürlüğü");
  mg_poi(m, at(ep.y0, 560, 40), POI_AKARYAKIT, "Irmak Akaryakıt");
  mg_poi(m, at(ep.ferryWest, -40, 40), POI_DURAK, "Feribot İskelesi");
  mg_poi(m, at(ep.km, 150, 80), POI_OKUL, "Kırıkkale Üniversitesi");
  mg_poi(m, at(ep.km, 600, 700), POI_MUZE, "MKE Silah Müzesi");
  mg_poi(m, at(ep.km, -120, -90), POI_RESTORAN, "Kırıkkale Kebapçısı");
}

// ---- buildings and land use --------------------------------------------------------------

void add_buildings(mg_model* m, const east_places& ep, mg_rng* rng) {
  // The grid is built once from the roads in the model, so the roads must be complete before this
  // point. The value 100 is the cell size.
  mg_clearance clear;
  mg_clearance_build(*m, &clear, 100);
  auto try_building = [&](ipoint a, int w, int h, int heightClass) {
    ibox b{a.x, a.y, a.x + w, a.y + h};
    if (!mg_clear_of_roads(clear, b, 8)) return false;
    mapwriter::building bd;
    bd.footprint = mg_rect(b.minx, b.miny, b.maxx, b.maxy);
    bd.height = 15 + 3 * heightClass;
    m->in.buildings.push_back(bd);
    return true;
  };
  // Town: four building plots in every 200 m quadrant, taller towards the centre.
  for (int qx = -2000; qx < 2000; qx += 200)
    for (int qy = -2000; qy < 2000; qy += 200) {
      // floor with a divisor of 400.0 is needed for negative coordinates: -200 belongs to block
      // -1, while the integer division -200 / 400 would give 0.
      int cx = static_cast<int>(std::floor(qx / 400.0)), cy = static_cast<int>(std::floor(qy / 400.0));
      if (is_park_block(cx, cy) || is_military_block(cx, cy)) continue;
      double d = std::hypot(qx + 100.0, qy + 100.0);
      int maxClass = d < 700 ? 10 : d < 1400 ? 6 : 3;
      for (int k = 0; k < 4; ++k) {
        // Plots are 78 m wide and start 14 m and 106 m into the quadrant, so 14 m lie between them
        // and the second ends at 184, 16 m before the next street line.
        int px = qx + 14 + (k % 2) * 92, py = qy + 14 + (k / 2) * 92;
        int w = mg_rng_range(rng, 40, 72), h = mg_rng_range(rng, 40, 72);
        // The shift is at most what the plot has left: a width of 50 allows 0..28, so the building
        // stays inside its 78 m.
        int dx = mg_rng_below(rng, 78 - w + 1), dy = mg_rng_below(rng, 78 - h + 1);
        if (is_industrial_block(cx, cy)) w = h = 74, dx = dy = 0;
        try_building(L(px + dx, py + dy), w, h, is_industrial_block(cx, cy) ? 0 : mg_rng_range(rng, 0, maxClass));
      }
    }
  // The hospital: one large block.
  try_building(L(-1950, -780), 220, 140, 8);
  // Elmadag, Yahsihan and the villages: smaller houses around their centres.
  struct cluster {
    ipoint c;
    int halfX, halfY;
    int count;
  };
  const cluster clusters[] = {{ep.e0, 350, 350, 90},        {ep.y0, 500, 500, 140},      {ep.h0, 450, 450, 40},
                              {ep.km, 700, 700, 60},        {L(-8000, -2200), 400, 400, 30},
                              {L(0, -3000), 1600, 200, 140}, {L(0, -5000), 1200, 200, 90}};
  for (const cluster& c : clusters)
    for (int k = 0, placed = 0; k < c.count * 6 && placed < c.count; ++k) {
      // Positions near roads are refused, so up to six tries are allowed per wanted house. Elmadağ
      // stops after 90 houses or 540 tries, whichever comes first, and the loop ends even where
      // there is little room.
      int w = mg_rng_range(rng, 14, 30), h = mg_rng_range(rng, 12, 26);
      // The whole house stays inside the box: with a half size of 350 and a width of 30, its west
      // side lies in -350..320.
      ipoint a = P(c.c.x + mg_rng_range(rng, -c.halfX, c.halfX - w), c.c.y + mg_rng_range(rng, -c.halfY, c.halfY - h));
      if (try_building(a, w, h, mg_rng_range(rng, 0, 2))) ++placed;
    }
}

enum landuse {
  LU_RESIDENTIAL = 0,
  LU_PARK = 1,
  LU_FARMLAND = 2,
  LU_INDUSTRIAL = 3,
  LU_FOREST = 4,
  LU_COMMERCIAL = 5,
  LU_WATER = 6,
  LU_MILITARY = 7,
  LU_HOSPITAL = 8,
};

void region(mg_model* m, std::vector<ipoint> ring, int cls, std::initializer_list<int> trees) {
  // One copy of the ring is stored for each listed tree, with the same class: {0, 1} makes two
  // records.
  for (int t : trees) m->in.regions.push_back({ring, t, cls});
}

void add_landuse(mg_model* m, const east_places& ep) {
  // Town blocks (level 0 and 1), inset from the street centre lines.
  for (int cx = -5; cx <= 4; ++cx)
    for (int cy = -5; cy <= 4; ++cy) {
      int cls = LU_RESIDENTIAL;
      // The four centre blocks are commercial, and so is every second block, in a chequered
      // pattern, among cx, cy in -2..1. A negative odd sum gives a remainder of -1, so the
      // comparison with 0 works on both sides of the centre. The tests below replace this class
      // where they match.
      if (is_centre_block(cx, cy) || (std::abs(cx + 0.5) < 2 && std::abs(cy + 0.5) < 2 && (cx + cy) % 2 == 0))
        cls = LU_COMMERCIAL;
      if (is_park_block(cx, cy)) cls = LU_PARK;
      if (is_industrial_block(cx, cy)) cls = LU_INDUSTRIAL;
      if (is_military_block(cx, cy)) cls = LU_MILITARY;
      if (is_hospital_block(cx, cy)) cls = LU_HOSPITAL;
      // An inset of 8 m on each side makes squares of 384 m and leaves strips of 16 m along the
      // main streets.
      region(m, local_rect(cx * 400 + 8, cy * 400 + 8, cx * 400 + 392, cy * 400 + 392), cls, {0, 1});
    }
  // Town outlines for the wider views.
  region(m, local_rect(-2000, -2000, 2000, 2000), LU_RESIDENTIAL, {2, 3});
  region(m, local_rect(-2000, -5300, 2000, -2600), LU_RESIDENTIAL, {0, 1, 2});
  region(m, mg_simplify(local_rect(-2000, -5300, 2000, 2000), 50), LU_RESIDENTIAL, {4});
  region(m, local_rect(-1200, -1600, -400, -1200), LU_PARK, {2});  // a park big enough for level 2
  // The hill the tunnels go through.
  region(m, {L(-1500, -3350), L(1500, -3350), L(1700, -4000), L(1500, -4650), L(-1500, -4650), L(-1700, -4000),
             L(-1500, -3350)},
         LU_FOREST, {0, 1, 2, 3});
  // Farmland along the corridor, villages and towns as residential patches.
  region(m, band_rect(32.81, LON_BORDER, 39.905, 39.945), LU_FARMLAND, {0, 1, 2, 3});
  region(m, band_rect(LON_BORDER, 33.47, 39.865, 39.915), LU_FARMLAND, {0, 1, 2, 3});
  region(m, band_rect(33.48, 33.55, 39.825, 39.842), LU_FARMLAND, {0, 1, 2});
  auto patch = [&](ipoint c, int half, std::initializer_list<int> trees) {
    region(m, mg_rect(c.x - half, c.y - half, c.x + half, c.y + half), LU_RESIDENTIAL, trees);
  };
  patch(ep.e0, 400, {0, 1, 2, 3});
  patch(ep.y0, 560, {0, 1, 2, 3});
  patch(ep.h0, 500, {0, 1, 2});
  patch(L(-8000, -2200), 500, {0, 1});
  region(m, band_rect(33.495, 33.535, 39.852, 39.866), LU_INDUSTRIAL, {0, 1, 2});  // MKE
  // The Kizilirmak.
  region(m, band_rect(33.4745, 33.4765, 39.78, 39.93), LU_WATER, {0, 1, 2, 3, 4});
  // A pond near Hasanoglan.
  region(m, mg_arc(ep.h0.x - 1500, ep.h0.y - 900, 220, 0, 360, 20), LU_WATER, {0, 1, 2});
}

// ---- notes for SAMPLE.md and the tests ----------------------------------------------------------

std::string node_text(const mg_model& m, ipoint p) {
  // The id is -1 when no node lies at p, and it would be printed as such, so the notes use this
  // for junctions and road ends and mg_fmt_point for mere shape points.
  int32_t id = mg_node(m, p);
  return "node " + std::to_string(id) + " " + mg_fmt_point(p);
}

// Runs after mg_build_graph, which assigns the node ids. The texts repeat distances and names from
// the drawing code by hand, so a road that moves needs its note changed as well.
void add_notes(mg_model* m, const east_places& ep) {
  mg_note_add(m, "restrictions",
              "Turn bans: (1) three-node " + node_text(*m, L(200, 0)) + " -> " + node_text(*m, L(400, 0)) + " -> " +
                  node_text(*m, L(400, 200)) +
                  ": no left turn from Ziya Gökalp Caddesi eastbound into İnkılap Sokak; (2) three-node " +
                  node_text(*m, L(0, 200)) + " -> " + node_text(*m, L(0, 0)) + " -> " + node_text(*m, L(200, 0)) +
                  ": no left turn from Atatürk Bulvarı southbound into Ziya Gökalp Caddesi at Kızılay; (3) four-node " +
                  node_text(*m, L(1610, -400)) + " -> " + node_text(*m, L(1610, 0)) + " -> " +
                  node_text(*m, L(1590, 0)) + " -> " + node_text(*m, L(1590, -200)) +
                  ": no U-turn from Mevlânâ Bulvarı northbound through the median opening at Ziya Gökalp Caddesi");

  mg_note_add(m, "centre", "Kızılay Meydanı, the engine's starting view: " + node_text(*m, L(0, 0)) +
                               "; eight two-way roads meet here (Atatürk Bulvarı north and south, Gazi Mustafa Kemal "
                               "Bulvarı west, Ziya Gökalp Caddesi east, Meşrutiyet / Necatibey / İzmir / Sakarya "
                               "Caddesi diagonally), so its link block holds 8 links");
  std::string ring;
  for (double a : {0.0, 90.0, 180.0, 225.0, 270.0}) ring += "\n  - " + node_text(*m, ring_node(a));
  mg_note_add(m, "roundabout",
              "Kuğulu Meydanı, a one-way ring (link type 2, counter-clockwise) of radius 40 m centred on " +
                  mg_fmt_point(L(0, -1600)) +
                  " with five exits: east (Turan Güneş Bulvarı), north (Atatürk Bulvarı), west (Turan Güneş Bulvarı), "
                  "south-west (Kennedy Caddesi), south (Atatürk Bulvarı to the motorway). Ring nodes:" +
                  ring);
  mg_note_add(m, "interchange",
              "Atatürk Bulvarı interchange: a diamond on Ankara-Kırıkkale Otoyolu; the boulevard bridges the motorway "
              "(link type 5) from " +
                  node_text(*m, ep.town.north) + " to " + node_text(*m, ep.town.south) +
                  "; four one-way ramps (type 1) join the carriageways 400 m east and west. Eastbound traffic "
                  "drives the south carriageway (y = -2415 local), westbound the north one (y = -2385). The motorway "
                  "is free west of the interchange and a toll road (access code 1) everywhere east of it");
  mg_note_add(m, "tunnels",
              "Dikmen Caddesi south of the motorway: tunnel 1 (\"Dikmen Tüneli\", type 6) " + node_text(*m, L(0, -3400)) +
                  " to " + node_text(*m, L(0, -4000)) + ", 150 m open road, tunnel 2 " + node_text(*m, L(0, -4150)) +
                  " to " + node_text(*m, L(0, -4550)) + ", then the junction with Oran Caddesi 250 m later at " +
                  node_text(*m, L(0, -4800)));
  mg_note_add(m, "underpass", "Ahmet Haşim Caddesi passes under the motorway (type 4) between " +
                                  node_text(*m, L(-1200, -2300)) + " and " + node_text(*m, L(-1200, -2500)));
  mg_note_add(m, "overpass", "Tunalı Hilmi Caddesi passes over the motorway (type 5) between " +
                                 node_text(*m, L(1200, -2250)) + " and " + node_text(*m, L(1200, -2550)) +
                                 "; the interchange bridges are type 5 too");
  mg_note_add(m, "service",
              "Service roads (type 3): the unnamed hospital loop from " + node_text(*m, L(-1600, -700)) + " via " +
                  mg_fmt_point(L(-1700, -700)) + " and " + mg_fmt_point(L(-1700, -500)) + " to " +
                  node_text(*m, L(-1600, -500)) +
                  " (two-way), and the one-way Mamak Dinlenme Tesisi loops on both motorway carriageways at " +
                  mg_fmt_point(ep.mw.centre[ep.restVertex]));
  mg_note_add(m, "ferry", "Kızılırmak Feribotu (access code 3: toll and ferry) from " + node_text(*m, ep.ferryWest) +
                              " (Yahşihan, west bank) to " + node_text(*m, ep.ferryEast) +
                              " (Ovacık Köyü, east bank); without it the way round is the D-200 bridge (Ankara Yolu)");
  mg_note_add(m, "restricted",
              "Restricted roads (record flag and access code 2): Askeri Bölge Yolu " + node_text(*m, L(1200, -1200)) +
                  " to " + node_text(*m, L(1600, -1600)) + " in Çukurambar; MKE Fabrika Yolu from " +
                  node_text(*m, ep.km) + " and Fabrika İçi Yolu in Kırıkkale Merkez");
  mg_note_add(m, "oneway",
              "One-way streets: Gül Sokak (x = 200 local, y -400..400) northbound, direction code 3 (points south to "
              "north); Menekşe Sokak (x = -200, y -400..400) southbound stored against its points, direction code 2; "
              "Karanfil Sokak (y = -200, x -400..400) eastbound, code 3; the divided Mevlânâ Bulvarı carriageways "
              "(x = 1590 southbound, 1610 northbound, y -800..800), the roundabout, the ramps and the motorway are "
              "code 3. Sakarya Caddesi's second piece " + node_text(*m, L(200, -200)) + " to " +
                  node_text(*m, L(400, -400)) + " is pedestrian: direction code 4 and no links");
  mg_note_add(m, "parallel", "Two roads join the same two nodes " + node_text(*m, L(-1000, 600)) + " and " +
                                 node_text(*m, L(-800, 600)) + ": Çağdaş Sokak (straight) and Gençlik Parkı Yolu (curved)");
  mg_note_add(m, "border",
              "Province border (Ankara 6 / Kırıkkale 71) along 33.365 E. The motorway carriageways are cut there at " +
                  node_text(*m, ep.borderMotorwayEB) + " (eastbound) and " + node_text(*m, ep.borderMotorwayWB) +
                  " (westbound); the D-200 changes from Samsun Yolu to Ankara Yolu at " + node_text(*m, ep.borderD200));
  mg_note_add(m, "places",
              "Other centres: Hasanoğlan " + node_text(*m, ep.h0) + ", Elmadağ (D-200 x Cumhuriyet Caddesi) " +
                  node_text(*m, ep.e0) + ", Yahşihan (Ankara Yolu x Cumhuriyet Caddesi) " + node_text(*m, ep.y0) +
                  ", Kırıkkale Merkez junction " + node_text(*m, ep.km) + ", motorway ends " + node_text(*m, ep.m0) +
                  " and " + node_text(*m, ep.me));
}

// Needs the nodes of mg_build_graph and stops at the first ban that mg_ban refuses. The nodes of a
// ban have to follow one another along the roads: northbound at x = 1610 the node after y = -400
// is y = 0, since the street at y = -200 ends on the other carriageway, whereas the southbound
// side does have a node at -200.
bool add_bans(mg_model* m, std::string* error) {
  // No left turn from Ziya Gokalp Caddesi (eastbound) into Inkilap Sokak (northbound).
  if (!mg_ban(m, {L(200, 0), L(400, 0), L(400, 200)}, error)) return false;
  // No left turn from Ataturk Bulvari (southbound) into Ziya Gokalp Caddesi at Kizilay.
  if (!mg_ban(m, {L(0, 200), L(0, 0), L(200, 0)}, error)) return false;
  // No U-turn through the median opening of Mevlana Bulvari at Ziya Gokalp Caddesi.
  if (!mg_ban(m, {L(1610, -400), L(1610, 0), L(1590, 0), L(1590, -200)}, error)) return false;
  return true;
}

}  // namespace

// Order matters: units come before POIs, all ways before mg_build_graph, and the graph before bans
// and notes, which look up nodes. A failed graph or ban returns false with the model partly
// filled.
bool mg_build_sample(mg_model* m, uint64_t seed, std::string* error) {
  mg_rng rng = mg_rng_make(seed);
  add_units(m);
  town_grid(m);
  east_places ep;
  motorway_and_roads(m, &ep);
  if (!mg_build_graph(m, error)) return false;
  if (!add_bans(m, error)) return false;
  // POIs and buildings draw from one generator in turn, so an extra draw in add_pois shifts the
  // random values add_buildings gets.
  add_pois(m, ep, &rng);
  add_buildings(m, ep, &rng);
  add_landuse(m, ep);
  mg_admin_areas(m);
  add_notes(m, ep);

  // Raster tiles: the provinces at small zooms, the whole corridor to 14, the towns closer.
  ibox all = mg_bounds(mg_find_unit(m, ANKARA)->ring);
  ibox kk = mg_bounds(mg_find_unit(m, KIRIKKALE)->ring);
  all = ibox{std::min(all.minx, kk.minx), std::min(all.miny, kk.miny), std::max(all.maxx, kk.maxx), std::max(all.maxy, kk.maxy)};
  // Each zoom has about four times as many tiles per area as the one before, so the closer the
  // zoom, the smaller the box: both provinces to 10, the corridor to 14, single towns to 16, the
  // Ankara town to 17 and its centre to 18. Overlapping boxes are harmless, as mg_tiles_for drops
  // repeats.
  m->tileAreas.push_back({10, all});
  ibox corridor = mg_bounds({L(-8500, -5600), L(-8500, 2600), W(33.56, 39.83), W(33.56, 39.94)});
  m->tileAreas.push_back({14, corridor});
  m->tileAreas.push_back({16, mg_bounds({L(-2200, -5400), L(2200, 2200)})});
  m->tileAreas.push_back({16, mg_bounds({P(ep.y0.x - 1200, ep.y0.y - 1800), P(ep.km.x + 800, ep.y0.y + 1200)})});
  m->tileAreas.push_back({16, mg_bounds({P(ep.e0.x - 800, ep.e0.y - 800), P(ep.e0.x + 800, ep.e0.y + 800)})});
  m->tileAreas.push_back({17, mg_bounds({L(-2000, -2000), L(2000, 2000)})});
  m->tileViews.push_back({MG_CENTRE_X, MG_CENTRE_Y});
  m->tileAreas.push_back({18, mg_bounds({L(-1000, -1000), L(1000, 1000)})});
  return true;
}
