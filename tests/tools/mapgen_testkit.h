// Helpers for the tests of written and generated data folders: tree queries and their
// distinct entries, the checks of graph consistency over a whole folder, the counts
// the store decodes, and running mapgen. (mapfiles::load_for_tests loads a folder.)
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "mapdata/areas.h"
#include "mapdata/graph.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/namefold.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "mapdata/tables.h"
#include "mapdata/units.h"
#include "tests/common/testkit.h"

namespace mgtest {

// One unit past 0 and 16777215 on both axes, so an entry on the very edge of the 24-bit range,
// such as a point of interest at x 16777215, is still found.
inline const vector4 EVERYWHERE = {-1, -1, 16777216, 16777216};

// The path ends in a slash, so callers append a file name directly.
inline std::string sample_dir() { return std::string(KARVON_BUILD_DIR) + "/sample/"; }

// Copies the result into a vector and then frees the store's list, so callers have nothing to
// release. Entries keep the order the tree gives them, with repeats; distinct() drops the repeats.
inline std::vector<int32_t> query(treedescriptor t, vector4 box = EVERYWHERE) {
  intlist l = rTree(box, t);
  std::vector<int32_t> out(l.array, l.array + l.used);
  _intlist_free(&l);
  return out;
}

// The set is ascending, which for record positions means file order. Counts go through it so that
// a feature listed twice in a tree is counted once.
inline std::set<int32_t> distinct(treedescriptor t) {
  std::vector<int32_t> v = query(t);
  return std::set<int32_t>(v.begin(), v.end());
}

// The value type of the map all_roads builds; the key is the record's position.
struct roadinfo {
  roadheader head;
  // Stays -1 until a tree claims the road, which is how all_roads finds roads that no tree holds.
  int roadClass = -1;  // the network tree that holds it
  double length = 0;   // of the decoded geometry
};

// Every road record in file order, walked from the start of the record area to the first
// tree section, with the tree that holds it.
inline std::map<int32_t, roadinfo> all_roads(std::vector<std::string>* problems) {
  std::map<int32_t, roadinfo> roads;
  // The record area ends where the lowest tree section begins. Trees with offset 0 are skipped,
  // and if there are none the end of the file is the limit.
  uint64_t end = networkMapSize;
  for (int k = 0; k < 8; ++k)
    if (network[k].sectionOffset > 0) end = std::min<uint64_t>(end, network[k].sectionOffset);
  int64_t pos = 0;
  // pos counts from the start of the record area while the tree offsets count from the start of
  // the file; adding NETWORK_RECORDS puts both on one scale.
  while (static_cast<uint64_t>(pos) + layout::NETWORK_RECORDS < end) {
    roadinfo r;
    // Without a header there is no size to step by, so the walk has to stop here. The end check
    // below then normally reports a second problem.
    if (!readNetworkHeader(static_cast<int32_t>(pos), &r.head)) {
      problems->push_back("unreadable road record at " + std::to_string(pos));
      break;
    }
    geometry g = readGeometry_v2(static_cast<int32_t>(pos));
    // The first operand is widened to double, so the subtraction and the sum run in double. A
    // geometry with fewer than two points leaves the length at 0.
    for (int32_t i = 1; i < g.used; ++i)
      r.length += std::hypot(double(g.array[i].x) - g.array[i - 1].x, double(g.array[i].y) - g.array[i - 1].y);
    _geometry_free(&g);
    roads[static_cast<int32_t>(pos)] = r;
    // The size in the header is the only way to the next record, so a wrong one surfaces as an
    // unreadable record or as a missed end.
    pos += r.head.size;
  }
  // Equality is required: a walk that stops early or steps past the first tree is reported either
  // way.
  if (static_cast<uint64_t>(pos) + layout::NETWORK_RECORDS != end)
    problems->push_back("road records do not end where the trees begin");
  for (int k = 0; k < 8; ++k)
    for (int32_t p : distinct(network[k])) {
      auto it = roads.find(p);
      if (it == roads.end()) {
        problems->push_back("network tree " + std::to_string(k) + " holds " + std::to_string(p) + ", no record start");
      } else if (it->second.roadClass >= 0 && it->second.roadClass != k) {
        // The road keeps the first tree that claimed it, so later class comparisons use that one.
        // A repeat inside a single tree goes unreported, since distinct() has removed it.
        problems->push_back("road " + std::to_string(p) + " is in two trees");
      } else {
        it->second.roadClass = k;
      }
    }
  for (const auto& [p, r] : roads)
    if (r.roadClass < 0) problems->push_back("road " + std::to_string(p) + " is in no tree");
  return roads;
}

// Reads the count as stored at the head of the node's link block, not the one in a decoded
// linkset, so that graph_problems can hold the raw number against the limit of 8. The node must be
// below numberOfNodes().
inline uint32_t link_block_count(int32_t node) {
  noderecord n = getNode(node);
  return navMap[n.linkBlockOffset];
}

// Graph and name consistency over the loaded folder; each problem as one line.
inline std::vector<std::string> graph_problems() {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& s) {
    // From 50 problems on, further ones are dropped, which keeps a badly broken folder from
    // flooding the test output. all_roads appends to the vector directly and is not held to this
    // limit.
    if (problems.size() < 50) problems.push_back(s);
  };
  std::map<int32_t, roadinfo> roads = all_roads(&problems);
  const int32_t nodes = numberOfNodes();
  std::set<std::pair<int32_t, int32_t>> links;                     // (from node, to node)
  // Filled from the links and compared further down with each road's direction code. A forward
  // entry pairs the road with its first node, a backward entry with its last.
  std::set<std::pair<int32_t, int32_t>> forward, backward;         // (road, node it leaves)
  for (int32_t id = 0; id < nodes; ++id) {
    if (link_block_count(id) > 8) problem("node " + std::to_string(id) + " has more than 8 links");
    linkset ls = getLink(id);
    for (int32_t j = 0; j < ls.count; ++j) {
      auto it = roads.find(ls.featurePointer[j]);
      const std::string where = "link " + std::to_string(id) + "->" + std::to_string(ls.node[j]);
      if (it == roads.end()) {
        problem(where + ": road " + std::to_string(ls.featurePointer[j]) + " does not exist");
        // The link is left out of all three sets, so a ban that relies on it is reported as well.
        continue;
      }
      const roadheader& h = it->second.head;
      // On a road that starts and ends at the same node both tests hold, and one link then counts
      // for both directions.
      bool along = h.fromNode == id && h.toNode == ls.node[j];
      bool against = h.toNode == id && h.fromNode == ls.node[j];
      // The length check that follows allows a difference of 1.0, because the length in a link is
      // stored rounded while the other is summed from the points.
      if (!along && !against) problem(where + ": nodes do not match its road's ends");
      if (std::fabs(ls.length[j] - it->second.length) > 1.0)
        problem(where + ": length " + std::to_string(ls.length[j]) + " against geometry " + std::to_string(it->second.length));
      if (ls.frc[j] != it->second.roadClass) problem(where + ": road class differs from its road's tree");
      if (along) forward.insert({ls.featurePointer[j], id});
      if (against) backward.insert({ls.featurePointer[j], id});
      links.insert({id, ls.node[j]});
    }
  }
  // Direction codes and links agree: 1 both ways, 3 along the points, 2 against them, 4 none.
  for (const auto& [p, r] : roads) {
    // Example: code 3 wants a forward link and no backward one, so a missing forward link and a
    // surplus backward link are both reported.
    bool f = forward.count({p, r.head.fromNode}) != 0, b = backward.count({p, r.head.toNode}) != 0;
    bool wantF = r.head.direction == 1 || r.head.direction == 3;
    bool wantB = r.head.direction == 1 || r.head.direction == 2;
    if (f != wantF || b != wantB)
      problem("road " + std::to_string(p) + " with direction code " + std::to_string(r.head.direction) +
              " has links forward " + std::to_string(f) + " backward " + std::to_string(b));
  }
  // Restrictions name consecutive, connected nodes.
  for (int32_t p : distinct(r2)) {
    // The pairs are ordered: for the ban A, B, C there must be a link from A to B and one from B
    // to C. A road open only from C to B does not satisfy it.
    restriction2 r = readR2(p);
    if (!links.count({r.A, r.B}) || !links.count({r.B, r.C}))
      problem("three-node ban " + std::to_string(r.A) + "," + std::to_string(r.B) + "," + std::to_string(r.C) + " is not driven");
  }
  for (int32_t p : distinct(r3)) {
    restriction3 r = readR3(p);
    if (!links.count({r.A, r.B}) || !links.count({r.B, r.C}) || !links.count({r.C, r.D}))
      problem("four-node ban starting " + std::to_string(r.A) + " is not driven");
  }
  // Name indexes sorted in folded order; every reverse pointer leads back to its name.
  for (int file : {NAME_FILE_NETWORK, NAME_FILE_POI, NAME_FILE_ORDER}) {
    const int32_t n = numberOfNameIndexItems(file);
    namerecordview prev{};
    for (int32_t i = 0; i < n; ++i) {
      nameindexentry e = readNameIndexEntry(file, i);
      namerecordview v = readNameRecordView(file, e.nameOffset);
      if (!e.valid || !v.valid) {
        problem("name index entry " + std::to_string(i) + " of file " + std::to_string(file) + " unreadable");
        // prev is left alone, so the next entry is compared with the last name that could be read.
        continue;
      }
      // Only a strictly greater predecessor is an error; names that fold alike, such as "AB" and
      // "ab", may stand next to each other.
      if (i > 0 && compareFoldedNames(prev.text, prev.length, v.text, v.length) > 0)
        problem("name index of file " + std::to_string(file) + " out of order at " + std::to_string(i));
      prev = v;
      for (int32_t k = 0; k < v.pointerCount; ++k) {
        int32_t ptr = nameRecordPointer(v, k);
        // Stays -1 when the pointer leads to no named feature, which then fails the comparison
        // with the entry's offset.
        int64_t back = -1;
        if (file == NAME_FILE_NETWORK) {
          auto it = roads.find(ptr);
          if (it != roads.end() && it->second.head.named) back = it->second.head.nameOffset;
        } else if (file == NAME_FILE_POI) {
          back = readPoiNameOffset(ptr);
        } else if (ptr >= 0 && ptr < numberOfOrderItem) {
          // A unit record takes 6 bytes with its name offset in the last 3; for unit 5 the read
          // starts at byte 33. The range test comes first because this reads the mapped file
          // directly.
          back = getIntFrom3Byte(orderMap, ptr * 6 + 3);
        }
        if (back != e.nameOffset) problem("reverse pointer " + std::to_string(ptr) + " does not lead back to its name");
      }
    }
  }
  // And every named road is listed by its name record.
  for (const auto& [p, r] : roads) {
    if (!r.head.named) continue;
    namerecordview v = readNameRecordView(NAME_FILE_NETWORK, r.head.nameOffset);
    bool listed = false;
    // An unreadable name record skips the loop and leaves listed false, so the road is reported.
    for (int32_t k = 0; v.valid && k < v.pointerCount; ++k) listed = listed || nameRecordPointer(v, k) == p;
    if (!listed) problem("road " + std::to_string(p) + " is missing from its name record");
  }
  return problems;
}

// The counts the store decodes, under the names mapgen prints.
inline std::map<std::string, long long> decoded_counts(const std::string& dir) {
  // The keys must match the names mapgen prints letter for letter, because the tests look them up
  // in printed_counts. The folder in dir must be the one loaded last: most counts come from the
  // store, the last three from the files on disk.
  std::map<std::string, long long> c;
  std::vector<std::string> ignored;
  c["roads"] = static_cast<long long>(all_roads(&ignored).size());
  c["nodes"] = numberOfNodes();
  long long links = 0;
  for (int32_t id = 0; id < numberOfNodes(); ++id) links += getLink(id).count;
  c["links"] = links;
  c["road names"] = numberOfNameIndexItems(NAME_FILE_NETWORK);
  c["poi names"] = numberOfNameIndexItems(NAME_FILE_POI);
  c["unit names"] = numberOfNameIndexItems(NAME_FILE_ORDER);
  std::set<int32_t> pois = distinct(poi);
  c["pois"] = static_cast<long long>(pois.size());
  std::set<int32_t> categories;
  for (int32_t p : pois) categories.insert(readPoi(p).category);
  c["poi categories"] = static_cast<long long>(categories.size());
  c["buildings"] = static_cast<long long>(distinct(building).size());
  long long regions = 0, areas = 0, labels = 0, simple = 0, extra = 0;
  for (int k = 0; k < 5; ++k) regions += distinct(region[k]).size();
  for (int k = 0; k < 5; ++k) areas += distinct(orderPolygon[k]).size();
  for (int k = 0; k < 3; ++k) labels += distinct(orderLabel[k]).size();
  for (int k = 0; k < 6; ++k) simple += distinct(snetwork[k]).size();
  for (int k = 0; k < 2; ++k) extra += distinct(xnetwork[k]).size() + distinct(xnetwork_extreme[k]).size();
  c["regions"] = regions;
  c["administrative areas"] = areas;
  c["administrative labels"] = labels;
  c["simplified roads"] = simple;
  c["extra-simple roads"] = extra;
  long long units = 0;
  // Starts at 1 because record 0 is the sentinel. The length includes the closing zero, so an id
  // that is a mere gap has length 1 and is not counted, while "unit records" below counts it.
  for (int32_t id = 1; id < numberOfOrderItem; ++id) {
    orderitemsimple u = readOrderItemSimple(id);
    if (u.name.len > 1) ++units;
    // The decoded name belongs to the caller and is released on each pass.
    free(u.name.text);
  }
  c["units"] = units;
  c["unit records"] = numberOfOrderItem;
  c["restrictions"] = static_cast<long long>(distinct(r2).size() + distinct(r3).size());
  c["density cells"] = static_cast<long long>(densityMapSize);
  namespace fs = std::filesystem;
  // A sprite takes 10 bytes of its file and a glyph 16. file_size throws if the file is missing,
  // which fails the calling test.
  c["sprites"] = static_cast<long long>(fs::file_size(dir + "/k.tc") / 10);
  c["glyphs"] = static_cast<long long>(fs::file_size(dir + "/o11.fc") / 16);
  long long tiles = 0;
  if (fs::exists(dir + "/tile"))
    for (const auto& e : fs::recursive_directory_iterator(dir + "/tile"))
      if (e.is_regular_file() && e.path().extension() == ".jpg") ++tiles;
  c["tiles"] = tiles;
  return c;
}

// The "name value" lines that follow "mapgen summary of ..." in mapgen's output.
inline std::map<std::string, long long> printed_counts(const std::string& output) {
  std::map<std::string, long long> c;
  std::istringstream in(output);
  std::string line;
  bool inSummary = false;
  while (std::getline(in, line)) {
    if (line.rfind("mapgen summary of ", 0) == 0) {
      inSummary = true;
      continue;
    }
    // Messages from mapgen may be mixed into the summary when its error output is captured too, so
    // they are skipped.
    if (!inSummary || line.rfind("mapgen:", 0) == 0) continue;
    // Names may contain spaces, so the line is split at its last one: "road names 120" gives the
    // key "road names" and the value 120.
    size_t sp = line.find_last_of(' ');
    if (sp == std::string::npos) continue;
    c[line.substr(0, sp)] = std::atoll(line.c_str() + sp + 1);
  }
  return c;
}

// Runs mapgen with the arguments; returns its output (stdout, and stderr unless
// withStderr is false) and exit status.
inline std::string run_mapgen(const std::string& arguments, int* status, bool withStderr = true) {
  // The program path is quoted but the arguments go to the shell as written, so a test can pass ''
  // to give an empty argument.
  std::string cmd = std::string("'") + KARVON_MAPGEN + "' " + arguments + (withStderr ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  if (!p) {
    *status = -1;
    return out;
  }
  char buf[4096];
  // Everything is read before pclose, so the program can write out all its output and end by
  // itself.
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose returns a wait status, from which the exit code is taken; a program ended by a signal
  // gives -1.
  int rc = pclose(p);
  *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// The lines the loaders log for a sound folder, and nothing else.
inline bool only_load_lines(const std::vector<std::string>& lines) {
  // Order, number and text must all match, including the space at the end of each line.
  return lines == std::vector<std::string>{"Building loaded ", "Network loaded "};
}

}  // namespace mgtest
