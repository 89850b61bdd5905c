// Node and link records, the speed tables, administrative units, restriction records
// and the density grid over hand-made bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mapdata/graph.h"
#include "mapdata/mapfiles.h"
#include "mapdata/tables.h"
#include "mapdata/units.h"
#include "tests/common/testkit.h"
#include "tests/mapdata/handbytes.h"

using namespace handbytes;

namespace {

struct graphfiles {
  bytes nodes, nav;
  void install() {
    nodeMap = nodes.data();
    nodeMapSize = nodes.size();
    navMap = nav.data();
    navMapSize = nav.size();
  }
  ~graphfiles() {
    nodeMap = navMap = nullptr;
    nodeMapSize = navMapSize = 0;
  }
  // Appends a node with a block holding the given links.
  int32_t add(unsigned x, unsigned y, const std::vector<linkfields>& links) {
    unsigned offset = static_cast<unsigned>(nav.size());
    nav.push_back(static_cast<uint8_t>(links.size()));
    for (const linkfields& l : links) {
      bytes r = linkRecord(l);
      nav.insert(nav.end(), r.begin(), r.end());
    }
    bytes n = nodeRecord(x, y, offset);
    nodes.insert(nodes.end(), n.begin(), n.end());
    return static_cast<int32_t>(nodes.size() / 9 - 1);
  }
};

}  // namespace

TEST(NodeRecord, FieldsAtTheirBits) {
  graphfiles g;
  g.add(0, 0, {});
  bytes n = nodeRecord(0x3FFFFF, 0x1FFFFF, 0x1FFFFFFF);
  g.nodes.insert(g.nodes.end(), n.begin(), n.end());
  g.install();
  noderecord zero = getNode(0);  // node 0 is the record at byte 0
  EXPECT_EQ(zero.x, 2840000.0f);
  EXPECT_EQ(zero.y, 4080000.0f);
  EXPECT_EQ(zero.linkBlockOffset, 0);
  noderecord full = getNode(1);
  EXPECT_EQ(full.x, static_cast<float>(0x3FFFFF + 2840000));
  EXPECT_EQ(full.y, static_cast<float>(0x1FFFFF + 4080000));
  EXPECT_EQ(full.linkBlockOffset, 0x1FFFFFFF);
  // The table's byte formulas.
  const uint8_t* b = g.nodes.data() + 9;
  EXPECT_EQ((b[0] | b[1] << 8 | (b[2] & 0x3F) << 16), 0x3FFFFF);
  EXPECT_EQ(((b[5] >> 3) | b[6] << 5 | b[7] << 13 | b[8] << 21), 0x1FFFFFFF);
  EXPECT_EQ(numberOfNodes(), 2);
  testkit::capture_log();
  noderecord none = getNode(2);
  EXPECT_EQ(none.x, 0.0f);
  EXPECT_EQ(getNode(-1).linkBlockOffset, 0);
  EXPECT_TRUE(testkit::log_contains("getNode: no node 2"));
}

TEST(LinkRecord, FieldsLengthAndTypes) {
  graphfiles g;
  std::vector<linkfields> links;
  for (unsigned type = 0; type < 7; ++type) {
    linkfields l;
    l.target = 1;
    l.road = 0x7FFFFFF - type;
    l.length = type == 0 ? 32767 : 100 * type;
    l.frc = 31 - type;
    l.type = type;
    l.speed = 107;
    l.reserved = 0x3F;
    links.push_back(l);
  }
  g.add(1, 2, links);
  g.add(300, 400, {});
  g.install();
  linkset s = getLink(0);
  ASSERT_EQ(s.count, 7);
  for (int j = 0; j < 7; ++j) {
    EXPECT_EQ(s.node[j], 1);
    EXPECT_EQ(s.featurePointer[j], 0x7FFFFFF - j);
    EXPECT_EQ(s.length[j], j == 0 ? 32767 : 100 * j);
    EXPECT_EQ(s.frc[j], 31 - j);
    EXPECT_EQ(s.type[j], j);
    EXPECT_EQ(s.speedLimit[j], 82);
    EXPECT_EQ(s.averageSpeed[j], 8);
    EXPECT_EQ(s.points[j].x, 2840300.0f);  // the target node's position
    EXPECT_EQ(s.points[j].y, 4080400.0f);
  }
  EXPECT_EQ(s.node[7], 0);  // beyond count: zero
  EXPECT_EQ(getLink(1).count, 0);
}

TEST(LinkRecord, AccessCodesGiveTheSixFlags) {
  struct accesscase {
    uint8_t byte10;
    uint8_t toll, restricted, ferry, vtr;
  };
  const accesscase cases[] = {
      {0x00, 0, 0, 0, 0}, {0x01, 1, 0, 0, 1}, {0x02, 0, 1, 0, 0}, {0x03, 1, 0, 1, 1},
      {0xFC, 0, 0, 0, 0}, {0xFD, 1, 0, 0, 1}, {0xFE, 0, 1, 0, 0}, {0xFF, 1, 0, 1, 1},
  };
  for (const accesscase& c : cases) {
    graphfiles g;
    g.add(0, 0, {linkfields{}});
    g.nav[1 + 10] = c.byte10;  // bits 2-7 of the access byte change nothing
    g.install();
    linkset s = getLink(0);
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.isTollRoad[0], c.toll) << int(c.byte10);
    EXPECT_EQ(s.isRestrictedRoad[0], c.restricted) << int(c.byte10);
    EXPECT_EQ(s.isFerryRoad[0], c.ferry) << int(c.byte10);
    EXPECT_EQ(s.vtrCar[0], c.vtr);
    EXPECT_EQ(s.vtrPedestrian[0], c.vtr);
    EXPECT_EQ(s.vtrTruck[0], c.vtr);
  }
}

TEST(SpeedTable, BoundaryClasses) {
  struct speedcase {
    unsigned cls;
    int32_t limit, average;
  };
  const speedcase cases[] = {
      {0, 10, 8},    {5, 20, 18},    {6, 25, 8},     {26, 45, 36},   {27, 50, 2},
      {45, 50, 110}, {46, 55, 40},   {89, 75, 73},   {106, 80, 110}, {107, 82, 8},
      {117, 82, 80}, {118, 90, 8},   {136, 90, 110}, {137, 100, 46}, {139, 100, 110},
      {140, 110, 18}, {156, 110, 110}, {157, 120, 36}, {159, 120, 110},
      // No table entry: read as class 0.
      {160, 10, 8},  {200, 10, 8},   {255, 10, 8},
  };
  for (const speedcase& c : cases) {
    graphfiles g;
    linkfields l;
    l.speed = c.cls;
    g.add(0, 0, {l});
    g.install();
    linkset s = getLink(0);
    EXPECT_EQ(s.speedLimit[0], c.limit) << "class " << c.cls;
    EXPECT_EQ(s.averageSpeed[0], c.average) << "class " << c.cls;
  }
  // The tables rise by limit, then by average within a limit.
  for (int c = 1; c < 160; ++c) {
    ASSERT_GE(speedLimEnum[c], speedLimEnum[c - 1]) << c;
    if (speedLimEnum[c] == speedLimEnum[c - 1]) {
      ASSERT_GT(avgSpeedEnum[c], avgSpeedEnum[c - 1]) << c;
    }
  }
}

// A corrupt block must not end the host process.
TEST(LinkRecord, MoreThanEightLinksReadAsTheFirstEight) {
  testkit::capture_log();
  graphfiles g;
  std::vector<linkfields> links(12);
  for (unsigned j = 0; j < 12; ++j) links[j].length = j + 1;
  g.add(0, 0, links);
  g.install();
  linkset s = getLink(0);
  EXPECT_EQ(s.count, 8);
  EXPECT_EQ(s.length[7], 8);
  EXPECT_TRUE(testkit::log_contains("errrror too much link"));
}

TEST(LinkRecord, BlocksOutsideTheFileAreRefused) {
  testkit::capture_log();
  graphfiles g;
  g.add(0, 0, {linkfields{}, linkfields{}});
  g.nav.resize(g.nav.size() - 1);  // the second link is cut short
  bytes far = nodeRecord(0, 0, 1000000);
  g.nodes.insert(g.nodes.end(), far.begin(), far.end());
  g.install();
  EXPECT_EQ(getLink(0).count, 0);
  EXPECT_TRUE(testkit::log_contains("runs past \"navigation_v2\""));
  EXPECT_EQ(getLink(1).count, 0);
  EXPECT_TRUE(testkit::log_contains("lies outside \"navigation_v2\""));
  EXPECT_EQ(getLink(2).count, 0);
  EXPECT_EQ(getLink(-7).count, 0);
}

namespace {

// "orderfile" records {uint24 parent, uint24 name offset} and an "orderAdress" whose
// name area starts at 128.
struct unitfiles {
  bytes order, names;
  std::vector<std::string> nameOf;
  void add(unsigned parent, const std::string& name) {
    size_t at = order.size();
    unsigned offset = static_cast<unsigned>(names.size() - 128);
    le(order, at, 3, parent);
    le(order, at + 3, 3, offset);
    names.push_back(static_cast<uint8_t>(name.size()));
    names.insert(names.end(), name.begin(), name.end());
    le(names, names.size(), 2, 0);
  }
  unitfiles() : names(128, 0) { le(names, 0, 4, 128); }
  void install() {
    orderMap = order.data();
    orderMapSize = order.size();
    numberOfOrderItem = static_cast<int32_t>(order.size() / 6);
    orderNameMap = names.data();
    orderNameMapSize = names.size();
    OFFSET_ORDER_NAME_FILE = 128;
  }
  ~unitfiles() {
    orderMap = orderNameMap = nullptr;
    orderMapSize = orderNameMapSize = 0;
    numberOfOrderItem = 0;
  }
};

unitfiles provinceTree() {
  unitfiles u;
  u.add(0, "");  // record 0: the sentinel
  for (int id = 1; id <= 81; ++id) u.add(0, "IL" + std::to_string(id));
  u.add(81, "ILCE82");      // 82: a district of province 81
  u.add(82, "MAHALLE83");   // 83: below the district
  return u;
}

}  // namespace

TEST(OrderItem, LevelsOfTheSimpleItem) {
  unitfiles u = provinceTree();
  u.install();
  struct levelcase {
    int32_t id, level, parent;
    const char* name;
  };
  for (levelcase c : {levelcase{81, 0, 0, "IL81"}, levelcase{1, 0, 0, "IL1"},
                      levelcase{82, 1, 81, "ILCE82"}, levelcase{83, 2, 82, "MAHALLE83"}}) {
    orderitemsimple s = readOrderItemSimple(c.id);
    EXPECT_EQ(s.level, c.level) << c.id;
    EXPECT_EQ(s.parent, c.parent) << c.id;
    EXPECT_EQ(std::string(s.name.text), c.name);
    EXPECT_EQ(s.name.len, static_cast<int32_t>(std::string(c.name).size()) + 1);
    free(s.name.text);
  }
}

TEST(OrderItem, ChainTwoStepsUp) {
  unitfiles u = provinceTree();
  u.install();
  orderitem m = readOrderItem(83);
  EXPECT_EQ(m.id, 83);
  EXPECT_EQ(m.parent, 82);
  EXPECT_EQ(m.grandparent, 81);
  EXPECT_EQ(std::string(m.name.text), "MAHALLE83");
  EXPECT_EQ(std::string(m.parentName.text), "ILCE82");
  EXPECT_EQ(std::string(m.grandparentName.text), "IL81");
  freeOrderItem(&m);
  EXPECT_EQ(m.name.text, nullptr);
  orderitem p = readOrderItem(5);  // a province: parent and grandparent are the sentinel
  EXPECT_EQ(p.parent, 0);
  EXPECT_EQ(p.grandparent, 0);
  EXPECT_EQ(std::string(p.parentName.text), "");
  freeOrderItem(&p);
}

TEST(OrderItem, IdsOutsideTheTableGiveEmptyNamesAndParentZero) {
  testkit::capture_log();
  unitfiles u = provinceTree();
  u.add(5000, "KOPUK");  // 84: its parent does not exist
  u.install();
  for (int32_t id : {-1, 85, 1 << 23, INT32_MAX}) {
    orderitem o = readOrderItem(id);
    EXPECT_EQ(o.parent, 0) << id;
    EXPECT_EQ(o.grandparent, 0) << id;
    EXPECT_EQ(std::string(o.name.text), "") << id;
    EXPECT_EQ(o.name.len, 1);
    freeOrderItem(&o);
    orderitemsimple s = readOrderItemSimple(id);
    EXPECT_EQ(s.parent, 0);
    EXPECT_EQ(std::string(s.name.text), "");
    free(s.name.text);
  }
  orderitem broken = readOrderItem(84);
  EXPECT_EQ(std::string(broken.name.text), "KOPUK");
  EXPECT_EQ(broken.parent, 5000);
  EXPECT_EQ(broken.grandparent, 0);
  EXPECT_EQ(std::string(broken.parentName.text), "");
  freeOrderItem(&broken);
  EXPECT_TRUE(testkit::log_contains("unit 5000 is outside \"orderfile\""));
}

TEST(Restriction, ThreeAndFourNodeRecords) {
  bytes rest(24, 0);
  append(rest, {0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0x00, 0x00});
  append(rest, {0xFF, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01});
  restMap = rest.data();
  restMapSize = rest.size();
  restriction2 a = readR2(0);
  EXPECT_EQ(a.A, 1);
  EXPECT_EQ(a.B, 2);
  EXPECT_EQ(a.C, 3);
  restriction3 b = readR3(9);
  EXPECT_EQ(b.A, 0xFFFFFF);
  EXPECT_EQ(b.B, 16);
  EXPECT_EQ(b.C, 256);
  EXPECT_EQ(b.D, 65536);
  testkit::capture_log();
  restriction3 cut = readR3(10);
  EXPECT_EQ(cut.A, 0);
  EXPECT_EQ(cut.D, 0);
  restriction2 neg = readR2(-3);
  EXPECT_EQ(neg.C, 0);
  EXPECT_EQ(readCustomRestriction(1).A, 0);  // 21-byte records: index 1 is past the file
  EXPECT_EQ(readCustomRestriction(0).A, 1);
  EXPECT_TRUE(testkit::log_contains("readR3: no record"));
  restMap = nullptr;
  restMapSize = 0;
}

namespace {

struct densitygrid {
  std::vector<int16_t> cells;
  densitygrid(float minX, float minY, float maxX, float maxY, uint32_t cols, uint32_t rows) {
    cells.resize(size_t{cols} * rows);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>(i + 1);
    densityMap = cells.data();
    densityMapSize = cells.size();
    densityColumns = cols;
    densityRows = rows;
    densityGridBox = {minX, minY, maxX, maxY};
  }
  ~densitygrid() {
    densityMap = nullptr;
    densityMapSize = 0;
    densityColumns = densityRows = 0;
  }
};

}  // namespace

TEST(Density, MeanOfTheCellsOfABox) {
  // Grid of 4 x 3 cells from cell column 600, row 900, stride W = 4.
  densitygrid g(600, 900, 604, 903, 4, 3);
  // A box entirely below and left of the grid sums the single cell (0, 0).
  EXPECT_EQ(readDensity(0, 0, 1000, 1000), 1);
  // Cells (1..2, 1) = values 6 and 7.
  EXPECT_EQ(readDensity(601 * 5000.0f + 10, 901 * 5000.0f + 10, 602 * 5000.0f + 10, 901 * 5000.0f + 20), 6);
  EXPECT_EQ(readAverageDensity(0, 0, 1000, 1000), 1);
  EXPECT_EQ(readDensityOfArea(0, 0, 1000, 1000), 1);
  // An inverted box gives no cells.
  EXPECT_EQ(readDensity(602 * 5000.0f, 900 * 5000.0f, 600 * 5000.0f, 900 * 5000.0f), 0);
}

// The upper indices are clamped to W and H, and the row stride is W: column W is the
// stored cell r x W + W, the first of the next row, wherever it exists.
TEST(Density, ColumnWIsReadWhereItIsStored) {
  // 4 x 3 cells valued 1 to 12, stride W = 4.
  densitygrid g(600, 900, 604, 903, 4, 3);
  struct row {
    const char* what;
    float minx, miny, maxx, maxy;  // cell units
    int32_t mean;
  } rows[] = {
      {"row 0, columns 3 and W", 603, 900, 610, 900, (4 + 5) / 2},
      {"row 1, columns 2 to W", 602, 901, 700, 901, (7 + 8 + 9) / 3},
      {"rows 0 and 1, column W only", 604, 900, 650, 901, (5 + 9) / 2},
      {"last row: column W is not stored", 603, 902, 610, 902, (12 + 0) / 2},
      {"row H is not stored", 600, 902, 600, 950, (9 + 0) / 2},
  };
  for (const row& r : rows) {
    EXPECT_EQ(readDensity(r.minx * 5000.0f + 10, r.miny * 5000.0f + 10, r.maxx * 5000.0f + 10,
                          r.maxy * 5000.0f + 10),
              r.mean)
        << r.what;
  }
  // A stride of 0 reads the one column in every row.
  densitygrid flat(600, 900, 600, 903, 1, 3);
  EXPECT_EQ(readDensity(600 * 5000.0f, 900 * 5000.0f, 610 * 5000.0f, 903 * 5000.0f), 1);
}

TEST(Density, ReadsStayInsideTheStoredCells) {
  // The bounds claim a far larger grid than the two stored cells: only stored cells
  // are read, the rest count as 0.
  densitygrid g(0, 0, 2000000000.0f, 2000000000.0f, 2, 1);
  EXPECT_EQ(readDensity(0, 0, 9999, 1), 1);                 // cells (0,0) and (1,0): (1 + 2) / 2
  EXPECT_EQ(readDensity(0, 0, 20000, 20000), 0);            // 25 cells, sum 3
  EXPECT_EQ(readDensity(1e12f, 1e12f, 2e12f, 2e12f), 0);   // clamped to the far corner
  densitygrid none(0, 0, 0, 0, 0, 0);
  EXPECT_EQ(readDensity(0, 0, 100000, 100000), 0);
}
