/*
 * Owns the map's drawing buffers and hands finished ones to the renderer. A rebuild works on the
 * back of two layer sets: it claims a layer with layers_clear, fills it, and ends with
 * layers_swap, which first copies unclaimed layers over from the front where the two differ and
 * then flips the index. Route buffers flip the same way between navigation_buffers_begin and
 * navigation_buffers_publish, but are refilled whole. Overlay buffers are built aside and
 * exchanged by the overlay_publish functions. These exchanges happen under render_mutex, which is
 * held just for the flip or header swap. initializeGraphicLayers has to run before any of it.
 */
#include "view/layer_setup.h"

#include <cstdlib>
#include <mutex>

#include "core/list.h"
#include "core/pointlist.h"
#include "platform/android_log.h"
#include "view/scene_control.h"

std::atomic<uint8_t> global_building_enabled{1};
std::atomic<uint8_t> global_2d_building_enabled{0};
std::atomic<uint8_t> global_poi_enabled{1};
std::atomic<uint8_t> global_landuse_enabled{1};
std::atomic<uint8_t> global_tile_enabled{1};

floatlist cachedNetwork[2];
floatlist cachedOrder;
floatlist cachedRoundCapsGeometry[2];
floatlist cachedRoundCapsTexture[2];
ushortlist cachedRoundCapsIndices[2];

// The three item arrays are null until createEverything allocates OVERLAY_SLOTS items for each.
CustomPointLayerItem* CustomPointLayerItems = nullptr;
CustomPolylineLayerItem* CustomPolylineLayerItems = nullptr;
CustomPolygonLayerItem* CustomPolygonLayerItems = nullptr;
vertex CustomPointLayerVertices;
vertex NavigationLayerVertices;
vertex GpsLayerVertices;
pthread_mutex_t overlay_mutex = PTHREAD_MUTEX_INITIALIZER;

graphicLayer debugLayer[DEBUG_LAYERS];
floatlist dravikServisHattiVertices, dravikServisKutuVertices, dravikBinaVertices, dravikBaglantiVertices,
    dravikAnaHatVertices;
floatlist dravikVanaVertices, dravikRegulatorVertices, nuvetBinaVertices, nuvetBinaBorderVertices;
vertex nuvetKapiVertices;
floatlist gridLineVertices, boxLineVertices, heatMapVertices, heatMapColorData;
ushortlist heatMapIndices;
vertex testLabelVertices;

geometry obstacleGeometry;

namespace {

// ---- the two layer sets ----
// front_index is written only by layers_swap, which holds reader_mutex and (for the
// write itself) render_mutex; it is read under either lock.
layerset layer_sets[2];
int front_index = 0;
// Both under reader_mutex: which back layers this rebuild claimed, and which back
// layers hold the same contents as their front layer (nothing to carry forward).
uint8_t claimed[LAYER_COUNT];
uint8_t synced[LAYER_COUNT];

// A layer of a set as a float list, or null when it is a vertex buffer.
floatlist* listOf(layerset* s, int id) {
  // Id ranges are half open and the offset is the array index: LAYER_REGION + 3 is
  // regionGraphicLayer[3].
  if (id >= LAYER_REGION && id < LAYER_REGION + REGION_LAYERS) return &s->regionGraphicLayer[id - LAYER_REGION].vertices;
  if (id >= LAYER_NETWORK && id < LAYER_NETWORK + NETWORK_LAYERS)
    return &s->networkGraphicLayer[id - LAYER_NETWORK].vertices;
  if (id >= LAYER_NETWORK_LINE && id < LAYER_NETWORK_LINE + NETWORK_LINE_LAYERS)
    return &s->networkLineGraphicLayer[id - LAYER_NETWORK_LINE].vertices;
  if (id == LAYER_ORDER) return &s->orderPolygonGraphicLayer.vertices;
  if (id == LAYER_BUILDING_BORDERS) return &s->buildingBorders;
  if (id == LAYER_BUILDING_BORDERS2) return &s->buildingBorders2;
  return nullptr;
}

// Counterpart of listOf, null for the ids held as float lists. Callers try both functions and act
// on the one that answers, so a new layer id has to be added to exactly one of them; in neither,
// it would be skipped silently.
vertex* vertexOf(layerset* s, int id) {
  if (id == LAYER_BUILDING) return &s->buildingVertices;
  if (id == LAYER_LABELS) return &s->labelVertices;
  if (id >= LAYER_CAPS && id < LAYER_CAPS + NETWORK_LAYERS) return &s->roundingCapVertices[id - LAYER_CAPS];
  if (id == LAYER_POI) return &s->poiGraphicLayer;
  return nullptr;
}

// Copies list by list, because assigning the struct would leave both sets pointing at the same
// arrays.
void copyVertex(vertex* dst, const vertex& src) {
  _floatlist_copy(&dst->vert, src.vert);
  _floatlist_copy(&dst->tex, src.tex);
  _floatlist_copy(&dst->center, src.center);
  _ushortlist_copy(&dst->indices, src.indices);
}

void newSet(layerset* s) {
  for (int id = 0; id < LAYER_COUNT; ++id) {
    if (floatlist* l = listOf(s, id)) _floatlist_new(l);
    if (vertex* v = vertexOf(s, id)) _vertex_new(v);
  }
}

// ---- route buffers: the same scheme with one writer lock ----
routebuffers route_sets[2];
int route_front = 0;  // written under route_mutex and render_mutex
// Held from navigation_buffers_begin to navigation_buffers_publish, so one writer at a time owns
// the back buffers.
pthread_mutex_t route_mutex = PTHREAD_MUTEX_INITIALIZER;

void createEverything() {
  CustomPolygonLayerItems = static_cast<CustomPolygonLayerItem*>(std::calloc(OVERLAY_SLOTS, sizeof(CustomPolygonLayerItem)));
  CustomPolylineLayerItems =
      static_cast<CustomPolylineLayerItem*>(std::calloc(OVERLAY_SLOTS, sizeof(CustomPolylineLayerItem)));
  CustomPointLayerItems = static_cast<CustomPointLayerItem*>(std::calloc(OVERLAY_SLOTS, sizeof(CustomPointLayerItem)));
  if (!CustomPolygonLayerItems || !CustomPolylineLayerItems || !CustomPointLayerItems) {
    LOGI("initializeGraphicLayers: out of memory for the overlay items\n");
    std::abort();  // nothing can be drawn or added without them
  }
  for (int k = 0; k < OVERLAY_SLOTS; ++k) {
    _floatlist_new(&CustomPolygonLayerItems[k].fillTriangles);
    _floatlist_new(&CustomPolygonLayerItems[k].outline);
    // calloc leaves the flag at 0, so each slot has to be marked free explicitly.
    CustomPolygonLayerItems[k].free = 1;
    _floatlist_new(&CustomPolylineLayerItems[k].lineVertices);
    CustomPolylineLayerItems[k].free = 1;
    CustomPointLayerItems[k].free = 1;
  }
  _vertex_new(&CustomPointLayerVertices);
  _vertex_new(&NavigationLayerVertices);
  _vertex_new(&GpsLayerVertices);

  for (graphicLayer& g : debugLayer) _floatlist_new(&g.vertices);
  for (floatlist* l : {&dravikServisHattiVertices, &dravikServisKutuVertices, &dravikBinaVertices,
                       &dravikBaglantiVertices, &dravikAnaHatVertices, &dravikVanaVertices,
                       &dravikRegulatorVertices, &nuvetBinaVertices, &nuvetBinaBorderVertices})
    _floatlist_new(l);
  _vertex_new(&nuvetKapiVertices);
  for (floatlist* l : {&gridLineVertices, &boxLineVertices, &heatMapVertices, &heatMapColorData}) _floatlist_new(l);
  _ushortlist_new(&heatMapIndices);

  for (routebuffers& r : route_sets) {
    for (floatlist& l : r.navigationRoundedLineVertices) _floatlist_new(&l);
    for (vertex& v : r.navigationRoundingCapVertices) _vertex_new(&v);
  }

  newSet(&layer_sets[0]);
  newSet(&layer_sets[1]);
  _vertex_new(&testLabelVertices);
  for (int k = 0; k < LAYER_COUNT; ++k) synced[k] = 1;  // both sets empty

  for (int k = 0; k < 2; ++k) {
    _floatlist_new(&cachedNetwork[k]);
    _floatlist_new(&cachedRoundCapsGeometry[k]);
    _floatlist_new(&cachedRoundCapsTexture[k]);
    _ushortlist_new(&cachedRoundCapsIndices[k]);
  }
  _floatlist_new(&cachedOrder);

  _geometry_new(&obstacleGeometry);
  const point obstacles[] = {{3227533, 5012221}, {3228762, 5016681}, {3233258, 5020823}, {3235663, 5028481},
                             {3237309, 5031557}, {3234495, 5035599}, {3245833, 5048689}};
  for (const point& p : obstacles) _geometry_add(&obstacleGeometry, p.x, p.y);

  // The start values are stored again, so a setting made before the first initializeGraphicLayers
  // does not last.
  global_building_enabled = 1;
  global_2d_building_enabled = 0;
  global_poi_enabled = 1;
  global_landuse_enabled = 1;
  global_tile_enabled = 1;
}

std::once_flag layers_once;

// Exchanges the structs with their array pointers and copies no elements, so each array still has
// one owner afterwards.
template <class L>
void swapHeaders(L* a, L* b) {
  const L t = *a;
  *a = *b;
  *b = t;
}

}  // namespace

extern "C" {

// Later calls do nothing, and a call made while the first is still running waits until the buffers
// exist.
void initializeGraphicLayers() { std::call_once(layers_once, createEverything); }

// With front_index 0 this is set 1. The pointer means the back set only until the next
// layers_swap, after which the same set is being drawn; fetch it anew for each rebuild.
layerset* layers_back() { return &layer_sets[1 - front_index]; }

const layerset* layers_front() { return &layer_sets[front_index]; }

void layers_clear(int id) {
  if (id < 0 || id >= LAYER_COUNT) {
    LOGI("layers_clear: no layer %d\n", id);
    return;
  }
  layerset* back = layers_back();
  if (floatlist* l = listOf(back, id)) _floatlist_clr(l);
  if (vertex* v = vertexOf(back, id)) _vertex_clr(v);
  // The claim tells layers_swap to leave this layer alone. A layer cleared and left empty is
  // therefore published empty, which is how its old contents disappear from the map.
  claimed[id] = 1;
}

void layers_clear_range(int first, int count) {
  for (int k = 0; k < count; ++k) layers_clear(first + k);
}

// Does not claim the layer. The rebuild has to call layers_clear for it first, or layers_swap may
// replace what was appended with the front's contents.
floatlist* layers_region(int landUseClass) {
  if (landUseClass < 0 || landUseClass >= REGION_LAYERS) {
    LOGI("Land-use class %d has no layer; region skipped\n", landUseClass);
    return nullptr;
  }
  return &layers_back()->regionGraphicLayer[landUseClass].vertices;
}

// Runs under reader_mutex. Example: rebuild 1 claims only the labels, so afterwards the back
// labels are out of date and synced is 0 for them. If rebuild 2 claims only the POI layer, the
// labels are neither claimed nor synced and are copied from the front before the flip; without
// that copy the map would fall back to the labels from before rebuild 1.
void layers_swap() {
  layerset* back = layers_back();
  layerset* front = &layer_sets[front_index];
  for (int id = 0; id < LAYER_COUNT; ++id) {
    if (claimed[id] || synced[id]) continue;
    // An id has the same kind in both sets, so the front lookup cannot be null here.
    if (floatlist* l = listOf(back, id)) _floatlist_copy(l, *listOf(front, id));
    if (vertex* v = vertexOf(back, id)) copyVertex(v, *vertexOf(front, id));
  }
  // The copying above only reads the front set, so it needs no render_mutex, and drawing is held
  // up just for the flip. The order is reader_mutex first, then render_mutex.
  pthread_mutex_lock(&render_mutex);
  front_index = 1 - front_index;
  pthread_mutex_unlock(&render_mutex);
  for (int id = 0; id < LAYER_COUNT; ++id) {
    // After the flip the back set holds the previous contents: different for a claimed layer,
    // equal for one that was copied or already in step.
    synced[id] = claimed[id] ? 0 : 1;
    claimed[id] = 0;
  }
}

// Returns with route_mutex held. Each call needs a navigation_buffers_publish on the same thread,
// even when the route turns out empty; a second begin before that would wait on itself.
routebuffers* navigation_buffers_begin() {
  pthread_mutex_lock(&route_mutex);
  routebuffers* back = &route_sets[1 - route_front];
  // Nothing is carried forward from the front, so the writer must supply the whole route again.
  for (floatlist& l : back->navigationRoundedLineVertices) _floatlist_clr(&l);
  for (vertex& v : back->navigationRoundingCapVertices) _vertex_clr(&v);
  return back;
}

void navigation_buffers_publish() {
  pthread_mutex_lock(&render_mutex);
  route_front = 1 - route_front;
  pthread_mutex_unlock(&render_mutex);
  // Released after the flip: a writer let in earlier would be given these same buffers as its back
  // and clear them before they were shown.
  pthread_mutex_unlock(&route_mutex);
}

// Call and use the result under render_mutex, which keeps publish from turning these buffers into
// the next writer's back.
const routebuffers* navigation_buffers_front() { return &route_sets[route_front]; }

// Afterwards `fresh` holds the buffers drawn until now, and the caller has to free or reuse them.
void overlay_publish_vertex(vertex* drawn, vertex* fresh) {
  pthread_mutex_lock(&render_mutex);
  swapHeaders(drawn, fresh);
  pthread_mutex_unlock(&render_mutex);
}

// As overlay_publish_vertex, for a single list: the old array comes back in `fresh`.
void overlay_publish_list(floatlist* drawn, floatlist* fresh) {
  pthread_mutex_lock(&render_mutex);
  swapHeaders(drawn, fresh);
  pthread_mutex_unlock(&render_mutex);
}

// Written under render_mutex so that a holder of that lock sees one value throughout.
void overlay_publish_free(uint8_t* freeFlag, uint8_t value) {
  pthread_mutex_lock(&render_mutex);
  *freeFlag = value;
  pthread_mutex_unlock(&render_mutex);
}

}  // extern "C"
