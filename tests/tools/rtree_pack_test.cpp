// The packed R-trees against a brute-force scan: same records, same order, duplicates
// kept, over random boxes, edge-touching boxes and depths 2 to 7.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "core/list.h"
#include "mapdata/layout.h"
#include "mapdata/rtree.h"
#include "tests/tools/mapgen_testkit.h"
#include "tools/mapwriter/mapwriter.h"

using mapwriter::ibox;
using mapwriter::rtreeentry;
using mgtest::query;

namespace {

struct packed {
  std::vector<uint8_t> bytes;
  mapwriter::rtreepacking info;
  treedescriptor tree = {};
  ~packed() { _intlist_free(&tree.root.children); }
};

// Packs entries into a section placed after 100 filler bytes, as inside a map file.
void pack(const std::vector<rtreeentry>& entries, int32_t fanout, int32_t minDepth, packed* out) {
  std::vector<uint8_t> section;
  std::string error;
  ASSERT_TRUE(mapwriter::packRTree(entries, fanout, minDepth, &section, &out->info, &error)) << error;
  out->bytes.assign(100, 0x5A);
  out->bytes.insert(out->bytes.end(), section.begin(), section.end());
  treedescriptor& t = out->tree;
  t.base = out->bytes.data();
  t.sectionOffset = 100;
  t.sectionSize = static_cast<uint32_t>(section.size());
  const uint8_t* trailer = out->bytes.data() + out->bytes.size() - 8;
  t.depth = static_cast<int32_t>(layout::get_u32(trailer + 4));
  t.root = readNode(layout::get_u32(trailer), t);
}

bool strictlyMeets(ibox a, vector4 q) {
  return static_cast<float>(a.minx) < q.maxx && static_cast<float>(a.maxx) > q.minx &&
         static_cast<float>(a.miny) < q.maxy && static_cast<float>(a.maxy) > q.miny;
}

// Brute force: the leaves in depth-first order, each box the union of its entries'
// boxes, every entry of a leaf that strictly meets the query.
std::vector<int32_t> bruteForce(const std::vector<rtreeentry>& entries, const mapwriter::rtreepacking& info,
                                vector4 q) {
  std::vector<int32_t> out;
  for (const auto& leaf : info.leaves) {
    ibox box = entries[leaf[0]].box;
    for (uint32_t i : leaf) {
      box.minx = std::min(box.minx, entries[i].box.minx);
      box.miny = std::min(box.miny, entries[i].box.miny);
      box.maxx = std::max(box.maxx, entries[i].box.maxx);
      box.maxy = std::max(box.maxy, entries[i].box.maxy);
    }
    if (!strictlyMeets(box, q)) continue;
    for (uint32_t i : leaf) out.push_back(static_cast<int32_t>(entries[i].value));
  }
  return out;
}

// The per-level node-list chain from the root, for the same query.
std::vector<int32_t> chain(const treedescriptor& t, vector4 q) {
  intlist result = _intlist_new(nullptr);
  nodelist children = getChildren(t.root, t);
  switch (t.depth) {
    case 2: insertLeavesToResultList(&result, &children, t, q); break;
    case 3: insertLevel2ToResultList(&result, &children, t, q); break;
    case 4: insertLevel3ToResultList(&result, &children, t, q); break;
    case 5: insertLevel4ToResultList(&result, &children, t, q); break;
    case 6: insertLevel5ToResultList(&result, &children, t, q); break;
    case 7: insertLevel6ToResultList(&result, &children, t, q); break;
    default: freeNodeList(&children); break;
  }
  std::vector<int32_t> out(result.array, result.array + result.used);
  _intlist_free(&result);
  return out;
}

std::vector<rtreeentry> randomEntries(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int32_t> pos(3000000, 3100000), size(0, 800);
  std::vector<rtreeentry> entries;
  for (int i = 0; i < n; ++i) {
    int32_t x = pos(rng), y = pos(rng) + 1500000;
    int32_t w = i % 5 == 0 ? 0 : size(rng), h = i % 7 == 0 ? 0 : size(rng);  // some flat boxes
    entries.push_back(rtreeentry{ibox{x, y, x + w, y + h}, static_cast<uint32_t>(i * 13)});
  }
  // Duplicated record positions, as a record stored in two leaves.
  for (int i = 0; i < n / 10; ++i) {
    rtreeentry copy = entries[static_cast<size_t>(i * 3)];
    copy.box.minx += 500;
    copy.box.maxx += 700;
    entries.push_back(copy);
  }
  return entries;
}

}  // namespace

TEST(RTreePack, DepthsTwoToSevenMatchBruteForce) {
  struct depthcase {
    int entries, fanout, minDepth, depth;
  };
  const depthcase cases[] = {
      // Entries (plus a tenth duplicated), fan-out, minimum depth, resulting depth.
      {10, 16, 2, 2},  {400, 16, 2, 3},  {5000, 16, 2, 4}, {900, 4, 2, 5},  {1000, 4, 2, 6},
      {100, 2, 2, 7},  {1000, 3, 2, 7},  {30, 3, 7, 7},    {5, 16, 4, 4},
  };
  std::mt19937 rng(12345);
  for (const depthcase& c : cases) {
    std::vector<rtreeentry> entries = randomEntries(rng, c.entries);
    packed p;
    pack(entries, c.fanout, c.minDepth, &p);
    ASSERT_EQ(p.info.depth, c.depth) << c.entries << " / " << c.fanout;
    ASSERT_EQ(p.tree.depth, c.depth);
    std::uniform_int_distribution<int32_t> pos(2990000, 3110000), size(1, 20000);
    for (int k = 0; k < 200; ++k) {
      float x = static_cast<float>(pos(rng)), y = static_cast<float>(pos(rng) + 1500000);
      vector4 q = {x, y, x + static_cast<float>(size(rng)), y + static_cast<float>(size(rng))};
      std::vector<int32_t> expected = bruteForce(entries, p.info, q);
      ASSERT_EQ(query(p.tree, q), expected) << "depth " << c.depth << " query " << k;
      ASSERT_EQ(chain(p.tree, q), expected);
      // No entry whose own box meets the query is missed.
      for (const rtreeentry& e : entries) {
        if (strictlyMeets(e.box, q)) {
          ASSERT_NE(std::find(expected.begin(), expected.end(), static_cast<int32_t>(e.value)), expected.end());
        }
      }
    }
    // Everything, with every duplicate.
    std::vector<int32_t> all = query(p.tree, {0, 0, 16777215, 16777215});
    EXPECT_EQ(all.size(), entries.size());
  }
}

TEST(RTreePack, TooDeepTreesAreRefused) {
  std::vector<rtreeentry> entries;
  for (uint32_t i = 0; i < 200; ++i) entries.push_back({ibox{int32_t(i), 0, int32_t(i), 0}, i});
  std::vector<uint8_t> section;
  mapwriter::rtreepacking info;
  std::string error;
  EXPECT_FALSE(mapwriter::packRTree(entries, 2, 2, &section, &info, &error));  // 8 levels
  EXPECT_NE(error.find("7 levels"), std::string::npos);
  EXPECT_FALSE(mapwriter::packRTree(entries, 1, 2, &section, &info, &error));
  EXPECT_FALSE(mapwriter::packRTree(entries, 16, 8, &section, &info, &error));
  ASSERT_TRUE(mapwriter::packRTree(entries, 3, 2, &section, &info, &error)) << error;
  EXPECT_EQ(info.depth, 5);  // levels of 67, 23, 8, 3 and 1 nodes
}

TEST(RTreePack, EdgeTouchingQueriesFollowTheLeafBoxes) {
  // A grid of unit boxes: a query on the grid lines touches many leaves by an edge.
  std::vector<rtreeentry> entries;
  for (int32_t x = 0; x < 40; ++x) {
    for (int32_t y = 0; y < 40; ++y) {
      int32_t bx = 1000000 + 100 * x, by = 2000000 + 100 * y;
      entries.push_back({ibox{bx, by, bx + 100, by + 100}, static_cast<uint32_t>(x * 40 + y)});
    }
  }
  for (int fanout : {4, 9, 16, 40}) {
    packed p;
    pack(entries, fanout, 2, &p);
    ASSERT_GE(p.tree.depth, 2);
    for (int32_t line = 0; line <= 40; line += 3) {
      const float g = static_cast<float>(1000000 + 100 * line);
      const float h = static_cast<float>(2000000 + 100 * line);
      const vector4 queries[] = {
          {g, 2000000, g, 2004000},           // a flat query on a vertical grid line
          {g - 100, 1999000, g, 2005000},     // ends exactly on a grid line
          {g, h, g + 100, h + 100},           // one cell exactly
          {g - 50, h - 50, g + 50, h + 50},   // four cells around a corner
          {g + 100, h + 100, g + 100, h + 100},
      };
      for (const vector4& q : queries) {
        ASSERT_EQ(query(p.tree, q), bruteForce(entries, p.info, q)) << fanout << " " << line;
      }
    }
  }
}

TEST(RTreePack, EmptyTreeIsValid) {
  packed p;
  pack({}, 16, 2, &p);
  EXPECT_EQ(p.tree.depth, 2);
  EXPECT_EQ(p.tree.root.children.used, 0);
  EXPECT_TRUE(query(p.tree, {0, 0, 16777215, 16777215}).empty());
  packed deep;
  pack({}, 16, 5, &deep);
  EXPECT_EQ(deep.tree.depth, 5);
  EXPECT_TRUE(query(deep.tree, {0, 0, 16777215, 16777215}).empty());
}

TEST(RTreePack, NodeBoxesAreUnionsAndBoxesClampTo24Bits) {
  std::vector<rtreeentry> entries = {{ibox{-5, 10, 20, 30}, 1}, {ibox{15, 5, 16777300, 25}, 2}};
  packed p;
  pack(entries, 16, 2, &p);
  ASSERT_EQ(p.tree.root.children.used, 1);
  nodelistentry leaf = readNode(static_cast<uint32_t>(p.tree.root.children.array[0]), p.tree);
  EXPECT_EQ(leaf.box.minx, 0.0f);
  EXPECT_EQ(leaf.box.miny, 5.0f);
  EXPECT_EQ(leaf.box.maxx, 16777215.0f);
  EXPECT_EQ(leaf.box.maxy, 30.0f);
  EXPECT_EQ(p.tree.root.box.maxy, 30.0f);
  _intlist_free(&leaf.children);
}
