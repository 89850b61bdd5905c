// A province of N x N city blocks for benchmarks: 120 m blocks with streets of every
// class, a motorway with diamond interchanges through the middle row (every other
// street crossing it over or under), roundabouts where the class-1 avenues meet, a
// river crossed by bridges and ferries, one-way streets both ways, tunnels, service
// loops, restricted private roads, alleys, three- and four-node turn bans, and names
// and units in realistic numbers. Roads are made directly, already cut at every node.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "tools/mapgen/layouts.h"
#include "tools/mapgen/poi_categories.h"
#include "tools/mapgen/rng.h"
#include "tools/mapgen/text1254.h"

namespace {

// The pitch can't be changed on its own: ramp ends at 90, alley stubs at 45 and 75, the service
// loop at 100 and the 38 m building slots are plain metre values that fit a 120 m block.
constexpr int32_t B = 120;    // street pitch
constexpr int32_t HALF = 60;  // midpoint of a block side
constexpr int32_t RING = 25;  // roundabout radius

// Kept as UTF-8. Road and POI records get their names through mg_1254, while unit names and
// poiNames take the text as it stands here.
const char* const kWords[] = {
    "Atatürk",        "İnönü",          "Cumhuriyet",      "İstiklal",        "Gazi",          "Fevzi Çakmak",
    "Kâzım Karabekir", "Şehitler",      "Barış",           "Özgürlük",        "Zafer",         "Millî Egemenlik",
    "Mevlânâ",        "Yunus Emre",     "Mimar Sinan",     "Fatih",           "Yavuz Selim",   "Kanuni",
    "Osman Gazi",     "Orhan Gazi",     "Alparslan",       "Malazgirt",       "Sakarya",       "Dumlupınar",
    "Çanakkale",      "Kurtuluş",       "Hürriyet",        "Adalet",          "Bağımsızlık",   "Gençlik",
    "Eğitim",         "Üniversite",     "İstasyon",        "Hükümet",         "Belediye",      "Okul",
    "Cami",           "Çarşı",          "Pazar",           "Değirmen",        "Çeşme",         "Bahçe",
    "Bağlar",         "Ihlamur",        "Çınar",           "Kavak",           "Söğüt",         "Meşe",
    "Çam",            "Lale",           "Gül",             "Menekşe",         "Papatya",       "Sümbül",
    "Nergis",         "Karanfil",       "Yasemin",         "Manolya",         "Akasya",        "Ergenekon",
    "Ziya Gökalp",    "Namık Kemal",    "Mehmet Akif Ersoy", "Yahya Kemal",   "Aşık Veysel",   "Neşet Ertaş",
    "Hacı Bayram",    "Ahi Evran",      "Nasreddin Hoca",  "Dede Korkut",     "Oğuz",          "Türkmen",
    "Selçuklu",       "Anadolu",        "Trakya",          "Ege",             "Karadeniz",     "Akdeniz",
    "Toros",          "Erciyes",        "Uludağ",          "Kızılırmak",      "Yeşilırmak",    "Fırat",
    "Dicle",          "Sükûn",          "Bestekâr",        "Şair Nedim",      "Ilgaz",         "Çağdaş"};
constexpr int kWordCount = sizeof(kWords) / sizeof(kWords[0]);

// Indexed by column + 5 * row from the south-west corner, the same numbering that
// district_of_block returns.
const char* const kDistricts[25] = {"Çankaya",  "Keçiören",      "Yenimahalle", "Mamak",     "Etimesgut",
                                    "Sincan",   "Altındağ",      "Pursaklar",   "Gölbaşı",   "Polatlı",
                                    "Elmadağ",  "Kahramankazan", "Akyurt",      "Çubuk",     "Kalecik",
                                    "Ayaş",     "Beypazarı",     "Nallıhan",    "Güdül",     "Çamlıdere",
                                    "Kızılcahamam", "Haymana",   "Bala",        "Şereflikoçhisar", "Evren"};

// The defaults describe a plain two-way street, so callers set only what differs.
struct roadopts {
  int direction = DIR_TWO_WAY;
  int type = LT_ORDINARY;
  int access = ACC_NONE;
  // Takes precedence over access: road() then stores ACC_RESTRICTED whatever access holds.
  bool restricted = false;
};

// Working state shared by all the add_ steps. Roads connect only through node(), which matches
// exact coordinates, so two pieces that should meet must compute the same end point to the metre.
struct city {
  mg_model* m = nullptr;
  int n = 0;
  int32_t x0 = 0, y0 = 0;  // south-west corner
  int jm = -1;     // motorway row, -1 when the city is too small for one
  int river = -1;  // block column of the river, -1 when none
  int nb = 1;      // neighbourhoods per side
  mg_rng rng{0};
  // Packed coordinates to node id; the id is the node's index in m->in.nodes.
  std::unordered_map<int64_t, int32_t> nodeAt;
  std::unordered_set<int64_t> drive;  // (from << 32 | to) for every link
  // Speed class by road class, filled before the first road is made because road() reads it.
  int speed[8] = {};
  std::vector<int> numbers;  // next street number per district

  // Line i is the west side of block i and line i + 1 its east side, so lines run 0..n and blocks
  // 0..n-1.
  int32_t X(int i) const { return x0 + i * B; }
  int32_t Y(int j) const { return y0 + j * B; }

  // Returns the node at p, creating it on first use. The cast of y to uint32_t matters: a negative
  // y would otherwise sign-extend and disturb the x half of the key.
  int32_t node(ipoint p) {
    int64_t key = (static_cast<int64_t>(p.x) << 32) ^ static_cast<uint32_t>(p.y);
    auto it = nodeAt.find(key);
    if (it != nodeAt.end()) return it->second;
    int32_t id = static_cast<int32_t>(m->in.nodes.size());
    m->in.nodes.push_back({p.x, p.y});
    nodeAt.emplace(key, id);
    return id;
  }

  // Scales a block index down to the nb x nb grid: with n = 100 and nb = 30, block 50 falls in
  // column 50 * 30 / 100 = 15. Blocks outside the city count as the nearest edge block. The id
  // formula must stay equal to the one in add_units.
  int neighbourhood_of_block(int bi, int bj) const {
    bi = std::clamp(bi, 0, n - 1);
    bj = std::clamp(bj, 0, n - 1);
    int ni = bi * nb / n, nj = bj * nb / n;
    return 107 + nj * nb + ni;
  }
  // Goes through the neighbourhood column and row instead of straight from the block, so a
  // neighbourhood lies wholly in one district. With nb = 3 the columns 0, 1, 2 map to district
  // columns 0, 1, 3, which leaves some districts without land.
  int district_of_block(int bi, int bj) const {
    int ni = std::clamp(bi, 0, n - 1) * nb / n, nj = std::clamp(bj, 0, n - 1) * nb / n;
    return std::min(4, ni * 5 / nb) + 5 * std::min(4, nj * 5 / nb);
  }
  // Points beyond the grid, such as the middle of the motorway approaches, get the edge
  // neighbourhood through the clamp.
  int unit_at(ipoint p) const {
    return neighbourhood_of_block(static_cast<int>(std::floor(double(p.x - x0) / B)),
                                  static_cast<int>(std::floor(double(p.y - y0) / B)));
  }

  // Appends one uncut road and registers its end nodes and links. Inner points stay pure shape: a
  // street touching one of them does not connect. The list must not be empty, since its front and
  // back are read.
  void road(std::vector<ipoint> pts, int cls, const std::string& name1254, roadopts o = {}) {
    mapwriter::road r;
    r.fromNode = node(pts.front());
    r.toNode = node(pts.back());
    // Midway between the two ends, not along the line; it only decides which unit the road belongs
    // to.
    ipoint mid = P((pts.front().x + pts.back().x) / 2.0, (pts.front().y + pts.back().y) / 2.0);
    r.unit = unit_at(mid);
    // The ends have been read above, because pts is empty after the move.
    r.points = std::move(pts);
    r.roadClass = cls;
    r.name = name1254;
    r.direction = o.direction;
    r.restricted = o.restricted;
    // Forward means the order of the points. A two-way road sets both flags and so counts as two
    // links below.
    r.linkForward = o.direction == DIR_TWO_WAY || o.direction == DIR_ALONG;
    r.linkBackward = o.direction == DIR_TWO_WAY || o.direction == DIR_AGAINST;
    r.frc = cls;
    r.linkType = o.type;
    r.access = o.restricted ? ACC_RESTRICTED : o.access;
    // Ramps and ferries ignore their class here: a ferry is made as class 5 but must not get a
    // class 5 street's speed.
    r.speedClass = o.type == LT_RAMP ? mapwriter::speedClassFor(60, 40)
                   : o.access == ACC_TOLL_FERRY ? mapwriter::speedClassFor(10, 8)
                                                : speed[cls];
    // Recorded per direction so that add_bans can ask whether a single move is possible.
    if (r.linkForward) drive.insert(static_cast<int64_t>(r.fromNode) << 32 | static_cast<uint32_t>(r.toNode));
    if (r.linkBackward) drive.insert(static_cast<int64_t>(r.toNode) << 32 | static_cast<uint32_t>(r.fromNode));
    m->linkCount += (r.linkForward ? 1 : 0) + (r.linkBackward ? 1 : 0);
    m->in.roads.push_back(std::move(r));
  }

  // True when one road piece leads directly from a to b in that direction. It looks nodes up
  // without node(), so asking about an empty spot adds nothing to the map.
  bool drivable(ipoint a, ipoint b) const {
    auto ia = nodeAt.find((static_cast<int64_t>(a.x) << 32) ^ static_cast<uint32_t>(a.y));
    auto ib = nodeAt.find((static_cast<int64_t>(b.x) << 32) ^ static_cast<uint32_t>(b.y));
    if (ia == nodeAt.end() || ib == nodeAt.end()) return false;
    return drive.count(static_cast<int64_t>(ia->second) << 32 | static_cast<uint32_t>(ib->second)) != 0;
  }

  // The first match wins, so the tests go from rare to common: 100 gives 1, 30 gives 2, 15 gives
  // 3, 12 gives 4 and 7 gives 5. The outer lines are class 3 even where n is a multiple of 50.
  int line_class(int i) const {
    if (i == 0 || i == n) return 3;
    if (i % 50 == 0) return 1;
    if (i % 10 == 0) return 2;
    if (i % 5 == 0) return 3;
    if (i % 2 == 0) return 4;
    return 5;
  }
  bool roundabout(int i, int j) const {
    return i > 0 && j > 0 && i < n && j < n && line_class(i) == 1 && line_class(j) == 1 && j != jm;
  }
  // Blocks jm - 1 and jm are the ones lying directly south and north of the motorway line.
  bool near_motorway(int bj) const { return jm >= 0 && (bj == jm - 1 || bj == jm); }

  // Each call uses up a number, so changing the order or count of calls renumbers the streets that
  // follow in that district.
  std::string street_number(int district) { return std::to_string(numbers[district]++) + ". Sokak"; }

  // The name of a stretch of 25 blocks of line i (vertical when `vertical`).
  std::string line_name(int i, int stretch, bool vertical) {
    // Class 5 streets take a fresh number from the district where the stretch begins. Wider ones
    // hash the line, stretch and orientation to a word, so a name holds for 25 blocks, or 3 km.
    int cls = line_class(i);
    if (cls >= 5) {
      int d = vertical ? district_of_block(i, stretch * 25) : district_of_block(stretch * 25, i);
      return mg_1254(street_number(d));
    }
    uint64_t h = (static_cast<uint64_t>(i) * 2654435761u) ^ (static_cast<uint64_t>(stretch) * 40503u) ^ (vertical ? 0x9E37u : 0x7F4Au);
    // Reads the generator's state without drawing from it. add_lines makes no draws, so all its
    // names see the same value and depend only on the seed and city size.
    const char* word = kWords[(h + rng.state) % kWordCount];
    const char* kind = cls <= 2 ? " Bulvarı" : " Caddesi";
    return mg_1254(std::string(word) + kind);
  }
};

// Creates the administrative units and their rectangles. Ids and bounds here must agree with
// neighbourhood_of_block and district_of_block, which give roads and POIs their units. The
// block_start helper is the inverse of that scaling, rounded up: for n = 100 and nb = 30,
// neighbourhood column 1 starts at block (100 + 29) / 30 = 4, and 4 * 30 / 100 is 1 while 3 * 30 /
// 100 is 0.
void add_units(city* c) {
  mg_model* m = c->m;
  mg_add_provinces(m);
  // Unit 6 is the province around the city; mg_build_blocks later takes the bounds of this ring,
  // 20 km margin included, as its widest tile area.
  mg_find_unit(m, 6)->ring = mg_rect(c->x0 - 20000, c->y0 - 20000, c->X(c->n) + 20000, c->Y(c->n) + 20000);
  // Districts 82..106 on a 5 x 5 grid, neighbourhoods from 107 on an nb x nb grid.
  auto block_start = [c](int k, int parts) { return (k * c->n + parts - 1) / parts; };
  for (int d = 0; d < 25; ++d) {
    mg_unit u;
    u.id = 82 + d;
    u.parent = 6;
    u.name = kDistricts[d];
    u.level = 1;
    int di = d % 5, dj = d / 5;
    // The district's rectangle: the neighbourhoods that fall in it.
    int ni0 = (di * c->nb + 4) / 5, ni1 = ((di + 1) * c->nb + 4) / 5, nj0 = (dj * c->nb + 4) / 5, nj1 = ((dj + 1) * c->nb + 4) / 5;
    // The bounds are rounded up like block_start: with nb = 30, district column 1 covers
    // neighbourhood columns 6 to 11. In small cities a range can be empty; the unit is still
    // added, with an empty ring that add_areas skips.
    if (ni1 > ni0 && nj1 > nj0)
      u.ring = mg_rect(c->X(block_start(ni0, c->nb)), c->Y(block_start(nj0, c->nb)), c->X(block_start(ni1, c->nb)),
                       c->Y(block_start(nj1, c->nb)));
    m->units.push_back(u);
  }
  // The repeated entry is a weight: three in four neighbourhoods get the first suffix.
  const char* suffix[] = {" Mahallesi", " Mahallesi", " Mahallesi", " Köyü"};
  for (int nj = 0; nj < c->nb; ++nj)
    for (int ni = 0; ni < c->nb; ++ni) {
      mg_unit u;
      u.id = 107 + nj * c->nb + ni;
      int bi = block_start(ni, c->nb), bj = block_start(nj, c->nb);
      // The first block is enough to find the parent, since all blocks of a neighbourhood share
      // one district.
      u.parent = 82 + c->district_of_block(bi, bj);
      u.name = std::string(kWords[mg_rng_below(&c->rng, kWordCount)]) + suffix[mg_rng_below(&c->rng, 4)];
      u.level = 2;
      u.ring = mg_rect(c->X(bi), c->Y(bj), c->X(block_start(ni + 1, c->nb)), c->Y(block_start(nj + 1, c->nb)));
      m->units.push_back(u);
    }
}

// Lays the street grid. Each block side is normally two pieces joined at its midpoint, and those
// midpoints are the nodes where alleys, service loops, ramps and turn bans attach later.
void add_lines(city* c) {
  const int n = c->n;
  // Vertical lines.
  for (int i = 0; i <= n; ++i) {
    int cls = c->line_class(i);
    roadopts o;
    // Class 5 lines are odd, so vertical ones are always one-way and alternate: 1 and 9 run north,
    // 3 and 7 south.
    if (cls == 5) o.direction = i % 4 == 1 ? DIR_ALONG : i % 4 == 3 ? DIR_AGAINST : DIR_TWO_WAY;
    std::string name;
    int32_t x = c->X(i);
    for (int j = 0; j < n; ++j) {
      if (j % 25 == 0) name = c->line_name(i, j / 25, true);
      // At a roundabout the street stops 25 m short of the crossing, exactly on a node of the
      // ring.
      int32_t ya = c->Y(j) + (c->roundabout(i, j) ? RING : 0);
      int32_t ym = c->Y(j) + HALF;
      int32_t yb = c->Y(j + 1) - (c->roundabout(i, j + 1) ? RING : 0);
      roadopts piece = o;
      if (cls == 2 && i % 20 == 10 && j % 40 == 20 && !c->near_motorway(j)) {
        piece.type = LT_TUNNEL;  // two tunnels in a row, cut by the block's midpoint node
      }
      // The crossing piece runs from midpoint to midpoint with no node on the motorway row, so the
      // street does not join the motorway there. It covers the north half of this block and the
      // south half of the next, which is why the next pass adds only its north half.
      if (c->jm >= 0 && j == c->jm - 1) {
        // This piece and the next cross the motorway row: one bridge or underpass.
        c->road({{x, ya}, {x, ym}}, cls, name, o);
        roadopts cross = o;
        cross.type = i % 2 == 0 ? LT_OVERPASS : LT_UNDERPASS;
        c->road({{x, ym}, {x, c->Y(j + 1) + HALF}}, cls, name, cross);
        continue;
      }
      if (c->jm >= 0 && j == c->jm) {
        c->road({{x, ym}, {x, yb}}, cls, name, o);
        continue;
      }
      c->road({{x, ya}, {x, ym}}, cls, name, piece);
      c->road({{x, ym}, {x, yb}}, cls, name, piece);
    }
  }
  // Horizontal lines (the motorway row has none).
  for (int j = 0; j <= n; ++j) {
    if (j == c->jm) continue;
    int cls = c->line_class(j);
    roadopts o;
    // Unlike the vertical lines, class 5 rows with j % 4 == 3 stay two-way; only rows such as 1, 9
    // and 13 are one-way, eastbound.
    if (cls == 5) o.direction = j % 4 == 1 ? DIR_ALONG : DIR_TWO_WAY;
    std::string name;
    int32_t y = c->Y(j);
    for (int i = 0; i < n; ++i) {
      if (i % 25 == 0) name = c->line_name(j, i / 25, false);
      int32_t xa = c->X(i) + (c->roundabout(i, j) ? RING : 0);
      int32_t xm = c->X(i) + HALF;
      int32_t xb = c->X(i + 1) - (c->roundabout(i + 1, j) ? RING : 0);
      // A row without a crossing simply has a gap here. Code that walks across the river column
      // must therefore check that a street exists, as add_bans does with drivable().
      if (i == c->river) {
        // Across the river: a bridge every 25 rows, a ferry at row 12 of every 25, else nothing.
        if (j % 25 == 0) {
          c->road({{xa, y}, {xm, y}}, cls, name, o);
          c->road({{xm, y}, {xb, y}}, cls, name, o);
        } else if (j % 25 == 12) {
          roadopts ferry = o;
          // Overrides the row's own direction: row 37 is a one-way street, yet its ferry runs both
          // ways.
          ferry.direction = DIR_TWO_WAY;
          ferry.access = ACC_TOLL_FERRY;
          // One piece without a midpoint node, unlike the streets and bridges.
          c->road({{xa, y}, {xb, y}}, 5, mg_1254("Kızılırmak Feribotu"), ferry);
        }
        continue;
      }
      c->road({{xa, y}, {xm, y}}, cls, name, o);
      c->road({{xm, y}, {xb, y}}, cls, name, o);
    }
  }
  // Roundabouts: four one-way arcs each.
  for (int i = 1; i < n; ++i)
    for (int j = 1; j < n; ++j) {
      if (!c->roundabout(i, j)) continue;
      roadopts ringo;
      ringo.direction = DIR_ALONG;
      ringo.type = LT_ROUNDABOUT;
      for (int k = 0; k < 4; ++k) {
        // Arcs run from east to north to west to south, so traffic circles counter-clockwise.
        std::vector<ipoint> arc = mg_arc(c->X(i), c->Y(j), RING, 90.0 * k, 90.0 * (k + 1), 30);
        const ipoint ends[5] = {{c->X(i) + RING, c->Y(j)}, {c->X(i), c->Y(j) + RING}, {c->X(i) - RING, c->Y(j)},
                                {c->X(i), c->Y(j) - RING}, {c->X(i) + RING, c->Y(j)}};
        // Pins the arc ends to whole-metre points. The four streets stop at these same
        // coordinates, and a rounding difference of one metre would leave them unconnected.
        arc.front() = ends[k];
        arc.back() = ends[k + 1];
        c->road(arc, 3, mg_1254(std::string(kWords[(i * 7 + j) % kWordCount]) + " Meydanı"), ringo);
      }
    }
}

// Builds two one-way carriageways 30 m apart, cut where ramps join, then the ramps and the
// approach roads. It relies on add_lines having left the motorway row free and bridged.
void add_motorway(city* c) {
  if (c->jm < 0) return;
  const int n = c->n;
  const int32_t y = c->Y(c->jm);
  const std::string name = mg_1254("Çevre Otoyolu");
  // Carriageway nodes: the two ends and the ramp points of every interchange.
  std::vector<int32_t> stops{c->X(0) - 400};
  std::vector<int> interchanges;
  for (int i = 10; i < n; i += 20) interchanges.push_back(i);
  for (int i : interchanges) {
    stops.push_back(c->X(i) - 90);
    stops.push_back(c->X(i) + 90);
  }
  stops.push_back(c->X(n) + 400);
  roadopts eb, wb;
  eb.direction = DIR_ALONG;
  wb.direction = DIR_ALONG;
  for (size_t k = 0; k + 1 < stops.size(); ++k) {
    bool toll = stops[k] >= c->X(n / 2);  // the eastern half is a toll road
    eb.access = wb.access = toll ? ACC_TOLL : ACC_NONE;
    std::vector<ipoint> e{{stops[k], y - 15}, {stops[k + 1], y - 15}};
    // Points run east to west, so DIR_ALONG is right for both carriageways.
    std::vector<ipoint> w{{stops[k + 1], y + 15}, {stops[k], y + 15}};
    // At the outer ends both carriageways come together in one node on the centre line, where the
    // approach roads attach.
    if (k == 0) e.front() = w.back() = {stops[0], y};
    if (k + 2 == stops.size()) e.back() = w.front() = {stops[k + 1], y};
    c->road(e, 0, name, eb);
    c->road(w, 0, name, wb);
  }
  roadopts ramp;
  ramp.direction = DIR_ALONG;
  ramp.type = LT_RAMP;
  for (int i : interchanges) {
    int32_t x = c->X(i);
    // These are the street midpoints on either side, the end nodes of the crossing piece, so ramps
    // meet the street before and after the bridge.
    ipoint south{x, y - HALF}, north{x, y + HALF};
    const std::string rn = mg_1254("Çevre Otoyolu Bağlantısı");
    // The four ramps are eastbound exit, eastbound entry, westbound exit and westbound entry.
    // Their outer ends must equal the carriageway cuts at x ± 90, y ± 15 or they would not
    // connect.
    c->road({{x - 90, y - 15}, {x - 30, y - 35}, south}, 3, rn, ramp);
    c->road({south, {x + 30, y - 35}, {x + 90, y - 15}}, 3, rn, ramp);
    c->road({{x + 90, y + 15}, {x + 30, y + 35}, north}, 3, rn, ramp);
    c->road({north, {x - 30, y + 35}, {x - 90, y + 15}}, 3, rn, ramp);
  }
  // The motorway leaves the city at both ends as class-1 roads.
  c->road({{c->X(0) - 400, y}, {c->X(0) - 3000, y}}, 1, mg_1254("Eskişehir Yolu"));
  c->road({{c->X(n) + 400, y}, {c->X(n) + 3000, y}}, 1, mg_1254("Samsun Yolu"));
  // The simplified layers get one straight class 0 line in place of the two carriageways.
  c->m->chains.push_back({0, {{c->X(0) - 400, y}, {c->X(n) + 400, y}}});
}

// Fills the blocks with alleys, buildings and POIs. All choices draw from the one generator, so an
// added or removed draw changes everything generated after it, even for the same seed.
void add_blocks(city* c) {
  const int n = c->n;
  mg_model* m = c->m;
  const char* kinds[] = {"Lokantası", "Kafe", "Eczanesi", "Bankası", "Market", "Fırını", "Kuaförü", "Oteli"};
  // Runs parallel to kinds: one index picks both the name ending and the category.
  const int cats[] = {POI_RESTORAN, POI_KAFE, POI_ECZANE, POI_BANKA, POI_AVM, POI_RESTORAN, POI_PTT, POI_OTEL};
  const char* owners[] = {"Yıldız", "Çınar", "Özgür", "Güneş", "Doğa",  "Şahin", "İnci",  "Ağaoğlu", "Ümit", "Işık",
                          "Kaya",   "Demir", "Çelik", "Aydın", "Öztürk", "Koç",  "Şimşek", "Erdoğan", "Polat", "Uçar"};
  const double cx = c->X(n) * 0.5 + c->X(0) * 0.5, cy = c->Y(n) * 0.5 + c->Y(0) * 0.5;
  const double radius = n * B * 0.5;
  for (int bj = 0; bj < n; ++bj)
    for (int bi = 0; bi < n; ++bi) {
      if (bi == c->river) continue;
      int32_t x = c->X(bi), y = c->Y(bj);
      int district = c->district_of_block(bi, bj);
      int pattern = -1;
      // Beside the motorway the midpoints serve ramps and crossings, so these blocks get no inner
      // roads and draw no pattern.
      if (!c->near_motorway(bj)) {
        int r = mg_rng_below(&c->rng, 100);
        // Shares are 55% crossing alleys, 25% two dead ends, 15% service loop and 5% private road.
        pattern = r < 55 ? 0 : r < 80 ? 1 : r < 95 ? 2 : 3;
        // S, N, W and E repeat the midpoint coordinates of add_lines, which is what ties the inner
        // roads to the grid.
        ipoint S{x + HALF, y}, N{x + HALF, y + B}, W{x, y + HALF}, E{x + B, y + HALF}, C{x + HALF, y + HALF};
        // Leaves about 40% of alleys nameless; a street number is used up only when a name is
        // given.
        auto alley_name = [&]() { return mg_rng_below(&c->rng, 100) < 60 ? mg_1254(c->street_number(district)) : std::string(); };
        if (pattern == 0) {
          c->road({S, C}, 6, alley_name());
          c->road({N, C}, 6, alley_name());
          c->road({W, C}, 6, alley_name());
          c->road({E, C}, 6, alley_name());
        } else if (pattern == 1) {
          // The stubs end at 45 and 75, leaving a 30 m gap, so there is no way through the block.
          c->road({S, {x + HALF, y + 45}}, 6, alley_name());
          c->road({N, {x + HALF, y + 75}}, 6, alley_name());
        } else if (pattern == 2) {
          roadopts svc;
          svc.direction = DIR_ALONG;
          svc.type = LT_SERVICE;
          // One-way from the southern side to the eastern side, through the south-east quadrant
          // that the building loop leaves empty.
          c->road({S, {x + HALF, y + 30}, {x + 100, y + 30}, {x + 100, y + HALF}, E}, 7, std::string(), svc);
          c->road({N, {x + HALF, y + 75}}, 6, alley_name());
        } else {
          roadopts priv;
          priv.restricted = true;
          // Two pieces joined at the centre, giving a restricted way through from west to east.
          c->road({W, C}, 6, mg_1254("Özel Site Yolu"), priv);
          c->road({C, E}, 6, mg_1254("Özel Site Yolu"), priv);
        }
      }
      // Buildings: one per quadrant, taller towards the centre; none beside the motorway
      // or at a roundabout.
      if (!c->near_motorway(bj)) {
        double d = std::hypot(x + HALF - cx, y + HALF - cy) / std::max(radius, 1.0);
        int maxClass = d < 0.15 ? 10 : d < 0.4 ? 6 : 3;
        for (int q = 0; q < 4; ++q) {
          if (pattern == 2 && q == 1) continue;  // the service loop runs there
          // q counts south-west, south-east, north-west, north-east.
          int32_t qx = x + (q % 2) * HALF, qy = y + (q / 2) * HALF;
          bool nearRing = false;
          for (int di = 0; di <= 1; ++di)
            for (int dj = 0; dj <= 1; ++dj)
              if (c->roundabout(bi + di, bj + dj)) nearRing = true;
          if (nearRing) continue;
          int w = mg_rng_range(&c->rng, 18, 36), h = mg_rng_range(&c->rng, 18, 36);
          // The shift shrinks as the building grows, keeping it between 10 and 48 m into its 60 m
          // quadrant: a width of 36 allows a shift of 0 to 2.
          int32_t bx = qx + 10 + mg_rng_below(&c->rng, 38 - w + 1), by = qy + 10 + mg_rng_below(&c->rng, 38 - h + 1);
          mapwriter::building b;
          b.footprint = mg_rect(bx, by, bx + w, by + h);
          // Heights start at 15 and step by 3, up to 45 near the centre, where maxClass is 10.
          b.height = 15 + 3 * mg_rng_range(&c->rng, 0, maxClass);
          m->in.buildings.push_back(std::move(b));
        }
      }
      // A shop or a cafe on every other block, at its southern street front.
      if (mg_rng_below(&c->rng, 100) < 50) {
        int k = mg_rng_below(&c->rng, 8);
        ipoint p{x + 15 + mg_rng_below(&c->rng, 90), y + 6};
        std::string name = std::string(owners[mg_rng_below(&c->rng, 20)]) + " " + kinds[k];
        mapwriter::poi q;
        q.x = p.x;
        q.y = p.y;
        q.name = mg_1254(name);
        q.category = cats[k];
        q.unit = c->unit_at(p);
        m->in.pois.push_back(q);
        // poiNames gets its UTF-8 name together with each record in in.pois, so the two lists stay
        // in step; push to both or neither.
        m->poiNames.push_back(name);
      }
    }
  // Public places at the avenue crossings.
  for (int i = 10; i < n; i += 10)
    for (int j = 10; j < n; j += 10) {
      if (j == c->jm) continue;
      ipoint p{c->X(i) + 30, c->Y(j) + 30};
      int cat = (i / 10 + j / 10) % MG_POI_CATEGORY_COUNT;
      std::string name = std::string(kWords[(i + 3 * j) % kWordCount]) + " " + MG_POI_CATEGORIES[cat].name;
      mapwriter::poi q;
      q.x = p.x;
      q.y = p.y;
      q.name = mg_1254(name);
      q.category = cat;
      q.unit = c->unit_at(p);
      m->in.pois.push_back(q);
      m->poiNames.push_back(name);
    }
}

// Adds turn bans as node sequences at crossings of every fifth line. It must run after the streets
// exist, because each move is checked with drivable(); one-way streets and river gaps then yield
// no ban.
void add_bans(city* c) {
  const int n = c->n;
  for (int i = 5; i < n; i += 5)
    for (int j = 5; j < n; j += 5) {
      // Skips places where the usual crossing and midpoint nodes are absent or the pieces are cut
      // differently.
      if (j == c->jm || c->roundabout(i, j) || (c->jm >= 0 && std::abs(j - c->jm) <= 1)) continue;
      ipoint b{c->X(i), c->Y(j)};
      if (i % 10 == 0 && j % 10 == 0) {
        // No left turn from northbound line i into westbound row j.
        ipoint a{b.x, b.y - HALF}, cc{b.x - HALF, b.y};
        if (c->drivable(a, b) && c->drivable(b, cc))
          c->m->in.restrictions.push_back({{c->node(a), c->node(b), c->node(cc)}});
      } else {
        // No left turn from eastbound row j into line i and on north past the next midpoint.
        ipoint a{b.x - HALF, b.y}, cc{b.x, b.y + HALF}, d{b.x, b.y + B};
        if (c->drivable(a, b) && c->drivable(b, cc) && c->drivable(cc, d))
          c->m->in.restrictions.push_back({{c->node(a), c->node(b), c->node(cc), c->node(d)}});
      }
    }
}

void add_areas(city* c) {
  mg_model* m = c->m;
  for (const mg_unit& u : m->units) {
    // Only neighbourhoods with land draw a class.
    if (u.level != 2 || u.ring.empty()) continue;
    int r = mg_rng_below(&c->rng, 100);
    int cls = r < 65 ? 0 : r < 80 ? 5 : r < 90 ? 1 : 3;
    m->in.regions.push_back({u.ring, 0, cls});
    // Repeats the class drawn above, so entries 0 and 1 agree for each neighbourhood.
    m->in.regions.push_back({u.ring, 1, cls});
  }
  for (const mg_unit& u : m->units)
    if (u.level == 1 && !u.ring.empty()) m->in.regions.push_back({u.ring, 2, 0});
  std::vector<ipoint> outline = mg_rect(c->X(0), c->Y(0), c->X(c->n), c->Y(c->n));
  m->in.regions.push_back({outline, 3, 0});
  m->in.regions.push_back({outline, 4, 0});
  if (c->river >= 0) {
    // Leaves 15 m of bank on each side, so the water is 90 m wide, and runs 2 km past the city
    // north and south.
    std::vector<ipoint> water = mg_rect(c->X(c->river) + 15, c->Y(0) - 2000, c->X(c->river + 1) - 15, c->Y(c->n) + 2000);
    for (int t = 0; t < 5; ++t) m->in.regions.push_back({water, t, 6});
  }
  mg_admin_areas(m);
}

}  // namespace

// Sets up the city state, runs the steps in dependency order and adds the tile areas. On a bad
// size it sets the message and returns before touching the model.
bool mg_build_blocks(mg_model* m, int n, uint64_t seed, std::string* error) {
  // 600 keeps node ids below the route search's 2,730,000 restriction rows and the road
  // records below 2^27 bytes.
  if (n < 1 || n > 600) {
    *error = "--blocks takes 1 to 600";
    return false;
  }
  city c;
  c.m = m;
  c.n = n;
  c.x0 = MG_CENTRE_X - n * B / 2;
  c.y0 = MG_CENTRE_Y - n * B / 2;
  c.rng = mg_rng_make(seed);
  // Below 6 blocks there is no motorway, and below 8 no river; -1 switches off the code for each.
  c.jm = n >= 6 ? n / 2 : -1;
  c.river = n >= 8 ? (3 * n) / 4 : -1;
  // For n = 8, column 6 becomes 7; for n = 100, column 75 is already odd and stays.
  if (c.river >= 0 && c.river % 2 == 0) c.river += 1;  // keep the river off the avenues' columns
  if (c.river >= n) c.river = -1;
  // Up to 30 blocks a side each block is its own neighbourhood; beyond that the grid stays 30 x
  // 30, with ids 107 to 1006.
  c.nb = std::min(30, n);
  c.numbers.assign(25, 1);
  for (int cls = 0; cls < 8; ++cls) {
    static const int speeds[8][2] = {{120, 96}, {90, 80}, {70, 50}, {50, 40}, {50, 32}, {50, 25}, {30, 20}, {20, 14}};
    c.speed[cls] = mapwriter::speedClassFor(speeds[cls][0], speeds[cls][1]);
  }
  // Numbering starts at 1001, 2001 up to 5001 by district column, so districts above one another
  // repeat the same numbers.
  for (int d = 0; d < 25; ++d) c.numbers[d] = 1001 + 1000 * (d % 5);
  add_units(&c);
  add_lines(&c);
  add_motorway(&c);
  add_blocks(&c);
  add_bans(&c);
  add_areas(&c);
  // Lines as chains for the simplified layers.
  for (int i = 0; i <= n; ++i) {
    int cls = c.line_class(i);
    if (cls > 5) continue;
    m->chains.push_back({cls, {{c.X(i), c.Y(0)}, {c.X(i), c.Y(n)}}});
    // The motorway row is left out because add_motorway has already added its chain as class 0.
    if (i != c.jm) m->chains.push_back({cls, {{c.X(0), c.Y(i)}, {c.X(n), c.Y(i)}}});
  }
  // Must follow the last road, so that there is one entry per road.
  m->roadNames.resize(m->in.roads.size());
  (void)error;
  ibox all = mg_bounds(mg_find_unit(m, 6)->ring);
  m->tileAreas.push_back({10, all});
  m->tileAreas.push_back({14, ibox{c.X(0), c.Y(0), c.X(n), c.Y(n)}});
  // This square and the 800 m one below keep their size whatever n is, so the detailed areas do
  // not grow with the city.
  m->tileAreas.push_back({16, ibox{MG_CENTRE_X - 1500, MG_CENTRE_Y - 1500, MG_CENTRE_X + 1500, MG_CENTRE_Y + 1500}});
  m->tileViews.push_back({MG_CENTRE_X, MG_CENTRE_Y});
  m->tileAreas.push_back({18, ibox{MG_CENTRE_X - 400, MG_CENTRE_Y - 400, MG_CENTRE_X + 400, MG_CENTRE_Y + 400}});
  return true;
}
