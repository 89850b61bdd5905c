// Record encoders: each the exact inverse of its decoder in mapdata/, with every
// field range checked before a byte is written.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "mapdata/graph.h"
#include "mapdata/layout.h"
#include "tools/mapwriter/mapwriter.h"

namespace mapwriter {

namespace {

using namespace layout;

// Stores the message when the caller passed a string and returns false either way, so a check can
// report and leave in one statement. A null error pointer is allowed and only drops the text.
bool fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Both ends are inclusive. The arguments widen to 64 bits, so a negative int32 stays negative when
// compared with an unsigned field limit instead of wrapping to a large value.
bool inRange(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

std::string pointText(ipoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Resolves the encoding in place: a negative request becomes the smallest that fits, and an
// explicit one may be wider than needed but not narrower. If the deltas need encoding 1, a request
// of -1 becomes 1, 3 is kept and 0 fails.
bool checkEncoding(const std::vector<ipoint>& points, int32_t* encoding, std::string* error) {
  int32_t smallest = smallestDeltaEncoding(points);
  if (smallest < 0) return fail(error, "a point delta is larger than 524287 m");
  if (*encoding < 0) {
    *encoding = smallest;
  } else if (*encoding > 3 || *encoding < smallest) {
    return fail(error, "delta encoding " + std::to_string(*encoding) + " cannot hold the deltas");
  }
  return true;
}

// The first point is kept in the record header, so n points produce n - 1 deltas, and zero or one
// point appends nothing. The encoding is used unchecked as a table index, so callers run
// checkEncoding first.
void appendDeltas(const std::vector<ipoint>& points, int encoding, std::vector<uint8_t>* out) {
  const uint32_t step = DELTA_ENCODINGS[encoding].bytes;
  for (size_t i = 1; i < points.size(); ++i) {
    size_t at = out->size();
    out->resize(at + step, 0);
    // The address is taken again from data() for each delta because the resize above may have
    // moved the buffer.
    put_delta(out->data() + at, encoding, points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
  }
}

}  // namespace

// One encoding serves both axes of the whole record, so only the extremes over all dx and dy
// matter. Deltas (5, -3) and (100, 2) give lo = -3 and hi = 100, and the encoding must span both.
int32_t smallestDeltaEncoding(const std::vector<ipoint>& points) {
  // Starting at zero keeps the range valid for fewer than two points, where no delta exists.
  int64_t lo = 0, hi = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    // Widened before subtracting, since the difference of two int32 values can exceed 32 bits.
    int64_t dx = int64_t{points[i].x} - points[i - 1].x;
    int64_t dy = int64_t{points[i].y} - points[i - 1].y;
    lo = std::min({lo, dx, dy});
    hi = std::max({hi, dx, dy});
  }
  // Tried in ascending order, so the first encoding that spans the range is the one returned; -1
  // tells checkEncoding that none does.
  for (int e = 0; e < 4; ++e) {
    if (lo >= delta_min(e) && hi <= delta_max(e)) return e;
  }
  return -1;
}

// Runs every check before touching the buffer, so a failed call leaves `out` as it was. The record
// is a bit-packed header, an optional name offset and then the point deltas.
bool encodeRoadRecord(const roadrecord& r, std::vector<uint8_t>* out, std::string* error) {
  const uint32_t n = static_cast<uint32_t>(r.points.size());
  if (n > ROAD_MAX_POINTS) return fail(error, "a road record holds at most 1023 points");
  // A record without points borrows the origin as its start, which makes both packed offsets zero
  // and passes the range check below.
  ipoint start = n > 0 ? r.points[0] : ipoint{ORIGIN_X, ORIGIN_Y};
  // The header holds the start relative to the origin, so a point west or south of it turns
  // negative here and is rejected.
  int64_t px = int64_t{start.x} - ORIGIN_X, py = int64_t{start.y} - ORIGIN_Y;
  if (!inRange(px, 0, bitfield_max(ROAD_X)) || !inRange(py, 0, bitfield_max(ROAD_Y))) {
    return fail(error, "road start " + pointText(start) + " lies outside the packed coordinate range");
  }
  // Every later point must be storable too: a packed road stays within float-exact metres.
  for (const ipoint& p : r.points) {
    // This bound also keeps the int32 subtraction in appendDeltas from overflowing, as two
    // accepted coordinates differ by at most 16777215.
    if (!inRange(p.x, 0, U24_MAX) || !inRange(p.y, 0, U24_MAX)) {
      return fail(error, "road point " + pointText(p) + " lies outside 0..16777215");
    }
  }
  if (!inRange(r.fromNode, 0, bitfield_max(ROAD_FROM_NODE)) || !inRange(r.toNode, 0, bitfield_max(ROAD_TO_NODE))) {
    return fail(error, "road node id out of range (22 bits)");
  }
  if (!inRange(r.direction, 0, 7) || !inRange(r.restricted, 0, 1)) {
    return fail(error, "road direction code or restricted flag out of range");
  }
  if (!inRange(r.unit, 0, U16_MAX)) return fail(error, "road unit id out of range (uint16)");
  if (r.named && r.nameOffset > U24_MAX) return fail(error, "road name offset out of range (uint24)");
  // Worked on as a copy because checkEncoding may replace a -1, and the record itself is const.
  int32_t encoding = r.encoding;
  if (!checkEncoding(r.points, &encoding, error)) return false;

  size_t at = out->size();
  // An unnamed record has no room for a name offset. The header size, the named flag and the name
  // write below all follow r.named and must stay in agreement, or the deltas would overlap the
  // name or leave a gap.
  out->resize(at + (r.named ? ROAD_DELTAS_NAMED : ROAD_DELTAS_UNNAMED), 0);
  uint8_t* p = out->data() + at;
  put_bits(p, ROAD_NAMED, r.named ? 1 : 0);
  put_bits(p, ROAD_X, static_cast<uint32_t>(px));
  put_bits(p, ROAD_Y, static_cast<uint32_t>(py));
  put_bits(p, ROAD_ENCODING, static_cast<uint32_t>(encoding));
  put_bits(p, ROAD_COUNT, n);
  put_bits(p, ROAD_FROM_NODE, static_cast<uint32_t>(r.fromNode));
  put_bits(p, ROAD_TO_NODE, static_cast<uint32_t>(r.toNode));
  put_bits(p, ROAD_DIRECTION, static_cast<uint32_t>(r.direction));
  put_bits(p, ROAD_RESTRICTED, static_cast<uint32_t>(r.restricted));
  put_u16(p + ROAD_UNIT, static_cast<uint32_t>(r.unit));
  if (r.named) put_u24(p + ROAD_NAME, r.nameOffset);
  // Has to come last: it appends directly behind the header and may reallocate the buffer, after
  // which p no longer points into it.
  appendDeltas(r.points, encoding, out);
  return true;
}

// Unlike a road record, the start is stored as absolute 24-bit metres with no origin subtracted.
// An empty list is accepted and gives a bare header with start (0, 0) and count 0. Building
// footprints are written through this function too.
bool encodePatternGeometry(const std::vector<ipoint>& points, std::vector<uint8_t>* out,
                           std::string* error, int32_t encoding) {
  const uint32_t n = static_cast<uint32_t>(points.size());
  if (n > PATTERN_MAX_POINTS) return fail(error, "a pattern geometry holds at most 16383 points");
  for (const ipoint& p : points) {
    if (!inRange(p.x, 0, U24_MAX) || !inRange(p.y, 0, U24_MAX)) {
      return fail(error, "point " + pointText(p) + " lies outside 0..16777215");
    }
  }
  if (!checkEncoding(points, &encoding, error)) return false;
  ipoint start = n > 0 ? points[0] : ipoint{0, 0};
  size_t at = out->size();
  out->resize(at + PATTERN_DELTAS, 0);
  uint8_t* p = out->data() + at;
  put_u24(p + PATTERN_X, static_cast<uint32_t>(start.x));
  put_u24(p + PATTERN_Y, static_cast<uint32_t>(start.y));
  put_bits(p, PATTERN_ENCODING, static_cast<uint32_t>(encoding));
  put_bits(p, PATTERN_COUNT, n);
  appendDeltas(points, encoding, out);
  return true;
}

// Each point is stored in full rather than as a delta, so the record needs no encoding and
// consecutive points may lie any distance apart within the 24-bit range.
bool encodeExtraSimpleRecord(const std::vector<ipoint>& points, std::vector<uint8_t>* out,
                             std::string* error) {
  if (points.size() > U16_MAX) return fail(error, "an extra-simple road holds at most 65535 points");
  for (const ipoint& p : points) {
    if (!inRange(p.x, 0, U24_MAX) || !inRange(p.y, 0, U24_MAX)) {
      return fail(error, "point " + pointText(p) + " lies outside 0..16777215");
    }
  }
  size_t at = out->size();
  out->resize(at + XSIMPLE_POINTS + XSIMPLE_POINT_SIZE * points.size(), 0);
  uint8_t* p = out->data() + at;
  put_u16(p + XSIMPLE_COUNT, static_cast<uint32_t>(points.size()));
  for (size_t k = 0; k < points.size(); ++k) {
    put_u24(p + XSIMPLE_POINTS + XSIMPLE_POINT_SIZE * k, static_cast<uint32_t>(points[k].x));
    // The y value follows the three bytes of x within the same point slot.
    put_u24(p + XSIMPLE_POINTS + XSIMPLE_POINT_SIZE * k + 3, static_cast<uint32_t>(points[k].y));
  }
  return true;
}

// A building is one height class byte followed directly by a pattern geometry, whose encoding is
// picked automatically.
bool encodeBuildingRecord(const std::vector<ipoint>& footprint, int32_t heightClass,
                          std::vector<uint8_t>* out, std::string* error) {
  if (!inRange(heightClass, 0, 255)) return fail(error, "building height class out of range (0..255)");
  size_t at = out->size();
  out->push_back(static_cast<uint8_t>(heightClass));
  // The class byte is already in the buffer when the footprint gets checked, so a failure has to
  // cut it off again to leave `out` unchanged.
  if (!encodePatternGeometry(footprint, out, error)) {
    out->resize(at);
    return false;
  }
  return true;
}

bool encodePoiRecord(int32_t x, int32_t y, uint32_t nameOffset, int32_t unit, int32_t category,
                     std::vector<uint8_t>* out, std::string* error) {
  if (!inRange(x, 0, U24_MAX) || !inRange(y, 0, U24_MAX)) {
    return fail(error, "POI " + pointText({x, y}) + " lies outside 0..16777215");
  }
  if (!inRange(unit, 0, U16_MAX)) return fail(error, "POI unit id out of range (uint16)");
  if (!inRange(category, 0, 255)) return fail(error, "POI category out of range (0..255)");
  size_t at = out->size();
  out->resize(at + POI_RECORD_SIZE, 0);
  uint8_t* p = out->data() + at;
  put_u24(p + POI_X, static_cast<uint32_t>(x));
  put_u24(p + POI_Y, static_cast<uint32_t>(y));
  // The name offset takes a full 32 bits here, so it needs no range check, unlike the 24-bit
  // offset of a road record.
  put_u32(p + POI_NAME, nameOffset);
  put_u16(p + POI_UNIT, static_cast<uint32_t>(unit));
  put_u8(p + POI_CATEGORY, static_cast<uint32_t>(category));
  return true;
}

bool encodeLabelRecord(int32_t x, int32_t y, const std::string& text, std::vector<uint8_t>* out,
                       std::string* error) {
  if (!inRange(x, 0, U24_MAX) || !inRange(y, 0, U24_MAX)) {
    return fail(error, "label " + pointText({x, y}) + " lies outside 0..16777215");
  }
  if (text.empty() || text.size() > 256) return fail(error, "a label text holds 1 to 256 bytes");
  size_t at = out->size();
  out->resize(at + LABEL_TEXT, 0);
  uint8_t* p = out->data() + at;
  put_u24(p + LABEL_X, static_cast<uint32_t>(x));
  put_u24(p + LABEL_Y, static_cast<uint32_t>(y));
  // The length is stored minus one so that 256 bytes still fit in one byte: 1 is written as 0 and
  // 256 as 255. An empty text has no representation, hence the check above.
  put_u8(p + LABEL_K, static_cast<uint32_t>(text.size() - 1));
  out->insert(out->end(), text.begin(), text.end());
  return true;
}

// Node coordinates are relative to the same origin as road starts, but are checked against the
// limits of the node's own bit fields.
bool encodeNodeRecord(int32_t x, int32_t y, uint32_t linkBlockOffset, std::vector<uint8_t>* out,
                      std::string* error) {
  int64_t px = int64_t{x} - ORIGIN_X, py = int64_t{y} - ORIGIN_Y;
  if (!inRange(px, 0, bitfield_max(NODE_X)) || !inRange(py, 0, bitfield_max(NODE_Y))) {
    return fail(error, "node " + pointText({x, y}) + " lies outside the packed coordinate range");
  }
  if (linkBlockOffset > bitfield_max(NODE_LINKS)) return fail(error, "link block offset out of range (29 bits)");
  size_t at = out->size();
  out->resize(at + NODE_RECORD_SIZE, 0);
  uint8_t* p = out->data() + at;
  put_bits(p, NODE_X, static_cast<uint32_t>(px));
  put_bits(p, NODE_Y, static_cast<uint32_t>(py));
  put_bits(p, NODE_LINKS, linkBlockOffset);
  return true;
}

// Each limit comes from the width of its bit field, so changing the layout moves the check along
// with it. The numbers in the messages are plain text and need updating by hand.
bool encodeLinkRecord(const linkrecord& l, std::vector<uint8_t>* out, std::string* error) {
  if (!inRange(l.target, 0, bitfield_max(LINK_TARGET))) return fail(error, "link target node out of range");
  if (!inRange(l.road, 0, bitfield_max(LINK_ROAD))) return fail(error, "link road position out of range (27 bits)");
  if (!inRange(l.length, 0, bitfield_max(LINK_LENGTH))) return fail(error, "link length out of range (0..32767)");
  if (!inRange(l.frc, 0, bitfield_max(LINK_FRC))) return fail(error, "link road class out of range (0..31)");
  if (!inRange(l.type, 0, bitfield_max(LINK_TYPE))) return fail(error, "link type out of range (0..7)");
  if (!inRange(l.speedClass, 0, bitfield_max(LINK_SPEED))) return fail(error, "speed class out of range (0..255)");
  if (!inRange(l.access, 0, bitfield_max(LINK_ACCESS))) return fail(error, "access code out of range (0..3)");
  size_t at = out->size();
  out->resize(at + LINK_RECORD_SIZE, 0);
  uint8_t* p = out->data() + at;
  put_bits(p, LINK_TARGET, static_cast<uint32_t>(l.target));
  put_bits(p, LINK_ROAD, static_cast<uint32_t>(l.road));
  put_bits(p, LINK_LENGTH, static_cast<uint32_t>(l.length));
  put_bits(p, LINK_FRC, static_cast<uint32_t>(l.frc));
  put_bits(p, LINK_TYPE, static_cast<uint32_t>(l.type));
  put_bits(p, LINK_SPEED, static_cast<uint32_t>(l.speedClass));
  put_bits(p, LINK_ACCESS, static_cast<uint32_t>(l.access));
  return true;
}

// A node without links still gets a block, made of the single count byte 0.
bool encodeLinkBlock(const std::vector<linkrecord>& links, std::vector<uint8_t>* out,
                     std::string* error) {
  if (links.size() > LINK_MAX) return fail(error, "a node has more than 8 outgoing links");
  size_t at = out->size();
  out->push_back(static_cast<uint8_t>(links.size()));
  for (const linkrecord& l : links) {
    if (!encodeLinkRecord(l, out, error)) {
      // Removes the count byte and the links already appended, so no partial block remains for
      // later records to follow.
      out->resize(at);
      return false;
    }
  }
  return true;
}

// The layout is a length byte, the name, a 16-bit pointer count and 32-bit pointers. For a 4-byte
// name with 2 pointers the count sits at offset 5, the pointers at 7 and 11, and the data ends at
// 15.
bool encodeNameRecord(const std::string& name, const std::vector<uint32_t>& pointers,
                      std::vector<uint8_t>* out, std::string* error) {
  if (name.size() > NAME_MAX_LENGTH) return fail(error, "a name holds at most 255 bytes: " + name);
  if (pointers.size() > NAME_MAX_POINTERS) {
    return fail(error, "a name is borne by more than 65535 records: " + name);
  }
  size_t at = out->size();
  out->resize(at + name_record_size(static_cast<uint32_t>(name.size()), static_cast<uint32_t>(pointers.size())), 0);
  uint8_t* p = out->data() + at;
  p[0] = static_cast<uint8_t>(name.size());
  for (size_t i = 0; i < name.size(); ++i) p[1 + i] = static_cast<uint8_t>(name[i]);
  put_u16(p + 1 + name.size(), static_cast<uint32_t>(pointers.size()));
  for (size_t k = 0; k < pointers.size(); ++k) put_u32(p + 3 + name.size() + 4 * k, pointers[k]);
  return true;
}

// Packs the offset and the searchable flag into one word. There is no error path and the mask
// drops higher bits, so the offset must already fit the mask.
uint32_t encodeIndexEntry(uint32_t nameOffset, bool searchable) {
  return (nameOffset & NAME_INDEX_OFFSET_MASK) | (searchable ? NAME_INDEX_SEARCHABLE : 0u);
}

bool encodeUnitRecord(int32_t parent, uint32_t nameOffset, std::vector<uint8_t>* out,
                      std::string* error) {
  if (!inRange(parent, 0, U24_MAX)) return fail(error, "unit parent out of range (uint24)");
  if (nameOffset > U24_MAX) return fail(error, "unit name offset out of range (uint24)");
  size_t at = out->size();
  out->resize(at + UNIT_RECORD_SIZE, 0);
  put_u24(out->data() + at + UNIT_PARENT, static_cast<uint32_t>(parent));
  put_u24(out->data() + at + UNIT_NAME, nameOffset);
  return true;
}

// With the base of 15 m and step of 3 m, 20 m gives 5 / 3 = 1.67 and so class 2. Heights that
// round below class 0 become 0, and 900 m, which would be class 295, becomes 255.
int32_t heightClassFor(int32_t heightMetres) {
  double h = std::round((static_cast<double>(heightMetres) - BUILDING_HEIGHT_BASE) / BUILDING_HEIGHT_STEP);
  if (h < 0) return 0;
  if (h > 255) return 255;
  return static_cast<int32_t>(h);
}

// The limit difference weighs a thousand times the average difference, so the average mostly
// decides between classes with equally close limits. A limit off by 10 costs 10000, while an exact
// limit with an average off by 40 costs 40 and wins.
int32_t speedClassFor(int32_t speedLimit, int32_t averageSpeed) {
  int32_t best = 0;
  int64_t bestCost = INT64_MAX;
  for (int32_t c = 0; c < SPEED_CLASSES; ++c) {
    int64_t cost = std::llabs(int64_t{speedLimEnum[c]} - speedLimit) * 1000 +
                   std::llabs(int64_t{avgSpeedEnum[c]} - averageSpeed);
    // The strict comparison keeps the lowest class number when costs tie.
    if (cost < bestCost) {
      bestCost = cost;
      best = c;
    }
  }
  return best;
}

ibox boundsOf(const std::vector<ipoint>& points) {
  if (points.empty()) return ibox{0, 0, 0, 0};
  // Seeded from the first point, because starting at zero would stretch the box to the coordinate
  // origin.
  ibox b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const ipoint& p : points) {
    b.minx = std::min(b.minx, p.x);
    b.miny = std::min(b.miny, p.y);
    b.maxx = std::max(b.maxx, p.x);
    b.maxy = std::max(b.maxy, p.y);
  }
  return b;
}

// Segments are summed unrounded and rounded once at the end. Two steps of (1, 1) total 2.83 and
// give 3, whereas rounding each step would give 2. Fewer than two points give 0.
int32_t roundedLength(const std::vector<ipoint>& points) {
  double length = 0;
  for (size_t i = 1; i < points.size(); ++i) {
    length += std::hypot(static_cast<double>(points[i].x - points[i - 1].x),
                         static_cast<double>(points[i].y - points[i - 1].y));
  }
  // Capped before the conversion, since a larger value would not fit the int32 result.
  if (length > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(std::llround(length));
}

}  // namespace mapwriter
