// Roads by node: for every graph node, the roads whose from- or to-node it is, in the
// order in which a box query over the eight road trees (network[0..7], tree by tree,
// depth first) first meets them. Built once per loaded map; it answers the
// guidance's question "which roads end at this junction" without the eight box
// queries, with the same roads in the same order.
//
// The order is static when every road is met wherever the query finds it, which the
// build checks: both end nodes of a road lie inside the box of its leaf and of every
// node above it (the root excepted, which a query never tests). A query box whose
// strict interior holds the node's position then meets each of those boxes, so it
// returns every road of the node. Nodes where that does not hold (a road whose end
// lies outside its boxes, more than 8 roads, an unreadable road) are left out, and
// the caller asks the R-tree.
//
// Storage: one 32-bit word a node of up to eight 4-bit codes in query order (0..7:
// the road of the node's outgoing link j; 8..14: the k-th road that no link leaves the
// node by, kept in a sorted side table; 15: end), and a bit a node for the left-out
// nodes.
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

struct roadnodes_stats {
  int32_t usable;       // 1 when the index answers
  int32_t nodes;        // nodes covered
  int32_t leftOut;      // nodes the index does not answer for
  int32_t extraRoads;   // roads kept in the side table
  int64_t bytes;        // memory held
  double buildMs;       // wall time of the last build
};

// Builds the index for the loaded map unless it is already built for it (a new load
// maps new files and is seen by their addresses). Returns 1 when it answers.
int32_t roadnodes_build(void);
// The roads of `node` into roads[8] in query order, for a query with `box`; -1 when
// the index cannot say (not built for this map, node left out, or the node's position
// not strictly inside the box).
int32_t roadnodes_at(int32_t node, vector4 box, int32_t* roads);
roadnodes_stats roadnodes_statistics(void);
// Drops the index (memory freed).
void roadnodes_release(void);

}  // extern "C"
