// A reference for the route search: Dijkstra over the same decoded graph, with the
// same per-link cost, the same option filters, the same start and arrival rules and
// the same turn bans as navigate_v4, searched over previous-node states (a state is
// a node with the node before it, and with the node before that when a four-node ban
// begins there). It gives the cheapest route the search's model allows, against which
// the beam search is measured. Used by the route tests and the quality program.
//
// Run it right after navigate_v4 for the same pair: it reads the options and the turn
// bans that the search loaded. Where a route may leave the start road and enter the
// target road it decides from the roads' direction codes itself, so that it checks
// the search's rules rather than repeating them.
#pragma once

#include <cstdint>
#include <queue>
#include <set>
#include <tuple>
#include <climits>
#include <vector>

#include "core/gis.h"
#include "core/pointlist.h"
#include "mapdata/graph.h"
#include "mapdata/roads.h"
#include "routing/navigation.h"
#include "routing/restrictions.h"

namespace routeref {

struct result {
  bool found = false;
  int64_t cost = -1;
  std::vector<int32_t> nodes;  // from the node the start road is left by to the arrival node
  int64_t settled = 0;         // states taken from the queue
};

namespace detail {

struct state {
  int32_t node;
  int32_t prev;
  int32_t prev2;  // -1 unless a four-node ban starts at it; -2 marks an arrival
  bool operator==(const state& o) const { return node == o.node && prev == o.prev && prev2 == o.prev2; }
};

// States by value: a flat table of indices into `items` (open addressing).
struct state_table {
  struct item {
    state s;
    int64_t cost;
    int32_t parent;  // index of the state this one was reached from, -1 for the first
  };
  std::vector<item> items;
  std::vector<int32_t> slots;
  uint64_t mask = 0;

  state_table() : slots(1 << 16, -1), mask((1 << 16) - 1) {}

  static uint64_t hash(const state& s) {
    uint64_t h = static_cast<uint32_t>(s.node);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(s.prev);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(s.prev2);
    return h ^ (h >> 29);
  }
  // Index of the state, added with cost INT64_MAX when new.
  int32_t find_or_add(const state& s) {
    if (items.size() * 2 >= slots.size()) grow();
    for (uint64_t h = hash(s) & mask;; h = (h + 1) & mask) {
      const int32_t at = slots[h];
      if (at < 0) {
        slots[h] = static_cast<int32_t>(items.size());
        items.push_back(item{s, INT64_MAX, -1});
        return slots[h];
      }
      if (items[static_cast<size_t>(at)].s == s) return at;
    }
  }
  void grow() {
    slots.assign(slots.size() * 2, -1);
    mask = slots.size() - 1;
    for (size_t i = 0; i < items.size(); ++i) {
      uint64_t h = hash(items[i].s) & mask;
      while (slots[h] >= 0) h = (h + 1) & mask;
      slots[h] = static_cast<int32_t>(i);
    }
  }
};

struct entry {
  int64_t cost;
  uint64_t order;  // earlier pushes first among equal costs
  int32_t index;   // into the state table
  bool operator>(const entry& o) const { return cost != o.cost ? cost > o.cost : order > o.order; }
};

// The (A, B, C) beginnings of the four-node bans in the table.
inline std::set<std::tuple<int32_t, int32_t, int32_t>> four_node_prefixes() {
  std::set<std::tuple<int32_t, int32_t, int32_t>> out;
  for (int32_t i = 0; i < usedIndicesInTable.used; ++i) {
    const int32_t row = usedIndicesInTable.array[i];
    if (row < 0 || row >= linkTableRows) continue;
    const linktablerow& r = linkTable[row];
    if (r.count == LINK_TABLE_ROW_EMPTY) continue;
    for (int32_t k = 0; k < r.count; ++k)
      if (r.records[k].type == RESTRICTION_FOUR_NODE)
        out.insert({r.records[k].ids[3], r.records[k].ids[2], r.records[k].ids[1]});
  }
  return out;
}

// Direction codes: 2 one-way against the stored points, 3 one-way along them, any
// other two-way.
inline bool against_points(const navfeature& road) { return road.direction == 2; }
inline bool along_points(const navfeature& road) { return road.direction == 3; }

// The nodes at which a route may enter the target road: the end it is driven from.
inline bool enters_target(int32_t node, const navfeature& target) {
  if (along_points(target)) return node == target.fromNode;
  if (against_points(target)) return node == target.toNode;
  return node == target.fromNode || node == target.toNode;
}

inline bool banned(int32_t a, int32_t b, int32_t c, int32_t d) {
  if (a >= 0) {
    const int32_t seq[4] = {a, b, c, d};
    return restriction_sequence_is_banned(seq, 4) != 0;
  }
  const int32_t seq[3] = {b, c, d};
  return restriction_sequence_is_banned(seq, 3) != 0;
}

}  // namespace detail

// The cheapest route from the start road (left in its driving direction: through its
// to-node, or through its from-node when it is one-way against its points) to the
// target road, under the options of the last search.
inline result dijkstra(const navfeature& start, const navfeature& target, point startPoint, point targetPoint) {
  using namespace detail;
  result out;
  const bool backward = against_points(start);
  const int32_t from = backward ? start.toNode : start.fromNode;
  const int32_t n0 = backward ? start.fromNode : start.toNode;

  // Nothing to drive: the target ahead on the start road in its driving direction, or
  // the target road beginning where the start road is left (unless the turn onto it is
  // banned).
  bool atTarget = false;
  if (start.position == target.position) {
    geometry g = readGeometry_v2(start.position);
    if (g.used >= 2) {
      const int32_t ds = _gis_snapped_distance_from_beginningv2(g, startPoint.x, startPoint.y);
      const int32_t dt = _gis_snapped_distance_from_beginningv2(g, targetPoint.x, targetPoint.y);
      atTarget = backward ? dt <= ds : dt >= ds;
    }
    _geometry_free(&g);
  } else if (enters_target(n0, target)) {
    const int32_t other = n0 == target.fromNode ? target.toNode : target.fromNode;
    const int32_t seq[3] = {from, n0, other};
    atTarget = restriction_sequence_is_banned(seq, 3) == 0;
  }
  if (atTarget) {
    out.found = true;
    out.cost = 0;
    out.nodes = {n0};
    return out;
  }

  const auto prefixes = four_node_prefixes();
  state_table table;
  std::priority_queue<entry, std::vector<entry>, std::greater<entry>> queue;
  uint64_t order = 0;
  const int32_t first = table.find_or_add(state{n0, from, -1});
  table.items[static_cast<size_t>(first)].cost = 0;
  queue.push(entry{0, order++, first});
  const int32_t nodeCount = numberOfNodes();

  // Offers a cheaper way to a state.
  auto relax = [&](const state& s, int64_t cost, int32_t parent) {
    const int32_t at = table.find_or_add(s);
    auto& item = table.items[static_cast<size_t>(at)];
    if (item.cost <= cost) return;
    item.cost = cost;
    item.parent = parent;
    queue.push(entry{cost, order++, at});
  };

  while (!queue.empty()) {
    const entry e = queue.top();
    queue.pop();
    const state s = table.items[static_cast<size_t>(e.index)].s;
    if (table.items[static_cast<size_t>(e.index)].cost < e.cost) continue;  // a stale entry
    if (s.prev2 == -2) {  // an arrival ends the route
      out.found = true;
      out.cost = e.cost;
      for (int32_t at = e.index; at >= 0; at = table.items[static_cast<size_t>(at)].parent)
        out.nodes.insert(out.nodes.begin(), table.items[static_cast<size_t>(at)].s.node);
      return out;
    }
    ++out.settled;
    if (s.node < 0 || s.node >= nodeCount) continue;
    const linkset links = getLink(s.node);
    for (int32_t j = 0; j < links.count && j < 8; ++j) {
      if (global_is_tollroad_disabled && links.isTollRoad[j]) continue;
      if (global_is_ferry_disabled && links.isFerryRoad[j]) continue;
      if (global_is_restricted_road_disabled && links.isRestrictedRoad[j]) continue;
      const int32_t m = links.node[j];
      if (banned(s.prev2, s.prev, s.node, m)) continue;
      const int64_t cost = e.cost + navigation_link_cost(links.length[j], links.frc[j], global_is_fastest_route);
      if (enters_target(m, target)) {
        if (links.featurePointer[j] != target.position) {
          const int32_t other = m == target.fromNode ? target.toNode : target.fromNode;
          if (banned(s.prev, s.node, m, other)) continue;
        }
        relax(state{m, s.node, -2}, cost, e.index);
        continue;
      }
      const bool keep = !prefixes.empty() && prefixes.count({s.prev, s.node, m}) != 0;
      relax(state{m, s.node, keep ? s.prev : -1}, cost, e.index);
    }
  }
  return out;
}

}  // namespace routeref
