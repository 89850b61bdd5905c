// R-tree box query: depth-first, strict intersection, the root's box untested,
// duplicates kept. Every node is checked against its section before it is read.
#include "mapdata/rtree.h"

#include <cstdlib>
#include <limits>

#include "core/geomath.h"
#include "core/list.h"
#include "mapdata/layout.h"
#include "platform/android_log.h"

namespace {

// The node at `offset` of the section, with its entry count, when the whole node lies
// inside the section; null otherwise.
const uint8_t* nodeAt(const treedescriptor& t, uint32_t offset, uint32_t* count) {
  if (t.base == nullptr) return nullptr;
  // Summed in 64 bits because offsets come from the file: 0xFFFFFFF8 + 14 would wrap to 6 in 32
  // bits and pass the test.
  uint64_t end = uint64_t{offset} + layout::RTREE_NODE_HEADER;
  if (end > t.sectionSize) return nullptr;
  const uint8_t* p = t.base + t.sectionOffset + offset;
  uint32_t n = layout::get_u16(p + layout::RTREE_COUNT);
  // The count can be read once the 14 header bytes are known to exist, and it then decides the
  // full size. With n = 3 a node takes 26 bytes, so at offset 100 the section must hold at least
  // 126. *count is set on success alone.
  if (uint64_t{offset} + layout::rtree_node_size(n) > t.sectionSize) return nullptr;
  *count = n;
  return p;
}

vector4 boxOf(const uint8_t* p) {
  // A uint24 is at most 16777215, which a float represents exactly, so the corners lose nothing in
  // the conversion.
  return {static_cast<float>(layout::get_u24(p + layout::RTREE_MIN_X)),
          static_cast<float>(layout::get_u24(p + layout::RTREE_MIN_Y)),
          static_cast<float>(layout::get_u24(p + layout::RTREE_MAX_X)),
          static_cast<float>(layout::get_u24(p + layout::RTREE_MAX_Y))};
}

void logBadNode(const treedescriptor& t, uint32_t offset) {
  LOGI("R-tree node at %u lies outside its section (offset %u, size %u); skipped\n", offset,
       t.sectionOffset, t.sectionSize);
}

// One query: in a sound tree every node has one parent, so no walk tests more nodes
// than the section holds, nor returns more entries; beyond that the tree shares
// nodes (corrupt data) and the walk stops.
struct walk {
  // A reference, so the descriptor must outlive the walk; query keeps both within one call.
  const treedescriptor& tree;
  vector4 box;
  intlist* result;
  uint64_t nodesLeft;
  uint64_t entriesLeft;
  bool stopped;
};

void stop(walk& w) {
  // The flag limits the message to one per query and also ends the recursion: visit returns at
  // once and the loops over children and root entries finish.
  if (!w.stopped) {
    LOGI("R-tree section at %u (size %u) reaches more nodes than it holds; query stopped\n",
         w.tree.sectionOffset, w.tree.sectionSize);
  }
  w.stopped = true;
}

// Tests the node at `offset`; when its box meets the query it is entered: a leaf
// (levels == 1) gives all its entries, an inner node its children in stored order.
void visit(walk& w, uint32_t offset, int levels) {
  if (w.stopped) return;
  if (w.nodesLeft == 0) return stop(w);
  // Charged before the box test, so nodes that miss the query or cannot be read use up the budget
  // too.
  --w.nodesLeft;
  uint32_t n = 0;
  const uint8_t* p = nodeAt(w.tree, offset, &n);
  if (p == nullptr) return logBadNode(w.tree, offset);
  if (!_vector4_intersects(boxOf(p), w.box)) return;
  const uint8_t* entries = p + layout::RTREE_NODE_HEADER;
  if (levels <= 1) {
    // Compared before subtracting, since the unsigned budget would otherwise wrap to a huge value.
    // A leaf over the budget adds none of its entries, while those of earlier leaves stay in the
    // result.
    if (n > w.entriesLeft) return stop(w);
    w.entriesLeft -= n;
    // Reserves room for the whole leaf on top of what is already collected, which the unsafe adds
    // below rely on.
    _intlist_expand(w.result, static_cast<int>(n));
    for (uint32_t i = 0; i < n; ++i) {
      _intlist_add_unsafe(w.result, static_cast<int32_t>(layout::get_u32(entries + 4 * i)));
    }
    return;
  }
  for (uint32_t i = 0; i < n && !w.stopped; ++i) {
    visit(w, layout::get_u32(entries + 4 * i), levels - 1);
  }
}

intlist query(vector4 box, const treedescriptor& tree, int32_t depth) {
  intlist result = _intlist_new(nullptr);
  // The budgets follow from the smallest sizes: a node takes at least 14 bytes and an entry 4. A
  // section of 1400 bytes allows 100 + 1 node visits and 350 entries.
  walk w{tree, box, &result, tree.sectionSize / layout::RTREE_NODE_HEADER + 1,
         tree.sectionSize / layout::RTREE_ENTRY_SIZE, false};
  // The walk starts from the root's children held in the descriptor, not from the root node in the
  // section, which is why the root's box plays no part.
  const intlist& root = tree.root.children;
  for (int32_t i = 0; i < root.used && root.array != nullptr && !w.stopped; ++i) {
    // The root counts as one level, so at depth 2 its children are visited with levels 1, as
    // leaves.
    visit(w, static_cast<uint32_t>(root.array[i]), depth - 1);
  }
  return result;
}

bool supported(int32_t depth) {
  return depth >= layout::RTREE_MIN_DEPTH && depth <= layout::RTREE_MAX_DEPTH;
}

intlist levelQuery(vector4 box, treedescriptor tree, int32_t depth) {
  // The depth comes from the caller here; tree.depth is neither used nor checked.
  if (tree.base == nullptr) return _intlist_new(nullptr);
  return query(box, tree, depth);
}

// The node-list chain, one level a call.
void insertLevel(intlist* result, nodelist* nodes, const treedescriptor& tree, vector4 box,
                 int levels) {
  // Consumes its list: nodes is emptied and freed at the end, so the caller must not use its
  // entries afterwards. With a null result the lists are still walked and freed.
  if (nodes == nullptr) return;
  for (int32_t i = 0; i < nodes->used; ++i) {
    const nodelistentry& e = nodes->array[i];
    if (!_vector4_intersects(e.box, box)) continue;
    if (levels <= 1) {
      if (result != nullptr && e.children.used > 0) _intlist_merge(result, &e.children);
      continue;
    }
    nodelist children = getChildren(e, tree);
    // The recursive call frees children, so no further free is needed here.
    insertLevel(result, &children, tree, box, levels - 1);
  }
  freeNodeList(nodes);
}

}  // namespace

extern "C" {

nodelistentry readNode(uint32_t offset, treedescriptor tree) {
  // Zeroed first, so the early return for a bad node hands out a child list with a null array and
  // nothing used.
  nodelistentry e = {};
  uint32_t n = 0;
  const uint8_t* p = nodeAt(tree, offset, &n);
  if (p == nullptr) {
    logBadNode(tree, offset);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    e.box = {nan, nan, nan, nan};
    return e;
  }
  e.box = boxOf(p);
  _intlist_new(&e.children);
  _intlist_expand(&e.children, static_cast<int>(n));
  const uint8_t* entries = p + layout::RTREE_NODE_HEADER;
  for (uint32_t i = 0; i < n; ++i) {
    _intlist_add_unsafe(&e.children, static_cast<int32_t>(layout::get_u32(entries + 4 * i)));
  }
  return e;
}

void initializeNodeList(nodelist* list) {
  if (list == nullptr) return;
  // Overwrites the array pointer without freeing it, so call this on a fresh or already freed
  // list. If malloc fails the capacity is 0 and the next insert tries again.
  list->array = static_cast<nodelistentry*>(malloc(sizeof(nodelistentry) * 8));
  list->used = 0;
  list->capacity = list->array ? 8 : 0;
}

// Takes over entry.children: freeNodeList releases it later, or this function does when the list
// cannot grow.
void insertToNodeList(nodelist* list, nodelistentry entry) {
  if (list == nullptr) return;
  if (list->array == nullptr || list->used >= list->capacity) {
    // Doubles from 8 to 16 to 32. With a null array realloc acts as malloc, so a freed list can be
    // filled again.
    int32_t capacity = list->capacity > 0 ? 2 * list->capacity : 8;
    void* grown = realloc(list->array, sizeof(nodelistentry) * static_cast<size_t>(capacity));
    // A failed realloc leaves the old block valid; list->array has not been overwritten yet, so
    // the entries already stored are kept.
    if (grown == nullptr) {
      LOGI("insertToNodeList: out of memory\n");
      _intlist_free(&entry.children);
      return;
    }
    list->array = static_cast<nodelistentry*>(grown);
    list->capacity = capacity;
  }
  list->array[list->used++] = entry;
}

void freeNodeList(nodelist* list) {
  if (list == nullptr) return;
  for (int32_t i = 0; i < list->used && list->array != nullptr; ++i) {
    _intlist_free(&list->array[i].children);
  }
  free(list->array);
  // Resetting the fields makes a second call harmless and leaves the list ready for new inserts.
  list->array = nullptr;
  list->used = 0;
  list->capacity = 0;
}

nodelist getChildren(nodelistentry node, treedescriptor tree) {
  nodelist list;
  initializeNodeList(&list);
  for (int32_t i = 0; i < node.children.used && node.children.array != nullptr; ++i) {
    uint32_t offset = static_cast<uint32_t>(node.children.array[i]);
    uint32_t n = 0;
    // Tested before readNode so that a bad child is left out, rather than stored as an entry with
    // a NaN box.
    if (nodeAt(tree, offset, &n) == nullptr) {
      logBadNode(tree, offset);
      continue;
    }
    insertToNodeList(&list, readNode(offset, tree));
  }
  return list;
}

void insertLeavesToResultList(intlist* result, nodelist* leaves, treedescriptor tree, vector4 box) {
  // The last argument is the number of levels from these nodes down to the leaves, the leaves
  // included. At 1 the entries' own children are the results. The list passed in is freed.
  insertLevel(result, leaves, tree, box, 1);
}
void insertLevel2ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box) {
  insertLevel(result, nodes, tree, box, 2);
}
void insertLevel3ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box) {
  insertLevel(result, nodes, tree, box, 3);
}
void insertLevel4ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box) {
  insertLevel(result, nodes, tree, box, 4);
}
void insertLevel5ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box) {
  insertLevel(result, nodes, tree, box, 5);
}
// The nodes here are the root's children in a tree of depth 7, the deepest that rTree accepts.
void insertLevel6ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box) {
  insertLevel(result, nodes, tree, box, 6);
}

// Depth counts the root, so 2 means a root directly above the leaves.
intlist secondLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 2); }
intlist thirdLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 3); }
intlist fourthLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 4); }
intlist fifthLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 5); }
intlist sixthLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 6); }
intlist seventhLevel(vector4 box, treedescriptor tree) { return levelQuery(box, tree, 7); }

intlist rTree(vector4 box, treedescriptor tree) {
  // Refuses an unsupported depth before any node is read, as the depth alone tells visit where the
  // leaves are.
  if (!supported(tree.depth) || tree.base == nullptr) return intlist{nullptr, 0, 0};
  return query(box, tree, tree.depth);
}

intlist firstLevel(void) {
  LOGI("firstLevel: a tree of depth 1 is not supported\n");
  return intlist{nullptr, 0, 0};
}

void printBytes(const uint8_t* bytes, int32_t start, int32_t count) {
  if (bytes == nullptr) return;
  // The printed index counts from 0 relative to start. Nothing checks the range, so the caller
  // must guarantee count bytes from start on.
  for (int32_t i = 0; i < count; ++i) LOGI("%d   %d\n", i, bytes[start + i]);
}

}  // extern "C"
