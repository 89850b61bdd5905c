// Map writer: builds the fourteen map files of a data folder from plain records,
// encoding each file exactly as mapdata/ decodes it (layout constants from
// mapdata/layout.h).
//
// How to use it:
//   mapwriter::mapinput in;
//   mapwriter::road r;
//   r.points = {{3240000, 4600000}, {3240100, 4600050}};   // Web Mercator metres
//   r.roadClass = 3;                      // tree network[3]
//   r.name = "ATAT\xDCRK CADDES\xDD";     // Windows-1254 bytes
//   r.unit = 1234;                        // administrative unit id
//   in.roads.push_back(r);                // ends become graph nodes (shared when equal)
//   in.pois.push_back({3240050, 4600020, "ECZANE", true, 7, 1234});
//   in.units.push_back({1234, 6, "KIZILAY", true});   // {id, parent, name, searchable}
//   mapwriter::options opt;               // opt.fanout: R-tree fan-out (>= 2)
//   mapwriter::result res;
//   std::string error;
//   if (!mapwriter::writeDataFolder(in, "/path/to/folder/", opt, &res, &error)) ...
//   // res.roadPositions[i]: record positions of input road i (several when split),
//   // res.nodes: every graph node by id, res.poiPositions[i], ... (see `result`).
// buildDataFolder does the same into memory; the encode* functions build single
// files (or the groups of files that refer to each other) and the record encoders at
// the end build single records, for tests that need hand-made files.
//
// Every coordinate is a whole number of metres. Rings (buildings, regions,
// administrative areas) are stored as given: pass them closed (last point = first).
// A record that cannot be encoded (coordinate out of range, too many points, a delta
// too large for the widest encoding, too many links at a node, ...) makes the whole
// call fail with a message; nothing is silently dropped.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace mapwriter {

struct ipoint {
  int32_t x;
  int32_t y;
  friend bool operator==(ipoint a, ipoint b) { return a.x == b.x && a.y == b.y; }
};

struct ibox {
  int32_t minx;
  int32_t miny;
  int32_t maxx;
  int32_t maxy;
};

// ---- input records -------------------------------------------------------------------

// An explicit graph node (node id = index in mapinput::nodes).
struct node {
  int32_t x;
  int32_t y;
};

struct road {
  std::vector<ipoint> points;  // at least one; more than 1023 are split into records
  int32_t roadClass = 0;       // 0..7: tree network[roadClass]
  std::string name;            // Windows-1254; empty: unnamed
  bool searchable = true;      // searchable flag of the name's index entry
  int32_t unit = 0;            // administrative unit id (uint16)
  int32_t direction = 0;       // direction code 0..7
  bool restricted = false;     // restricted flag of the record
  int32_t fromNode = -1;       // node ids; -1: the node at that end point (made when none)
  int32_t toNode = -1;
  // Links written for the road (one per direction, between its end nodes).
  bool linkForward = true;     // from node -> to node
  bool linkBackward = true;    // to node -> from node
  int32_t frc = -1;            // link road class 0..31; -1: roadClass
  int32_t linkType = 0;        // 0..6 (ordinary, ramp, roundabout, service, underpass, overpass, tunnel)
  int32_t speedClass = 0;      // 0..159, index into speedLimEnum / avgSpeedEnum
  int32_t access = 0;          // 0 none, 1 toll, 2 restricted, 3 toll and ferry
};

struct poi {
  int32_t x;
  int32_t y;
  std::string name;  // Windows-1254 (may be empty)
  bool searchable = true;
  int32_t category = 0;  // 0..255
  int32_t unit = 0;      // uint16
};

struct building {
  std::vector<ipoint> footprint;  // 1..16383 points
  int32_t height = 15;            // metres; stored as class round((height - 15) / 3), 0..255
};

struct area {  // land-use region ("region2") or administrative area ("orderpolygon2")
  std::vector<ipoint> ring;  // 1..16383 points
  int32_t tree = 0;          // 0..4
  int32_t landuse = 0;       // regions only: class 0..31
};

struct label {  // administrative label (trees orderLabel[0..2])
  int32_t x;
  int32_t y;
  std::string text;  // 1..256 bytes
  int32_t tree = 0;  // 0..2
};

struct simpleroad {  // simplified road (pattern geometry, trees snetwork[0..5])
  std::vector<ipoint> points;  // 1..16383
  int32_t tree = 0;            // 0..5
};

struct extrasimpleroad {  // extra-simple road (trees xnetwork / xnetwork_extreme)
  std::vector<ipoint> points;  // 0..65535 points, absolute
  int32_t tree = 0;            // 0..1
  bool extreme = false;        // xnetwork_extreme instead of xnetwork
};

struct unit {  // administrative unit ("orderfile" record id)
  int32_t id;        // 1..16777215; 1..81 are the provinces; 0 is the sentinel
  int32_t parent;    // id of the containing unit (0 for a province)
  std::string name;  // Windows-1254
  bool searchable = true;
};

struct restriction {  // banned node sequence, 3 nodes (r2) or 4 nodes (r3)
  std::vector<int32_t> nodes;
};

struct densitygrid {
  bool present = false;  // false: a grid of 0 x 0 cells
  int32_t minColumn = 0; // cell column of the first column (x / 5000)
  int32_t minRow = 0;
  uint32_t columns = 0;
  uint32_t rows = 0;
  std::vector<int16_t> cells;  // rows x columns values, row by row
};

struct mapinput {
  std::vector<node> nodes;
  std::vector<road> roads;
  std::vector<poi> pois;
  std::vector<building> buildings;
  std::vector<area> regions;
  std::vector<area> orderPolygons;
  std::vector<label> labels;
  std::vector<simpleroad> simpleRoads;
  std::vector<extrasimpleroad> extraSimpleRoads;
  std::vector<unit> units;
  std::vector<restriction> restrictions;
  densitygrid density;
};

struct options {
  int32_t fanout = 16;       // entries per R-tree node, at least 2
  int32_t minDepth = 2;      // trees are padded with single-child roots up to this depth (2..7)
  bool writeBuildings = true;  // false: no "building2" (the optional file)
};

// ---- output --------------------------------------------------------------------------

struct roadrecordinfo {
  int32_t position;  // record position in "network"
  int32_t road;      // index of the input road
  int32_t fromNode;
  int32_t toNode;
  int32_t length;    // link length written (whole metres, at most 32767)
  int32_t encoding;  // delta encoding chosen
};

struct result {
  std::vector<std::vector<int32_t>> roadPositions;  // per input road, along the road
  std::vector<roadrecordinfo> roadRecords;          // every road record in file order
  std::vector<node> nodes;                           // every graph node by id
  std::vector<int32_t> poiPositions;
  std::vector<int32_t> buildingPositions;
  std::vector<int32_t> regionPositions;
  std::vector<int32_t> orderPolygonPositions;
  std::vector<int32_t> labelPositions;      // for readOrderLabel
  std::vector<int32_t> simpleRoadPositions; // from OFFSET_SIMPLE_FEATURE
  std::vector<int32_t> extraSimpleRoadPositions;  // from OFFSET_PERMANENT_FEATURE
  std::vector<int32_t> restrictionPositions;      // r2 or r3 record positions in "rest"
  // Name offsets by name, and the names in index order (one entry per distinct name).
  std::map<std::string, int32_t> roadNameOffsets, poiNameOffsets, unitNameOffsets;
  std::vector<std::string> roadNameIndex, poiNameIndex, unitNameIndex;
};

struct file {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct datafolder {
  std::vector<file> files;
  // The bytes of a file by name, or null.
  const std::vector<uint8_t>* find(const std::string& name) const;
  std::vector<uint8_t>* find(const std::string& name);
};

// The fourteen file names in start-up order ("building2" first).
extern const char* const FILE_NAMES[14];

// Encodes everything into memory (thirteen files, fourteen with buildings).
bool buildDataFolder(const mapinput& in, const options& opt, datafolder* out, result* res,
                     std::string* error);
// Writes the files into `folder` (created when missing; a trailing "/" is optional).
bool saveDataFolder(const datafolder& files, const std::string& folder, std::string* error);
bool writeDataFolder(const mapinput& in, const std::string& folder, const options& opt,
                     result* res, std::string* error);

// Per-file writers: each appends its file(s) to `out` and fills its part of `res`.
// encodeNetworkFiles writes "network", "networkAdress" (road names, and the label
// records of in.labels), "nodes_v2" and "navigation_v2" and fills res->nodes, which
// encodeRestrictionFile needs; the others are independent.
bool encodeNetworkFiles(const mapinput& in, const options& opt, datafolder* out, result* res,
                        std::string* error);
bool encodePoiFiles(const mapinput& in, const options& opt, datafolder* out, result* res,
                    std::string* error);  // "poi", "poiAdress"
bool encodeBuildingFile(const mapinput& in, const options& opt, datafolder* out, result* res,
                        std::string* error);  // "building2"
bool encodeRegionFile(const mapinput& in, const options& opt, datafolder* out, result* res,
                      std::string* error);  // "region2"
bool encodeOrderPolygonFile(const mapinput& in, const options& opt, datafolder* out,
                            result* res, std::string* error);  // "orderpolygon2"
bool encodePermanentFile(const mapinput& in, const options& opt, datafolder* out,
                         result* res, std::string* error);  // "permanent"
bool encodeUnitFiles(const mapinput& in, const options& opt, datafolder* out, result* res,
                     std::string* error);  // "orderfile", "orderAdress"
bool encodeRestrictionFile(const mapinput& in, const options& opt, datafolder* out,
                           result* res, std::string* error);  // "rest"
bool encodeDensityFile(const mapinput& in, const options& opt, datafolder* out, result* res,
                       std::string* error);  // "densitymap"

// ---- R-tree packer ---------------------------------------------------------------------

struct rtreeentry {
  ibox box;        // bounds in metres (absolute)
  uint32_t value;  // record position stored in the leaf
};

struct rtreepacking {
  int32_t depth = 0;
  uint32_t rootOffset = 0;
  // Leaves in depth-first order, each the indices (into the packed entries) it holds.
  std::vector<std::vector<uint32_t>> leaves;
};

// Packs a static R-tree section: uniform depth (leaves at one level, at least
// max(2, minDepth) levels), at most `fanout` entries a node, entries grouped by
// sort-tile-recursive order, node boxes as the unions of their children. The section
// ends with its trailer {root offset, depth}. An empty entry list gives a root with no
// entries and depth max(2, minDepth). False (with a message) when the fan-out is below
// 2 or the tree would need more than 7 levels.
bool packRTree(const std::vector<rtreeentry>& entries, int32_t fanout, int32_t minDepth,
               std::vector<uint8_t>* section, rtreepacking* info, std::string* error);

// ---- record encoders (append to `out`; false with a message when out of range) --------

// Smallest delta encoding (0..3) holding every delta of the points, or -1.
int32_t smallestDeltaEncoding(const std::vector<ipoint>& points);

struct roadrecord {
  std::vector<ipoint> points;  // 1..1023 (0 is allowed and stored as a start point of 0, 0)
  int32_t fromNode = 0;
  int32_t toNode = 0;
  int32_t direction = 0;
  int32_t restricted = 0;
  int32_t unit = 0;
  bool named = false;
  uint32_t nameOffset = 0;  // uint24
  int32_t encoding = -1;    // -1: the smallest that fits
};
bool encodeRoadRecord(const roadrecord& r, std::vector<uint8_t>* out, std::string* error);
bool encodePatternGeometry(const std::vector<ipoint>& points, std::vector<uint8_t>* out,
                           std::string* error, int32_t encoding = -1);
bool encodeExtraSimpleRecord(const std::vector<ipoint>& points, std::vector<uint8_t>* out,
                             std::string* error);
bool encodeBuildingRecord(const std::vector<ipoint>& footprint, int32_t heightClass,
                          std::vector<uint8_t>* out, std::string* error);
bool encodePoiRecord(int32_t x, int32_t y, uint32_t nameOffset, int32_t unit, int32_t category,
                     std::vector<uint8_t>* out, std::string* error);
bool encodeLabelRecord(int32_t x, int32_t y, const std::string& text, std::vector<uint8_t>* out,
                       std::string* error);
bool encodeNodeRecord(int32_t x, int32_t y, uint32_t linkBlockOffset, std::vector<uint8_t>* out,
                      std::string* error);

struct linkrecord {
  int32_t target = 0;      // node id (22 bits)
  int32_t road = 0;        // road record position (27 bits)
  int32_t length = 0;      // metres (15 bits)
  int32_t frc = 0;         // 0..31
  int32_t type = 0;        // 0..7
  int32_t speedClass = 0;  // 0..255 (159 the last with table values)
  int32_t access = 0;      // 0..3
};
bool encodeLinkRecord(const linkrecord& l, std::vector<uint8_t>* out, std::string* error);
// A link block: count byte and the records (at most 8).
bool encodeLinkBlock(const std::vector<linkrecord>& links, std::vector<uint8_t>* out,
                     std::string* error);
bool encodeNameRecord(const std::string& name, const std::vector<uint32_t>& pointers,
                      std::vector<uint8_t>* out, std::string* error);
uint32_t encodeIndexEntry(uint32_t nameOffset, bool searchable);
bool encodeUnitRecord(int32_t parent, uint32_t nameOffset, std::vector<uint8_t>* out,
                      std::string* error);

// Helpers for callers that think in metres and km/h.
int32_t heightClassFor(int32_t heightMetres);                   // clamped to 0..255
int32_t speedClassFor(int32_t speedLimit, int32_t averageSpeed);  // nearest class
ibox boundsOf(const std::vector<ipoint>& points);
int32_t roundedLength(const std::vector<ipoint>& points);  // whole metres

}  // namespace mapwriter
