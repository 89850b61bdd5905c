// Static R-tree packer: sort-tile-recursive grouping level by level, uniform depth,
// node boxes as unions of their children, written leaves first and the root last.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "mapdata/layout.h"
#include "tools/mapwriter/mapwriter.h"

namespace mapwriter {

namespace {

using namespace layout;

// A node refers to its children by index, not by pointer, so levels can move or grow without
// breaking the links. What an index means depends on the level that holds the node.
struct packnode {
  ibox box;
  std::vector<uint32_t> children;  // entry indices (leaves) or node indices one level down
  // Byte position in the section, set by packRTree once all levels are built; the level above
  // writes it as its child reference.
  uint32_t offset = 0;
};

ibox unite(ibox a, ibox b) {
  return ibox{std::min(a.minx, b.minx), std::min(a.miny, b.miny), std::max(a.maxx, b.maxx),
              std::max(a.maxy, b.maxy)};
}

// Groups items (given by their boxes) into runs of at most `fanout`, in
// sort-tile-recursive order: vertical slices by centre x, each sorted by centre y.
std::vector<std::vector<uint32_t>> tile(const std::vector<ibox>& boxes, size_t fanout) {
  std::vector<uint32_t> order(boxes.size());
  std::iota(order.begin(), order.end(), 0u);
  // The sum stands for twice the centre: the order is the same without halving, and 64 bits keep
  // two large coordinates from overflowing.
  auto cx = [&](uint32_t i) { return int64_t{boxes[i].minx} + boxes[i].maxx; };
  auto cy = [&](uint32_t i) { return int64_t{boxes[i].miny} + boxes[i].maxy; };
  // Stable, so items with equal centres keep their input order and the same input gives the same
  // tree.
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return cx(a) < cx(b); });
  size_t groups = (boxes.size() + fanout - 1) / fanout;
  size_t slices = static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(groups))));
  // Without boxes, groups and slices are both 0, and the next line would divide by zero.
  if (slices == 0) slices = 1;
  // A multiple of the fan-out, so only the very last group can be short. With 100 boxes and
  // fan-out 10: 10 groups, 4 slices, 3 groups or 30 boxes a slice, giving slices of 30, 30, 30 and
  // 10.
  size_t perSlice = ((groups + slices - 1) / slices) * fanout;
  std::vector<std::vector<uint32_t>> out;
  for (size_t s = 0; s < order.size(); s += perSlice) {
    auto first = order.begin() + static_cast<std::ptrdiff_t>(s);
    auto last = order.begin() + static_cast<std::ptrdiff_t>(std::min(order.size(), s + perSlice));
    std::stable_sort(first, last, [&](uint32_t a, uint32_t b) { return cy(a) < cy(b); });
    // The step is cut to what remains, so the iterator stops exactly at `last` and no group is
    // empty.
    for (auto g = first; g < last; g += static_cast<std::ptrdiff_t>(std::min<size_t>(fanout, static_cast<size_t>(last - g)))) {
      auto end = g + static_cast<std::ptrdiff_t>(std::min<size_t>(fanout, static_cast<size_t>(last - g)));
      out.emplace_back(g, end);
    }
  }
  return out;
}

// One level of nodes over the items below it (entries, or the nodes one level down),
// each node the union of its group's boxes.
std::vector<packnode> packLevel(const std::vector<ibox>& boxes, size_t fanout) {
  std::vector<packnode> level;
  for (auto& group : tile(boxes, fanout)) {
    packnode n;
    // Starts from a real member, since a zero box would stretch the union to the origin; tile
    // gives no empty group, so index 0 exists.
    n.box = boxes[group[0]];
    for (uint32_t i : group) n.box = unite(n.box, boxes[i]);
    n.children = std::move(group);
    level.push_back(std::move(n));
  }
  return level;
}

// The sign is tested before the cast, which would turn -5 into a huge value and store the maximum
// instead of 0.
uint32_t clamp24(int32_t v) {
  if (v < 0) return 0;
  if (static_cast<uint32_t>(v) > U24_MAX) return U24_MAX;
  return static_cast<uint32_t>(v);
}

// Walks depth first in child order, so the leaves come out as a descent from the root meets them,
// which may differ from their order in levels[0].
void collectLeaves(const std::vector<std::vector<packnode>>& levels, size_t level, uint32_t index,
                   std::vector<std::vector<uint32_t>>* leaves) {
  const packnode& n = levels[level][index];
  if (level == 0) {
    leaves->push_back(n.children);
    return;
  }
  for (uint32_t c : n.children) collectLeaves(levels, level - 1, c, leaves);
}

}  // namespace

// Builds all levels in memory, then assigns offsets, then writes. Every failure returns before
// `section` or `info` is touched; `error` and `info` may be null, `section` may not.
bool packRTree(const std::vector<rtreeentry>& entries, int32_t fanout, int32_t minDepth,
               std::vector<uint8_t>* section, rtreepacking* info, std::string* error) {
  // With a fan-out of 1 a level would never shrink toward a single root; above 65535 a child count
  // would not fit its 16-bit field.
  if (fanout < 2 || fanout > static_cast<int32_t>(U16_MAX)) {
    if (error) *error = "R-tree fan-out must lie in 2..65535";
    return false;
  }
  const int32_t wantDepth = std::max(RTREE_MIN_DEPTH, minDepth);
  if (wantDepth > RTREE_MAX_DEPTH) {
    if (error) *error = "R-tree depth above 7 requested";
    return false;
  }
  // levels[0] are the leaves; the last level holds the root alone.
  std::vector<std::vector<packnode>> levels;
  {
    std::vector<ibox> boxes;
    for (const rtreeentry& e : entries) boxes.push_back(e.box);
    std::vector<packnode> leaves = packLevel(boxes, static_cast<size_t>(fanout));
    // Gives the loop below a node to build on when there are no entries.
    if (leaves.empty()) leaves.push_back(packnode{ibox{0, 0, 0, 0}, {}, 0});
    levels.push_back(std::move(leaves));
  }
  // Five entries at fan-out 2 give 3 leaves, then 2 nodes, then the root: depth 3. If more depth
  // is wanted, each further level is a single node over the previous root.
  while (levels.back().size() > 1 || static_cast<int32_t>(levels.size()) < wantDepth) {
    const std::vector<packnode>& below = levels.back();
    std::vector<ibox> boxes;
    for (const packnode& n : below) boxes.push_back(n.box);
    levels.push_back(packLevel(boxes, static_cast<size_t>(fanout)));
    if (static_cast<int32_t>(levels.size()) > RTREE_MAX_DEPTH) {
      if (error) *error = "R-tree would need more than 7 levels: raise the fan-out";
      return false;
    }
  }
  // An empty tree keeps a root without entries over no leaf.
  if (entries.empty()) {
    for (auto& level : levels) {
      for (auto& n : level) n.box = ibox{0, 0, 0, 0};
    }
    // Done before the offsets are assigned, because a node's size depends on its child count.
    levels.back()[0].children.clear();
  }

  section->clear();
  // All space is reserved before any node is written: resizing may move the buffer, which would
  // invalidate the pointers used below.
  for (auto& level : levels) {
    for (auto& n : level) {
      n.offset = static_cast<uint32_t>(section->size());
      section->resize(section->size() + rtree_node_size(static_cast<uint32_t>(n.children.size())), 0);
    }
  }
  for (size_t l = 0; l < levels.size(); ++l) {
    for (const packnode& n : levels[l]) {
      uint8_t* p = section->data() + n.offset;
      put_u24(p + RTREE_MIN_X, clamp24(n.box.minx));
      put_u24(p + RTREE_MIN_Y, clamp24(n.box.miny));
      put_u24(p + RTREE_MAX_X, clamp24(n.box.maxx));
      put_u24(p + RTREE_MAX_Y, clamp24(n.box.maxy));
      put_u16(p + RTREE_COUNT, static_cast<uint32_t>(n.children.size()));
      for (size_t i = 0; i < n.children.size(); ++i) {
        // A leaf stores the entries' own values, a higher node the byte offsets of its children
        // from the section start.
        uint32_t v = l == 0 ? entries[n.children[i]].value : levels[l - 1][n.children[i]].offset;
        put_u32(p + RTREE_NODE_HEADER + 4 * i, v);
      }
    }
  }
  const packnode& root = levels.back()[0];
  // The trailer follows the last node: root offset first, then the number of levels.
  size_t at = section->size();
  section->resize(at + SECTION_TRAILER_SIZE, 0);
  put_u32(section->data() + at, root.offset);
  put_u32(section->data() + at + 4, static_cast<uint32_t>(levels.size()));
  if (info) {
    info->depth = static_cast<int32_t>(levels.size());
    info->rootOffset = root.offset;
    // Cleared first so that a reused `info` holds this tree only; an empty tree reports its depth
    // but no leaves.
    info->leaves.clear();
    if (!entries.empty()) collectLeaves(levels, levels.size() - 1, 0, &info->leaves);
  }
  return true;
}

}  // namespace mapwriter
