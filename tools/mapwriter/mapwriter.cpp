// The map writer's file assembly: record areas, name areas with reverse pointers and
// sorted indexes, the graph files, the R-tree sections and the headers that point at
// them. File layout: header, record area(s), then the tree sections in header order.
#include "tools/mapwriter/mapwriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "mapdata/layout.h"
#include "mapdata/namefold.h"

namespace mapwriter {

using namespace layout;

// buildDataFolder emits the finished files in this order and copies nothing whose name is not
// listed, so a new encoder's file needs its name added here and the array size raised.
const char* const FILE_NAMES[14] = {"building2",     "network",       "navigation_v2", "poiAdress",
                                    "poi",           "nodes_v2",      "region2",       "permanent",
                                    "orderpolygon2", "networkAdress", "orderfile",     "orderAdress",
                                    "rest",          "densitymap"};

// Linear search by exact name, null when there is none. The pointer leads into the files vector,
// so adding another file can leave it dangling.
const std::vector<uint8_t>* datafolder::find(const std::string& name) const {
  for (const file& f : files) {
    if (f.name == name) return &f.bytes;
  }
  return nullptr;
}

std::vector<uint8_t>* datafolder::find(const std::string& name) {
  for (file& f : files) {
    if (f.name == name) return &f.bytes;
  }
  return nullptr;
}

namespace {

// Returning false lets callers end with "return fail(...)". A null error pointer drops the message
// but still reports the failure.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Stores a file under its name. A second put with the same name replaces the bytes and keeps the
// entry's place, so names stay unique as long as files are added through here.
void put(datafolder* out, const std::string& name, std::vector<uint8_t> bytes) {
  if (std::vector<uint8_t>* existing = out->find(name)) {
    *existing = std::move(bytes);
  } else {
    out->files.push_back(file{name, std::move(bytes)});
  }
}

// A point has no extent, so both corners of its box are the same and the box can go into a tree
// like any other.
ibox pointBox(int32_t x, int32_t y) { return ibox{x, y, x, y}; }

// Appends an R-tree section and writes its entry {offset, size} into the header.
bool appendTree(std::vector<uint8_t>* bytes, uint32_t entryAt, const std::vector<rtreeentry>& entries,
                const options& opt, const char* what, std::string* error) {
  std::vector<uint8_t> section;
  std::string why;
  // The section is packed into its own buffer first, so a failure here leaves the file bytes and
  // the header entry unchanged.
  if (!packRTree(entries, opt.fanout, opt.minDepth, &section, nullptr, &why)) {
    return fail(error, std::string(what) + ": " + why);
  }
  // Offset and size are stored as 32-bit fields, so the end of the new section is checked before
  // either value is narrowed.
  if (bytes->size() + section.size() > UINT32_MAX) return fail(error, std::string(what) + ": file above 4 GB");
  // The entry must be written before the insert: the current size is the offset at which the
  // section will start. This offset counts from the start of the file, whereas the record
  // positions inside the tree entries count from the start of a record area. With slot k at
  // HEADER_RESERVED + SECTION_ENTRY_SIZE * k, the offset goes to the slot's first four bytes and
  // the size to the next four.
  put_u32(bytes->data() + entryAt, static_cast<uint32_t>(bytes->size()));
  put_u32(bytes->data() + entryAt + 4, static_cast<uint32_t>(section.size()));
  bytes->insert(bytes->end(), section.begin(), section.end());
  return true;
}

// Guards the tree numbers that callers later use as plain array indexes. With count 5 it accepts 0
// to 4 and names the offending item by its input index.
bool checkTree(int32_t tree, int32_t count, const char* what, size_t index, std::string* error) {
  if (tree < 0 || tree >= count) {
    return fail(error, std::string(what) + " " + std::to_string(index) + ": tree " +
                           std::to_string(tree) + " out of range 0.." + std::to_string(count - 1));
  }
  return true;
}

// The folded index order; names that fold alike keep their raw byte order.
bool nameBefore(const std::string& a, const std::string& b) {
  int c = compareFoldedNames(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int32_t>(a.size()),
                             reinterpret_cast<const uint8_t*>(b.data()), static_cast<int32_t>(b.size()));
  if (c != 0) return c < 0;
  // The tie-break makes this a total order over distinct names, so std::sort, which is not stable,
  // gives the same index every time. Bytes are compared unsigned because char may be signed, which
  // would put a byte such as 0xC3 before the letter a.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<uint8_t>(x) < static_cast<uint8_t>(y);
  });
}

// What the name file needs to know about one distinct name: the pointers back to the records that
// carry it, and whether at least one of them asked to be searchable.
struct namebearers {
  std::vector<uint32_t> pointers;
  bool searchable = false;
};

// A name file: 128-byte header, optional bytes from byte `prefixAt` (labels), the name
// area, then the index. `first` (if any) is written first, unindexed, at name offset 0.
struct namearea {
  std::vector<uint8_t> bytes;
  // Offsets count from the start of the name area, not of the file. Record writers look their
  // names up here, so the name file has to be built before the records that refer to it.
  std::map<std::string, int32_t> offsets;
  // The names in index order. The empty name is never among them, even when it has a record and an
  // offset.
  std::vector<std::string> indexOrder;
};

bool buildNameFile(const std::map<std::string, namebearers>& names, const std::vector<uint8_t>& prefix,
                   bool emptyFirst, uint32_t maxOffset, namearea* out, std::string* error) {
  std::vector<uint8_t>& f = out->bytes;
  f.assign(NAME_HEADER_SIZE, 0);
  if (!prefix.empty()) {
    // Labels start inside the header space, so the buffer is first cut back to the label offset.
    // With labels from byte 64 and a 128-byte header, 20 label bytes end at 84 and are padded to
    // 128, while 100 bytes end at 164 and the name area starts there. The header fields filled in
    // at the end must lie before the label offset or they would overwrite labels.
    f.resize(ORDER_LABEL_FEATURE_OFFSET);
    f.insert(f.end(), prefix.begin(), prefix.end());
    if (f.size() < NAME_HEADER_SIZE) f.resize(NAME_HEADER_SIZE, 0);
  }
  const uint32_t area = static_cast<uint32_t>(f.size());
  std::vector<std::string> sorted;
  // The empty name is left out of the sorted list and so out of the index. Unless emptyFirst is
  // set it gets no record or offset either.
  for (const auto& [name, bearers] : names) {
    if (!name.empty()) sorted.push_back(name);
  }
  std::sort(sorted.begin(), sorted.end(), nameBefore);
  std::vector<uint8_t> records;
  // Written before the sorted names so that its offset is exactly 0, which lets a zeroed name
  // field mean "no name". It is written even when nothing in the input is unnamed, then with no
  // pointers.
  if (emptyFirst) {
    auto it = names.find("");
    std::vector<uint32_t> none;
    if (!encodeNameRecord("", it != names.end() ? it->second.pointers : none, &records, error)) return false;
    out->offsets[""] = 0;
  }
  for (const std::string& name : sorted) {
    uint32_t offset = static_cast<uint32_t>(records.size());
    // The limit applies to where a record starts, since that is the value stored elsewhere. With a
    // limit of 16777215 a record may start there and run past it, but the next name is refused.
    if (offset > maxOffset) return fail(error, "name area too large for its name offsets");
    out->offsets[name] = static_cast<int32_t>(offset);
    if (!encodeNameRecord(name, names.at(name).pointers, &records, error)) return false;
  }
  f.insert(f.end(), records.begin(), records.end());
  const uint32_t index = static_cast<uint32_t>(f.size());
  // The index repeats the order of the records. Each entry packs the name's offset together with
  // its searchable flag, so names that are not searchable still take a place in it.
  for (const std::string& name : sorted) {
    size_t at = f.size();
    f.resize(at + NAME_INDEX_ENTRY_SIZE, 0);
    put_u32(f.data() + at, encodeIndexEntry(static_cast<uint32_t>(out->offsets[name]), names.at(name).searchable));
  }
  // The header is filled last because both starts are known only now, and through f.data() again
  // because the inserts may have moved the buffer. The index size is in bytes: the number of names
  // times the entry size.
  put_u32(f.data() + NAME_HEADER_AREA, area);
  put_u32(f.data() + NAME_HEADER_INDEX, index);
  put_u32(f.data() + NAME_HEADER_INDEX_SIZE, static_cast<uint32_t>(sorted.size() * NAME_INDEX_ENTRY_SIZE));
  out->indexOrder = std::move(sorted);
  return true;
}

// Label records, laid out from byte 64 of the road name file.
bool labelArea(const mapinput& in, std::vector<uint8_t>* bytes, std::vector<int32_t>* positions,
               std::string* error) {
  // This runs twice on the same input: encodeNetworkFiles stores the bytes and encodePermanentFile
  // uses the positions for its label trees. The result must depend on the input alone, or those
  // trees would point at the wrong labels.
  bytes->clear();
  positions->clear();
  for (size_t i = 0; i < in.labels.size(); ++i) {
    const label& l = in.labels[i];
    if (!checkTree(l.tree, ORDER_LABEL_TREES, "label", i, error)) return false;
    // Taken before the record is appended, so it is the record's start, counted from the first
    // label byte and not from the start of the file.
    positions->push_back(static_cast<int32_t>(bytes->size()));
    if (!encodeLabelRecord(l.x, l.y, l.text, bytes, error)) {
      return fail(error, "label " + std::to_string(i) + ": " + *error);
    }
  }
  return true;
}

// One road record as planned: its points and end nodes.
struct plannedroad {
  // Index into mapinput::roads. Several planned records share it when a long road is split.
  int32_t road;
  std::vector<ipoint> points;
  int32_t fromNode;
  int32_t toNode;
  int32_t encoding;
  // Byte position counted from the end of the network header, fixed during planning before any
  // record is written.
  int32_t position;
};

// Finds node ids by exact coordinates, so roads whose ends meet at the same point share a node and
// become connected in the graph.
struct nodeindex {
  std::vector<node>* nodes;
  std::map<std::pair<int32_t, int32_t>, int32_t> at;

  // Returns the id known for the point, or appends a new node and returns its id. It therefore
  // grows the node list, and must not be used for a mere test of whether a node exists.
  int32_t find(ipoint p) {
    auto it = at.find({p.x, p.y});
    if (it != at.end()) return it->second;
    int32_t id = static_cast<int32_t>(nodes->size());
    nodes->push_back(node{p.x, p.y});
    at[{p.x, p.y}] = id;
    return id;
  }
};

}  // namespace

// Road records hold name offsets and name records hold road positions, so neither can be written
// first without knowing the other. Planning breaks the circle: it computes record sizes and
// positions, then the names are built with them, then the roads are encoded with the finished name
// offsets.
bool encodeNetworkFiles(const mapinput& in, const options& opt, datafolder* out, result* res,
                        std::string* error) {
  // The given nodes are copied first so that their ids stay valid; nodes derived from road ends
  // are numbered after them.
  res->nodes = in.nodes;
  res->roadPositions.assign(in.roads.size(), {});
  res->roadRecords.clear();
  nodeindex nodes{&res->nodes, {}};
  for (size_t i = 0; i < in.nodes.size(); ++i) {
    // emplace keeps the first entry, so when two given nodes lie on the same point, a lookup by
    // coordinates yields the lower id.
    nodes.at.emplace(std::make_pair(in.nodes[i].x, in.nodes[i].y), static_cast<int32_t>(i));
  }
  const int32_t explicitNodes = static_cast<int32_t>(in.nodes.size());

  // Plan the records: split long roads, assign their end nodes and positions.
  std::vector<plannedroad> planned;
  uint64_t position = 0;
  for (size_t i = 0; i < in.roads.size(); ++i) {
    const road& r = in.roads[i];
    const std::string where = "road " + std::to_string(i);
    if (r.points.empty()) return fail(error, where + ": no points");
    if (!checkTree(r.roadClass, NETWORK_TREES, "road", i, error)) return false;
    // An id of -1 means none was given, and the end is then looked up by its coordinates. Other
    // ids must name a node from the input; derived nodes can't be referred to here.
    if (r.fromNode >= explicitNodes || r.toNode >= explicitNodes || r.fromNode < -1 || r.toNode < -1) {
      return fail(error, where + ": node id outside mapinput::nodes");
    }
    if (r.name.size() > NAME_MAX_LENGTH) return fail(error, where + ": name longer than 255 bytes");
    const size_t n = r.points.size();
    const size_t step = ROAD_MAX_POINTS - 1;
    // Neighbouring pieces share a point, so the step is one less than the limit. With a limit of
    // 5, a road of 9 points would become points 0 to 4 and 4 to 8. The "first == 0" test gives a
    // road with a single point one record as well.
    for (size_t first = 0; first == 0 || first + 1 < n; first += step) {
      size_t last = std::min(n - 1, first + step);
      plannedroad p;
      p.road = static_cast<int32_t>(i);
      p.points.assign(r.points.begin() + static_cast<std::ptrdiff_t>(first),
                      r.points.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      // Only the outer ends of the road may use its given node ids. A joint between pieces gets
      // its node from the shared point, so both pieces find the same id and the graph stays
      // connected through the split.
      p.fromNode = (first == 0 && r.fromNode >= 0) ? r.fromNode : nodes.find(r.points[first]);
      p.toNode = (last == n - 1 && r.toNode >= 0) ? r.toNode : nodes.find(r.points[last]);
      p.encoding = smallestDeltaEncoding(p.points);
      if (p.encoding < 0) return fail(error, where + ": a point delta is larger than 524287 m");
      p.position = static_cast<int32_t>(position);
      // The computed size has to equal the number of bytes encodeRoadRecord appends later for the
      // same name flag, point count and encoding. A mismatch would shift the positions of the
      // records that follow.
      position += road_record_size(!r.name.empty(), static_cast<uint32_t>(p.points.size()), p.encoding);
      // Links store a road position in a bit field of limited width. The running end is checked
      // after each record, so the position narrowed in the next round is already known to fit.
      if (position > bitfield_max(LINK_ROAD)) return fail(error, "road records exceed 2^27 bytes");
      planned.push_back(std::move(p));
      if (last == n - 1) break;
    }
  }

  // Road names: each distinct name once, borne by every record that carries it.
  std::map<std::string, namebearers> names;
  for (const plannedroad& p : planned) {
    const road& r = in.roads[static_cast<size_t>(p.road)];
    if (r.name.empty()) continue;
    namebearers& b = names[r.name];
    // Pointers refer to records, not roads: a named road split in three contributes three. The
    // planned order makes them ascend.
    b.pointers.push_back(static_cast<uint32_t>(p.position));
    b.searchable = b.searchable || r.searchable;
  }
  std::vector<uint8_t> labels;
  if (!labelArea(in, &labels, &res->labelPositions, error)) return false;
  namearea nameFile;
  // No empty name record is asked for, because unnamed roads are told apart by the named flag in
  // their own record.
  if (!buildNameFile(names, labels, false, U24_MAX, &nameFile, error)) return false;
  res->roadNameOffsets = nameFile.offsets;
  res->roadNameIndex = nameFile.indexOrder;

  // The road records and their trees.
  std::vector<uint8_t> network(NETWORK_HEADER_SIZE, 0);
  std::vector<rtreeentry> trees[NETWORK_TREES];
  // Sized only after planning, when the derived nodes are in the list too, so both ends of a
  // planned record are valid indexes.
  std::vector<std::vector<linkrecord>> links(res->nodes.size());
  for (const plannedroad& p : planned) {
    const road& r = in.roads[static_cast<size_t>(p.road)];
    roadrecord rec;
    rec.points = p.points;
    rec.fromNode = p.fromNode;
    rec.toNode = p.toNode;
    rec.direction = r.direction;
    rec.restricted = r.restricted ? 1 : 0;
    rec.unit = r.unit;
    rec.named = !r.name.empty();
    // Offset 0 is also the real offset of the first indexed name, so the zero of an unnamed road
    // has meaning only together with the named flag.
    rec.nameOffset = rec.named ? static_cast<uint32_t>(nameFile.offsets.at(r.name)) : 0;
    rec.encoding = p.encoding;
    std::string why;
    // Records are appended in planned order directly after the header. That order, and nothing
    // being placed between them, is what makes the planned positions true.
    if (!encodeRoadRecord(rec, &network, &why)) return fail(error, "road " + std::to_string(p.road) + ": " + why);
    trees[r.roadClass].push_back(rtreeentry{boundsOf(p.points), static_cast<uint32_t>(p.position)});
    // The length is capped at the largest value its link field can hold, so a very long piece gets
    // a length that is too short rather than one that overflows into other bits.
    int32_t length = std::min<int32_t>(roundedLength(p.points), static_cast<int32_t>(bitfield_max(LINK_LENGTH)));
    res->roadPositions[static_cast<size_t>(p.road)].push_back(p.position);
    res->roadRecords.push_back(roadrecordinfo{p.position, p.road, p.fromNode, p.toNode, length, p.encoding});
    linkrecord l;
    l.road = p.position;
    l.length = length;
    // A negative frc means none was given, and the road class stands in for it.
    l.frc = r.frc >= 0 ? r.frc : r.roadClass;
    l.type = r.linkType;
    l.speedClass = r.speedClass;
    l.access = r.access;
    // A link is stored at the node where travel starts and points at the other end. Forward and
    // backward links share their fields except the target, so l is reused. With neither flag set,
    // the road is in the trees but not in the graph.
    if (r.linkForward) {
      l.target = p.toNode;
      links[static_cast<size_t>(p.fromNode)].push_back(l);
    }
    if (r.linkBackward) {
      l.target = p.fromNode;
      links[static_cast<size_t>(p.toNode)].push_back(l);
    }
  }
  for (int k = 0; k < NETWORK_TREES; ++k) {
    // Trees with no entries go through the same call, so slot k of the header belongs to tree k
    // whether or not a road has that class.
    if (!appendTree(&network, HEADER_RESERVED + SECTION_ENTRY_SIZE * k, trees[k], opt, "network", error)) return false;
  }

  // The graph: one link block per node, in node order.
  std::vector<uint8_t> navigation, nodeFile;
  for (size_t id = 0; id < res->nodes.size(); ++id) {
    // Taken before the block is appended, so the node record points at the start of its own links.
    // The loop covers nodes without links too, which keeps the node records in id order.
    uint32_t offset = static_cast<uint32_t>(navigation.size());
    std::string why;
    if (!encodeLinkBlock(links[id], &navigation, &why) ||
        !encodeNodeRecord(res->nodes[id].x, res->nodes[id].y, offset, &nodeFile, &why)) {
      return fail(error, "node " + std::to_string(id) + ": " + why);
    }
  }

  // The four files are handed over together at the end, so a failure above adds none of them to
  // the folder.
  put(out, "network", std::move(network));
  put(out, "networkAdress", std::move(nameFile.bytes));
  put(out, "nodes_v2", std::move(nodeFile));
  put(out, "navigation_v2", std::move(navigation));
  return true;
}

// Names need POI positions and POIs need name offsets, as with roads, but here no planning pass is
// needed: the position is simply the index times the record size. That holds only while
// encodePoiRecord appends exactly POI_RECORD_SIZE bytes.
bool encodePoiFiles(const mapinput& in, const options& opt, datafolder* out, result* res,
                    std::string* error) {
  std::map<std::string, namebearers> names;
  for (size_t i = 0; i < in.pois.size(); ++i) {
    const poi& p = in.pois[i];
    if (p.name.size() > NAME_MAX_LENGTH) return fail(error, "POI " + std::to_string(i) + ": name longer than 255 bytes");
    // Unnamed POIs are entered under the empty string as well, so that record 0 carries the
    // pointers back to them.
    namebearers& b = names[p.name];
    b.pointers.push_back(static_cast<uint32_t>(i * POI_RECORD_SIZE));
    b.searchable = b.searchable || p.searchable;
  }
  namearea nameFile;
  // A POI always refers to a name record: the empty name has one too, not indexed.
  bool hasEmpty = names.count("") > 0;
  // The limit is the offset part of an index entry, which shares its bits with the searchable
  // flag.
  if (!buildNameFile(names, {}, hasEmpty, NAME_INDEX_OFFSET_MASK, &nameFile, error)) return false;
  std::vector<uint8_t> bytes(POI_HEADER_SIZE, 0);
  std::vector<rtreeentry> entries;
  res->poiPositions.clear();
  for (size_t i = 0; i < in.pois.size(); ++i) {
    const poi& p = in.pois[i];
    std::string why;
    if (!encodePoiRecord(p.x, p.y, static_cast<uint32_t>(nameFile.offsets.at(p.name)), p.unit, p.category, &bytes, &why)) {
      return fail(error, "POI " + std::to_string(i) + ": " + why);
    }
    res->poiPositions.push_back(static_cast<int32_t>(i * POI_RECORD_SIZE));
    entries.push_back(rtreeentry{pointBox(p.x, p.y), static_cast<uint32_t>(i * POI_RECORD_SIZE)});
  }
  // The loader reads 72 header bytes: a file with few POIs is padded up to them.
  if (!appendTree(&bytes, HEADER_RESERVED, entries, opt, "poi", error)) return false;
  // Padding comes after the tree is appended, so it lies behind the section and outside the size
  // noted in the header.
  if (bytes.size() < POI_HEADER_READ) bytes.resize(POI_HEADER_READ, 0);
  res->poiNameOffsets = nameFile.offsets;
  res->poiNameIndex = nameFile.indexOrder;
  put(out, "poi", std::move(bytes));
  put(out, "poiAdress", std::move(nameFile.bytes));
  return true;
}

bool encodeBuildingFile(const mapinput& in, const options& opt, datafolder* out, result* res,
                        std::string* error) {
  std::vector<uint8_t> bytes(BUILDING_HEADER_SIZE, 0);
  std::vector<rtreeentry> entries;
  res->buildingPositions.clear();
  for (size_t i = 0; i < in.buildings.size(); ++i) {
    const building& b = in.buildings[i];
    if (b.footprint.empty()) return fail(error, "building " + std::to_string(i) + ": no points");
    // Building records vary in length, so the position is read off the buffer before the record is
    // appended. It counts from BUILDING_RECORDS, the base from which the tree's pointers are
    // meant.
    uint32_t position = static_cast<uint32_t>(bytes.size() - BUILDING_RECORDS);
    std::string why;
    if (!encodeBuildingRecord(b.footprint, heightClassFor(b.height), &bytes, &why)) {
      return fail(error, "building " + std::to_string(i) + ": " + why);
    }
    res->buildingPositions.push_back(static_cast<int32_t>(position));
    entries.push_back(rtreeentry{boundsOf(b.footprint), position});
  }
  if (!appendTree(&bytes, HEADER_RESERVED, entries, opt, "building2", error)) return false;
  put(out, "building2", std::move(bytes));
  return true;
}

namespace {

// "region2" and "orderpolygon2": five trees over area records.
bool encodeAreaFile(const std::vector<area>& areas, bool withClass, const options& opt,
                    const char* fileName, std::vector<int32_t>* positions, datafolder* out,
                    std::string* error) {
  std::vector<uint8_t> bytes(FIVE_TREE_HEADER_SIZE, 0);
  std::vector<rtreeentry> trees[FIVE_TREES];
  positions->clear();
  for (size_t i = 0; i < areas.size(); ++i) {
    const area& a = areas[i];
    const std::string where = std::string(fileName) + " area " + std::to_string(i);
    // Must come before the tree number is used to index the trees array further down.
    if (!checkTree(a.tree, FIVE_TREES, fileName, i, error)) return false;
    if (a.ring.empty()) return fail(error, where + ": no points");
    uint32_t position = static_cast<uint32_t>(bytes.size() - FIVE_TREE_RECORDS);
    // For regions the class byte comes before the geometry. The position was taken earlier, so a
    // region2 tree points at this byte while an orderpolygon2 tree points straight at the
    // geometry.
    if (withClass) {
      if (a.landuse < 0 || a.landuse > 31) return fail(error, where + ": land-use class out of range (0..31)");
      bytes.push_back(static_cast<uint8_t>(a.landuse));
    }
    std::string why;
    if (!encodePatternGeometry(a.ring, &bytes, &why)) return fail(error, where + ": " + why);
    positions->push_back(static_cast<int32_t>(position));
    trees[a.tree].push_back(rtreeentry{boundsOf(a.ring), position});
  }
  for (int k = 0; k < FIVE_TREES; ++k) {
    if (!appendTree(&bytes, HEADER_RESERVED + SECTION_ENTRY_SIZE * k, trees[k], opt, fileName, error)) return false;
  }
  put(out, fileName, std::move(bytes));
  return true;
}

}  // namespace

bool encodeRegionFile(const mapinput& in, const options& opt, datafolder* out, result* res,
                      std::string* error) {
  return encodeAreaFile(in.regions, true, opt, "region2", &res->regionPositions, out, error);
}

bool encodeOrderPolygonFile(const mapinput& in, const options& opt, datafolder* out,
                            result* res, std::string* error) {
  return encodeAreaFile(in.orderPolygons, false, opt, "orderpolygon2", &res->orderPolygonPositions,
                        out, error);
}

bool encodePermanentFile(const mapinput& in, const options& opt, datafolder* out,
                         result* res, std::string* error) {
  std::vector<uint8_t> bytes(PERMANENT_HEADER_SIZE, 0);
  // Extra-simple records first (OFFSET_PERMANENT_FEATURE), then the simplified ones.
  const uint32_t extraStart = static_cast<uint32_t>(bytes.size());
  // Two sets of trees over one record area: the extreme flag sends a road to one set or the other,
  // never to both, and positions are numbered through regardless of the set.
  std::vector<rtreeentry> xtrees[XNETWORK_TREES], xextreme[XNETWORK_TREES];
  res->extraSimpleRoadPositions.clear();
  for (size_t i = 0; i < in.extraSimpleRoads.size(); ++i) {
    const extrasimpleroad& r = in.extraSimpleRoads[i];
    if (!checkTree(r.tree, XNETWORK_TREES, "extra-simple road", i, error)) return false;
    // This file has two record areas, each with positions starting from 0, so the right start must
    // be subtracted in each loop.
    uint32_t position = static_cast<uint32_t>(bytes.size() - extraStart);
    std::string why;
    if (!encodeExtraSimpleRecord(r.points, &bytes, &why)) {
      return fail(error, "extra-simple road " + std::to_string(i) + ": " + why);
    }
    res->extraSimpleRoadPositions.push_back(static_cast<int32_t>(position));
    (r.extreme ? xextreme : xtrees)[r.tree].push_back(rtreeentry{boundsOf(r.points), position});
  }
  // Equals extraStart when there are no extra-simple roads, and the first area is then empty.
  const uint32_t simpleStart = static_cast<uint32_t>(bytes.size());
  std::vector<rtreeentry> strees[SNETWORK_TREES];
  res->simpleRoadPositions.clear();
  for (size_t i = 0; i < in.simpleRoads.size(); ++i) {
    const simpleroad& r = in.simpleRoads[i];
    if (!checkTree(r.tree, SNETWORK_TREES, "simplified road", i, error)) return false;
    if (r.points.empty()) return fail(error, "simplified road " + std::to_string(i) + ": no points");
    uint32_t position = static_cast<uint32_t>(bytes.size() - simpleStart);
    std::string why;
    if (!encodePatternGeometry(r.points, &bytes, &why)) {
      return fail(error, "simplified road " + std::to_string(i) + ": " + why);
    }
    res->simpleRoadPositions.push_back(static_cast<int32_t>(position));
    strees[r.tree].push_back(rtreeentry{boundsOf(r.points), position});
  }
  // Readers need these two starts to turn the relative positions in the trees into file offsets.
  put_u32(bytes.data() + PERMANENT_OFFSET_PERMANENT_FEATURE, extraStart);
  put_u32(bytes.data() + PERMANENT_OFFSET_SIMPLE_FEATURE, simpleStart);

  // Label trees: the records themselves live in the road name file (readOrderLabel).
  std::vector<uint8_t> labelBytes;
  std::vector<int32_t> labelPositions;
  // Only the positions are used here and the bytes are dropped. The call also checks the tree
  // numbers that the next loop uses as indexes.
  if (!labelArea(in, &labelBytes, &labelPositions, error)) return false;
  std::vector<rtreeentry> ltrees[ORDER_LABEL_TREES];
  for (size_t i = 0; i < in.labels.size(); ++i) {
    const label& l = in.labels[i];
    ltrees[l.tree].push_back(rtreeentry{pointBox(l.x, l.y), static_cast<uint32_t>(labelPositions[i])});
  }
  res->labelPositions = labelPositions;
  for (int k = 0; k < ORDER_LABEL_TREES; ++k) {
    if (!appendTree(&bytes, PERMANENT_ORDER_LABEL_ENTRIES + SECTION_ENTRY_SIZE * k, ltrees[k], opt, "permanent", error)) return false;
  }
  for (int k = 0; k < XNETWORK_TREES; ++k) {
    if (!appendTree(&bytes, PERMANENT_XNETWORK_ENTRIES + SECTION_ENTRY_SIZE * k, xtrees[k], opt, "permanent", error)) return false;
  }
  for (int k = 0; k < XNETWORK_TREES; ++k) {
    if (!appendTree(&bytes, PERMANENT_XEXTREME_ENTRIES + SECTION_ENTRY_SIZE * k, xextreme[k], opt, "permanent", error)) return false;
  }
  for (int k = 0; k < SNETWORK_TREES; ++k) {
    if (!appendTree(&bytes, PERMANENT_SNETWORK_ENTRIES + SECTION_ENTRY_SIZE * k, strees[k], opt, "permanent", error)) return false;
  }
  put(out, "permanent", std::move(bytes));
  return true;
}

// Unit records are found by id, not through a tree: record n starts at n * UNIT_RECORD_SIZE. Ids 1
// and 4 give five records, where 0, 2 and 3 stay zero and so have parent 0 and the empty name.
bool encodeUnitFiles(const mapinput& in, const options&, datafolder* out, result* res,
                     std::string* error) {
  int32_t maxId = 0;
  std::set<int32_t> seen;
  std::map<std::string, namebearers> names;
  for (size_t i = 0; i < in.units.size(); ++i) {
    const unit& u = in.units[i];
    const std::string where = "unit " + std::to_string(u.id);
    if (u.id < 1 || static_cast<uint32_t>(u.id) > U24_MAX) return fail(error, where + ": id out of range 1..16777215");
    if (u.parent < 0 || static_cast<uint32_t>(u.parent) > U24_MAX) return fail(error, where + ": parent out of range");
    // A second unit with the same id would overwrite the first one's record, while both names
    // would still point at it.
    if (!seen.insert(u.id).second) return fail(error, where + ": id given twice");
    if (u.name.size() > NAME_MAX_LENGTH) return fail(error, where + ": name longer than 255 bytes");
    maxId = std::max(maxId, u.id);
    if (!u.name.empty()) {
      namebearers& b = names[u.name];
      // The reverse pointer is the unit's id here, not a byte position as in the road and POI name
      // files.
      b.pointers.push_back(static_cast<uint32_t>(u.id));
      b.searchable = b.searchable || u.searchable;
    }
  }
  namearea nameFile;
  // Offset 0 holds the empty name: the sentinel record 0, gaps and unnamed units use it.
  if (!buildNameFile(names, {}, true, U24_MAX, &nameFile, error)) return false;
  std::vector<uint8_t> records(static_cast<size_t>(maxId + 1) * UNIT_RECORD_SIZE, 0);
  for (const unit& u : in.units) {
    uint8_t* p = records.data() + static_cast<size_t>(u.id) * UNIT_RECORD_SIZE;
    put_u24(p + UNIT_PARENT, static_cast<uint32_t>(u.parent));
    // For an unnamed unit the lookup finds the empty name's entry, which buildNameFile added
    // because emptyFirst was set.
    put_u24(p + UNIT_NAME, static_cast<uint32_t>(nameFile.offsets.at(u.name)));
  }
  res->unitNameOffsets = nameFile.offsets;
  res->unitNameIndex = nameFile.indexOrder;
  put(out, "orderfile", std::move(records));
  put(out, "orderAdress", std::move(nameFile.bytes));
  return true;
}

bool encodeRestrictionFile(const mapinput& in, const options& opt, datafolder* out,
                           result* res, std::string* error) {
  // Prefers the node list that encodeNetworkFiles left in res, which also holds the nodes derived
  // from road ends. That encoder therefore has to run first if restrictions refer to derived
  // nodes; otherwise only the given nodes are known.
  const std::vector<node>& nodes = res->nodes.empty() ? in.nodes : res->nodes;
  std::vector<uint8_t> bytes(REST_HEADER_SIZE, 0);
  std::vector<rtreeentry> three, four;
  res->restrictionPositions.clear();
  for (size_t i = 0; i < in.restrictions.size(); ++i) {
    const restriction& r = in.restrictions[i];
    const std::string where = "restriction " + std::to_string(i);
    if (r.nodes.size() != 3 && r.nodes.size() != 4) return fail(error, where + ": needs 3 or 4 nodes");
    // The coordinates serve only to compute the bounding box; the record itself stores ids.
    std::vector<ipoint> at;
    for (int32_t id : r.nodes) {
      if (id < 0 || static_cast<size_t>(id) >= nodes.size() || static_cast<uint32_t>(id) > U24_MAX) {
        return fail(error, where + ": node " + std::to_string(id) + " does not exist");
      }
      at.push_back(ipoint{nodes[static_cast<size_t>(id)].x, nodes[static_cast<size_t>(id)].y});
    }
    uint32_t position = static_cast<uint32_t>(bytes.size() - REST_RECORDS);
    // Three bytes per id and no count, so a record is 9 or 12 bytes long and only the tree it is
    // found through tells which. A record of three nodes, one of four and another of three start
    // 0, 9 and 21 bytes after the first.
    for (int32_t id : r.nodes) {
      size_t p = bytes.size();
      bytes.resize(p + 3, 0);
      put_u24(bytes.data() + p, static_cast<uint32_t>(id));
    }
    res->restrictionPositions.push_back(static_cast<int32_t>(position));
    (r.nodes.size() == 3 ? three : four).push_back(rtreeentry{boundsOf(at), position});
  }
  // Header slot 0 must stay the tree of three-node records and slot 1 that of four-node records,
  // since the length of a record follows from its tree.
  if (!appendTree(&bytes, HEADER_RESERVED, three, opt, "rest", error)) return false;
  if (!appendTree(&bytes, HEADER_RESERVED + SECTION_ENTRY_SIZE, four, opt, "rest", error)) return false;
  put(out, "rest", std::move(bytes));
  return true;
}

bool encodeDensityFile(const mapinput& in, const options&, datafolder* out, result*,
                       std::string* error) {
  const densitygrid& g = in.density;
  std::vector<uint8_t> bytes(DENSITY_HEADER_SIZE, 0);
  // Without a grid the file is still written, as a header of zeros with no cells.
  if (g.present) {
    // Multiplied in 64 bits: 65536 by 65536 cells would wrap to 0 in 32 bits and match an empty
    // cell list.
    uint64_t cells = uint64_t{g.columns} * g.rows;
    if (g.cells.size() != cells) return fail(error, "density grid: cells do not match columns x rows");
    // Summed in 64 bits so that the range test sees the true value. A minimum column of -2 with 5
    // columns gives a maximum of 3, and 3 - (-2) is again 5.
    int64_t maxX = int64_t{g.minColumn} + g.columns, maxY = int64_t{g.minRow} + g.rows;
    if (maxX > INT32_MAX || maxY > INT32_MAX) return fail(error, "density grid: bounds out of range");
    // The maxima are exclusive (min + count): the reader's row stride max - min is then
    // the number of columns.
    put_u32(bytes.data() + DENSITY_MIN_X, static_cast<uint32_t>(g.minColumn));
    put_u32(bytes.data() + DENSITY_MIN_Y, static_cast<uint32_t>(g.minRow));
    put_u32(bytes.data() + DENSITY_MAX_X, static_cast<uint32_t>(maxX));
    put_u32(bytes.data() + DENSITY_MAX_Y, static_cast<uint32_t>(maxY));
    put_u32(bytes.data() + DENSITY_COLUMNS, g.columns);
    put_u32(bytes.data() + DENSITY_ROWS, g.rows);
    bytes.resize(DENSITY_HEADER_SIZE + DENSITY_CELL_BYTES * cells, 0);
    for (uint64_t i = 0; i < cells; ++i) {
      put_u16(bytes.data() + DENSITY_HEADER_SIZE + DENSITY_CELL_BYTES * i, static_cast<uint16_t>(g.cells[i]));
    }
  }
  put(out, "densitymap", std::move(bytes));
  return true;
}

bool buildDataFolder(const mapinput& in, const options& opt, datafolder* out, result* res,
                     std::string* error) {
  // The encoders write through their result pointer without testing it, so a local one stands in
  // when the caller wants none.
  result local;
  result* r = res ? res : &local;
  *r = result{};
  datafolder files;
  // The encoders get this local string, not the caller's pointer, because labelArea reads the
  // message back to add the label number and needs one that isn't null.
  std::string why;
  // The chain stops at the first failure, so the message belongs to that step. The network files
  // come first because the restriction encoder reads the node list they leave in the result.
  bool ok = encodeNetworkFiles(in, opt, &files, r, &why) && encodePoiFiles(in, opt, &files, r, &why) &&
            (!opt.writeBuildings || encodeBuildingFile(in, opt, &files, r, &why)) &&
            encodeRegionFile(in, opt, &files, r, &why) && encodeOrderPolygonFile(in, opt, &files, r, &why) &&
            encodePermanentFile(in, opt, &files, r, &why) && encodeUnitFiles(in, opt, &files, r, &why) &&
            encodeRestrictionFile(in, opt, &files, r, &why) && encodeDensityFile(in, opt, &files, r, &why);
  if (!ok) return fail(error, why);
  // The output is touched only after all encoders succeeded, so a failed build leaves the caller's
  // folder as it was. The result, in contrast, may be partly filled.
  out->files.clear();
  for (const char* name : FILE_NAMES) {
    // A name that was not built is skipped, as building2 is when opt.writeBuildings is off.
    if (std::vector<uint8_t>* bytes = files.find(name)) out->files.push_back(file{name, std::move(*bytes)});
  }
  return true;
}

bool saveDataFolder(const datafolder& files, const std::string& folder, std::string* error) {
  std::error_code ec;
  // A folder that already exists is not an error. Files in it that are not part of this set are
  // left alone, including a building2 from an earlier run.
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail(error, "cannot create " + folder + ": " + ec.message());
  for (const file& f : files.files) {
    std::filesystem::path path = std::filesystem::path(folder) / f.name;
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    // One test covers opening and writing, because writing to a stream that failed to open leaves
    // it failed. Files saved before the failure stay on disk.
    if (!stream) return fail(error, "cannot write " + path.string());
  }
  return true;
}

bool writeDataFolder(const mapinput& in, const std::string& folder, const options& opt,
                     result* res, std::string* error) {
  datafolder files;
  // The whole set is built in memory first, so input that can't be encoded leaves the disk
  // untouched.
  return buildDataFolder(in, opt, &files, res, error) && saveDataFolder(files, folder, error);
}

}  // namespace mapwriter
