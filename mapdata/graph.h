// The routable graph: node records of "nodes_v2" (node id i at byte 9i), link blocks
// of "navigation_v2" (a count byte and 11-byte link records) and the route view of a
// road record. Readers are pure and allocation-free.
//
// Ids and offsets are checked against their files: a refused node gives a zeroed
// node, a refused link block an empty link set, each with one log line. A link block
// with more than 8 links is logged and read as its first 8. A speed class of 160 or
// more has no table entry and reads as class 0 (limit 10, average 8).
#pragma once

#include <cstdint>

#include "core/values.h"

extern "C" {

struct noderecord {
  float x;                  // metres, origin added
  float y;
  int32_t linkBlockOffset;  // into "navigation_v2"
};

// The outgoing links of one node; entries at and beyond count are zero.
struct linkset {
  int32_t count;
  int32_t length[8];
  int32_t node[8];
  int32_t featurePointer[8];
  int32_t frc[8];
  int32_t speedLimit[8];
  int32_t averageSpeed[8];
  int32_t type[8];
  uint8_t vtrCar[8];
  uint8_t vtrPedestrian[8];
  uint8_t vtrTruck[8];
  uint8_t isTollRoad[8];
  uint8_t isRestrictedRoad[8];
  uint8_t isFerryRoad[8];
  point points[8];  // position of each link's target node
};

// Link types as the guidance reads them.
enum linktype {
  LINK_ORDINARY = 0,
  LINK_RAMP = 1,
  LINK_ROUNDABOUT = 2,
  LINK_SERVICE = 3,
  LINK_UNDERPASS = 4,
  LINK_OVERPASS = 5,
  LINK_TUNNEL = 6,
};

// The route search's view of a road record.
struct navfeature {
  int32_t position;
  int32_t fromNode;
  int32_t toNode;
  int32_t direction;   // 0..7
  int32_t restricted;  // 0 or 1
  float fromX, fromY;  // positions of the two nodes (node records)
  float toX, toY;
};

extern const int32_t speedLimEnum[160];
extern const int32_t avgSpeedEnum[160];

// Number of node records in "nodes_v2".
int32_t numberOfNodes(void);

noderecord getNode(int32_t id);
linkset getLink(int32_t id);
navfeature readnav_v2(int32_t position);
void printNode(noderecord n, int32_t id);
void printLink(linkset links);

}  // extern "C"

extern "C" {
// The road record positions of a node's outgoing links, in link order, into roads[8];
// returns the count (what getLink would give, without decoding the rest), 0 for a
// refused node or block.
int32_t getLinkRoads(int32_t id, int32_t* roads);
}

extern "C" {
// Asks the processor to fetch what getLink of each node will read (its node record,
// its link block and the records of the link targets), so that a batch of getLink
// calls does not wait on memory one after another. Changes nothing.
void prefetchLinks(const int32_t* ids, int32_t count);
}
