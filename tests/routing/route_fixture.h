// Small road graphs written with the map writer and loaded as the engine's map, and a
// helper that runs one route search and reads back its best path.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/common/testkit.h"
#include "core/str.h"
#include "mapdata/mapfiles.h"
#include "routing/containers.h"
#include "routing/navigation.h"
#include "routing/navigation_startup.h"
#include "tools/mapwriter/mapwriter.h"

namespace routefix {

// Every graph lies around this point (metres).
inline constexpr int32_t OX = 3240000;
inline constexpr int32_t OY = 4600000;

// Administrative units: two provinces with a district and two villages each.
inline constexpr int32_t PROVINCE_A = 6, DISTRICT_A = 600, VILLAGE_A = 6001, VILLAGE_A2 = 6002;
inline constexpr int32_t PROVINCE_B = 71, DISTRICT_B = 710, VILLAGE_B = 7101;

inline point at(double dx, double dy) { return point{static_cast<float>(OX + dx), static_cast<float>(OY + dy)}; }

struct graph {
  mapwriter::mapinput in;
  mapwriter::result res;

  graph() {
    in.units = {{PROVINCE_A, 0, "ANKARA", true},     {DISTRICT_A, PROVINCE_A, "CANKAYA", true},
                {VILLAGE_A, DISTRICT_A, "KIZILAY", true}, {VILLAGE_A2, DISTRICT_A, "BAHCELI", true},
                {PROVINCE_B, 0, "KIRIKKALE", true},  {DISTRICT_B, PROVINCE_B, "MERKEZ", true},
                {VILLAGE_B, DISTRICT_B, "YAHSIHAN", true}};
  }

  // A node at (OX + dx, OY + dy); returns its id.
  int32_t node(int32_t dx, int32_t dy) {
    in.nodes.push_back({OX + dx, OY + dy});
    return static_cast<int32_t>(in.nodes.size()) - 1;
  }

  // A two-way road of class `cls` from node a to node b through the given offsets;
  // returns its index (tweak it with r()).
  int32_t road(int32_t a, int32_t b, int32_t cls, std::vector<mapwriter::ipoint> via = {}) {
    mapwriter::road r;
    r.points.push_back({in.nodes[a].x, in.nodes[a].y});
    for (auto p : via) r.points.push_back({OX + p.x, OY + p.y});
    r.points.push_back({in.nodes[b].x, in.nodes[b].y});
    r.roadClass = cls;
    r.fromNode = a;
    r.toNode = b;
    r.direction = 1;
    r.unit = VILLAGE_A;
    in.roads.push_back(r);
    return static_cast<int32_t>(in.roads.size()) - 1;
  }

  mapwriter::road& r(int32_t index) { return in.roads[index]; }

  void ban(std::vector<int32_t> nodes) { in.restrictions.push_back({nodes}); }

  // Record position of input road i (its first record).
  int32_t position(int32_t i) const { return res.roadPositions[i][0]; }

  // Writes the folder and loads it as the engine's map.
  void load(const std::string& name) {
    const std::string folder = testkit::temp_dir(name) + "/";
    mapwriter::options opt;
    opt.fanout = 4;
    std::string error;
    ASSERT_TRUE(mapwriter::writeDataFolder(in, folder, opt, &res, &error)) << error;
    mapfiles::load_for_tests(folder.c_str());
    initializeNavigation();
  }
};

struct route {
  int32_t callbacks = 0;
  bool found = false;
  int32_t cost = -1;
  std::vector<int32_t> nodes;  // nodes of the best path's steps
  std::vector<int32_t> roads;  // featurePointer of each step
};

inline int32_t& callback_count() {
  static int32_t n = 0;
  return n;
}

inline void count_callback() { ++callback_count(); }

// The best found path as node and road lists.
inline void read_best(route* out) {
  const int32_t best = indexOfBestFoundPath();
  if (best < 0) return;
  const search_path& p = FoundPaths.paths[best];
  out->cost = p.cost;
  for (int32_t k = 0; k < p.stepCount; ++k) {
    out->nodes.push_back(p.steps[k].node);
    out->roads.push_back(p.steps[k].featurePointer);
  }
}

inline route run(point s, point t, uint8_t fastest = 0, uint8_t noToll = 0, uint8_t noFerry = 0) {
  route out;
  callback_count() = 0;
  navigate_v4(s.x, s.y, t.x, t.y, fastest, noToll, noFerry, count_callback);
  out.callbacks = callback_count();
  out.found = global_navigation_report.found != 0;
  if (out.found) read_best(&out);
  return out;
}

}  // namespace routefix
