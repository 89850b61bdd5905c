/*
 * Tests whether a box keeps clear of the roads, and adds administrative areas and points of
 * interest to the writer's input. mg_clearance_build files road segments under square grid cells
 * and mg_clear_of_roads looks only at the cells its box covers, so the index must be built first
 * and again after roads change. mg_poi looks up its unit by position, so the unit rings must exist
 * before it is called.
 */
#include "tools/mapgen/model.h"

#include <algorithm>
#include <cmath>

#include "tools/mapgen/text1254.h"

namespace {

// Liang-Barsky: does segment a-b meet the box?
bool segment_meets_box(ipoint a, ipoint b, double minx, double miny, double maxx, double maxy) {
  // t0..t1 is the part of the segment inside the edges tested so far: a negative p enters, a
  // positive p leaves. For (0, 0)-(10, 0) and a box with x from 4 to 6 around y = 0, it shrinks to
  // 0.4..0.6.
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  double p[4] = {-dx, dx, -dy, dy};
  double q[4] = {a.x - minx, maxx - a.x, a.y - miny, maxy - a.y};
  for (int i = 0; i < 4; ++i) {
    // The segment runs parallel to this edge, so only its side matters; this also handles a
    // segment of zero length.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      double r = q[i] / p[i];
      if (p[i] < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
    }
  }
  return t0 <= t1;
}

int32_t floordiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

ipoint ring_centre(const std::vector<ipoint>& ring) {
  ibox b = mg_bounds(ring);
  return ipoint{(b.minx + b.maxx) / 2, (b.miny + b.maxy) / 2};
}

}  // namespace

void mg_clearance_build(const mg_model& m, mg_clearance* c, int32_t cell) {
  c->cell = cell;
  c->cells.clear();
  for (const mapwriter::road& r : m.in.roads)
    for (size_t i = 1; i < r.points.size(); ++i) {
      ipoint a = r.points[i - 1], b = r.points[i];
      ibox bb = mg_bounds({a, b});
      // Uses the segment's bounding box, so a diagonal is also filed under cells it does not
      // cross. That costs extra tests but misses nothing.
      for (int32_t cx = floordiv(bb.minx, cell); cx <= floordiv(bb.maxx, cell); ++cx)
        for (int32_t cy = floordiv(bb.miny, cell); cy <= floordiv(bb.maxy, cell); ++cy)
          c->cells[{cx, cy}].push_back({a, b});
    }
}

bool mg_clear_of_roads(const mg_clearance& c, ibox box, int32_t margin) {
  double minx = box.minx - margin, miny = box.miny - margin, maxx = box.maxx + margin, maxy = box.maxy + margin;
  for (int32_t cx = floordiv(static_cast<int32_t>(minx), c.cell); cx <= floordiv(static_cast<int32_t>(maxx), c.cell); ++cx)
    for (int32_t cy = floordiv(static_cast<int32_t>(miny), c.cell); cy <= floordiv(static_cast<int32_t>(maxy), c.cell); ++cy) {
      auto it = c.cells.find({cx, cy});
      if (it == c.cells.end()) continue;
      for (const auto& s : it->second)
        if (segment_meets_box(s.first, s.second, minx, miny, maxx, maxy)) return false;
    }
  return true;
}

void mg_admin_areas(mg_model* m) {
  for (const mg_unit& u : m->units) {
    if (u.ring.size() < 4) continue;
    std::string text = mg_1254(u.name);
    ipoint c = ring_centre(u.ring);
    if (u.level == 2) {
      m->in.orderPolygons.push_back({u.ring, 0, 0});
      m->in.labels.push_back({c.x, c.y, text, 2});
    } else if (u.level == 1) {
      m->in.orderPolygons.push_back({u.ring, 1, 0});
      m->in.labels.push_back({c.x, c.y, text, 1});
    } else {
      // Level 0 areas go in three times, in full and simplified at 4000 and 15000, under the order
      // values 2, 3 and 4.
      m->in.orderPolygons.push_back({u.ring, 2, 0});
      m->in.orderPolygons.push_back({mg_simplify(u.ring, 4000), 3, 0});
      m->in.orderPolygons.push_back({mg_simplify(u.ring, 15000), 4, 0});
      m->in.labels.push_back({c.x, c.y, text, 0});
    }
  }
}

void mg_poi(mg_model* m, ipoint p, int category, const std::string& name) {
  mapwriter::poi q;
  q.x = p.x;
  q.y = p.y;
  q.name = mg_1254(name);
  q.category = category;
  // The quarter offset keeps the tested point off ring corners and straight borders, which lie on
  // whole coordinates.
  q.unit = mg_unit_at(*m, p.x + 0.25, p.y + 0.25);
  m->in.pois.push_back(q);
  // Must stay in step with m->in.pois, because mg_check takes the name for its message by the same
  // index.
  m->poiNames.push_back(name);
}
