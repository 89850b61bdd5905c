/*
 * Holds the geometry helpers, the unit lookup and the step that turns drawn ways into a road
 * graph. mg_build_graph finds where ways meet, cuts them there and stores the pieces as roads
 * whose ends are shared nodes. The unit rings must be in place before it, since a road without a
 * given unit is looked up by position. mg_node and mg_ban work on the finished graph, and mg_check
 * then tests the limits on links, lengths and units.
 */
#include "tools/mapgen/model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "mapdata/layout.h"
#include "tools/mapgen/text1254.h"

namespace {

// The sphere radius of Web Mercator in metres, used in both directions of the conversion.
constexpr double kRadius = 6378137.0;
constexpr double kPi = 3.14159265358979323846;

// One place where a way is cut. Two ways that meet record the same whole-number p, which is what
// later makes their pieces share a node.
struct split_point {
  size_t segment;  // index of the segment's first point
  double t;        // 0..1 along the segment
  ipoint p;
};

// Touching boxes meet, and so do boxes up to margin apart.
bool boxes_meet(const ibox& a, const ibox& b, int32_t margin) {
  return a.minx <= b.maxx + margin && b.minx <= a.maxx + margin && a.miny <= b.maxy + margin &&
         b.miny <= a.maxy + margin;
}

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Parameter of the projection of p on segment a-b, and its distance from the segment.
double project(ipoint a, ipoint b, ipoint p, double* distance) {
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
  // A segment of zero length gives t = 0, so the distance is that to point a. For (0, 0)-(10, 0)
  // and p = (12, 3), t = 1.2 is clamped to 1 and the distance is sqrt(4 + 9), about 3.6.
  double t = l2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
  *distance = std::sqrt(qx * qx + qy * qy);
  return t;
}

std::string way_label(const mg_way& w) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " (%d,%d)", w.points.front().x, w.points.front().y);
  return (w.name.empty() ? std::string("unnamed way") : w.name) + buf;
}

// Speeds (limit, average) by road class when a way gives none.
constexpr int kDefaultSpeed[8][2] = {{120, 96}, {90, 80}, {70, 50}, {50, 40},
                                     {50, 32}, {50, 25}, {30, 20}, {20, 14}};

}  // namespace

ipoint mg_mercator(double lon, double lat) {
  double x = kRadius * lon * kPi / 180.0;
  // Latitude 0 gives tan(pi / 4) = 1 and so y = 0; y grows without bound toward the poles, so they
  // cannot be converted.
  double y = kRadius * std::log(std::tan(kPi / 4.0 + lat * kPi / 360.0));
  return P(x, y);
}

void mg_wgs(ipoint p, double* lon, double* lat) {
  *lon = p.x / kRadius * 180.0 / kPi;
  *lat = (2.0 * std::atan(std::exp(p.y / kRadius)) - kPi / 2.0) * 180.0 / kPi;
}

double mg_length(const std::vector<ipoint>& pts) {
  double l = 0;
  // Widened to double before subtracting, so distant points cannot overflow 32 bits.
  for (size_t i = 1; i < pts.size(); ++i) l += std::hypot(double(pts[i].x) - pts[i - 1].x, double(pts[i].y) - pts[i - 1].y);
  return l;
}

// No point gives the inverted box, which meets nothing.
ibox mg_bounds(const std::vector<ipoint>& pts) {
  return pts.empty() ? ibox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN} : mapwriter::boundsOf(pts);
}

std::vector<ipoint> mg_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The first corner is repeated at the end, because rings are stored closed.
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

namespace {
// Douglas-Peucker: finds the point between a and b farthest from the segment a-b, keeps it if it
// is more than tol away and repeats on both halves. The caller must already have marked a and b as
// kept.
void simplify_range(const std::vector<ipoint>& pts, size_t a, size_t b, double tol, std::vector<bool>* keep) {
  if (b <= a + 1) return;
  double best = -1;
  size_t at = a;
  for (size_t i = a + 1; i < b; ++i) {
    double d;
    project(pts[a], pts[b], pts[i], &d);
    if (d > best) {
      best = d;
      at = i;
    }
  }
  // For (0, 0), (5, 3), (10, 0) the middle point is 3 away: a tol of 2 keeps it, a tol of 3 drops
  // it, together with everything else in the range.
  if (best > tol) {
    (*keep)[at] = true;
    simplify_range(pts, a, at, tol, keep);
    simplify_range(pts, at, b, tol, keep);
  }
}
}  // namespace

std::vector<ipoint> mg_simplify(const std::vector<ipoint>& pts, double tolerance) {
  if (pts.size() <= 2) return pts;
  std::vector<bool> keep(pts.size(), false);
  keep.front() = keep.back() = true;
  // A closed ring keeps its farthest point too, so it does not collapse.
  size_t last = pts.size() - 1;
  // The first and last points of a ring coincide and give no base line to measure from, so the
  // ring is split at its farthest point into two open halves. A large tolerance can still reduce
  // it to three points, out and back.
  if (pts.front().x == pts.back().x && pts.front().y == pts.back().y) {
    double best = -1;
    size_t at = 1;
    for (size_t i = 1; i < last; ++i) {
      double d = std::hypot(double(pts[i].x) - pts[0].x, double(pts[i].y) - pts[0].y);
      if (d > best) {
        best = d;
        at = i;
      }
    }
    keep[at] = true;
    simplify_range(pts, 0, at, tolerance, &keep);
    simplify_range(pts, at, last, tolerance, &keep);
  } else {
    simplify_range(pts, 0, last, tolerance, &keep);
  }
  std::vector<ipoint> out;
  for (size_t i = 0; i < pts.size(); ++i)
    if (keep[i]) out.push_back(pts[i]);
  return out;
}

bool mg_point_in_ring(const std::vector<ipoint>& ring, double x, double y) {
  bool in = false;
  size_t n = ring.size();
  if (n < 3) return false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
    // The first test skips horizontal edges, so there is no division by zero. The repeated closing
    // point of a ring adds an edge of zero length, which never flips the result.
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
  }
  return in;
}

std::vector<ipoint> mg_arc(double cx, double cy, double r, double a0, double a1, double step) {
  std::vector<ipoint> out;
  // Angles are in degrees and step, which must be positive, is the largest angle between points:
  // 90 degrees at step 25 gives 4 steps of 22.5 and up to 5 points.
  int n = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / step)));
  for (int i = 0; i <= n; ++i) {
    double a = (a0 + (a1 - a0) * i / n) * kPi / 180.0;
    ipoint p = P(cx + r * std::cos(a), cy + r * std::sin(a));
    // On a small radius neighbouring points can land on the same whole coordinates, and repeats
    // are dropped.
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
  return out;
}

// Returns the id of the deepest unit around the point, so a neighbourhood wins over its district
// and province, or 0 when none contains it. Between units of equal level the first in the list
// wins.
int mg_unit_at(const mg_model& m, double x, double y) {
  int best = 0, bestLevel = -1;
  for (const mg_unit& u : m.units) {
    // Skips units without a ring, such as provinces that were only named, and those that could not
    // beat the current find.
    if (u.ring.empty() || u.level <= bestLevel) continue;
    if (mg_point_in_ring(u.ring, x, y)) {
      best = u.id;
      bestLevel = u.level;
    }
  }
  return best;
}

mg_unit* mg_find_unit(mg_model* m, int id) {
  // Returns the model's own element, so changes through the pointer change the model; with a
  // repeated id the first one is found.
  for (mg_unit& u : m->units)
    if (u.id == id) return &u;
  return nullptr;
}

void mg_add_provinces(mg_model* m) {
  static const char* const names[81] = {
      "Adana",     "Adıyaman",   "Afyonkarahisar", "Ağrı",      "Amasya",   "Ankara",    "Antalya",
      "Artvin",    "Aydın",      "Balıkesir",      "Bilecik",   "Bingöl",   "Bitlis",    "Bolu",
      "Burdur",    "Bursa",      "Çanakkale",      "Çankırı",   "Çorum",    "Denizli",   "Diyarbakır",
      "Edirne",    "Elazığ",     "Erzincan",       "Erzurum",   "Eskişehir", "Gaziantep", "Giresun",
      "Gümüşhane", "Hakkari",    "Hatay",          "Isparta",   "Mersin",   "İstanbul",  "İzmir",
      "Kars",      "Kastamonu",  "Kayseri",        "Kırklareli", "Kırşehir", "Kocaeli",   "Konya",
      "Kütahya",   "Malatya",    "Manisa",         "Kahramanmaraş", "Mardin", "Muğla",    "Muş",
      "Nevşehir",  "Niğde",      "Ordu",           "Rize",      "Sakarya",  "Samsun",    "Siirt",
      "Sinop",     "Sivas",      "Tekirdağ",       "Tokat",     "Trabzon",  "Tunceli",   "Şanlıurfa",
      "Uşak",      "Van",        "Yozgat",         "Zonguldak", "Aksaray",  "Bayburt",   "Karaman",
      "Kırıkkale", "Batman",     "Şırnak",         "Bartın",    "Ardahan",  "Iğdır",     "Yalova",
      "Karabük",   "Kilis",      "Osmaniye",       "Düzce"};
  for (int i = 0; i < 81; ++i) {
    mg_unit u;
    // The id comes from the position in the list, so the order of the names must not change:
    // Ankara at index 5 gets 6 and Kırıkkale at index 70 gets 71. The rings stay empty until a
    // layout sets them.
    u.id = i + 1;
    u.parent = 0;
    u.name = names[i];
    u.level = 0;
    m->units.push_back(u);
  }
}

// Works in two passes: first it collects the split points of all ways, then it cuts them, since a
// way may be cut by one that comes later in the list. It appends roads, nodes and link counts
// without clearing, so it should run once per model. On failure it returns false and *error names
// the way.
bool mg_build_graph(mg_model* m, std::string* error) {
  const size_t n = m->ways.size();
  std::vector<ibox> boxes(n);
  std::vector<std::vector<split_point>> splits(n);
  for (size_t i = 0; i < n; ++i) {
    const mg_way& w = m->ways[i];
    if (w.points.size() < 2) {
      *error = "a way needs two points: " + way_label(w);
      return false;
    }
    boxes[i] = mg_bounds(w.points);
    // Both ends are split points from the start, so a way that meets no other becomes one road.
    splits[i].push_back({0, 0.0, w.points.front()});
    splits[i].push_back({w.points.size() - 2, 1.0, w.points.back()});
  }

  // Where ways meet. Ends always join what they touch; crossings join only on one level.
  for (size_t i = 0; i < n; ++i) {
    const mg_way& a = m->ways[i];
    // Each pair is taken once and a way is not compared with itself, so a way crossing itself gets
    // no node there.
    for (size_t j = i + 1; j < n; ++j) {
      const mg_way& b = m->ways[j];
      // Boxes of ways, then of segments, are compared first to avoid most of the exact tests. The
      // margin of 1 lets through ends that lie just beside the other way.
      if (!boxes_meet(boxes[i], boxes[j], 1)) continue;
      for (size_t s = 0; s + 1 < a.points.size(); ++s) {
        ipoint p1 = a.points[s], p2 = a.points[s + 1];
        ibox sa = mg_bounds({p1, p2});
        if (!boxes_meet(sa, boxes[j], 1)) continue;
        for (size_t k = 0; k + 1 < b.points.size(); ++k) {
          ipoint q1 = b.points[k], q2 = b.points[k + 1];
          if (!boxes_meet(sa, mg_bounds({q1, q2}), 1)) continue;
          double rx = p2.x - p1.x, ry = p2.y - p1.y, sx = q2.x - q1.x, sy = q2.y - q1.y;
          double den = cross(rx, ry, sx, sy);
          // Tells whether the segment's points are ends of the whole way or inner points; in a
          // two-point way both flags are true.
          bool aEnd1 = s == 0, aEnd2 = s + 2 == a.points.size();
          bool bEnd1 = k == 0, bEnd2 = k + 2 == b.points.size();
          if (std::fabs(den) < 1e-9) {
            // Parallel: only an end of one way lying on the other joins them.
            struct probe {
              ipoint p;
              bool isEnd;
              bool onB;  // the end belongs to a, the segment to b
            };
            // All four points are tried, each against the other way's segment. When both ways have
            // an inner point at the same place, each probe splits the other way, so both get the
            // cut.
            probe probes[4] = {{p1, aEnd1, true}, {p2, aEnd2, true}, {q1, bEnd1, false}, {q2, bEnd2, false}};
            for (const probe& pr : probes) {
              double d;
              if (pr.onB) {
                double u = project(q1, q2, pr.p, &d);
                if (d < 0.5) {
                  // An inner point strictly inside a same-level segment means that the ways share
                  // a stretch. At u = 0 or 1 the two only share a point, which is allowed.
                  if (!pr.isEnd && a.level == b.level && u > 0 && u < 1) {
                    *error = "ways overlap: " + way_label(a) + " and " + way_label(b);
                    return false;
                  }
                  // Records the end's own position and not its projection, so both ways get
                  // identical coordinates even when the end lies up to half a unit off the line.
                  // The way it belongs to already has its ends as splits.
                  if (pr.isEnd || a.level == b.level) splits[j].push_back({k, u, pr.p});
                }
              } else {
                double t = project(p1, p2, pr.p, &d);
                if (d < 0.5) {
                  if (!pr.isEnd && a.level == b.level && t > 0 && t < 1) {
                    *error = "ways overlap: " + way_label(a) + " and " + way_label(b);
                    return false;
                  }
                  if (pr.isEnd || a.level == b.level) splits[i].push_back({s, t, pr.p});
                }
              }
            }
            continue;
          }
          // Solves p1 + t * r = q1 + u * s. For (0, 0)-(10, 0) and (4, -5)-(4, 5), den = 100, t =
          // 40 / 100 = 0.4 and u = 50 / 100 = 0.5, so they cross at (4, 0).
          double t = cross(q1.x - p1.x, q1.y - p1.y, sx, sy) / den;
          double u = cross(q1.x - p1.x, q1.y - p1.y, rx, ry) / den;
          const double eps = 1e-9;
          if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps) continue;
          // Brings tiny overruns to exactly 0 or 1, because the end tests below compare with
          // equality.
          t = std::clamp(t, 0.0, 1.0);
          u = std::clamp(u, 0.0, 1.0);
          bool atAEnd = (aEnd1 && t == 0.0) || (aEnd2 && t == 1.0);
          bool atBEnd = (bEnd1 && u == 0.0) || (bEnd2 && u == 1.0);
          if (!atAEnd && !atBEnd && a.level != b.level) continue;  // grade-separated crossing
          ipoint x = P(p1.x + t * rx, p1.y + t * ry);
          // An end keeps its stored coordinates instead of the rounded crossing, so the split
          // matches the one already recorded for that end and no second node appears beside it.
          if (atAEnd) x = t == 0.0 ? p1 : p2;
          if (atBEnd) x = u == 0.0 ? q1 : q2;
          splits[i].push_back({s, t, x});
          splits[j].push_back({k, u, x});
        }
      }
    }
  }

  // A layout that supplied its own chains keeps them. Otherwise the ways are copied uncut, so the
  // simplified roads are not broken at every junction.
  if (m->chains.empty())
    for (const mg_way& w : m->ways)
      if (w.direction != DIR_NO_CARS) m->chains.push_back({w.cls, w.points});

  // Cut every way at its split points and turn the pieces into roads.
  auto node_of = [m](ipoint p) {
    // Nodes are matched by exact coordinates, so pieces that end on the same point share one. The
    // id is the position in m->in.nodes, numbered from 0 in the order of first use.
    auto key = std::make_pair(p.x, p.y);
    auto it = m->nodeAt.find(key);
    if (it != m->nodeAt.end()) return it->second;
    int32_t id = static_cast<int32_t>(m->in.nodes.size());
    m->in.nodes.push_back({p.x, p.y});
    m->nodeAt.emplace(key, id);
    return id;
  };
  for (size_t i = 0; i < n; ++i) {
    const mg_way& w = m->ways[i];
    std::vector<split_point>& sp = splits[i];
    std::sort(sp.begin(), sp.end(), [](const split_point& a, const split_point& b) {
      return a.segment != b.segment ? a.segment < b.segment : a.t < b.t;
    });
    // Normalise: a split at the end of a segment is the start of the next one.
    std::vector<split_point> cuts;
    for (const split_point& s : sp) {
      // Only the position is compared, so t = 1 on one segment and t = 0 on the next make a single
      // cut. Without this, a junction on a vertex would give an empty piece.
      if (!cuts.empty() && cuts.back().p.x == s.p.x && cuts.back().p.y == s.p.y) continue;
      cuts.push_back(s);
    }
    for (size_t c = 0; c + 1 < cuts.size(); ++c) {
      const split_point& from = cuts[c];
      const split_point& to = cuts[c + 1];
      std::vector<ipoint> pts{from.p};
      // Adds the way's own points between the cuts: from segment 0 to segment 2 these are points 1
      // and 2. The comparisons drop a point that equals the cut beside it.
      for (size_t v = from.segment + 1; v <= to.segment; ++v) {
        const ipoint& q = w.points[v];
        if (q.x != pts.back().x || q.y != pts.back().y) pts.push_back(q);
      }
      if (to.p.x != pts.back().x || to.p.y != pts.back().y) pts.push_back(to.p);
      if (pts.size() < 2) continue;
      if (pts.size() > layout::ROAD_MAX_POINTS) {
        *error = "too many points in one piece of " + way_label(w);
        return false;
      }
      mapwriter::road r;
      r.points = pts;
      r.roadClass = w.cls;
      r.name = w.name.empty() ? std::string() : mg_1254(w.name);
      r.searchable = w.searchable;
      // The unit of the road's middle point.
      double half = mg_length(pts) / 2, acc = 0;
      ipoint mid = pts.front();
      for (size_t v = 1; v < pts.size(); ++v) {
        double l = std::hypot(double(pts[v].x) - pts[v - 1].x, double(pts[v].y) - pts[v - 1].y);
        // Walks along the piece until half its length is reached. With segments of 30 and 10, half
        // is 20, so f = 20 / 30 and the point lies two thirds along the first one.
        if (acc + l >= half) {
          double f = l > 0 ? (half - acc) / l : 0;
          mid = P(pts[v - 1].x + f * (pts[v].x - pts[v - 1].x), pts[v - 1].y + f * (pts[v].y - pts[v - 1].y));
          break;
        }
        acc += l;
      }
      // A unit set on the way wins; 0 means to look it up. The quarter offset keeps the tested
      // point off borders on whole coordinates.
      r.unit = w.unit ? w.unit : mg_unit_at(*m, mid.x + 0.25, mid.y + 0.25);
      r.direction = w.direction;
      r.restricted = w.restricted;
      r.fromNode = node_of(pts.front());
      r.toNode = node_of(pts.back());
      // Forward means from the piece's first point to its last. A way closed to cars gets neither
      // link but is still stored as a road.
      r.linkForward = w.direction == DIR_TWO_WAY || w.direction == DIR_ALONG;
      r.linkBackward = w.direction == DIR_TWO_WAY || w.direction == DIR_AGAINST;
      r.frc = w.cls;
      r.linkType = w.linkType;
      // Zero means not given: a class 2 way without speeds gets limit 70 and average 50. The class
      // indexes the table directly, so it must be 0 to 7.
      int limit = w.speedLimit ? w.speedLimit : kDefaultSpeed[w.cls][0];
      int avg = w.averageSpeed ? w.averageSpeed : kDefaultSpeed[w.cls][1];
      r.speedClass = mapwriter::speedClassFor(limit, avg);
      r.access = w.restricted ? ACC_RESTRICTED : w.access;
      // Counts directions and not roads, so a two-way piece adds 2.
      m->linkCount += (r.linkForward ? 1 : 0) + (r.linkBackward ? 1 : 0);
      m->in.roads.push_back(std::move(r));
      // Grows in step with m->in.roads, because mg_check looks up the name by the road's index.
      m->roadNames.push_back(w.name);
    }
  }
  return true;
}

int32_t mg_node(const mg_model& m, ipoint p) {
  // Needs the exact coordinates of a node; a point close by gives -1.
  auto it = m.nodeAt.find({p.x, p.y});
  return it == m.nodeAt.end() ? -1 : it->second;
}

// Records a banned path through the given points, and needs the graph built first. The points must
// be nodes joined one after another by roads open in that direction. If any check fails, nothing
// is added.
bool mg_ban(mg_model* m, const std::vector<ipoint>& pts, std::string* error) {
  std::vector<int32_t> ids;
  for (const ipoint& p : pts) {
    int32_t id = mg_node(*m, p);
    if (id < 0) {
      *error = "turn ban names no node at " + mg_fmt_point(p);
      return false;
    }
    ids.push_back(id);
  }
  for (size_t k = 0; k + 1 < ids.size(); ++k) {
    bool joined = false;
    for (const mapwriter::road& r : m->in.roads) {
      // A road fits either way round: along its points with a forward link, or against them with a
      // backward link.
      if ((r.fromNode == ids[k] && r.toNode == ids[k + 1] && r.linkForward) ||
          (r.toNode == ids[k] && r.fromNode == ids[k + 1] && r.linkBackward))
        joined = true;
    }
    if (!joined) {
      *error = "turn ban: no drivable road from " + mg_fmt_point(pts[k]) + " to " + mg_fmt_point(pts[k + 1]);
      return false;
    }
  }
  m->in.restrictions.push_back({ids});
  return true;
}

bool mg_check(const mg_model& m, std::string* error) {
  std::vector<int> out(m.in.nodes.size(), 0), touching(m.in.nodes.size(), 0);
  for (const mapwriter::road& r : m.in.roads) {
    // out counts the links leaving a node, touching the roads with a link at it, whichever way
    // they run. A loop road counts once in touching.
    if (r.linkForward) ++out[r.fromNode];
    if (r.linkBackward) ++out[r.toNode];
    if (r.linkForward || r.linkBackward) {
      ++touching[r.fromNode];
      if (r.toNode != r.fromNode) ++touching[r.toNode];
    }
    if (mapwriter::roundedLength(r.points) > 32767) {
      *error = "a road is too long for one link: " + mg_fmt_point(r.points.front());
      return false;
    }
  }
  for (size_t i = 0; i < out.size(); ++i)
    if (out[i] > 8 || touching[i] > 8) {
      ipoint p{m.in.nodes[i].x, m.in.nodes[i].y};
      *error = "more than 8 links at node " + std::to_string(i) + " " + mg_fmt_point(p);
      return false;
    }
  std::map<int, int> level;
  for (const mg_unit& u : m.units) level[u.id] = u.level;
  for (size_t i = 0; i < m.in.roads.size(); ++i)
    if (level.count(m.in.roads[i].unit) == 0 || level[m.in.roads[i].unit] != 2) {
      *error = "road outside every neighbourhood: " + m.roadNames[i] + " " + mg_fmt_point(m.in.roads[i].points.front());
      return false;
    }
  for (size_t i = 0; i < m.in.pois.size(); ++i)
    if (level.count(m.in.pois[i].unit) == 0 || level[m.in.pois[i].unit] != 2) {
      *error = "POI outside every neighbourhood: " + m.poiNames[i];
      return false;
    }
  return true;
}

void mg_note_add(mg_model* m, const std::string& key, const std::string& text) { m->notes.push_back({key, text}); }

std::string mg_fmt_point(ipoint p) {
  double lon, lat;
  mg_wgs(p, &lon, &lat);
  char buf[96];
  // Longitude comes before latitude, following the x, y order; six decimals are about a tenth of a
  // metre.
  std::snprintf(buf, sizeof buf, "(%d, %d) = %.6f E %.6f N", p.x, p.y, lon, lat);
  return buf;
}
