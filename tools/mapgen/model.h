// The generator's picture of a province before it is encoded: road "ways" that are
// split into graph roads where they meet, and every other record kind as the map
// writer takes it. Names are kept in UTF-8 here and converted to Windows-1254 when
// the records are handed to the writer.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/mapwriter/mapwriter.h"

using mapwriter::ibox;
using mapwriter::ipoint;

// Direction codes of road records as the route search reads them.
inline constexpr int DIR_TWO_WAY = 1;      // links both ways; target reachable at either node
inline constexpr int DIR_AGAINST = 2;      // one-way against the stored point order (to -> from)
inline constexpr int DIR_ALONG = 3;        // one-way along the stored point order (from -> to)
inline constexpr int DIR_NO_CARS = 4;      // pedestrian: no links; never a route end

// Link types.
inline constexpr int LT_ORDINARY = 0, LT_RAMP = 1, LT_ROUNDABOUT = 2, LT_SERVICE = 3,
                     LT_UNDERPASS = 4, LT_OVERPASS = 5, LT_TUNNEL = 6;

// Access codes.
inline constexpr int ACC_NONE = 0, ACC_TOLL = 1, ACC_RESTRICTED = 2, ACC_TOLL_FERRY = 3;

// A road as drawn by the generator. It becomes one or more graph roads: ways are cut
// where another way of the same level crosses them and where another way ends on them.
struct mg_way {
  std::vector<ipoint> points;
  int cls = 5;               // road class 0..7
  std::string name;          // UTF-8; empty: unnamed
  int direction = DIR_TWO_WAY;
  bool restricted = false;   // restricted flag of the record (and access code 2 on its links)
  int linkType = LT_ORDINARY;
  int access = ACC_NONE;
  int speedLimit = 0;        // km/h; 0: the class default
  int averageSpeed = 0;
  int level = 0;             // 0 ground, 1 bridge, -1 tunnel or underpass: crossings of
                             // different levels do not meet
  int unit = 0;              // 0: the unit found at the road's middle
  bool searchable = true;
};

// An administrative unit with the area it covers (used to find the unit of a feature).
struct mg_unit {
  int id = 0;
  int parent = 0;
  std::string name;            // UTF-8
  std::vector<ipoint> ring;    // closed; empty for units without an area (other provinces)
  int level = 0;               // 0 province, 1 district, 2 neighbourhood or village
};

// A named place worth knowing for tests and for SAMPLE.md.
struct mg_note {
  std::string key;   // short identifier, e.g. "roundabout"
  std::string text;  // description with coordinates and ids
};

struct mg_model {
  std::vector<mg_way> ways;
  mapwriter::mapinput in;          // everything but the roads, filled by the layouts
  std::vector<mg_unit> units;      // in id order is not required
  std::vector<std::string> poiNames;  // UTF-8, parallel to in.pois
  std::vector<mg_note> notes;

  // Areas to cover with raster tiles, by zoom: boxes in metres.
  std::vector<std::pair<int, ibox>> tileAreas;  // {max zoom, box}: box covered up to that zoom
  std::vector<ipoint> tileViews;  // views whose whole 10 x 10 tile block exists at every zoom

  // Road lines for the simplified layers of the wide zoom buckets: {road class, points}.
  // mg_build_graph fills it from the ways when a layout has not.
  std::vector<std::pair<int, std::vector<ipoint>>> chains;

  // Filled by mg_build_graph:
  std::vector<std::string> roadNames;    // UTF-8, parallel to in.roads
  std::map<std::pair<int32_t, int32_t>, int32_t> nodeAt;  // node id by coordinate
  int64_t linkCount = 0;
};

// Whole-metre point.
inline ipoint P(double x, double y) {
  return ipoint{static_cast<int32_t>(x < 0 ? x - 0.5 : x + 0.5), static_cast<int32_t>(y < 0 ? y - 0.5 : y + 0.5)};
}

// Web Mercator metres of a longitude / latitude in degrees.
ipoint mg_mercator(double lon, double lat);
void mg_wgs(ipoint p, double* lon, double* lat);

double mg_length(const std::vector<ipoint>& pts);
ibox mg_bounds(const std::vector<ipoint>& pts);
std::vector<ipoint> mg_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);  // closed ring
// Douglas-Peucker simplification keeping the ends.
std::vector<ipoint> mg_simplify(const std::vector<ipoint>& pts, double tolerance);
bool mg_point_in_ring(const std::vector<ipoint>& ring, double x, double y);
// An arc about (cx, cy), angles in degrees, counter-clockwise when a1 > a0.
std::vector<ipoint> mg_arc(double cx, double cy, double r, double a0, double a1, double stepDegrees);

// The smallest-level unit whose ring holds the point, or 0.
int mg_unit_at(const mg_model& m, double x, double y);

// Adds the 81 provinces of Turkey (ids 1..81) without areas.
void mg_add_provinces(mg_model* m);
mg_unit* mg_find_unit(mg_model* m, int id);

// Splits the ways into graph roads with shared nodes, fills in.roads, in.nodes and the
// per-road bookkeeping. False with a message when a way cannot be split sensibly.
bool mg_build_graph(mg_model* m, std::string* error);

// The node id at a coordinate (after mg_build_graph), or -1.
int32_t mg_node(const mg_model& m, ipoint p);

// Adds a turn ban given by node coordinates; false when a node is missing or two
// consecutive nodes are not joined by a road that may be driven between them.
bool mg_ban(mg_model* m, const std::vector<ipoint>& nodes, std::string* error);

// Checks what the engine relies on: at most 8 links a node, link lengths that fit,
// every unit of a road or POI a neighbourhood or village. False with a message.
bool mg_check(const mg_model& m, std::string* error);

// Derived layers: simplified roads for the wide zoom buckets, the density grid and
// the administrative labels. Units are handed to the writer here too.
void mg_derive(mg_model* m);

void mg_note_add(mg_model* m, const std::string& key, const std::string& text);
std::string mg_fmt_point(ipoint p);

// ---- shared by the layouts ------------------------------------------------------------

// Road segments bucketed on a grid, to keep buildings and POIs off the roads.
struct mg_clearance {
  int32_t cell = 100;
  std::map<std::pair<int32_t, int32_t>, std::vector<std::pair<ipoint, ipoint>>> cells;
};
void mg_clearance_build(const mg_model& m, mg_clearance* c, int32_t cell);
// True when no road segment comes within `margin` metres of the box.
bool mg_clear_of_roads(const mg_clearance& c, ibox box, int32_t margin);

// Administrative areas (trees 0..4) and labels (trees 0..2) from the units' rings.
void mg_admin_areas(mg_model* m);

// Adds a POI (name in UTF-8) in the unit found at its point.
void mg_poi(mg_model* m, ipoint p, int category, const std::string& name);
