// Small writer-made road graphs for the guidance tests: nodes placed by hand, roads
// between them, and routes through them given as path steps, built into the manifest
// the way the route search's best path is.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/list.h"
#include "guidance/manifest.h"
#include "guidance/navquery.h"
#include "guidance/navstop.h"
#include "guidance/turncommands.h"
#include "mapdata/mapfiles.h"
#include "tests/common/testkit.h"
#include "tools/mapwriter/mapwriter.h"

namespace guidetest {

// Somewhere in Ankara, metres: the middle junction of most fixtures.
constexpr int32_t kX0 = 3650000;
constexpr int32_t kY0 = 4850000;

constexpr double kPi = 3.14159265358979323846;

struct roadopts {
  int32_t roadClass = 3;
  int32_t frc = -1;
  int32_t linkType = 0;
  int32_t speedClass = 27;  // 50 km/h
  bool forward = true;      // link from -> to
  bool backward = true;     // link to -> from
  std::vector<mapwriter::ipoint> via;  // inner points
};

struct graph {
  mapwriter::mapinput in;
  mapwriter::result res;

  int32_t node(int32_t x, int32_t y) {
    in.nodes.push_back({x, y});
    return static_cast<int32_t>(in.nodes.size()) - 1;
  }
  // A node at `metres` from node `from` in direction `heading` degrees (0 east, 90 north).
  int32_t nodeAt(int32_t from, double heading, double metres) {
    const auto& f = in.nodes.at(from);
    return node(f.x + static_cast<int32_t>(std::lround(metres * std::cos(heading * kPi / 180))),
                f.y + static_cast<int32_t>(std::lround(metres * std::sin(heading * kPi / 180))));
  }
  int32_t road(int32_t from, int32_t to, roadopts opts = {}) {
    mapwriter::road r;
    r.points.push_back({in.nodes.at(from).x, in.nodes.at(from).y});
    for (auto p : opts.via) r.points.push_back(p);
    r.points.push_back({in.nodes.at(to).x, in.nodes.at(to).y});
    r.roadClass = opts.roadClass;
    r.frc = opts.frc;
    r.linkType = opts.linkType;
    r.speedClass = opts.speedClass;
    r.linkForward = opts.forward;
    r.linkBackward = opts.backward;
    r.fromNode = from;
    r.toNode = to;
    in.roads.push_back(r);
    return static_cast<int32_t>(in.roads.size()) - 1;
  }

  // Writes the folder and loads it into the process.
  void load(const std::string& tag, int32_t fanout = 16) {
    std::string error;
    const std::string folder = testkit::temp_dir(tag) + "/";
    mapwriter::options opt;
    opt.fanout = fanout;
    ASSERT_TRUE(mapwriter::writeDataFolder(in, folder, opt, &res, &error)) << error;
    mapfiles::load_for_tests(folder.c_str());
  }

  int32_t pos(int32_t roadIndex) const { return res.roadPositions.at(roadIndex).at(0); }
  mapwriter::node at(int32_t n) const { return in.nodes.at(n); }

  // A route as the search hands it over: the start road driven to `firstNode`, then
  // each (road, node) leg; the target road continues from the last node.
  std::vector<guidance::pathstep> path(int32_t startRoad, int32_t firstNode,
                                       std::vector<std::pair<int32_t, int32_t>> legs = {}) const {
    std::vector<guidance::pathstep> steps;
    steps.push_back({pos(startRoad), firstNode, static_cast<float>(at(firstNode).x),
                     static_cast<float>(at(firstNode).y), 0});
    for (auto [r, n] : legs)
      steps.push_back({pos(r), n, static_cast<float>(at(n).x), static_cast<float>(at(n).y), 0});
    return steps;
  }

  // Builds the manifest of the route: start point `s`, target road and point `t`.
  bool build(const std::vector<guidance::pathstep>& steps, int32_t startRoad, point s,
             int32_t targetRoad, point t) const {
    return guidance::buildManifest(steps.data(), static_cast<int32_t>(steps.size()),
                                   in.roads.at(startRoad).fromNode, pos(targetRoad), s.x, s.y, t.x, t.y);
  }
};

// Points of a node, and a point part of the way between two nodes.
inline point P(const graph& g, int32_t n) {
  return {static_cast<float>(g.at(n).x), static_cast<float>(g.at(n).y)};
}
inline point between(const graph& g, int32_t a, int32_t b, double t) {
  return {static_cast<float>(g.at(a).x + (g.at(b).x - g.at(a).x) * t),
          static_cast<float>(g.at(a).y + (g.at(b).y - g.at(a).y) * t)};
}

inline std::vector<int32_t> codes(const intlist& l) {
  return std::vector<int32_t>(l.array, l.array + (l.array ? l.used : 0));
}

inline const manifestsegment& seg(int32_t i) { return global_Manifest_NEW.segments[i]; }

}  // namespace guidetest
