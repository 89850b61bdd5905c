// Writer-made data folders for the address search tests.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/list.h"
#include "core/str.h"
#include "mapdata/mapfiles.h"
#include "search/address_search.h"
#include "search/index_search.h"
#include "tests/common/testkit.h"
#include "tools/mapwriter/mapwriter.h"

namespace searchtest {

// (layer, record position): what identifies a result.
using hit = std::pair<int32_t, int32_t>;
using hitset = std::set<hit>;

// Somewhere in Ankara, metres.
constexpr int32_t kX0 = 3650000;
constexpr int32_t kY0 = 4850000;

inline mapwriter::road make_road(const std::string& name, int32_t unit, int32_t i) {
  mapwriter::road r;
  // Each road its own short segment on a grid so that no two share a node by chance.
  const int32_t x = kX0 + (i % 50) * 300;
  const int32_t y = kY0 + (i / 50) * 300;
  r.points = {{x, y}, {x + 100, y + 40}};
  r.roadClass = 3;
  r.name = name;
  r.unit = unit;
  return r;
}

// Writes the folder and loads it into the process.
inline mapwriter::result load_folder(const mapwriter::mapinput& in, const std::string& tag) {
  mapwriter::result res;
  std::string error;
  const std::string folder = testkit::temp_dir(tag) + "/";
  mapwriter::options opt;
  EXPECT_TRUE(mapwriter::writeDataFolder(in, folder, opt, &res, &error)) << error;
  mapfiles::load_for_tests(folder.c_str());
  return res;
}

// The province / district / neighbourhood tree shared by the fixtures.
inline void add_units(mapwriter::mapinput* in) {
  in->units = {
      {6, 0, "ANKARA"},           {71, 0, "KIRIKKALE"},
      {100, 6, "\xC7" "ANKAYA"},  {101, 6, "KE\xC7\xDD\xD6REN"},
      {102, 71, "YAH\xDE\xDDHAN"},
      {1000, 100, "KIZILAY"},     {1001, 100, "BAH\xC7" "EL\xDD" "EVLER"},
      {1002, 101, "ET\xDDLER"},   {1003, 102, "MERKEZ"},
  };
}

// The main fixture: Turkish names in every case, a name borne by three roads, POIs,
// an unnamed road, a road without unit, the name that sorts last.
struct smallmap {
  mapwriter::result res;
  // Input road index -> record position, POI index -> record position.
  int32_t road(int32_t i) const { return res.roadPositions.at(i).at(0); }
  int32_t poi(int32_t i) const { return res.poiPositions.at(i); }
  hit R(int32_t i) const { return {kSearchLayerRoads, road(i)}; }
  hit P(int32_t i) const { return {kSearchLayerPois, poi(i)}; }
};

// Road indexes of the main fixture.
enum : int32_t {
  kCaddeCankaya = 0,
  kCankayaCaddesi = 1,
  kAtaturk1 = 2,  // unit 1000 (district 100, province 6)
  kAtaturk2 = 3,  // unit 1002 (district 101, province 6)
  kAtaturk3 = 4,  // unit 1003 (district 102, province 71)
  kInonu = 5,
  kSehitler = 6,
  kGul = 7,
  kCicek = 8,
  kAaab = 9,
  kUnnamed = 10,
  kZumrut = 11,
  kNoUnit = 12,
  kCinarSokak = 13,
  kRoadCount
};
// POI indexes.
enum : int32_t { kCankayaParki = 0, kAtaturkParki = 1, kGulEczanesi = 2, kCinarParki = 3 };

// The point the distance tests measure from: the POI lies 120 m east of it, the road
// starts 130 m north of it and passes within 10 m.
constexpr int32_t kPX = kX0 + 40000;
constexpr int32_t kPY = kY0 + 40000;

inline smallmap load_small_map() {
  mapwriter::mapinput in;
  add_units(&in);
  const char* names[kRoadCount] = {
      "CADDE \xC7" "ANKAYA",
      "\xC7" "ANKAYA CADDES\xDD",
      "ATAT\xDCRK BULVARI",
      "ATAT\xDCRK BULVARI",
      "ATAT\xDCRK BULVARI",
      "\xDDN\xD6N\xDC CADDES\xDD",
      "\xDE" "EH\xDDTLER CADDES\xDD",
      "G\xDCL SOKAK",
      "\xC7\xDD\xC7" "EK SOKAK",
      "aaab",
      "",
      "Z\xDCMR\xDCT SOKAK",
      "KAYIP YOL",
      "\xC7INAR SOKAK",
  };
  const int32_t units[kRoadCount] = {1000, 1000, 1000, 1002, 1003, 1001, 1002,
                                     1003, 1001, 1000, 1000, 1000, 0,    1001};
  for (int32_t i = 0; i < kRoadCount; i++) in.roads.push_back(make_road(names[i], units[i], i));
  in.roads[kCinarSokak].points = {{kPX, kPY + 130}, {kPX + 200, kPY + 10}, {kPX + 400, kPY + 10}};

  in.pois.push_back({kX0 + 10, kY0 + 10, "\xC7" "ANKAYA CADDE PARKI", true, 3, 1000});
  in.pois.push_back({kX0 + 600, kY0 + 20, "ATAT\xDCRK PARKI", true, 4, 1002});
  in.pois.push_back({kX0 + 900, kY0 + 30, "G\xDCL ECZANES\xDD", true, 5, 1003});
  in.pois.push_back({kPX + 120, kPY, "\xC7INAR PARKI", true, 3, 1001});
  smallmap m;
  m.res = load_folder(in, "small");
  return m;
}

inline intlist layers_of(std::initializer_list<int32_t> codes) {
  intlist l;
  _intlist_new(&l);
  for (int32_t c : codes) _intlist_add(&l, c);
  return l;
}

inline string text_of(const std::string& s) {
  string t;
  _string_new(&t, "%s", s.c_str());
  return t;
}

// Runs the multi-word search and returns the results as a set; the list's length is
// checked against the set (no duplicates).
inline hitset search(const std::string& query, int32_t level = 0, int32_t id = 0,
                     bool forced = false, std::initializer_list<int32_t> codes = {8, 1}) {
  intlist layers = layers_of(codes);
  string q = text_of(query);
  addressresultlist r = forced ? twoWordForcedAddressSearch(q, layers, level, id, 0, 0, 0)
                               : twoWordAddressSearch(q, layers, level, id, 0, 0, 0);
  hitset out;
  for (int32_t i = 0; i < r.used; i++) out.insert({r.array[i].layer, r.array[i].position});
  EXPECT_EQ(static_cast<size_t>(r.used), out.size()) << "duplicates for " << query;
  _addressresultlist_free(&r);
  _intlist_free(&layers);
  std::free(q.text);
  return out;
}

}  // namespace searchtest
