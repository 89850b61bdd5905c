// Map data store: an R-tree query for a street-level box plus the decoding of every
// road it returns, on a large writer-made grid of roads (about 320,000 road records)
// and on a generated province of 150 x 150 city blocks (mapgen --blocks 150).
#include <benchmark/benchmark.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/map_boxes.h"
#include "bench/route_pairs.h"
#include "core/list.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "mapdata/mapfiles.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "tools/mapwriter/mapwriter.h"

#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN "mapgen"
#endif

namespace {

constexpr int32_t X0 = 3200000, Y0 = 4600000;
constexpr int32_t LINES = 400;      // grid lines in each direction
constexpr int32_t SPACING = 100;    // metres between lines

// The folder whose files the store's globals hold now.
std::string g_loaded;

void loadFolder(const std::string& dir) {
  if (g_loaded == dir) return;
  mapfiles::load_for_tests(dir.c_str());
  g_loaded = dir;
}

// Writes the grid once per process (into the build folder) and loads it.
bool loadGrid() {
  static const std::string dir = [] {
    mapwriter::mapinput in;
    for (int32_t a = 0; a < LINES; ++a) {
      for (int32_t b = 0; b + 1 < LINES; ++b) {
        const int32_t cls = a % 10 == 0 ? 2 : 6;
        const std::string name = "SOKAK " + std::to_string(a);
        const int32_t u = X0 + b * SPACING, v = Y0 + a * SPACING;
        mapwriter::road h;  // along x, with a bend in the middle
        h.points = {{u, v}, {u + SPACING / 2, v + 3}, {u + SPACING, v}};
        h.roadClass = cls;
        h.name = name;
        in.roads.push_back(h);
        mapwriter::road w;  // along y
        w.points = {{X0 + a * SPACING, Y0 + b * SPACING}, {X0 + a * SPACING, Y0 + (b + 1) * SPACING}};
        w.roadClass = cls;
        w.name = name + " Y";
        in.roads.push_back(w);
      }
    }
    const std::string out = std::string(KARVON_BUILD_DIR) + "/bench-mapdata-grid/";
    std::string error;
    mapwriter::result res;
    if (!mapwriter::writeDataFolder(in, out, {}, &res, &error)) {
      std::fprintf(stderr, "grid not written: %s\n", error.c_str());
      return std::string();
    }
    return out;
  }();
  if (dir.empty()) return false;
  loadFolder(dir);
  return true;
}

// Generates the province once (kept in the build folder) and loads it.
bool loadProvince(vector4* extent) {
  static const std::string dir = [] {
    const std::string folder = routepairs::generated_folder(KARVON_BUILD_DIR, 150);
    return routepairs::ensure_province(KARVON_MAPGEN, folder, 150) ? folder + "/" : std::string();
  }();
  if (dir.empty()) return false;
  loadFolder(dir);
  bool any = false;
  *extent = mapboxes::network_extent(&any);
  return any;
}

const vector4 GRID = {X0, Y0, X0 + (LINES - 1) * SPACING, Y0 + (LINES - 1) * SPACING};

// The measured loop: every road class tree, every returned road decoded.
void queryAndDecode(benchmark::State& state, vector4 extent) {
  int64_t records = 0, k = 0, points = 0;
  for (auto _ : state) {
    const vector4 box = mapboxes::street_box(k++, extent);
    for (const treedescriptor& tree : network) {
      intlist hits = rTree(box, tree);
      for (int32_t i = 0; i < hits.used; ++i) {
        geometry g = readGeometry_v2(hits.array[i]);
        points += g.used;
        _geometry_free(&g);
      }
      records += hits.used;
      _intlist_free(&hits);
    }
  }
  benchmark::DoNotOptimize(points);
  state.SetItemsProcessed(records);
  state.counters["records/query"] =
      benchmark::Counter(static_cast<double>(records) / static_cast<double>(k ? k : 1));
}

void BM_StreetBoxQueryAndDecode(benchmark::State& state) {
  if (!loadGrid()) {
    state.SkipWithError("grid not written");
    return;
  }
  queryAndDecode(state, GRID);
}
BENCHMARK(BM_StreetBoxQueryAndDecode);

void BM_StreetBoxQueryAndDecode_Province(benchmark::State& state) {
  vector4 extent;
  if (!loadProvince(&extent)) {
    state.SkipWithError("province not generated (mapgen)");
    return;
  }
  queryAndDecode(state, extent);
}
BENCHMARK(BM_StreetBoxQueryAndDecode_Province);

void BM_StreetBoxQueryOnly(benchmark::State& state) {
  if (!loadGrid()) {
    state.SkipWithError("grid not written");
    return;
  }
  int64_t records = 0, k = 0;
  for (auto _ : state) {
    const vector4 box = mapboxes::street_box(k++, GRID);
    for (const treedescriptor& tree : network) {
      intlist hits = rTree(box, tree);
      records += hits.used;
      _intlist_free(&hits);
    }
  }
  state.SetItemsProcessed(records);
}
BENCHMARK(BM_StreetBoxQueryOnly);

}  // namespace
