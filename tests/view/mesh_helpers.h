// Small helpers of the map view's mesh tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/list.h"
#include "core/pointlist.h"
#include "core/vertex.h"

namespace meshtest {

inline geometry line(std::initializer_list<std::pair<float, float>> pts) {
  geometry g;
  _geometry_new(&g);
  for (const auto& p : pts) _geometry_add(&g, p.first, p.second);
  return g;
}

inline std::vector<float> floats(const floatlist& l) { return std::vector<float>(l.array, l.array + l.used); }

inline std::vector<int> indices(const ushortlist& l) { return std::vector<int>(l.array, l.array + l.used); }

inline vertex newVertex() {
  vertex v;
  _vertex_new(&v);
  return v;
}

inline void freeVertex(vertex* v) {
  _floatlist_free(&v->vert);
  _floatlist_free(&v->tex);
  _floatlist_free(&v->center);
  _ushortlist_free(&v->indices);
}

// Fills a 2D vertex buffer with `count` placeholder vertices (positions only).
inline void fillVertices(vertex* v, int32_t count) {
  _floatlist_expand(&v->vert, 2 * count);
  for (int32_t i = 0; i < 2 * count; i++) _floatlist_add_unsafe(&v->vert, 0);
}

}  // namespace meshtest
