// The route manifest: the guidance's picture of the current route, one segment per
// road piece in driving order, each with its geometry oriented in the driving
// direction, its length, its end nodes and the links that meet at its begin node.
//
// calculateManifest_NEW builds it from the best path of the route search and then
// computes the turn commands (guidance/turncommands.h). The live query, the route
// buffers and the entry points read it; stopNavigation releases it.
//
// Besides the truncated segment lengths the manifest keeps exact (double) offsets
// along its route line: the live query locates the vehicle with them, so that the
// truncation of many short segments never adds up to a drift along the route.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "mapdata/graph.h"

extern "C" {

struct manifestsegment {
  int32_t featurePointer;   // record position of the road the segment runs along
  intlist command;          // commands of the manoeuvre at the segment's END
  intlist alertCommand;     // the command list as shown in alerts (turn commands, pass 2)
  int32_t length;           // metres, truncated toward zero
  uint8_t announcedAtManoeuvre;
  uint8_t announcedAhead;
  uint8_t announcedLongStraight;
  int32_t beginNode;        // -1 for the first segment
  int32_t endNode;          // -1 for the last segment
  geometry line;            // owned, oriented in the driving direction
  linkset links;            // links at beginNode, points next to the node
  int32_t ownLinkIndex;     // link of this segment's road; -1 when not among the links
  int32_t incomingLinkIndex;// link of the previous segment's road; -1 when none
  // Exact measures along the route line.
  double exactLength;       // metres, untruncated
  double startOffset;       // metres from the route start to the segment's first point
  int32_t firstVertex;      // index of the segment's first point in the route line
};

struct manifest {
  manifestsegment* segments;
  int32_t count;
  int32_t capacity;
  int32_t totalLength;            // sum of the truncated segment lengths
  geometry routeLine;             // every segment's points; junction points stand twice
  int64_t lastSpeedWarningClock;  // monotonic microseconds; -1 when no warning was given
  // Exact offsets: one per route line point, and the whole length.
  double* vertexOffsets;
  double routeLength;
};

extern manifest global_Manifest_NEW;
// 1 while a manifest with commands exists.
extern uint8_t global_manifestCalculated_NEW;
// 1: the links at a junction come from the eight box queries around it (the
// reference form); 0: from the roads-by-node index where it answers (the same links).
extern uint8_t global_manifest_plain_links;
// Emptied at every manifest build; nothing else uses it.
extern floatlist BigGeometryRouteVertices;

// Builds global_Manifest_NEW from the best found path (start and target in metres),
// then computes the turn commands. A manifest still held is released first.
void calculateManifest_NEW(float startX, float startY, float targetX, float targetY);

// The links at `node` (at (x, y)) for a manifest segment; writes the segment's own and
// incoming link indices. Links are listed once per (road, target node), each with the
// road vertex next to the node as its point; more than 8 are logged and cut.
void getLinks(linkset* out, int32_t node, float x, float y, manifestsegment* segment,
              int32_t incomingFeaturePointer);
// Only the link of road `featurePointer` out of `node`, its point replaced by `p`;
// empty when the node has no such link.
void getFirstLink(linkset* out, int32_t node, int32_t featurePointer, point p);
// Appends entry `index` of `source`; a full destination (8 links) is logged and kept.
void addLink(linkset* destination, const linkset* source, int32_t index);

// Direction from the first point to the second, degrees in [0, 360) from east.
float getAngleBetweenPoints(float x1, float y1, float x2, float y2);
float angle_trunc(float a);

// Frees the manifest's lists, geometries and segments and zeroes its counts.
void releaseManifest(void);

// Type and speed limit of a segment's own link; 0 when it has none.
int32_t segmentLinkType(const manifestsegment* segment);
int32_t segmentSpeedLimit(const manifestsegment* segment);

}  // extern "C"

#include <vector>

namespace guidance {

// One step of a found path, in driving order: the road whose link reached `node`.
struct pathstep {
  int32_t featurePointer;
  int32_t node;
  float x;
  float y;
  int32_t cost;
};

// The best found path of the route search with the start road's from-node and the
// target road; false when the search holds no found path.
bool readBestPath(std::vector<pathstep>* steps, int32_t* startingFromNode, int32_t* targetRoad);

// Builds global_Manifest_NEW from a path (what calculateManifest_NEW does with the
// route search's best path); false, with no manifest, for a path without steps.
bool buildManifest(const pathstep* steps, int32_t stepCount, int32_t startingFromNode,
                   int32_t targetRoad, float startX, float startY, float targetX, float targetY);

}  // namespace guidance
