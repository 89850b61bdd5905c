// The R-tree box query over hand-made sections.
#include <gtest/gtest.h>

#include <vector>

#include "core/list.h"
#include "mapdata/rtree.h"
#include "tests/common/testkit.h"
#include "tests/mapdata/handbytes.h"

using namespace handbytes;

namespace {

// A section built node by node: nodes are placed in the order given; `child(i)` is the
// offset of node i. The trailer names the root and the depth.
struct section {
  bytes file;
  uint32_t start = 40;  // section offset inside the file
  std::vector<uint32_t> offsets;
  std::vector<bytes> nodes;

  section() : file(40, 0xCC) {}
  uint32_t add(bytes node) {
    uint32_t at = 0;
    for (const bytes& n : nodes) at += static_cast<uint32_t>(n.size());
    offsets.push_back(at);
    nodes.push_back(std::move(node));
    return at;
  }
  treedescriptor finish(uint32_t rootOffset, uint32_t depth) {
    file.resize(start);
    for (const bytes& n : nodes) file.insert(file.end(), n.begin(), n.end());
    le(file, file.size(), 4, rootOffset);
    le(file, file.size(), 4, depth);
    treedescriptor t = {};
    t.base = file.data();
    t.sectionOffset = start;
    t.sectionSize = static_cast<uint32_t>(file.size() - start);
    t.depth = static_cast<int32_t>(depth);
    t.kind = 1;
    t.root = readNode(rootOffset, t);
    return t;
  }
};

std::vector<int32_t> query(treedescriptor t, vector4 box) {
  intlist l = rTree(box, t);
  std::vector<int32_t> out(l.array, l.array + l.used);
  _intlist_free(&l);
  return out;
}

// The node-list chain of the per-level operations, for comparison.
std::vector<int32_t> chain(treedescriptor t, vector4 box) {
  intlist result = _intlist_new(nullptr);
  nodelist children = getChildren(t.root, t);
  switch (t.depth) {
    case 2: insertLeavesToResultList(&result, &children, t, box); break;
    case 3: insertLevel2ToResultList(&result, &children, t, box); break;
    case 4: insertLevel3ToResultList(&result, &children, t, box); break;
    default: freeNodeList(&children); break;
  }
  std::vector<int32_t> out(result.array, result.array + result.used);
  _intlist_free(&result);
  return out;
}

void freeRoot(treedescriptor* t) { _intlist_free(&t->root.children); }

// Depth 3: root -> A (box 0..100), B (box 100..200) -> leaves.
struct depth3 {
  section s;
  treedescriptor t;
  depth3() {
    uint32_t l1 = s.add(rtreeNode(0, 0, 50, 50, {1, 2}));
    uint32_t l2 = s.add(rtreeNode(50, 0, 100, 100, {3}));
    uint32_t l3 = s.add(rtreeNode(100, 100, 200, 200, {4, 5}));
    uint32_t l4 = s.add(rtreeNode(150, 150, 150, 200, {6}));  // flat in x
    uint32_t a = s.add(rtreeNode(0, 0, 100, 100, {l1, l2}));
    uint32_t b = s.add(rtreeNode(100, 100, 200, 200, {l3, l4}));
    // The root's own box covers nothing: it is never tested.
    uint32_t root = s.add(rtreeNode(7, 7, 7, 7, {a, b}));
    t = s.finish(root, 3);
  }
  ~depth3() { freeRoot(&t); }
};

}  // namespace

TEST(RTree, DepthFirstInStoredOrder) {
  depth3 d;
  EXPECT_EQ(query(d.t, {-1, -1, 1000, 1000}), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(query(d.t, {10, 10, 20, 20}), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(query(d.t, {60, 10, 70, 20}), (std::vector<int32_t>{3}));
  EXPECT_EQ(chain(d.t, {-1, -1, 1000, 1000}), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  // The same through the depth-specific entry.
  intlist l = thirdLevel({-1, -1, 1000, 1000}, d.t);
  EXPECT_EQ(l.used, 6);
  _intlist_free(&l);
}

TEST(RTree, IntersectionIsStrict) {
  depth3 d;
  // Touching a leaf's edge or corner does not enter it.
  EXPECT_EQ(query(d.t, {-20, -20, 0, 0}), std::vector<int32_t>{});
  EXPECT_EQ(query(d.t, {200, 200, 300, 300}), std::vector<int32_t>{});
  EXPECT_EQ(query(d.t, {100, 0, 120, 50}), std::vector<int32_t>{});  // right edge of l2
  // A query equal to a leaf's box enters it (and the sibling it overlaps).
  EXPECT_EQ(query(d.t, {0, 0, 50, 50}), (std::vector<int32_t>{1, 2}));
  // The flat leaf is entered only when x = 150 lies strictly inside the query's range.
  EXPECT_EQ(query(d.t, {140, 160, 150, 170}), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(query(d.t, {149, 160, 151, 170}), (std::vector<int32_t>{4, 5, 6}));
  EXPECT_EQ(chain(d.t, {149, 160, 151, 170}), (std::vector<int32_t>{4, 5, 6}));
}

TEST(RTree, RootBoxIsNotTestedAndOutsideQueriesAreEmpty) {
  depth3 d;
  EXPECT_EQ(d.t.root.box.minx, 7.0f);
  EXPECT_EQ(query(d.t, {1, 1, 2, 2}), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(query(d.t, {5000, 5000, 6000, 6000}), std::vector<int32_t>{});
}

TEST(RTree, DuplicatesAndEmptyNodes) {
  section s;
  uint32_t a = s.add(rtreeNode(0, 0, 10, 10, {9, 8}));
  uint32_t empty = s.add(rtreeNode(0, 0, 10, 10, {}));
  uint32_t b = s.add(rtreeNode(5, 5, 15, 15, {9}));
  uint32_t root = s.add(rtreeNode(0, 0, 15, 15, {a, empty, b}));
  treedescriptor t = s.finish(root, 2);
  EXPECT_EQ(query(t, {6, 6, 7, 7}), (std::vector<int32_t>{9, 8, 9}));
  EXPECT_EQ(query(t, {11, 11, 12, 12}), (std::vector<int32_t>{9}));
  EXPECT_EQ(chain(t, {6, 6, 7, 7}), (std::vector<int32_t>{9, 8, 9}));
  freeRoot(&t);
}

TEST(RTree, UnsupportedDepthsGiveAListWithoutArray) {
  depth3 d;
  for (int32_t depth : {0, 1, 8, -1, 100}) {
    treedescriptor t = d.t;
    t.depth = depth;
    intlist l = rTree({-1e9f, -1e9f, 1e9f, 1e9f}, t);
    EXPECT_EQ(l.array, nullptr);
    EXPECT_EQ(l.used, 0);
    EXPECT_EQ(l.capacity, 0);
    _intlist_free(&l);  // harmless
  }
  intlist f = firstLevel();
  EXPECT_EQ(f.used, 0);
  treedescriptor empty = {};
  EXPECT_EQ(query(empty, {0, 0, 1, 1}), std::vector<int32_t>{});
}

TEST(RTree, NodesOutsideTheSectionAreSkipped) {
  testkit::capture_log();
  section s;
  uint32_t good = s.add(rtreeNode(0, 0, 10, 10, {1}));
  // A leaf whose count claims more entries than the section holds.
  bytes longLeaf = rtreeNode(0, 0, 10, 10, {2});
  longLeaf[12] = 0xFF;
  longLeaf[13] = 0xFF;
  uint32_t bad = s.add(longLeaf);
  uint32_t root = s.add(rtreeNode(0, 0, 10, 10, {good, 1000000, bad, 0xFFFFFFF0u, good}));
  treedescriptor t = s.finish(root, 2);
  EXPECT_EQ(query(t, {1, 1, 2, 2}), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(chain(t, {1, 1, 2, 2}), (std::vector<int32_t>{1, 1}));
  EXPECT_TRUE(testkit::log_contains("lies outside its section"));
  nodelistentry outside = readNode(1000000, t);
  EXPECT_EQ(outside.children.used, 0);
  EXPECT_FALSE(outside.box.minx == outside.box.minx);  // NaN: intersects nothing
  freeRoot(&t);
}

// A corrupt tree whose inner nodes all point at the same node would make the walk
// grow without bound; it stops once it meets more nodes than the section holds.
TEST(RTree, SharedNodesStopTheWalk) {
  testkit::capture_log();
  section s;
  s.add(rtreeNode(0, 0, 10, 10, {1, 2, 3}));
  // The inner node lists itself 2000 times: at depth 7 the walk would meet 2000^5 nodes.
  uint32_t inner = 26;
  ASSERT_EQ(s.add(rtreeNode(0, 0, 10, 10, std::vector<uint32_t>(2000, inner))), inner);
  uint32_t root = s.add(rtreeNode(0, 0, 10, 10, {inner}));
  treedescriptor t = s.finish(root, 7);
  intlist l = rTree({1, 1, 2, 2}, t);
  EXPECT_LE(static_cast<uint32_t>(l.used), t.sectionSize / 4);
  _intlist_free(&l);
  EXPECT_TRUE(testkit::log_contains("reaches more nodes than it holds"));
  freeRoot(&t);
}

TEST(RTree, NodeListOperations) {
  nodelist list;
  initializeNodeList(&list);
  EXPECT_EQ(list.capacity, 8);
  for (int i = 0; i < 20; ++i) {
    nodelistentry e = {};
    _intlist_new(&e.children);
    _intlist_add(&e.children, i);
    insertToNodeList(&list, e);
  }
  EXPECT_EQ(list.used, 20);
  EXPECT_GE(list.capacity, 20);
  EXPECT_EQ(list.array[19].children.array[0], 19);
  freeNodeList(&list);
  EXPECT_EQ(list.array, nullptr);
  EXPECT_EQ(list.used, 0);
  EXPECT_EQ(list.capacity, 0);
}
