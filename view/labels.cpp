/*
 * Turns road names into textured glyph quads along the roads' polylines. getLabels empties the
 * back set's label layer, queries the road tree class by class and hands the names it keeps, with
 * their polylines, to _mapgl_generateCurvedLabelVertices. That measures and centres the text, then
 * runs layOut twice: first to count the quads, then, once reserveQuads has made room, to write
 * them through glyphQuad. Both passes must make the same decisions, because the appends rely on
 * the counted room. generateNuvetLabel shares the quad writer but lays straight text into a buffer
 * of its own.
 */
#include "view/labels.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "core/list.h"
#include "core/pointlist.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/rtree.h"
#include "platform/android_log.h"
#include "view/atlas.h"
#include "view/layer_setup.h"
#include "view/mapgl.h"

vertex nuvetLabelVertices;

constinit const float labelSizes[8] = {10, 7, 6, 5, 5, 5, 4, 3};

namespace {

// The byte's glyph, or null for a byte without one (255).
const glyph* glyphOf(char c) {
  // Through uint8_t because char may be signed: byte 0xFD would otherwise become -3 and index
  // before the table.
  const int32_t code = static_cast<uint8_t>(c);
  return code < ATLAS_ENTRIES ? &glyphs[code] : nullptr;
}

// The advance of a glyph along the road: (ADV x s) x 0.7, the product with 0.7 in double.
float advance(const glyph& g, float s) {
  // Measuring and laying out both call this, so they round alike and the text takes up the width
  // it was centred by.
  return static_cast<float>(static_cast<double>(static_cast<float>(g.ADV) * s) * 0.7);
}

// The first segment whose end lies beyond pos, with the length of the segments before
// it in *acc; -1 when none does.
int32_t segmentAt(const geometry3& segments, float pos, float* acc) {
  float a = 0;
  for (int32_t j = 0; j < segments.used; j++) {
    // Strictly greater, so a position on a joint belongs to the next segment and a zero-length
    // segment is not chosen for pos >= 0, which keeps layOut from dividing by 0. With lengths 10,
    // 0, 5 and pos 10 the result is segment 2 with acc 10.
    if (a + segments.array[j].z > pos) {
      *acc = a;
      return j;
    }
    a += segments.array[j].z;
  }
  return -1;
}

// Relies on room made beforehand by reserveQuads.
void put(floatlist* l, float x, float y) {
  _floatlist_add_unsafe(l, x);
  _floatlist_add_unsafe(l, y);
}

// Appends one glyph quad with vertex number q; t is the direction of the text, n its up.
void glyphQuad(vertex* out, const glyph& g, float s, float z, point q0, point t, point n, int32_t q) {
  const float w = static_cast<float>(g.W) * s;
  const float h = static_cast<float>(g.H) * s;
  const float yo = static_cast<float>(g.YOFF) * s;
  const float hb = (static_cast<float>(g.ADV) * s - w) * 0.5f * s;
  // k is how far the quad's bottom lies below the line, which puts its top at yo - z above it.
  // With h 10, yo 8 and z 5, k is 7: bottom 7 below, top 3 above.
  const float k = z + (h - yo);
  const point bl = {q0.x - k * n.x + hb * t.x, q0.y - k * n.y + hb * t.y};
  const point br = {bl.x + w * t.x, bl.y + w * t.y};
  const point tl = {bl.x + h * n.x, bl.y + h * n.y};
  const point tr = {br.x + h * n.x, br.y + h * n.y};
  for (int k8 = 0; k8 < 8; k8++) _floatlist_add_unsafe(&out->tex, g.tex[k8]);
  // The corners are stored as top right, bottom right, bottom left, top left, so q = 4 gives
  // triangles 4, 6, 7 and 4, 5, 6, which share the diagonal from top right to bottom left.
  for (int d : {0, 2, 3, 0, 1, 2}) _ushortlist_add_unsafe(&out->indices, static_cast<uint16_t>(q + d));
  put(&out->vert, tr.x, tr.y);
  put(&out->vert, br.x, br.y);
  put(&out->vert, bl.x, bl.y);
  put(&out->vert, tl.x, tl.y);
}

// Tests the index limit before reserving, on the first vertex of the last quad: base 100 with 3
// quads tests 108. The sum is made in 64 bits so that it cannot wrap.
bool reserveQuads(vertex* out, int32_t base, int32_t quads) {
  if (!meshops::quadFits(base + 4 * int64_t{quads - 1})) return false;
  return meshops::reserve(&out->vert, 8 * quads) && meshops::reserve(&out->tex, 8 * quads) &&
         meshops::reserve(&out->indices, 6 * quads);
}

// Lays the glyphs of a label that fits; with out null only counts them. -1 when a glyph
// finds no segment under it.
int32_t layOut(const geometry& P, const geometry3& segments, const char* text, int32_t n, float s, float z,
               float L, float pos, vertex* out, int32_t base) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++) {
    const glyph* g = glyphOf(text[i]);
    if (g == nullptr) continue;
    if (pos > L) break;
    float acc = 0;
    const int32_t j = segmentAt(segments, pos, &acc);
    // L and the segment lengths are summed separately, so rounding can leave pos within L but past
    // the last segment.
    if (j < 0) return -1;
    if (out != nullptr) {
      const vector3 seg = segments.array[j];
      const point t = {seg.x / seg.z, seg.y / seg.z};
      // The text direction turned a quarter to the left: for a road running due east, (1, 0), up
      // is (0, 1).
      const point nrm = {-t.y, t.x};
      const float along = pos - acc;
      const point q0 = {P.array[j].x + along * t.x, P.array[j].y + along * t.y};
      // A glyph takes the direction of the segment under its start and is not bent at a joint.
      // Only glyphs with a quad are counted, so vertex numbers stay without gaps.
      glyphQuad(out, *g, s, z, q0, t, nrm, base + 4 * count);
    }
    count++;
    pos = pos + advance(*g, s);
  }
  return count;
}

}  // namespace

extern "C" {

geometry3 _mapgl_polarCoordinatesOfFeature(geometry polyline) {
  geometry3 segments;
  _geometry3_new(&segments);
  // One segment fewer than points, so segment j starts at point j; layOut depends on this pairing.
  // A null array gives an empty list.
  for (int32_t i = 0; polyline.array && i + 1 < polyline.used; i++) {
    const float dx = polyline.array[i + 1].x - polyline.array[i].x;
    const float dy = polyline.array[i + 1].y - polyline.array[i].y;
    _geometry3_add(&segments, dx, dy, sqrtf(dx * dx + dy * dy));
  }
  return segments;
}

void _mapgl_generateCurvedLabelVertices(geometry polyline, string name, float scale, float size, vertex* out) {
  if (out == nullptr || polyline.array == nullptr || polyline.used < 2 || name.text == nullptr || name.len <= 0)
    return;
  if (isGeometryDirectionLeftToRight(polyline)) _geometry_reverse(&polyline);
  float T = 0;
  for (int32_t i = 0; i < name.len; i++) {
    if (const glyph* g = glyphOf(name.text[i])) T += advance(*g, scale);
  }
  const float L = static_cast<float>(_geometry_get_length(polyline));
  // No width (no glyph metrics), no road or no room: no label.
  if (!(T > 0) || !(L > 0) || L < T) return;
  geometry3 segments = _mapgl_polarCoordinatesOfFeature(polyline);
  // Not negative, as L >= T here: a 100 m road with 60 m of text starts at 20 and ends at 80.
  const float pos = (L - T) * 0.5f;
  const int32_t base = meshops::vertexCount(*out);
  const int32_t quads = layOut(polyline, segments, name.text, name.len, scale, size, L, pos, nullptr, base);
  // The counting pass wrote nothing, so a label given up here (0 or -1 quads, or no room) leaves
  // no partial text in `out`.
  if (quads > 0 && reserveQuads(out, base, quads))
    layOut(polyline, segments, name.text, name.len, scale, size, L, pos, out, base);
  _geometry3_free(&segments);
}

void getLabels(float minx, float miny, float maxx, float maxy, int32_t maxLevel, float scale) {
  // Comes before the range check: the layer is then claimed, so an invalid class publishes an
  // empty label layer instead of carrying the old labels forward.
  layers_clear(LAYER_LABELS);
  vertex* out = &layers_back()->labelVertices;
  if (maxLevel < 0 || maxLevel > 7) {
    LOGI("getLabels: no road class %d\n", maxLevel);
    return;
  }
  const float size = labelSizes[maxLevel];
  const vector4 box = {minx, miny, maxx, maxy};
  for (int32_t k = 0; k <= maxLevel; k++) {
    // A new list for each class, so the same key may be labelled once in each of several classes.
    intlist seen;
    _intlist_new(&seen);
    intlist hits = rTree(box, network[k]);
    for (int32_t i = 0; i < hits.used; i++) {
      const int32_t position = hits.array[i];
      roadheader head;
      if (!readNetworkHeader(position, &head) || head.named == 0) continue;
      if (scale > 3) {
        // Record bytes 13..15: the unit and the low byte of the name offset.
        const int32_t key = (head.unit & 0xFFFF) | (head.nameOffset & 0xFF) << 16;
        if (_intlist_contains(seen, key)) continue;
        _intlist_add(&seen, key);
      }
      string name = readNameFromFeature_v2(position);
      if (name.text != nullptr && name.len > 0) {
        // The polyline belongs to this loop, so reversing it in place inside the label call
        // affects nothing else.
        geometry line = readGeometry_v2(position);
        _mapgl_generateCurvedLabelVertices(line, name, scale, size, out);
        _geometry_free(&line);
      }
      free(name.text);
    }
    _intlist_free(&hits);
    _intlist_free(&seen);
  }
}

void generateNuvetLabel(string text, float x, float y, float scale) {
  if (text.text == nullptr || text.len <= 0) return;
  int32_t n = 0;
  while (n < text.len && text.text[n] != '\0') n++;
  float width = 0;
  int32_t quads = 0;
  for (int32_t i = 0; i < n; i++) {
    if (const glyph* g = glyphOf(text.text[i])) {
      width += static_cast<float>(static_cast<double>(static_cast<float>(g->ADV) * scale) * 0.6);
      quads++;
    }
  }
  vertex* out = &nuvetLabelVertices;
  const int32_t base = meshops::vertexCount(*out);
  if (quads == 0 || !reserveQuads(out, base, quads)) return;
  // Half the width to the left of x: three glyphs advancing 6 each make 18, so the pen starts at x
  // - 9.
  float pen = x - width * 0.5f;
  int32_t count = 0;
  for (int32_t i = 0; i < n; i++) {
    const glyph* g = glyphOf(text.text[i]);
    if (g == nullptr) continue;
    glyphQuad(out, *g, scale, 0, point{pen, y}, point{1, 0}, point{0, 1}, base + 4 * count);
    count++;
    pen += static_cast<float>(static_cast<double>(static_cast<float>(g->ADV) * scale) * 0.6);
  }
}

}  // extern "C"
