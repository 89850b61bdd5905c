#include "guidance/manifest.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/geomath.h"
#include "core/gis.h"
#include "core/list.h"
#include "core/pointlist.h"
#include "guidance/navquery.h"
#include "guidance/navstop.h"
#include "guidance/turncommands.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roadnodes.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "platform/android_log.h"
#include "routing/containers.h"
#include "routing/navigation.h"

extern "C" {

manifest global_Manifest_NEW = {nullptr, 0, 0, 0, {nullptr, 0, 0}, -1, nullptr, 0.0};
uint8_t global_manifestCalculated_NEW = 0;
uint8_t global_manifest_plain_links = 0;
floatlist BigGeometryRouteVertices = {nullptr, 0, 0};

}  // extern "C"

namespace {

constexpr float kLinkSearchSide = 200.0f;  // side of the square searched around a node
constexpr int kMaxLinks = 8;

bool validLink(const linkset& links, int32_t index) {
  return index >= 0 && index < links.count && index < kMaxLinks;
}

// The road vertex next to `node`: the second point when the road starts at the node,
// the second-to-last when it ends there.
point vertexNextToNode(int32_t road, int32_t node, point fallback) {
  geometry g = readGeometry_v2(road);
  point p = fallback;
  if (g.array && g.used >= 2) {
    if (readFromNodeOfNetwork(road) == node && readToNodeOfNetwork(road) != node)
      p = g.array[1];
    else
      p = g.array[g.used - 2];
  } else if (g.array && g.used == 1) {
    p = g.array[0];
  }
  _geometry_free(&g);
  return p;
}

bool hasLink(const linkset& set, int32_t road, int32_t target) {
  for (int32_t j = 0; j < set.count && j < kMaxLinks; j++)
    if (set.featurePointer[j] == road && set.node[j] == target) return true;
  return false;
}

bool hasRoad(const linkset& set, int32_t road) {
  for (int32_t j = 0; j < set.count && j < kMaxLinks; j++)
    if (set.featurePointer[j] == road) return true;
  return false;
}

// Appends link j of `source` toward/away from `node` with its vertex next to the node.
void appendLinkAtNode(linkset* out, const linkset& source, int32_t j, int32_t node) {
  if (hasLink(*out, source.featurePointer[j], source.node[j])) return;
  int32_t before = out->count;
  addLink(out, &source, j);
  if (out->count > before)
    out->points[out->count - 1] =
        vertexNextToNode(source.featurePointer[j], node, source.points[j]);
}

// Road positions of the eight road trees near (x, y), each position once, in the
// order first met: the reference form of the junction roads.
std::vector<int32_t> roadsAround(float x, float y) {
  std::vector<int32_t> roads;
  vector4 box = _vector4_make_square(x, y, kLinkSearchSide);
  for (int t = 0; t < 8; t++) {
    intlist found = rTree(box, network[t]);
    for (int32_t k = 0; k < found.used; k++) {
      int32_t p = found.array[k];
      bool seen = false;
      for (int32_t q : roads)
        if (q == p) {
          seen = true;
          break;
        }
      if (!seen) roads.push_back(p);
    }
    _intlist_free(&found);
  }
  return roads;
}

// The roads that end or start at `node` among those the box queries around (x, y)
// would meet, in the same order: from the roads-by-node index when it can answer,
// else from the queries. Roads that touch the node neither way are left out (the
// link steps pass over them anyway).
int32_t roadsAtNode(int32_t node, float x, float y, int32_t* found, std::vector<int32_t>* scratch,
                    const int32_t** roads) {
  if (!global_manifest_plain_links) {
    const int32_t n = roadnodes_at(node, _vector4_make_square(x, y, kLinkSearchSide), found);
    if (n >= 0) {
      *roads = found;
      return n;
    }
  }
  *scratch = roadsAround(x, y);
  *roads = scratch->data();
  return static_cast<int32_t>(scratch->size());
}

void initSegment(manifestsegment* s, int32_t featurePointer) {
  std::memset(s, 0, sizeof(*s));
  s->featurePointer = featurePointer;
  _intlist_new(&s->command);
  _intlist_new(&s->alertCommand);
  s->beginNode = -1;
  s->endNode = -1;
  s->ownLinkIndex = -1;
  s->incomingLinkIndex = -1;
}

void setLength(manifestsegment* s) {
  s->exactLength = _geometry_get_length(s->line);
  s->length = geomath::truncate_to_int32(s->exactLength, "segment length");
}

// The route line, the exact offsets of its points and the total lengths.
void buildRouteLine(manifest* m) {
  int32_t points = 0;
  for (int32_t i = 0; i < m->count; i++) points += m->segments[i].line.used;
  _geometry_new(&m->routeLine);
  _geometry_expand(&m->routeLine, points);
  std::free(m->vertexOffsets);
  m->vertexOffsets = static_cast<double*>(std::malloc(sizeof(double) * (points > 0 ? points : 1)));
  double offset = 0.0;
  int64_t total = 0;
  for (int32_t i = 0; i < m->count; i++) {
    manifestsegment& s = m->segments[i];
    s.firstVertex = m->routeLine.used;
    s.startOffset = offset;
    for (int32_t v = 0; v < s.line.used; v++) {
      if (v > 0) offset += _vector_distance(s.line.array[v - 1], s.line.array[v]);
      m->vertexOffsets[m->routeLine.used] = offset;
      _geometry_add(&m->routeLine, s.line.array[v].x, s.line.array[v].y);
    }
    // The segment's own measure, so that the offsets and the segment agree exactly.
    s.exactLength = offset - s.startOffset;
    total += s.length;
  }
  m->routeLength = offset;
  m->totalLength = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total);
}

// Whether the start road runs from the start toward step `first`'s node.
uint8_t drivesForward(const geometry& road, const guidance::pathstep& first) {
  return road.used > 0 && road.array[0].x == first.x && road.array[0].y == first.y ? 0 : 1;
}

bool targetAheadOnStartRoad(const guidance::pathstep& first, float sx, float sy, float tx, float ty) {
  geometry road = readGeometry_v2(first.featurePointer);
  bool ahead = false;
  if (road.used >= 2) {
    const int32_t ds = _gis_snapped_distance_from_beginningv2(road, sx, sy);
    const int32_t dt = _gis_snapped_distance_from_beginningv2(road, tx, ty);
    ahead = drivesForward(road, first) ? dt >= ds : dt <= ds;
  }
  _geometry_free(&road);
  return ahead;
}

void buildSingleRoadManifest(manifest* m, const guidance::pathstep& first, float sx, float sy, float tx,
                             float ty) {
  manifestsegment& s = m->segments[m->count];
  initSegment(&s, first.featurePointer);
  geometry road = readGeometry_v2(first.featurePointer);
  geometry fromStart = _gis_snap_point_to_polylinev2(road, sx, sy, drivesForward(road, first));
  s.line = _gis_snap_point_to_polylinev2(fromStart, tx, ty, 0);
  _geometry_reverse(&s.line);
  _geometry_free(&fromStart);
  _geometry_free(&road);
  setLength(&s);
  point second = s.line.used >= 2 ? s.line.array[1] : point{tx, ty};
  getFirstLink(&s.links, readFromNodeOfNetwork(first.featurePointer), first.featurePointer, second);
  if (s.links.count == 0)
    getFirstLink(&s.links, readToNodeOfNetwork(first.featurePointer), first.featurePointer, second);
  s.ownLinkIndex = s.links.count > 0 ? 0 : -1;
  m->count++;

  manifestsegment& t = m->segments[m->count];
  initSegment(&t, first.featurePointer);
  point end = s.line.used > 0 ? s.line.array[s.line.used - 1] : point{tx, ty};
  _geometry_new(&t.line);
  _geometry_add(&t.line, end.x, end.y);
  _geometry_add(&t.line, end.x, end.y);
  setLength(&t);
  t.links = s.links;
  t.ownLinkIndex = s.ownLinkIndex;
  m->count++;
}

}  // namespace

namespace guidance {

bool readBestPath(std::vector<pathstep>* steps, int32_t* startingFromNode, int32_t* targetRoad) {
  steps->clear();
  if (FoundPaths.count <= 0 || !FoundPaths.paths) return false;
  const int32_t best = indexOfBestFoundPath();
  if (best < 0 || best >= FoundPaths.count) return false;
  const search_path& path = FoundPaths.paths[best];
  const int32_t n = path.stepCount < NAVIGATION_MAX_STEPS ? path.stepCount : NAVIGATION_MAX_STEPS;
  if (!path.steps || n <= 0) return false;
  steps->reserve(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; k++) {
    const search_step& st = path.steps[k];
    steps->push_back(pathstep{st.featurePointer, st.node, st.x, st.y, st.cost});
  }
  *startingFromNode = global_starting_feature_from_node;
  *targetRoad = targetFeaturePointer;
  return true;
}

bool buildManifest(const pathstep* steps, int32_t stepCount, int32_t startingFromNode,
                   int32_t targetRoad, float startX, float startY, float targetX, float targetY) {
  releaseManifest();
  clearNavigationVertices();
  global_manifestCalculated_NEW = 0;
  // A new route: no remaining length has been seen on it yet, and no speed warning
  // was given on it.
  global_last_min_distance_to_target = -1;
  global_Manifest_NEW.lastSpeedWarningClock = -1;
  // Built once per loaded map (start-up builds it; a map loaded later builds it here).
  if (!global_manifest_plain_links) roadnodes_build();
  if (!steps || stepCount < 1) {
    LOGI("manifest: the best path has no step\n");
    return false;
  }
  manifest& m = global_Manifest_NEW;
  m.capacity = stepCount + 1 < 2 ? 2 : stepCount + 1;
  m.segments = static_cast<manifestsegment*>(std::calloc(static_cast<size_t>(m.capacity), sizeof(manifestsegment)));
  m.count = 0;
  m.totalLength = 0;

  // The path went to the far node of the start road and came straight back over it
  // (over the start road itself: another road back to its from-node is driven).
  const int32_t k =
      stepCount > 1 && steps[1].node == startingFromNode && steps[1].featurePointer == steps[0].featurePointer ? 1 : 0;

  // The target lies ahead on the road the route starts along: one piece from the
  // start's projection to the target's, and the target point as the last segment.
  if (k == stepCount - 1 && steps[k].featurePointer == targetRoad &&
      targetAheadOnStartRoad(steps[k], startX, startY, targetX, targetY)) {
    buildSingleRoadManifest(&m, steps[k], startX, startY, targetX, targetY);
    buildRouteLine(&m);
    _floatlist_clr(&BigGeometryRouteVertices);
    calculateTurnCommands();
    return true;
  }

  // First segment: the start road from the start point's projection to step k's node.
  {
    manifestsegment& s = m.segments[m.count];
    const pathstep& st = steps[k];
    initSegment(&s, st.featurePointer);
    geometry road = readGeometry_v2(st.featurePointer);
    s.line = _gis_snap_point_to_polylinev2(road, startX, startY, drivesForward(road, st));
    _geometry_free(&road);
    s.endNode = st.node;
    setLength(&s);
    point second = s.line.used >= 2 ? s.line.array[1] : (s.line.used == 1 ? s.line.array[0] : point{0, 0});
    getFirstLink(&s.links, readFromNodeOfNetwork(st.featurePointer), st.featurePointer, second);
    // A road that may only be driven toward its from-node has no link out of it.
    if (s.links.count == 0)
      getFirstLink(&s.links, readToNodeOfNetwork(st.featurePointer), st.featurePointer, second);
    s.ownLinkIndex = s.links.count > 0 ? 0 : -1;
    s.incomingLinkIndex = -1;
    m.count++;
  }

  // Middle segments: whole roads, oriented in the driving direction.
  for (int32_t i = k + 1; i <= stepCount - 1; i++) {
    const manifestsegment& prev = m.segments[m.count - 1];
    manifestsegment& s = m.segments[m.count];
    const pathstep& st = steps[i];
    initSegment(&s, st.featurePointer);
    s.line = readGeometry_v2(st.featurePointer);
    if (st.node == readFromNodeOfNetwork(st.featurePointer)) _geometry_reverse(&s.line);
    s.beginNode = prev.endNode;
    s.endNode = st.node;
    setLength(&s);
    point first = s.line.used > 0 ? s.line.array[0] : point{st.x, st.y};
    getLinks(&s.links, s.beginNode, first.x, first.y, &s, prev.featurePointer);
    m.count++;
  }

  // Last segment: the target road from the arrival node to the target's projection.
  {
    const manifestsegment& prev = m.segments[m.count - 1];
    manifestsegment& s = m.segments[m.count];
    initSegment(&s, targetRoad);
    geometry road = readGeometry_v2(targetRoad);
    const int32_t arrival = steps[stepCount - 1].node;
    uint8_t forward = arrival == readFromNodeOfNetwork(targetRoad) ? 0 : 1;
    s.line = _gis_snap_point_to_polylinev2(road, targetX, targetY, forward);
    _geometry_free(&road);
    _geometry_reverse(&s.line);
    s.beginNode = prev.endNode;
    s.endNode = -1;
    setLength(&s);
    point first = s.line.used > 0 ? s.line.array[0] : point{targetX, targetY};
    getLinks(&s.links, s.beginNode, first.x, first.y, &s, prev.featurePointer);
    m.count++;
  }

  buildRouteLine(&m);
  _floatlist_clr(&BigGeometryRouteVertices);
  calculateTurnCommands();
  return true;
}

}  // namespace guidance

extern "C" {

float angle_trunc(float a) {
  if (!std::isfinite(a)) return 0.0f;
  // Far below zero, adding 360 at a time would no longer change the value.
  if (a < -3600.0f) a = std::fmod(a, 360.0f);
  while (a < 0.0f) a += 360.0f;
  return a;
}

float getAngleBetweenPoints(float x1, float y1, float x2, float y2) {
  float radians = std::atan2(y2 - y1, x2 - x1);
  float scaled = radians * 180.0f;
  double degrees = static_cast<double>(scaled) / 3.14159265358979323846;
  return angle_trunc(static_cast<float>(degrees));
}

void addLink(linkset* destination, const linkset* source, int32_t index) {
  if (!destination || !source || !validLink(*source, index)) return;
  if (destination->count < 0) destination->count = 0;
  if (destination->count >= kMaxLinks) {
    LOGI("errrror too much link\n");
    return;
  }
  const int32_t d = destination->count;
  destination->length[d] = source->length[index];
  destination->node[d] = source->node[index];
  destination->featurePointer[d] = source->featurePointer[index];
  destination->frc[d] = source->frc[index];
  destination->speedLimit[d] = source->speedLimit[index];
  destination->averageSpeed[d] = source->averageSpeed[index];
  destination->type[d] = source->type[index];
  destination->vtrCar[d] = source->vtrCar[index];
  destination->vtrPedestrian[d] = source->vtrPedestrian[index];
  destination->vtrTruck[d] = source->vtrTruck[index];
  destination->isTollRoad[d] = source->isTollRoad[index];
  destination->isRestrictedRoad[d] = source->isRestrictedRoad[index];
  destination->isFerryRoad[d] = source->isFerryRoad[index];
  destination->points[d] = source->points[index];
  destination->count = d + 1;
}

void getFirstLink(linkset* out, int32_t node, int32_t featurePointer, point p) {
  if (!out) return;
  std::memset(out, 0, sizeof(*out));
  if (node < 0) return;
  linkset links = getLink(node);
  for (int32_t j = 0; j < links.count && j < kMaxLinks; j++) {
    if (links.featurePointer[j] != featurePointer) continue;
    addLink(out, &links, j);
    out->points[0] = p;
    return;
  }
}

void getLinks(linkset* out, int32_t node, float x, float y, manifestsegment* segment,
              int32_t incomingFeaturePointer) {
  if (!out) return;
  std::memset(out, 0, sizeof(*out));
  if (segment) {
    segment->ownLinkIndex = -1;
    segment->incomingLinkIndex = -1;
  }
  if (node < 0) return;

  // Links that lead to the node, found through the roads that end there.
  int32_t found[8];
  std::vector<int32_t> scratch;
  const int32_t* roads = nullptr;
  const int32_t roadCount = roadsAtNode(node, x, y, found, &scratch, &roads);
  for (int32_t r = 0; r < roadCount; r++) {
    const int32_t road = roads[r];
    if (readToNodeOfNetwork(road) != node) continue;
    linkset links = getLink(readFromNodeOfNetwork(road));
    for (int32_t j = 0; j < links.count && j < kMaxLinks; j++)
      if (links.node[j] == node) appendLinkAtNode(out, links, j, node);
  }
  // The node's own outgoing links on roads not listed yet.
  linkset own = getLink(node);
  for (int32_t j = 0; j < own.count && j < kMaxLinks; j++)
    if (!hasRoad(*out, own.featurePointer[j])) appendLinkAtNode(out, own, j, node);
  // A road stored away from the node that may only be driven toward it.
  for (int32_t r = 0; r < roadCount; r++) {
    const int32_t road = roads[r];
    if (readFromNodeOfNetwork(road) != node || hasRoad(*out, road)) continue;
    const int32_t other = readToNodeOfNetwork(road);
    if (other == node) continue;
    linkset links = getLink(other);
    for (int32_t j = 0; j < links.count && j < kMaxLinks; j++)
      if (links.node[j] == node && links.featurePointer[j] == road) appendLinkAtNode(out, links, j, node);
  }

  if (!segment) return;
  for (int32_t j = 0; j < out->count; j++) {
    if (out->featurePointer[j] == incomingFeaturePointer) segment->incomingLinkIndex = j;
    if (out->featurePointer[j] == segment->featurePointer) segment->ownLinkIndex = j;
  }
}

int32_t segmentLinkType(const manifestsegment* segment) {
  if (!segment || !validLink(segment->links, segment->ownLinkIndex)) return 0;
  return segment->links.type[segment->ownLinkIndex];
}

int32_t segmentSpeedLimit(const manifestsegment* segment) {
  if (!segment || !validLink(segment->links, segment->ownLinkIndex)) return 0;
  return segment->links.speedLimit[segment->ownLinkIndex];
}

void releaseManifest(void) {
  manifest& m = global_Manifest_NEW;
  _geometry_free(&m.routeLine);
  if (m.segments) {
    for (int32_t i = 0; i < m.count; i++) {
      _geometry_free(&m.segments[i].line);
      _intlist_free(&m.segments[i].command);
      _intlist_free(&m.segments[i].alertCommand);
    }
    std::free(m.segments);
  }
  std::free(m.vertexOffsets);
  m.segments = nullptr;
  m.vertexOffsets = nullptr;
  m.count = 0;
  m.capacity = 0;
  m.totalLength = 0;
  m.routeLength = 0.0;
}

void calculateManifest_NEW(float startX, float startY, float targetX, float targetY) {
  std::vector<guidance::pathstep> steps;
  int32_t startingFromNode = -1;
  int32_t targetRoad = -1;
  if (!guidance::readBestPath(&steps, &startingFromNode, &targetRoad)) {
    LOGI("manifest: no best path to build from\n");
    releaseManifest();
    clearNavigationVertices();
    global_manifestCalculated_NEW = 0;
    return;
  }
  guidance::buildManifest(steps.data(), static_cast<int32_t>(steps.size()), startingFromNode,
                          targetRoad, startX, startY, targetX, targetY);
}

}  // extern "C"
