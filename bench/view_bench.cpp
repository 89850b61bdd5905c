// Map view meshes: thick-line (road quads and caps) and road-label meshing of every
// road of a street-level box on the generated province of 300 x 300 blocks (mapgen
// --blocks 300, made once into the build folder), and the ear-clipping triangulator on
// the largest administrative outline of the sample province and of that province, and
// the whole layer rebuild of a street-level and a district-level view there.
//
// The glyph metrics are set here (every code 9 px advance, 8 x 12 px), so the label
// numbers do not depend on the glyph atlas reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/map_boxes.h"
#include "bench/route_pairs.h"
#include "core/list.h"
#include "core/pointlist.h"
#include "mapdata/areas.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "view/atlas.h"
#include "view/labels.h"
#include "view/camera.h"
#include "view/layer_setup.h"
#include "view/scene_control.h"
#include "view/style.h"
#include "view/mapgl.h"
#include "view/triangulate.h"

#ifndef KARVON_BUILD_DIR
#define KARVON_BUILD_DIR "."
#endif
#ifndef KARVON_MAPGEN
#define KARVON_MAPGEN ""
#endif

namespace {

constexpr int kBlocks = 300;

std::string g_loaded;

bool loadFolder(const std::string& dir) {
  if (dir.empty()) return false;
  if (g_loaded != dir) {
    std::freopen("/dev/null", "w", stderr);
    mapfiles::load_for_tests(dir.c_str());
    g_loaded = dir;
  }
  return true;
}

std::string provinceFolder() {
  static const std::string dir = [] {
    const std::string folder = routepairs::generated_folder(KARVON_BUILD_DIR, kBlocks);
    return routepairs::ensure_province(KARVON_MAPGEN, folder, kBlocks) ? folder + "/" : std::string();
  }();
  return dir;
}

std::string sampleFolder() { return std::string(KARVON_BUILD_DIR) + "/sample/"; }

// The roads of 64 street-level boxes, decoded once: {class, polyline, name}.
struct road {
  int32_t cls;
  std::vector<point> points;
  std::string name;
};

const std::vector<std::vector<road>>* boxRoads() {
  static std::vector<std::vector<road>> boxes;
  static bool done = false;
  if (done) return boxes.empty() ? nullptr : &boxes;
  done = true;
  if (!loadFolder(provinceFolder())) return nullptr;
  const vector4 extent = mapboxes::network_extent();
  for (int64_t k = 0; k < 64; k++) {
    std::vector<road> roads;
    const vector4 box = mapboxes::street_box(k, extent);
    for (int32_t cls = 0; cls < 8; cls++) {
      intlist hits = rTree(box, network[cls]);
      for (int32_t i = 0; i < hits.used; i++) {
        geometry g = readGeometry_v2(hits.array[i]);
        string n = readNameFromFeature_v2(hits.array[i]);
        roads.push_back({cls, std::vector<point>(g.array, g.array + g.used),
                         n.text ? std::string(n.text, static_cast<size_t>(n.len)) : std::string()});
        free(n.text);
        _geometry_free(&g);
      }
      _intlist_free(&hits);
    }
    boxes.push_back(std::move(roads));
  }
  return &boxes;
}

void setGlyphs() {
  for (int c = 0; c < ATLAS_ENTRIES; c++) glyphs[c] = glyph{{0, 0, 0, 0, 0, 0, 0, 0}, 8, 12, 0, 10, 9};
}

geometry copyOf(const std::vector<point>& pts, geometry* g) {
  _geometry_clr(g);
  _geometry_expand(g, static_cast<int>(pts.size()));
  for (const point& p : pts) _geometry_add_unsafe(g, p.x, p.y);
  return *g;
}

// Road quads and caps of every road of a box, the style widths of bucket 600.
void BM_ThickLines(benchmark::State& state) {
  const auto* boxes = boxRoads();
  if (boxes == nullptr) {
    state.SkipWithError("no province");
    return;
  }
  const float widths[8] = {10, 9, 6, 5, 5, 5, 4, 3};
  const int32_t caps[8] = {100, 101, 101, 103, 103, 103, 104, 104};
  floatlist lines[8];
  vertex capBuffers[8];
  for (int c = 0; c < 8; c++) {
    _floatlist_new(&lines[c]);
    _vertex_new(&capBuffers[c]);
  }
  geometry g;
  _geometry_new(&g);
  int64_t vertices = 0, roads = 0, k = 0;
  for (auto _ : state) {
    const std::vector<road>& box = (*boxes)[k++ % boxes->size()];
    for (int c = 0; c < 8; c++) {
      _floatlist_clr(&lines[c]);
      _vertex_clr(&capBuffers[c]);
    }
    for (const road& r : box) {
      _mapgl_getRoundedLineVertices(copyOf(r.points, &g), &lines[r.cls], &capBuffers[r.cls], widths[r.cls],
                                    caps[r.cls]);
    }
    for (int c = 0; c < 8; c++) vertices += lines[c].used / 2 + capBuffers[c].vert.used / 2;
    roads += static_cast<int64_t>(box.size());
  }
  state.SetItemsProcessed(vertices);
  state.counters["roads/box"] = benchmark::Counter(static_cast<double>(roads) / static_cast<double>(state.iterations()));
  state.counters["vertices/box"] =
      benchmark::Counter(static_cast<double>(vertices) / static_cast<double>(state.iterations()));
  for (int c = 0; c < 8; c++) {
    _floatlist_free(&lines[c]);
    _floatlist_free(&capBuffers[c].vert);
    _floatlist_free(&capBuffers[c].tex);
    _floatlist_free(&capBuffers[c].center);
    _ushortlist_free(&capBuffers[c].indices);
  }
  _geometry_free(&g);
}
BENCHMARK(BM_ThickLines);

// The label generator alone over the named roads of a box (bucket 600: scale 1, size 3).
void BM_LabelMeshing(benchmark::State& state) {
  const auto* boxes = boxRoads();
  if (boxes == nullptr) {
    state.SkipWithError("no province");
    return;
  }
  setGlyphs();
  vertex out;
  _vertex_new(&out);
  geometry g;
  _geometry_new(&g);
  int64_t vertices = 0, k = 0;
  for (auto _ : state) {
    const std::vector<road>& box = (*boxes)[k++ % boxes->size()];
    _vertex_clr(&out);
    for (const road& r : box) {
      if (r.name.empty()) continue;
      string name = {const_cast<char*>(r.name.data()), static_cast<int32_t>(r.name.size()), 0};
      _mapgl_generateCurvedLabelVertices(copyOf(r.points, &g), name, 1.0f, 3.0f, &out);
    }
    vertices += out.vert.used / 2;
  }
  state.SetItemsProcessed(vertices);
  state.counters["vertices/box"] =
      benchmark::Counter(static_cast<double>(vertices) / static_cast<double>(state.iterations()));
  _floatlist_free(&out.vert);
  _floatlist_free(&out.tex);
  _floatlist_free(&out.center);
  _ushortlist_free(&out.indices);
  _geometry_free(&g);
}
BENCHMARK(BM_LabelMeshing);

// getLabels as the rebuild calls it in bucket 600: R-tree queries, names, decoding, meshing.
void BM_GetLabels(benchmark::State& state) {
  if (boxRoads() == nullptr || !loadFolder(provinceFolder())) {
    state.SkipWithError("no province");
    return;
  }
  setGlyphs();
  const vector4 extent = mapboxes::network_extent();
  int64_t vertices = 0, k = 0;
  for (auto _ : state) {
    const vector4 box = mapboxes::street_box(k++ % 64, extent);
    getLabels(box.minx, box.miny, box.maxx, box.maxy, 7, 1.0f);
    vertices += layers_back()->labelVertices.vert.used / 2;
  }
  state.SetItemsProcessed(vertices);
}
BENCHMARK(BM_GetLabels);

// The largest administrative outline (most points) of every tree of "orderpolygon2".
std::vector<point> largestOutline(const std::string& folder) {
  std::vector<point> best;
  if (!loadFolder(folder)) return best;
  for (const treedescriptor& t : orderPolygon) {
    if (t.depth == 0) continue;
    const vector4 r = t.root.box;
    intlist hits = rTree(vector4{r.minx - 10, r.miny - 10, r.maxx + 10, r.maxy + 10}, t);
    for (int32_t i = 0; i < hits.used; i++) {
      geometry g = readOrder(hits.array[i]);
      if (g.used > static_cast<int32_t>(best.size())) best.assign(g.array, g.array + g.used);
      _geometry_free(&g);
    }
    _intlist_free(&hits);
  }
  return best;
}

void triangulateOutline(benchmark::State& state, const std::vector<point>& outline) {
  if (outline.empty()) {
    state.SkipWithError("no outline");
    return;
  }
  geometry g;
  _geometry_new(&g);
  copyOf(outline, &g);
  floatlist out;
  _floatlist_new(&out);
  int32_t ok = 0;
  for (auto _ : state) {
    _floatlist_clr(&out);
    ok = t_process(g, &out);
    benchmark::DoNotOptimize(out.used);
  }
  state.counters["points"] = static_cast<double>(outline.size());
  state.counters["triangles"] = static_cast<double>(out.used / 6);
  state.counters["simple"] = ok;
  _floatlist_free(&out);
  _geometry_free(&g);
}

void BM_TriangulateSampleOutline(benchmark::State& state) {
  static const std::vector<point> outline = largestOutline(sampleFolder());
  triangulateOutline(state, outline);
}
BENCHMARK(BM_TriangulateSampleOutline)->Unit(benchmark::kMillisecond);

void BM_TriangulateProvinceOutline(benchmark::State& state) {
  static const std::vector<point> outline = largestOutline(provinceFolder());
  triangulateOutline(state, outline);
}
BENCHMARK(BM_TriangulateProvinceOutline)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// How the ear test scales: a closed star ring of n corners (radii alternating 100 and
// 90 km), concave at every other corner.
void BM_TriangulateStarRing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<point> ring;
  for (int i = 0; i <= n; i++) {
    const double a = 2 * 3.141592653589793 * (i % n) / n;
    const double r = i % 2 == 0 ? 100000 : 90000;
    ring.push_back(point{static_cast<float>(3600000 + r * std::cos(a)), static_cast<float>(4800000 + r * std::sin(a))});
  }
  triangulateOutline(state, ring);
}
BENCHMARK(BM_TriangulateStarRing)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

// ---- the layer rebuild (scene controller) ----


void noRefresh() {}

// One whole rebuild (every layer of the bucket, then the swap) per iteration, each for a
// new view centre walking over the province, at a camera height in metres: 100 is
// street level (bucket 3: roads, buildings, POIs, labels), 2400 district level (bucket
// 8000: roads 0..5, land use and administrative areas of level 1).
void BM_LayerRebuild(benchmark::State& state) {
  if (!loadFolder(provinceFolder())) {
    state.SkipWithError("no province");
    return;
  }
  setGlyphs();
  initializeGraphicLayers();
  initializeStyle();
  cameraViewRefresh = noRefresh;
  startCamera(1080, 1920);
  changeCameraZoom(static_cast<float>(state.range(0)));
  const vector4 extent = mapboxes::network_extent();
  changeCameraPosition((extent.minx + extent.maxx) / 2, (extent.miny + extent.maxy) / 2);
  controlScene();  // the bucket and its style
  int64_t vertices = 0, k = 0;
  for (auto _ : state) {
    const vector4 b = mapboxes::street_box(k++ % 64, extent);
    changeCameraPosition((b.minx + b.maxx) / 2, (b.miny + b.maxy) / 2);
    forceReadData();
    vertices += mapboxes::layer_vertices(*layers_front());
  }
  state.SetItemsProcessed(vertices);
  state.counters["bucket"] = currentZoom;
  state.counters["vertices/rebuild"] =
      benchmark::Counter(static_cast<double>(vertices) / static_cast<double>(state.iterations()));
  cameraViewRefresh = controlScene;
}
BENCHMARK(BM_LayerRebuild)->Arg(100)->Arg(2400)->Unit(benchmark::kMillisecond);
