// The R-tree box query over any indexed section of a mapped map file.
//
// A node is 14 + 4n bytes: four uint24 corners (absolute metres), uint16 n, n uint32
// entries (child node offsets from the section start, or record positions in a leaf).
// rTree walks depth first in stored order, enters a node only when its box strictly
// intersects the query box (the root's own box is never tested), returns every entry
// of each intersecting leaf in stored order, and keeps duplicates.
//
// Every node is checked to lie inside its section; a bad node is logged and skipped.
// A walk that meets more nodes or entries than the section can hold (a corrupt tree
// that shares nodes) stops with a log line and returns what it has.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "mapdata/mapfiles.h"

extern "C" {

// Record positions in depth-first order; for a depth outside 2..7 {null, 0, 0}.
intlist rTree(vector4 box, treedescriptor tree);

// Decodes the node at base + sectionOffset + offset. A node outside the section gives
// an entry with no children and an empty (NaN) box that intersects nothing.
nodelistentry readNode(uint32_t offset, treedescriptor tree);

void initializeNodeList(nodelist* list);
void insertToNodeList(nodelist* list, nodelistentry entry);
void freeNodeList(nodelist* list);
nodelist getChildren(nodelistentry node, treedescriptor tree);
void insertLeavesToResultList(intlist* result, nodelist* leaves, treedescriptor tree, vector4 box);
void insertLevel2ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box);
void insertLevel3ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box);
void insertLevel4ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box);
void insertLevel5ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box);
void insertLevel6ToResultList(intlist* result, nodelist* nodes, treedescriptor tree, vector4 box);
intlist secondLevel(vector4 box, treedescriptor tree);
intlist thirdLevel(vector4 box, treedescriptor tree);
intlist fourthLevel(vector4 box, treedescriptor tree);
intlist fifthLevel(vector4 box, treedescriptor tree);
intlist sixthLevel(vector4 box, treedescriptor tree);
intlist seventhLevel(vector4 box, treedescriptor tree);
// Supports no depth: logs and returns an empty list.
intlist firstLevel(void);
void printBytes(const uint8_t* bytes, int32_t start, int32_t count);

}  // extern "C"
