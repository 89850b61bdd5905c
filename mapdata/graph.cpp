// The graph readers: node records, link blocks with the speed tables, and the route
// view of a road record. All pure, allocation-free and bounded by their files.
#include "mapdata/graph.h"

#include <cstring>

#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roads.h"
#include "platform/android_log.h"

extern "C" {

// Speed limit and average speed (km/h) by speed class: ordered by limit, then by
// rising average. Classes 107-117 have the limit 82.
const int32_t speedLimEnum[160] = {
    10, 20, 20, 20, 20, 20, 25, 30, 30, 30, 30, 30, 30, 30, 30, 30,  // 0
    40, 40, 40, 40, 40, 40, 40, 40, 40, 40, 45, 50, 50, 50, 50, 50,  // 16
    50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 50, 55, 60,  // 32
    60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 60, 65, 65, 65, 65,  // 48
    65, 65, 65, 65, 65, 65, 70, 70, 70, 70, 70, 70, 70, 70, 70, 70,  // 64
    70, 70, 70, 70, 70, 70, 70, 70, 70, 75, 80, 80, 80, 80, 80, 80,  // 80
    80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 80, 82, 82, 82, 82, 82,  // 96
    82, 82, 82, 82, 82, 82, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,  // 112
    90, 90, 90, 90, 90, 90, 90, 90, 90, 100, 100, 100, 110, 110, 110, 110,  // 128
    110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 110, 120, 120, 120,  // 144
};

const int32_t avgSpeedEnum[160] = {
    8, 4, 8, 14, 16, 18, 8, 4, 8, 9, 18, 20, 24, 25, 26, 28,  // 0
    4, 8, 18, 24, 30, 32, 34, 36, 38, 40, 36, 2, 4, 8, 9, 12,  // 16
    16, 18, 20, 24, 25, 30, 32, 36, 40, 44, 46, 48, 50, 110, 40, 8,  // 32
    18, 24, 32, 36, 40, 46, 48, 50, 56, 58, 60, 110, 18, 24, 32, 36,  // 48
    40, 46, 50, 56, 60, 63, 8, 18, 20, 24, 25, 30, 32, 36, 40, 44,  // 64
    46, 48, 50, 56, 60, 68, 70, 96, 110, 73, 24, 25, 30, 32, 36, 40,  // 80
    46, 48, 50, 56, 60, 68, 70, 78, 80, 96, 110, 8, 32, 36, 40, 46,  // 96
    50, 56, 60, 68, 70, 80, 8, 18, 20, 24, 30, 32, 36, 40, 46, 48,  // 112
    50, 56, 60, 68, 70, 80, 88, 96, 110, 46, 98, 110, 18, 24, 32, 36,  // 128
    40, 46, 48, 50, 56, 60, 68, 70, 80, 88, 105, 108, 110, 36, 96, 110,  // 144
};

}  // extern "C"

namespace {

using namespace layout;

const uint8_t* nodeRecord(int32_t id) {
  if (id < 0) return nullptr;
  return mapfiles::record(nodeMap, nodeMapSize, 0, int64_t{id} * NODE_RECORD_SIZE, NODE_RECORD_SIZE);
}

noderecord decodeNode(const uint8_t* p) {
  return noderecord{static_cast<float>(static_cast<int32_t>(get_bits(p, NODE_X)) + ORIGIN_X),
                    static_cast<float>(static_cast<int32_t>(get_bits(p, NODE_Y)) + ORIGIN_Y),
                    static_cast<int32_t>(get_bits(p, NODE_LINKS))};
}

}  // namespace

extern "C" {

int32_t numberOfNodes(void) {
  uint64_t n = nodeMap ? nodeMapSize / NODE_RECORD_SIZE : 0;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

noderecord getNode(int32_t id) {
  const uint8_t* p = nodeRecord(id);
  if (p == nullptr) {
    LOGI("getNode: no node %d in \"nodes_v2\" (%llu bytes)\n", id,
         static_cast<unsigned long long>(nodeMapSize));
    return noderecord{0, 0, 0};
  }
  return decodeNode(p);
}

linkset getLink(int32_t id) {
  linkset links;
  memset(&links, 0, sizeof links);
  const uint8_t* n = nodeRecord(id);
  if (n == nullptr) {
    LOGI("getLink: no node %d in \"nodes_v2\" (%llu bytes)\n", id,
         static_cast<unsigned long long>(nodeMapSize));
    return links;
  }
  uint32_t offset = get_bits(n, NODE_LINKS);
  const uint8_t* block = mapfiles::record(navMap, navMapSize, 0, offset, 1);
  if (block == nullptr) {
    LOGI("getLink: link block of node %d at %u lies outside \"navigation_v2\" (%llu bytes)\n", id,
         offset, static_cast<unsigned long long>(navMapSize));
    return links;
  }
  uint32_t count = block[0];
  if (count > LINK_MAX) {
    // A corrupt block must not end the host process: read the first eight links.
    LOGI("errrror too much link: node %d has %u links, the first %u are read\n", id, count,
         LINK_MAX);
    count = LINK_MAX;
  }
  if (mapfiles::record(navMap, navMapSize, 0, offset, 1 + uint64_t{LINK_RECORD_SIZE} * count) == nullptr) {
    LOGI("getLink: link block of node %d at %u runs past \"navigation_v2\" (%llu bytes)\n", id,
         offset, static_cast<unsigned long long>(navMapSize));
    return links;
  }
  for (uint32_t j = 0; j < count; ++j) {
    const uint8_t* c = block + 1 + LINK_RECORD_SIZE * j;
    links.node[j] = static_cast<int32_t>(get_bits(c, LINK_TARGET));
    links.featurePointer[j] = static_cast<int32_t>(get_bits(c, LINK_ROAD));
    links.length[j] = static_cast<int32_t>(get_bits(c, LINK_LENGTH));
    links.frc[j] = static_cast<int32_t>(get_bits(c, LINK_FRC));
    links.type[j] = static_cast<int32_t>(get_bits(c, LINK_TYPE));
    uint32_t speed = get_bits(c, LINK_SPEED);
    // Classes 160..255 have no table entry: they read as class 0.
    if (speed >= static_cast<uint32_t>(SPEED_CLASSES)) speed = 0;
    links.speedLimit[j] = speedLimEnum[speed];
    links.averageSpeed[j] = avgSpeedEnum[speed];
    int32_t access = static_cast<int32_t>(get_bits(c, LINK_ACCESS));
    uint8_t vtr = static_cast<uint8_t>(access & 1);
    links.vtrCar[j] = vtr;
    links.vtrPedestrian[j] = vtr;
    links.vtrTruck[j] = vtr;
    links.isTollRoad[j] = (access == ACCESS_TOLL || access == ACCESS_TOLL_FERRY) ? 1 : 0;
    links.isRestrictedRoad[j] = access == ACCESS_RESTRICTED ? 1 : 0;
    links.isFerryRoad[j] = access == ACCESS_TOLL_FERRY ? 1 : 0;
    noderecord target = getNode(links.node[j]);
    links.points[j] = point{target.x, target.y};
  }
  links.count = static_cast<int32_t>(count);
  return links;
}

navfeature readnav_v2(int32_t position) {
  navfeature f;
  memset(&f, 0, sizeof f);
  roadheader h;
  if (!readNetworkHeader(position, &h)) return f;
  f.position = position;
  f.fromNode = h.fromNode;
  f.toNode = h.toNode;
  f.direction = h.direction;
  f.restricted = h.restricted;
  noderecord a = getNode(h.fromNode);
  noderecord b = getNode(h.toNode);
  f.fromX = a.x;
  f.fromY = a.y;
  f.toX = b.x;
  f.toY = b.y;
  return f;
}

void printNode(noderecord n, int32_t id) {
  LOGI("node:%d  x:%f  y:%f  %d\n", id, static_cast<double>(n.x), static_cast<double>(n.y),
       n.linkBlockOffset);
}

void printLink(linkset links) {
  LOGI("used %d \n", links.count);
  for (int32_t j = 0; j < links.count && j < 8; ++j) {
    LOGI("target node %d    ptr %d   length %d   x %f     y %f \n", links.node[j],
         links.featurePointer[j], links.length[j], static_cast<double>(links.points[j].x),
         static_cast<double>(links.points[j].y));
  }
}

}  // extern "C"

extern "C" int32_t getLinkRoads(int32_t id, int32_t* roads) {
  const uint8_t* n = nodeRecord(id);
  if (n == nullptr || roads == nullptr) return 0;
  const uint32_t offset = get_bits(n, NODE_LINKS);
  const uint8_t* block = mapfiles::record(navMap, navMapSize, 0, offset, 1);
  if (block == nullptr) return 0;
  uint32_t count = block[0];
  if (count > LINK_MAX) count = LINK_MAX;
  if (mapfiles::record(navMap, navMapSize, 0, offset, 1 + uint64_t{LINK_RECORD_SIZE} * count) == nullptr) return 0;
  for (uint32_t j = 0; j < count; ++j)
    roads[j] = static_cast<int32_t>(get_bits(block + 1 + LINK_RECORD_SIZE * j, LINK_ROAD));
  return static_cast<int32_t>(count);
}

extern "C" void prefetchLinks(const int32_t* ids, int32_t count) {
  if (ids == nullptr) return;
  for (int32_t i = 0; i < count; ++i)
    if (const uint8_t* n = nodeRecord(ids[i])) __builtin_prefetch(n);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* n = nodeRecord(ids[i]);
    if (n == nullptr) continue;
    const uint8_t* block = mapfiles::record(navMap, navMapSize, 0, get_bits(n, NODE_LINKS), 1 + LINK_RECORD_SIZE * LINK_MAX);
    if (block == nullptr) continue;
    __builtin_prefetch(block);
    __builtin_prefetch(block + 64);
  }
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t* n = nodeRecord(ids[i]);
    if (n == nullptr) continue;
    const uint8_t* block = mapfiles::record(navMap, navMapSize, 0, get_bits(n, NODE_LINKS), 1 + LINK_RECORD_SIZE * LINK_MAX);
    if (block == nullptr) continue;
    const uint32_t links = block[0] < LINK_MAX ? block[0] : LINK_MAX;
    for (uint32_t j = 0; j < links; ++j)
      if (const uint8_t* t = nodeRecord(static_cast<int32_t>(get_bits(block + 1 + LINK_RECORD_SIZE * j, LINK_TARGET))))
        __builtin_prefetch(t);
  }
}
