// Road labels: road names laid glyph by glyph along their polylines, centred on the
// road and readable from west to east, as glyph quads of the glyph atlas.
//
// Glyph metrics come from `glyphs` (view/atlas.h), indexed by the Windows-1254 byte;
// a byte 255 has no glyph and is left out (it neither draws nor advances). Quads are
// indexed in 16 bits: a label that would take a vertex index past 65535 is left out
// whole.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "core/vertex.h"

extern "C" {

// Straight labels of a customer layer that start-up never creates; generateNuvetLabel
// appends to it.
extern vertex nuvetLabelVertices;

// Label size (metres below the line to the text's reference line) by the deepest road
// class built: 10, 7, 6, 5, 5, 5, 4, 3.
extern const float labelSizes[8];

// Claims and empties the back layer set's `labelVertices` (view/layer_setup.h: glyph
// quads, `vert` x, y in metres, `tex` glyph texture coordinates, 16-bit `indices`) and
// labels into it the named roads of classes 0..maxLevel (0..7)
// inside the box. With scale > 3 only the first road of each key (record bytes 13..15:
// the unit and the low byte of the name offset) in each class is labelled.
void getLabels(float minx, float miny, float maxx, float maxy, int32_t maxLevel, float scale);

// Appends one name along one polyline (`mapgl` slot 5). The name is its first `len`
// bytes (road names are read with `len` = byte count). An east-to-west polyline is
// reversed in place (the caller's points). A road of length 0, a road shorter than its
// text, a text of no width (no glyph metrics loaded) or a glyph with no segment under
// it gives no label.
void _mapgl_generateCurvedLabelVertices(geometry polyline, string name, float scale, float size, vertex* out);

// For each segment {dx, dy, float length}; a new list the caller frees.
geometry3 _mapgl_polarCoordinatesOfFeature(geometry polyline);

// Lays the text straight and horizontally centred on (x, y), advancing ADV x scale x 0.6
// a glyph, into nuvetLabelVertices. Reached from no entry point.
void generateNuvetLabel(string text, float x, float y, float scale);

}  // extern "C"
