#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "mapdata/mapfiles.h"
#include "tests/common/testkit.h"
#include "tests/view/mesh_helpers.h"
#include "tools/mapwriter/mapwriter.h"
#include "view/atlas.h"
#include "view/labels.h"
#include "view/layer_setup.h"

namespace {

using meshtest::floats;
using meshtest::indices;
using meshtest::line;

void setGlyph(unsigned char code, int adv, int w, int h, int yoff) {
  glyph& g = glyphs[code];
  for (int k = 0; k < 8; k++) g.tex[k] = static_cast<float>(code) + static_cast<float>(k) / 10.0f;
  g.W = w;
  g.H = h;
  g.XOFF = 0;
  g.YOFF = yoff;
  g.ADV = adv;
}

string text(const char* bytes) {
  return string{const_cast<char*>(bytes), static_cast<int32_t>(std::strlen(bytes)), 0};
}

void expectCorners(const vertex& v, int first, const std::vector<float>& corners) {
  ASSERT_GE(v.vert.used, 2 * first + 8);
  for (int i = 0; i < 8; i++) EXPECT_NEAR(v.vert.array[2 * first + i], corners[i], 1e-4) << "float " << i;
}

class CurvedLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(glyphs, 0, sizeof(glyphs));
    setGlyph('A', 14, 10, 12, 12);
    setGlyph('B', 10, 10, 12, 12);
    setGlyph('C', 0, 5, 5, 5);  // no advance
    out = meshtest::newVertex();
  }
  void TearDown() override { meshtest::freeVertex(&out); }
  void label(geometry g, const char* name, float scale = 1, float size = 3) {
    _mapgl_generateCurvedLabelVertices(g, text(name), scale, size, &out);
  }
  vertex out;
};

TEST_F(CurvedLabel, GlyphIsCentredWithItsSideBearing) {
  geometry g = line({{0, 0}, {100, 0}});
  label(g, "A");
  // T = 9.8, pos = 45.1, bearing 2: top-right, bottom-right, bottom-left, top-left.
  expectCorners(out, 0, {57.1f, 9, 57.1f, -3, 47.1f, -3, 47.1f, 9});
  EXPECT_EQ(out.vert.used, 8);
  std::vector<float> tex(glyphs['A'].tex, glyphs['A'].tex + 8);
  EXPECT_EQ(floats(out.tex), tex);
  EXPECT_EQ(indices(out.indices), (std::vector<int>{0, 2, 3, 0, 1, 2}));
  EXPECT_EQ(out.center.used, 0);
  _geometry_free(&g);
}

TEST_F(CurvedLabel, ScaleAppliesToTheMetricsAndTwiceToTheBearing) {
  setGlyph('D', 10, 8, 12, 9);
  geometry g = line({{0, 0}, {100, 0}});
  label(g, "AD", 2, 3);
  // Advances 19.6 and 14: T = 33.6, pos = 33.2. A: bearing (28 - 20) x 0.5 x 2 = 8,
  // 20 x 24, drop 3 + (24 - 24). D at 52.8: bearing 4, 16 x 24, drop 3 + (24 - 18) = 9.
  expectCorners(out, 0, {61.2f, 21, 61.2f, -3, 41.2f, -3, 41.2f, 21});
  expectCorners(out, 4, {72.8f, 15, 72.8f, -9, 56.8f, -9, 56.8f, 15});
  _geometry_free(&g);
}

TEST_F(CurvedLabel, RoadExactlyAsLongAsTheTextStartsAtItsFirstPoint) {
  meshtest::fillVertices(&out, 8);
  geometry shortRoad = line({{0, 0}, {6.9f, 0}});
  label(shortRoad, "B");
  EXPECT_EQ(out.vert.used, 16);  // 6.9 < T = 7: no label
  // 9 x 0.7 is formed in double and rounded to float (6.3000002), not formed in float
  // (6.2999997): a road of the shorter length gets no label.
  setGlyph('E', 9, 9, 12, 12);
  const float inFloat = 9.0f * 0.7f;
  ASSERT_LT(inFloat, static_cast<float>(9.0 * 0.7));
  geometry justShort = line({{0, 0}, {inFloat, 0}});
  label(justShort, "E");
  EXPECT_EQ(out.vert.used, 16);
  _geometry_free(&justShort);
  geometry g = line({{0, 0}, {7, 0}});
  label(g, "B");
  expectCorners(out, 8, {10, 9, 10, -3, 0, -3, 0, 9});
  EXPECT_EQ(indices(out.indices), (std::vector<int>{8, 10, 11, 8, 9, 10}));
  _geometry_free(&shortRoad);
  _geometry_free(&g);
}

TEST_F(CurvedLabel, WestRunningRoadIsLaidWestToEast) {
  geometry g = line({{100, 0}, {0, 0}});
  label(g, "A");
  expectCorners(out, 0, {57.1f, 9, 57.1f, -3, 47.1f, -3, 47.1f, 9});
  // Reversed where it lies: the caller sees its points west to east.
  EXPECT_EQ(g.array[0].x, 0);
  EXPECT_EQ(g.array[1].x, 100);
  _geometry_free(&g);
}

TEST_F(CurvedLabel, GlyphFollowsTheSegmentUnderIt) {
  // T = 7, L = 110, pos = 51.5: on the northward segment, 41.5 along it; up is -x.
  geometry g = line({{0, 0}, {10, 0}, {10, 100}});
  label(g, "B");
  expectCorners(out, 0, {1, 51.5f, 13, 51.5f, 13, 41.5f, 1, 41.5f});
  _geometry_free(&g);
}

TEST_F(CurvedLabel, ByteWithoutGlyphIsLeftOutAndIndicesFollowTheRealCount) {
  geometry g = line({{0, 0}, {100, 0}});
  label(g, "B\xFF" "B");
  // T = 14, pos = 43: the two glyphs at 43 and 50, numbered 0 and 4.
  ASSERT_EQ(out.vert.used, 16);
  expectCorners(out, 0, {53, 9, 53, -3, 43, -3, 43, 9});
  expectCorners(out, 4, {60, 9, 60, -3, 50, -3, 50, 9});
  EXPECT_EQ(indices(out.indices), (std::vector<int>{0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6}));
  _geometry_free(&g);
}

TEST_F(CurvedLabel, NothingToLayGivesNoLabel) {
  struct row {
    std::string name;
    std::vector<std::pair<float, float>> pts;
    const char* text;
    bool clearGlyphs;
  };
  const std::vector<row> rows = {
      {"road of length 0", {{5, 5}, {5, 5}}, "B", false},
      {"one point", {{5, 5}}, "B", false},
      {"only a byte without glyph", {{0, 0}, {100, 0}}, "\xFF", false},
      {"empty glyph table", {{0, 0}, {100, 0}}, "BB", true},
      // The last glyph sits exactly at the end: no segment reaches beyond it.
      {"no segment beyond the position", {{0, 0}, {7, 0}}, "BC", false},
      {"empty name", {{0, 0}, {100, 0}}, "", false},
  };
  for (const row& r : rows) {
    if (r.clearGlyphs) std::memset(glyphs, 0, sizeof(glyphs));
    geometry g;
    _geometry_new(&g);
    for (auto p : r.pts) _geometry_add(&g, p.first, p.second);
    label(g, r.text);
    EXPECT_EQ(out.vert.used + out.tex.used + out.indices.used, 0) << r.name;
    _geometry_free(&g);
  }
}

TEST_F(CurvedLabel, LabelThatWouldPassIndex65535IsLeftOutWhole) {
  geometry g = line({{0, 0}, {100, 0}});
  meshtest::fillVertices(&out, 65529);
  label(g, "BB");
  EXPECT_EQ(out.vert.used, 2 * 65529);
  EXPECT_EQ(out.indices.used + out.tex.used, 0);
  _floatlist_clr(&out.vert);
  meshtest::fillVertices(&out, 65528);
  label(g, "BB");
  EXPECT_EQ(out.vert.used, 2 * 65536);
  EXPECT_EQ(indices(out.indices),
            (std::vector<int>{65528, 65530, 65531, 65528, 65529, 65530, 65532, 65534, 65535, 65532, 65533, 65534}));
  _geometry_free(&g);
}

TEST_F(CurvedLabel, SegmentListHoldsDifferencesAndLengths) {
  geometry g = line({{0, 0}, {3, 4}, {3, 10}});
  geometry3 s = _mapgl_polarCoordinatesOfFeature(g);
  ASSERT_EQ(s.used, 2);
  EXPECT_EQ(s.array[0].x, 3);
  EXPECT_EQ(s.array[0].y, 4);
  EXPECT_EQ(s.array[0].z, 5);
  EXPECT_EQ(s.array[1].z, 6);
  _geometry3_free(&s);
  _geometry_free(&g);
}

// ---- getLabels over a writer-made folder ---------------------------------------------

constexpr int32_t X0 = 3240000, Y0 = 4600000;

mapwriter::road road(int32_t cls, const std::string& name, int32_t unit, int32_t row) {
  mapwriter::road r;
  r.points = {{X0, Y0 + 100 * row}, {X0 + 200, Y0 + 100 * row}};
  r.roadClass = cls;
  r.name = name;
  r.unit = unit;
  return r;
}

class Labels : public CurvedLabel {
 protected:
  void SetUp() override {
    CurvedLabel::SetUp();
    initializeGraphicLayers();
    testkit::capture_log();
    mapwriter::mapinput in;
    in.roads = {
        road(3, "BB", 7, 0),  // 0
        road(3, "BB", 7, 1),  // 1: same unit, same name: same key as road 0
        road(3, "BB", 8, 2),  // 2: another unit
        road(3, "", 7, 3),    // 3: unnamed
        road(5, "BB", 7, 4),  // 4: the key of road 0 in another class
        road(7, "B", 7, 5),   // 5: only in the closest buckets
    };
    mapwriter::result res;
    std::string error;
    const std::string folder = testkit::temp_dir("labels") + "/";
    ASSERT_TRUE(mapwriter::writeDataFolder(in, folder, {}, &res, &error)) << error;
    mapfiles::load_for_tests(folder.c_str());
  }
  // The rows whose roads got a label, from the bottom-left corners' y, and the size.
  std::multiset<int> labelledRows(float size) {
    std::multiset<int> rows;
    for (int32_t q = 0; 8 * q < layers_back()->labelVertices.vert.used; q++) {
      // Only each label's first glyph: glyphs of one label are 22.4 m apart or less.
      const float x = layers_back()->labelVertices.vert.array[8 * q + 4];
      const float y = layers_back()->labelVertices.vert.array[8 * q + 5];
      if (q > 0 && layers_back()->labelVertices.vert.array[8 * q - 3] == y) continue;
      const float lineY = y + size;
      rows.insert(static_cast<int>((lineY - Y0) / 100));
      EXPECT_EQ(static_cast<int32_t>(lineY) % 100, 0) << "x " << x;
    }
    return rows;
  }
};

TEST_F(Labels, FarthestLabelBucketKeepsOneRoadPerKeyAndClass) {
  getLabels(X0 - 500, Y0 - 500, X0 + 700, Y0 + 1000, 5, 3.2f);
  EXPECT_EQ(layers_back()->labelVertices.vert.used, 2 * 4 * 2 * 3);  // three labels of two glyphs
  EXPECT_EQ(labelledRows(5), (std::multiset<int>{0, 2, 4}));
}

TEST_F(Labels, NearerBucketsLabelEveryNamedRoadUpToTheirClass) {
  struct row {
    int32_t maxLevel;
    float scale;
    float size;
    std::multiset<int> rows;
  };
  const std::vector<row> rows = {
      {5, 2.1f, 5, {0, 1, 2, 4}},
      {6, 1.5f, 4, {0, 1, 2, 4}},
      {7, 1.0f, 3, {0, 1, 2, 4, 5}},
      {7, 0.5f, 3, {0, 1, 2, 4, 5}},
  };
  for (const row& r : rows) {
    getLabels(X0 - 500, Y0 - 500, X0 + 700, Y0 + 1000, r.maxLevel, r.scale);
    EXPECT_EQ(labelledRows(r.size), r.rows) << r.maxLevel << " " << r.scale;
    EXPECT_EQ(layers_back()->labelVertices.indices.used * 4, layers_back()->labelVertices.vert.used * 3);
  }
}

TEST_F(Labels, BufferIsEmptiedFirstAndOutsideRoadsAreNotLabelled) {
  getLabels(X0 - 500, Y0 - 500, X0 + 700, Y0 + 1000, 7, 1.0f);
  const int32_t all = layers_back()->labelVertices.vert.used;
  getLabels(X0 - 500, Y0 - 500, X0 + 700, Y0 + 1000, 7, 1.0f);
  EXPECT_EQ(layers_back()->labelVertices.vert.used, all);
  getLabels(X0 + 5000, Y0 + 5000, X0 + 6000, Y0 + 6000, 7, 1.0f);
  EXPECT_EQ(layers_back()->labelVertices.vert.used, 0);
  getLabels(X0 - 500, Y0 - 500, X0 + 700, Y0 + 1000, 8, 1.0f);
  EXPECT_EQ(layers_back()->labelVertices.vert.used, 0);
  EXPECT_TRUE(testkit::log_contains("getLabels: no road class 8"));
}

TEST_F(Labels, StraightCustomerLabelIsCentredOnItsPoint) {
  _vertex_clr(&nuvetLabelVertices);
  generateNuvetLabel(text("BB"), 100, 50, 1);
  // Width 2 x 10 x 0.6 = 12: the pen starts at 94.
  ASSERT_EQ(nuvetLabelVertices.vert.used, 16);
  expectCorners(nuvetLabelVertices, 0, {104, 62, 104, 50, 94, 50, 94, 62});
  EXPECT_EQ(indices(nuvetLabelVertices.indices), (std::vector<int>{0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6}));
}

}  // namespace

namespace {

void patchByte(const std::string& path, uint64_t at, uint8_t value) {
  FILE* f = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(f, nullptr) << path;
  ASSERT_EQ(std::fseek(f, static_cast<long>(at), SEEK_SET), 0);
  ASSERT_EQ(std::fputc(value, f), value);
  std::fclose(f);
}

// In the farthest label bucket an unnamed road is passed over before its key is
// looked at, while a named road whose name has no bytes still records its key.
TEST_F(Labels, KeysOfUnnamedAndEmptyNamedRoads) {
  setGlyph('F', 1, 1, 12, 12);
  setGlyph('G', 1, 1, 12, 12);
  // Names of 121 bytes, each on one road: records of 128 bytes (1 + 121 + 2 + 4), so the
  // first and the third name offsets share their low byte.
  const std::string a(121, 'F'), b = std::string(120, 'F') + "G", c = std::string(119, 'F') + "GG",
                    d = std::string(118, 'F') + "GGG";
  auto longRoad = [](const std::string& name, int32_t unit, int32_t row) {
    mapwriter::road r = road(3, name, unit, row);
    r.points[1].x = X0 + 1000;
    return r;
  };
  mapwriter::mapinput in;
  in.roads = {
      longRoad(a, 7, 0),  // its name record is emptied below
      longRoad(b, 7, 1),  // another key
      longRoad(c, 7, 2),  // the key of row 0
      longRoad("", 9, 3), // unnamed; its byte 15 is set to the low byte of the next name
      longRoad(d, 9, 4),
  };
  mapwriter::result res;
  std::string error;
  const std::string folder = testkit::temp_dir("label-keys") + "/";
  ASSERT_TRUE(mapwriter::writeDataFolder(in, folder, {}, &res, &error)) << error;
  const int32_t offA = res.roadNameOffsets.at(a), offB = res.roadNameOffsets.at(b), offC = res.roadNameOffsets.at(c);
  ASSERT_EQ(offA & 0xFF, offC & 0xFF);
  ASSERT_NE(offA & 0xFF, offB & 0xFF);
  mapfiles::load_for_tests(folder.c_str());
  patchByte(folder + "networkAdress", uint64_t{OFFSET_NETWORK_NAME_FILE} + static_cast<uint64_t>(offA), 0);
  const uint64_t unnamedAt = 72 + static_cast<uint64_t>(res.roadPositions.at(3).at(0));
  patchByte(folder + "network", unnamedAt + 15, static_cast<uint8_t>(res.roadNameOffsets.at(d) & 0xFF));
  mapfiles::load_for_tests(folder.c_str());

  getLabels(X0 - 500, Y0 - 500, X0 + 1500, Y0 + 1000, 5, 3.2f);
  EXPECT_EQ(labelledRows(5), (std::multiset<int>{1, 4}));
  getLabels(X0 - 500, Y0 - 500, X0 + 1500, Y0 + 1000, 5, 2.1f);
  EXPECT_EQ(labelledRows(5), (std::multiset<int>{1, 2, 4}));
}

}  // namespace
