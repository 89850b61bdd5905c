// The map view's long-lived buffers: the map layers that the rebuild fills, the route
// buffers, the overlay item arrays and navigation-marker buffers, and the buffers that
// nothing fills but the frame still draws; the five layer settings; the hand-over of
// finished buffers from the threads that fill them to the frame.
//
// Every buffer is created once, empty, by `initializeGraphicLayers` and lives as long
// as the process; rebuilds only clear (count 0) and refill. The locking rules are
// described with the locks in view/scene_control.h.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "core/values.h"
#include "core/vertex.h"
#include "view/style.h"

extern "C" {

// ---- layer settings (flags: 0 off, 1 on) ----
// Written by the host's toggles on any thread, read by the rebuild, the tile request
// and the frame: single bytes, atomic.
extern std::atomic<uint8_t> global_building_enabled;
extern std::atomic<uint8_t> global_2d_building_enabled;
extern std::atomic<uint8_t> global_poi_enabled;
extern std::atomic<uint8_t> global_landuse_enabled;
extern std::atomic<uint8_t> global_tile_enabled;

// ---- map layers ----
// One graphic layer entry: x, y pairs in metres (triangles or line segments).
struct graphicLayer {
  floatlist vertices;
};

enum {
  REGION_LAYERS = 32,
  NETWORK_LAYERS = 12,  // by road class; 0..7 are built
  NETWORK_LINE_LAYERS = 2,

  // Layer ids, one per buffer of a layerset, for claiming and carrying forward.
  LAYER_REGION = 0,                                    // + land-use class 0..31
  LAYER_NETWORK = LAYER_REGION + REGION_LAYERS,        // + road class 0..11
  LAYER_NETWORK_LINE = LAYER_NETWORK + NETWORK_LAYERS, // + 0..1
  LAYER_ORDER = LAYER_NETWORK_LINE + NETWORK_LINE_LAYERS,
  LAYER_BUILDING,
  LAYER_BUILDING_BORDERS,
  LAYER_BUILDING_BORDERS2,
  LAYER_LABELS,
  LAYER_CAPS,                                          // + road class 0..11
  LAYER_POI = LAYER_CAPS + NETWORK_LAYERS,
  LAYER_COUNT,
};

// Everything one rebuild writes and one frame draws. There are two complete sets: the
// front one, drawn by frames, and the back one, written by the rebuild (see
// `layers_swap`).
struct layerset {
  graphicLayer regionGraphicLayer[REGION_LAYERS];        // land use by class
  graphicLayer networkGraphicLayer[NETWORK_LAYERS];      // road triangles by class
  graphicLayer networkLineGraphicLayer[NETWORK_LINE_LAYERS];  // thin road lines
  graphicLayer orderPolygonGraphicLayer;                 // administrative areas
  vertex buildingVertices;   // 3D: vert x, y, z; tex holds the normals
  floatlist buildingBorders;     // drawn by nothing live
  floatlist buildingBorders2;    // flat-building outlines, x, y, z line pairs
  vertex labelVertices;          // road-name glyph quads
  vertex roundingCapVertices[NETWORK_LAYERS];  // road cap squares by class
  vertex poiGraphicLayer;        // point-of-interest sprites
};


// The set a rebuild writes. Caller holds reader_mutex (not render_mutex).
layerset* layers_back();
// Empties layer `id` (or `count` layers from `first`) of the back set, keeping its
// memory, and claims it for this rebuild. A rebuild claims every layer it writes
// before writing it; a layer it does not claim keeps what the front set holds.
void layers_clear(int id);
void layers_clear_range(int first, int count);
// The back set's land-use layer of a class (the builder claimed all 32 first). A
// class outside 0..31 has no layer: null, with one log line; the region is skipped.
floatlist* layers_region(int landUseClass);
// Ends a rebuild. Caller holds reader_mutex, not render_mutex. Copies every layer the
// rebuild did not claim from the front set into the back set (only when they differ),
// then makes the back set the front one under render_mutex; frames wait only for that
// flip, never for the rebuild.
void layers_swap();
// The set a frame draws. Caller holds render_mutex (the frame) or reader_mutex (a
// rebuild, which only reads it).
const layerset* layers_front();

// ---- widest-view cache: written by the cache build at start-up, copied into the
// layers by the widest bucket; both under reader_mutex ----
extern floatlist cachedNetwork[2];
extern floatlist cachedOrder;
extern floatlist cachedRoundCapsGeometry[2];
extern floatlist cachedRoundCapsTexture[2];
extern ushortlist cachedRoundCapsIndices[2];

// ---- route buffers ----
// The route line at five widths (half-widths 4, 15, 30, 100, 500 m) and its caps.
struct routebuffers {
  floatlist navigationRoundedLineVertices[ROUTE_WIDTHS];
  vertex navigationRoundingCapVertices[ROUTE_WIDTHS];
};

// Starts writing the route buffers (the route search or guidance thread): takes the
// route writer lock and returns the back pair of buffers, emptied. Never call it
// holding render_mutex.
routebuffers* navigation_buffers_begin();
// Makes the buffers written since `navigation_buffers_begin` the drawn ones (under
// render_mutex) and releases the route writer lock. Publishing without filling
// empties the drawn route.
void navigation_buffers_publish();
// The route buffers a frame draws. Caller holds render_mutex.
const routebuffers* navigation_buffers_front();
// (BigGeometryRouteVertices, cleared per route and never filled, lives with the
// manifest in guidance/.)

// ---- overlay items and navigation markers ----
enum { OVERLAY_SLOTS = 256 };

struct CustomPointLayerItem {
  float x;
  float y;
  float lon;
  float lat;
  int32_t sprite;
  int32_t slot;
  uint8_t free;
};

struct CustomPolylineLayerItem {
  geometry metres;
  geometry degrees;
  floatlist lineVertices;
  vector4f color;
  vector4 box;
  point centre;
  uint8_t free;
  int32_t slot;
};

struct CustomPolygonLayerItem {
  geometry metres;
  geometry degrees;
  floatlist fillTriangles;
  floatlist outline;
  vector4f fillColor;
  vector4f outlineColor;
  vector4 box;
  point centre;
  uint8_t free;
  int32_t slot;
};

// The arrays (OVERLAY_SLOTS each) and the sprite buffers drawn from them. Writers
// (the overlay and navigation-marker entry points) and pickers hold overlay_mutex;
// a writer builds new content in its own buffers and hands it over with
// `overlay_publish_*`, which swaps it in under render_mutex, so a frame never sees an
// item half written: an item's fields are written only while its free flag is 1 (a
// frame reads nothing else of a free item), and the flag is set to 0 under
// render_mutex (`overlay_publish_free`) once the item is complete; a removal sets it
// to 1 the same way before anything is emptied. overlay_mutex is never held together
// with reader_mutex.
extern CustomPointLayerItem* CustomPointLayerItems;
extern CustomPolylineLayerItem* CustomPolylineLayerItems;
extern CustomPolygonLayerItem* CustomPolygonLayerItems;
extern vertex CustomPointLayerVertices;
extern vertex NavigationLayerVertices;  // start and destination markers
extern vertex GpsLayerVertices;         // vehicle position marker
extern pthread_mutex_t overlay_mutex;

// Swaps the contents of a drawn buffer with a freshly built one under render_mutex;
// `fresh` then holds the old contents (the caller clears it before reuse). Caller
// holds overlay_mutex, not render_mutex.
void overlay_publish_vertex(vertex* drawn, vertex* fresh);
void overlay_publish_list(floatlist* drawn, floatlist* fresh);
// Sets an item's free flag under render_mutex (caller holds overlay_mutex).
void overlay_publish_free(uint8_t* freeFlag, uint8_t value);

// ---- buffers nothing fills (some drawn, always empty) ----
enum { DEBUG_LAYERS = 200 };
extern graphicLayer debugLayer[DEBUG_LAYERS];
extern floatlist dravikServisHattiVertices, dravikServisKutuVertices, dravikBinaVertices,
    dravikBaglantiVertices, dravikAnaHatVertices;
extern floatlist dravikVanaVertices, dravikRegulatorVertices, nuvetBinaVertices, nuvetBinaBorderVertices;
extern vertex nuvetKapiVertices;
extern floatlist gridLineVertices, boxLineVertices, heatMapVertices, heatMapColorData;
extern ushortlist heatMapIndices;
extern vertex testLabelVertices;

// Seven fixed points (metres) used by the route search.
extern geometry obstacleGeometry;

// Creates every buffer above, empty, all overlay slots free, and sets the five layer
// settings to their defaults. Runs once; a second call does nothing.
void initializeGraphicLayers();

}  // extern "C"
