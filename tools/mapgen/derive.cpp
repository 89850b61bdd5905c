/*
 * Works out what the writer needs beyond the layout itself: thinned road lines for wide views, a
 * coarse density grid and the administrative unit list. mg_derive sorts the chains by class, joins
 * and simplifies them, then counts nodes and buildings per cell, then copies the units in id
 * order. It appends to the model's lists, so it belongs after the layout has filled roads,
 * buildings and units, and should run once per model.
 */
#include <algorithm>
#include <cmath>

#include "tools/mapgen/model.h"
#include "tools/mapgen/text1254.h"

namespace {

// Rounds toward minus infinity for positive b, where plain division would truncate toward zero:
// floordiv(-1, 5000) is -(5000 / 5000) = -1, so the cells on both sides of zero have the same
// width.
int32_t floordiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Joins chains of one class that continue each other end to start, so the wide views
// get long lines rather than one record per street piece.
std::vector<std::vector<ipoint>> joined(const std::vector<std::vector<ipoint>>& lines) {
  std::map<std::pair<int32_t, int32_t>, std::vector<size_t>> byStart;
  for (size_t i = 0; i < lines.size(); ++i) byStart[{lines[i].front().x, lines[i].front().y}].push_back(i);
  std::vector<bool> used(lines.size(), false);
  std::vector<std::vector<ipoint>> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<ipoint> cur = lines[i];
    for (;;) {
      // Growth is only at the tail, so a chain visited before its predecessor stays a line of its
      // own. The used flags also stop a closed loop from running forever.
      auto it = byStart.find({cur.back().x, cur.back().y});
      if (it == byStart.end()) break;
      size_t next = SIZE_MAX;
      for (size_t k : it->second)
        if (!used[k]) {
          next = k;
          break;
        }
      // The sum counts the shared point twice, so a line made by joining stays below 16000 points.
      if (next == SIZE_MAX || cur.size() + lines[next].size() > 16000) break;
      used[next] = true;
      // Skips the next chain's first point, which equals the current last one.
      cur.insert(cur.end(), lines[next].begin() + 1, lines[next].end());
    }
    out.push_back(std::move(cur));
  }
  return out;
}

}  // namespace

void mg_derive(mg_model* m) {
  // Simplified roads: classes 0..5 in snetwork, 0 and 1 in xnetwork and xnetwork_extreme.
  std::vector<std::vector<ipoint>> byClass[8];
  for (const auto& [cls, pts] : m->chains)
    if (cls >= 0 && cls < 8 && pts.size() >= 2) byClass[cls].push_back(pts);
  for (int cls = 0; cls < 6; ++cls)
    for (const std::vector<ipoint>& line : joined(byClass[cls])) {
      m->in.simpleRoads.push_back({mg_simplify(line, cls <= 1 ? 15.0 : 8.0), cls});
      if (cls <= 1) {
        m->in.extraSimpleRoads.push_back({mg_simplify(line, 80.0), cls, false});
        m->in.extraSimpleRoads.push_back({mg_simplify(line, 400.0), cls, true});
      }
    }

  // Density grid over every road: nodes and buildings per 5000 m cell.
  if (!m->in.nodes.empty()) {
    ibox b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const mapwriter::node& n : m->in.nodes) {
      b.minx = std::min(b.minx, n.x);
      b.miny = std::min(b.miny, n.y);
      b.maxx = std::max(b.maxx, n.x);
      b.maxy = std::max(b.maxy, n.y);
    }
    mapwriter::densitygrid& g = m->in.density;
    g.present = true;
    g.minColumn = floordiv(b.minx, 5000);
    g.minRow = floordiv(b.miny, 5000);
    // Both edge cells count: nodes from x = -1 to x = 5000 fall in cells -1, 0 and 1, giving 3
    // columns.
    g.columns = static_cast<uint32_t>(floordiv(b.maxx, 5000) - g.minColumn + 1);
    g.rows = static_cast<uint32_t>(floordiv(b.maxy, 5000) - g.minRow + 1);
    std::vector<int32_t> cells(static_cast<size_t>(g.columns) * g.rows, 0);
    auto add = [&](int32_t x, int32_t y, int32_t v) {
      int32_t c = floordiv(x, 5000) - g.minColumn, r = floordiv(y, 5000) - g.minRow;
      // The grid spans the nodes only, so a building beyond them is dropped here instead of
      // writing outside the array.
      if (c >= 0 && r >= 0 && c < int32_t(g.columns) && r < int32_t(g.rows)) cells[size_t(r) * g.columns + c] += v;
    };
    for (const mapwriter::node& n : m->in.nodes) add(n.x, n.y, 1);
    for (const mapwriter::building& bd : m->in.buildings) add(bd.footprint.front().x, bd.footprint.front().y, 2);
    g.cells.resize(cells.size());
    // Counts are kept in 32 bits and capped here, since a crowded cell would otherwise wrap in
    // int16_t.
    for (size_t i = 0; i < cells.size(); ++i) g.cells[i] = static_cast<int16_t>(std::min(cells[i], 32767));
  }

  // Administrative units, with the Windows-1254 names.
  std::vector<const mg_unit*> units;
  for (const mg_unit& u : m->units) units.push_back(&u);
  std::sort(units.begin(), units.end(), [](const mg_unit* a, const mg_unit* b) { return a->id < b->id; });
  for (const mg_unit* u : units) m->in.units.push_back({u->id, u->parent, mg_1254(u->name), true});
}
