#include "mapdata/roadnodes.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "mapdata/graph.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roads.h"
#include "platform/android_log.h"

namespace {

constexpr uint32_t kEmpty = 0xFFFFFFFFu;
constexpr int kCodes = 8;
constexpr uint32_t kEnd = 15;
constexpr uint32_t kFirstExtra = 8;

struct extra {
  int32_t node;
  int32_t road;
};

struct index_state {
  const uint8_t* network = nullptr;  // the files the index was built from
  const uint8_t* nodes = nullptr;
  const uint8_t* links = nullptr;
  bool built = false;
  bool usable = false;
  std::vector<uint32_t> codes;
  std::vector<uint64_t> leftOut;
  std::vector<extra> extras;  // by node, each node's in query order
  double buildMs = 0;
};

index_state state;

bool is_left_out(int32_t node) { return (state.leftOut[static_cast<size_t>(node) >> 6] >> (node & 63)) & 1u; }
void leave_out(int32_t node) { state.leftOut[static_cast<size_t>(node) >> 6] |= uint64_t{1} << (node & 63); }

struct builder {
  int32_t nodeCount;
  std::vector<extra> extras;  // in query order; a node's k-th is its code 8 + k
  std::vector<vector4> path;  // boxes below the root
  bool failed = false;

  bool inside_path(float x, float y) const {
    for (const vector4& b : path)
      if (!(b.minx <= x && x <= b.maxx && b.miny <= y && y <= b.maxy)) return false;
    return true;
  }

  void add(int32_t node, int32_t road) {
    if (is_left_out(node)) return;
    int32_t own[8];
    const int32_t links = getLinkRoads(node, own);
    uint32_t& word = state.codes[static_cast<size_t>(node)];
    uint32_t code = kEnd;
    for (int32_t j = 0; j < links; ++j)
      if (own[j] == road) {
        code = static_cast<uint32_t>(j);
        break;
      }
    int n = 0;
    uint32_t extrasSoFar = 0;
    for (; n < kCodes; ++n) {
      const uint32_t c = (word >> (4 * n)) & 15u;
      if (c == kEnd) break;
      if (c == code) return;  // met before: a query lists it where it was met first
      if (c >= kFirstExtra) ++extrasSoFar;
    }
    if (n == kCodes) return leave_out(node);
    if (code == kEnd) {
      // A road met twice among these is found after the build (the node is left out).
      if (extrasSoFar >= kEnd - kFirstExtra) return leave_out(node);
      code = kFirstExtra + extrasSoFar;
      extras.push_back(extra{node, road});
    }
    word = (word & ~(15u << (4 * n))) | code << (4 * n);
  }

  void road(int32_t position) {
    roadheader h{};
    if (!checkNetworkRecord(position) || !readNetworkHeader(position, &h)) {
      // The plain readers give node 0 for both ends of an unreadable road.
      if (nodeCount > 0) leave_out(0);
      return;
    }
    const int32_t ends[2] = {h.fromNode, h.toNode};
    for (int e = 0; e < 2; ++e) {
      const int32_t node = ends[e];
      if (e == 1 && node == ends[0]) break;
      if (node < 0 || node >= nodeCount) continue;  // no valid node asks for it
      const noderecord p = getNode(node);
      if (!inside_path(p.x, p.y)) {
        leave_out(node);
        continue;
      }
      add(node, position);
    }
  }

  // The roads of a leaf, a batch at a time: what road() will read (the road heads,
  // then the end nodes' records, then their link blocks and index words) is fetched
  // ahead in stages, so that the build does not wait on memory road by road.
  static constexpr uint32_t kBatch = 32;
  static void fetch(const uint8_t* base, uint64_t size, uint64_t at) {
    if (base != nullptr && at < size) __builtin_prefetch(base + at);
  }
  static uint32_t node_links(int32_t node) {
    const uint8_t* r = nodeMap + uint64_t{static_cast<uint32_t>(node)} * layout::NODE_RECORD_SIZE;
    return layout::get_bits(r, layout::NODE_LINKS);
  }
  void leaf(const uint8_t* entries, uint32_t n) {
    int32_t ends[2 * kBatch];
    for (uint32_t i = 0; i < n; ++i)
      fetch(networkMap, networkMapSize, layout::NETWORK_RECORDS + uint64_t{layout::get_u32(entries + 4 * i)});
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* h = mapfiles::record(networkMap, networkMapSize, layout::NETWORK_RECORDS,
                                          layout::get_u32(entries + 4 * i), layout::ROAD_DELTAS_UNNAMED);
      ends[2 * i] = h ? static_cast<int32_t>(layout::get_bits(h, layout::ROAD_FROM_NODE)) : -1;
      ends[2 * i + 1] = h ? static_cast<int32_t>(layout::get_bits(h, layout::ROAD_TO_NODE)) : -1;
      for (int e = 0; e < 2; ++e)
        if (ends[2 * i + e] >= 0 && ends[2 * i + e] < nodeCount)
          fetch(nodeMap, nodeMapSize, uint64_t{static_cast<uint32_t>(ends[2 * i + e])} * layout::NODE_RECORD_SIZE);
    }
    for (uint32_t k = 0; k < 2 * n; ++k) {
      if (ends[k] < 0 || ends[k] >= nodeCount) continue;
      fetch(navMap, navMapSize, node_links(ends[k]));
      __builtin_prefetch(&state.codes[static_cast<size_t>(ends[k])]);
    }
    for (uint32_t i = 0; i < n; ++i) road(static_cast<int32_t>(layout::get_u32(entries + 4 * i)));
  }

  // The walk of a box query that meets every box, with the same bounds on a corrupt
  // tree; any node the query would skip or stop at makes the index unusable.
  void visit(const treedescriptor& t, uint32_t offset, int levels, uint64_t* nodesLeft) {
    if (failed) return;
    if (*nodesLeft == 0) {
      failed = true;
      return;
    }
    --*nodesLeft;
    if (uint64_t{offset} + layout::RTREE_NODE_HEADER > t.sectionSize) {
      failed = true;
      return;
    }
    const uint8_t* p = t.base + t.sectionOffset + offset;
    const uint32_t n = layout::get_u16(p + layout::RTREE_COUNT);
    if (uint64_t{offset} + layout::rtree_node_size(n) > t.sectionSize) {
      failed = true;
      return;
    }
    path.push_back(vector4{static_cast<float>(layout::get_u24(p + layout::RTREE_MIN_X)),
                           static_cast<float>(layout::get_u24(p + layout::RTREE_MIN_Y)),
                           static_cast<float>(layout::get_u24(p + layout::RTREE_MAX_X)),
                           static_cast<float>(layout::get_u24(p + layout::RTREE_MAX_Y))});
    const uint8_t* entries = p + layout::RTREE_NODE_HEADER;
    if (levels <= 1) {
      for (uint32_t i = 0; i < n; i += kBatch) leaf(entries + 4 * i, n - i < kBatch ? n - i : kBatch);
    } else {
      for (uint32_t i = 0; i < n && !failed; ++i) visit(t, layout::get_u32(entries + 4 * i), levels - 1, nodesLeft);
    }
    path.pop_back();
  }

  void tree(const treedescriptor& t) {
    if (t.base == nullptr || t.depth < layout::RTREE_MIN_DEPTH || t.depth > layout::RTREE_MAX_DEPTH) return;
    uint64_t nodesLeft = t.sectionSize / layout::RTREE_NODE_HEADER + 1;
    const intlist& root = t.root.children;
    for (int32_t i = 0; i < root.used && root.array != nullptr && !failed; ++i)
      visit(t, static_cast<uint32_t>(root.array[i]), t.depth - 1, &nodesLeft);
  }
};

}  // namespace

extern "C" {

int32_t roadnodes_build(void) {
  if (state.built && state.network == networkMap && state.nodes == nodeMap && state.links == navMap)
    return state.usable ? 1 : 0;
  const auto t0 = std::chrono::steady_clock::now();
  roadnodes_release();
  state.network = networkMap;
  state.nodes = nodeMap;
  state.links = navMap;
  state.built = true;
  const int32_t nodeCount = numberOfNodes();
  if (networkMap == nullptr || nodeCount <= 0) return 0;
  state.codes.assign(static_cast<size_t>(nodeCount), kEmpty);
  state.leftOut.assign((static_cast<size_t>(nodeCount) + 63) / 64, 0);
  builder b{nodeCount, {}, {}, false};
  for (int t = 0; t < 8 && !b.failed; ++t) b.tree(network[t]);
  if (b.failed) {
    LOGI("roads by node: a road tree is not sound, the junctions use the box query\n");
    roadnodes_release();
    state.network = networkMap;
    state.nodes = nodeMap;
    state.links = navMap;
    state.built = true;
    return 0;
  }
  // By node; each node's roads keep their query order.
  std::stable_sort(b.extras.begin(), b.extras.end(), [](const extra& a, const extra& c) { return a.node < c.node; });
  for (size_t i = 1; i < b.extras.size(); ++i) {
    // The same road twice at one node (it lies in two leaves).
    for (size_t k = i; k-- > 0 && b.extras[k].node == b.extras[i].node;)
      if (b.extras[k].road == b.extras[i].road) leave_out(b.extras[i].node);
  }
  state.extras = std::move(b.extras);
  state.extras.shrink_to_fit();
  state.usable = true;
  state.buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  // A sound load logs nothing more; roadnodes_statistics tells what the index holds.
  return 1;
}

int32_t roadnodes_at(int32_t node, vector4 box, int32_t* roads) {
  if (!state.usable || roads == nullptr || state.network != networkMap || state.nodes != nodeMap ||
      state.links != navMap)
    return -1;
  if (node < 0 || static_cast<size_t>(node) >= state.codes.size() || is_left_out(node)) return -1;
  const noderecord p = getNode(node);
  if (!(box.minx < p.x && p.x < box.maxx && box.miny < p.y && p.y < box.maxy)) return -1;
  const uint32_t word = state.codes[static_cast<size_t>(node)];
  int32_t own[8];
  int32_t links = -1;
  const extra* more = nullptr;
  int32_t n = 0;
  for (; n < kCodes; ++n) {
    const uint32_t c = (word >> (4 * n)) & 15u;
    if (c == kEnd) break;
    if (c < kFirstExtra) {
      if (links < 0) links = getLinkRoads(node, own);
      if (static_cast<int32_t>(c) >= links) return -1;
      roads[n] = own[c];
    } else {
      if (more == nullptr) {
        auto it = std::lower_bound(state.extras.begin(), state.extras.end(), node,
                                   [](const extra& e, int32_t v) { return e.node < v; });
        if (it == state.extras.end() || it->node != node) return -1;
        more = &*it;
      }
      const size_t k = c - kFirstExtra;
      if (more + k >= state.extras.data() + state.extras.size() || more[k].node != node) return -1;
      roads[n] = more[k].road;
    }
  }
  return n;
}

roadnodes_stats roadnodes_statistics(void) {
  roadnodes_stats s{};
  s.usable = state.usable ? 1 : 0;
  s.nodes = static_cast<int32_t>(state.codes.size());
  for (uint64_t w : state.leftOut) s.leftOut += __builtin_popcountll(w);
  s.extraRoads = static_cast<int32_t>(state.extras.size());
  s.bytes = static_cast<int64_t>(state.codes.capacity() * sizeof(uint32_t) + state.leftOut.capacity() * sizeof(uint64_t) +
                                 state.extras.capacity() * sizeof(extra));
  s.buildMs = state.buildMs;
  return s;
}

void roadnodes_release(void) {
  state = index_state{};
}

}  // extern "C"
