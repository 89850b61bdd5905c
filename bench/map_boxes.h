// Street-level query boxes over the loaded map, shared by the map data and map view
// benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/values.h"
#include "mapdata/mapfiles.h"
#include "view/layer_setup.h"

namespace mapboxes {

// The box over the roots of every road class tree that holds a road; {0, 0, 0, 0}
// (and *any false) when none does.
inline vector4 network_extent(bool* any = nullptr) {
  vector4 e = {0, 0, 0, 0};
  bool found = false;
  for (const treedescriptor& t : network) {
    if (t.depth == 0 || t.root.children.used == 0) continue;
    const vector4 b = t.root.box;
    e = found ? vector4{std::min(e.minx, b.minx), std::min(e.miny, b.miny), std::max(e.maxx, b.maxx),
                        std::max(e.maxy, b.maxy)}
              : b;
    found = true;
  }
  if (any) *any = found;
  return e;
}

// The k-th street-level box (600 x 400 m): a fixed walk over the extent.
inline vector4 street_box(int64_t k, vector4 extent) {
  const int64_t w = std::max<int64_t>(1, static_cast<int64_t>(extent.maxx - extent.minx) - 600);
  const int64_t h = std::max<int64_t>(1, static_cast<int64_t>(extent.maxy - extent.miny) - 400);
  const float x = extent.minx + static_cast<float>((k * 7919) % w);
  const float y = extent.miny + static_cast<float>((k * 104729) % h);
  return vector4{x, y, x + 600.0f, y + 400.0f};
}

// Vertices in every map layer of a layer set.
inline int64_t layer_vertices(const layerset& s) {
  int64_t n = 0;
  for (const graphicLayer& g : s.regionGraphicLayer) n += g.vertices.used / 2;
  for (const graphicLayer& g : s.networkGraphicLayer) n += g.vertices.used / 2;
  for (const graphicLayer& g : s.networkLineGraphicLayer) n += g.vertices.used / 2;
  for (const vertex& v : s.roundingCapVertices) n += v.vert.used / 2;
  n += s.orderPolygonGraphicLayer.vertices.used / 2 + s.buildingVertices.vert.used / 3 +
       s.buildingBorders2.used / 3 + s.labelVertices.vert.used / 2 + s.poiGraphicLayer.vert.used / 2;
  return n;
}

}  // namespace mapboxes
