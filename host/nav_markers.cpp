/*
 * Keeps the route's start, destination and GPS markers and turns them into the vertices of two map
 * layers. Each change follows one path: the position or flag is written under overlay_mutex, both
 * layers are rebuilt and published under the same hold, and controlScene runs after the lock is
 * released. The `marker` descriptors let place, hide and position serve all three markers. Java
 * callers pass and receive degrees, while the state and the plain C functions use map metres.
 */
#include "host/nav_markers.h"

#include <pthread.h>

#include <cmath>

#include "core/coordinate.h"
#include "core/vertex.h"
#include "host/engine.h"
#include "platform/android_log.h"
#include "view/layer_setup.h"
#include "view/mapgl.h"
#include "view/scene_control.h"

// Positions are in map metres and, like the flags below, are read and written under overlay_mutex.
// A position means something only while its flag is 1, because removing a marker leaves its last
// position here.
point global_nav_from_location = {0, 0};
point global_nav_to_location = {0, 0};
point global_nav_gps_location = {0, 0};
uint8_t global_nav_is_from_marker_added = 0;
uint8_t global_nav_is_to_marker_added = 0;
uint8_t global_nav_is_gps_marker_added = 0;

namespace {

constexpr const char* kPointClass = "com/pelistrom/duvaruveriduzivava/Point";

// The buffers a rebuild fills before swapping them in; after the swap they hold the
// previous contents, emptied before the next rebuild. Under overlay_mutex.
vertex freshNavigation;
vertex freshGps;
bool freshReady = false;

// Holds pointers to the globals and no copies, so a const marker still changes the shared state
// when it is written through.
struct marker {
  point* location;
  uint8_t* shown;
};
const marker kFrom{&global_nav_from_location, &global_nav_is_from_marker_added};
const marker kTo{&global_nav_to_location, &global_nav_is_to_marker_added};
const marker kGps{&global_nav_gps_location, &global_nav_is_gps_marker_added};

// Caller holds overlay_mutex.
void rebuildLocked() {
  // The buffers are created on the first rebuild. The flag needs no atomic because it is touched
  // only under overlay_mutex.
  if (!freshReady) {
    _vertex_new(&freshNavigation);
    _vertex_new(&freshGps);
    freshReady = true;
  }
  _vertex_clr(&freshNavigation);
  _vertex_clr(&freshGps);
  // The start and destination markers share one buffer, so moving either means generating both
  // again. A removed marker is simply not added; with all three flags at 0, both layers are
  // published empty.
  if (global_nav_is_from_marker_added)
    _mapgl_get_marker_vertices(global_nav_from_location.x, global_nav_from_location.y, &freshNavigation, kNavFromSprite);
  if (global_nav_is_to_marker_added)
    _mapgl_get_marker_vertices(global_nav_to_location.x, global_nav_to_location.y, &freshNavigation, kNavToSprite);
  if (global_nav_is_gps_marker_added)
    _mapgl_get_marker_vertices_center(global_nav_gps_location.x, global_nav_gps_location.y, &freshGps, kNavGpsSprite);
  overlay_publish_vertex(&NavigationLayerVertices, &freshNavigation);
  overlay_publish_vertex(&GpsLayerVertices, &freshGps);
  // After the swap these hold what the layers showed before, which is not needed again.
  _vertex_clr(&freshNavigation);
  _vertex_clr(&freshGps);
}

void rebuildAndRefresh() {
  pthread_mutex_lock(&overlay_mutex);
  rebuildLocked();
  pthread_mutex_unlock(&overlay_mutex);
  controlScene();  // overlay_mutex is never held together with reader_mutex
}

void place(const marker& m, float x, float y, const char* name) {
  // Checked before anything is written, so a NaN or infinite coordinate changes neither the
  // position nor the flag, and a marker already shown stays where it was.
  if (!std::isfinite(x) || !std::isfinite(y)) {
    LOGI("%s: position (%f, %f) is not finite; the marker is left as it was\n", name, x, y);
    return;
  }
  // Position, flag and rebuild share one hold, so no reader of the state under this lock can meet
  // a new position with an old flag, or layers that do not match the markers.
  pthread_mutex_lock(&overlay_mutex);
  *m.location = point{x, y};
  *m.shown = 1;
  rebuildLocked();
  pthread_mutex_unlock(&overlay_mutex);
  controlScene();
}

void hide(const marker& m) {
  // Only the flag is lowered. Hiding a marker that is already hidden does no harm: the same layers
  // are built again and the scene controller runs once more.
  pthread_mutex_lock(&overlay_mutex);
  *m.shown = 0;
  rebuildLocked();
  pthread_mutex_unlock(&overlay_mutex);
  controlScene();
}

point position(const marker& m) {
  pthread_mutex_lock(&overlay_mutex);
  // A hidden marker reads as (0, 0), the same answer as for one placed at (0, 0), so a caller that
  // must tell them apart needs the flag from navMarkersSnapshot.
  const point p = *m.shown ? *m.location : point{0, 0};
  pthread_mutex_unlock(&overlay_mutex);
  return p;
}

// The entry points' common guard: adds and removes run the scene controller, which
// needs the GL set-up.
bool sceneReady(const char* entry) { return sceneReadyFor(entry, "nothing changed"); }

void addFromJava(JNIEnv* env, const marker& m, jfloat lon, jfloat lat, const char* entry) {
  recordJniEnvironment(env);
  if (!sceneReady(entry)) return;
  // Testing the degrees here makes the log show the values the host passed. place tests again,
  // this time the converted metres.
  if (!std::isfinite(lon) || !std::isfinite(lat)) {
    LOGI("%s: position (%f, %f) is not finite; the marker is left as it was\n", entry, lon, lat);
    return;
  }
  const point p = _coordinate_converter_wgs_to_meter(lon, lat);
  place(m, p.x, p.y, entry);
}

void removeFromJava(JNIEnv* env, const marker& m, const char* entry) {
  recordJniEnvironment(env);
  if (!sceneReady(entry)) return;
  hide(m);
}

jobject getFromJava(JNIEnv* env, const marker& m, const char* entry) {
  recordJniEnvironment(env);
  // Reading a marker runs no scene code, so there is no scene guard here and the call works before
  // GL set-up. position releases overlay_mutex before any Java object is built.
  const point metres = position(m);
  const point deg = _coordinate_converter_meter_to_wgs(metres.x, metres.y);
  // Null means that the class, its constructor or the new object failed. A hidden marker still
  // yields a Point, converted from (0, 0) metres.
  jclass cls = env->FindClass(kPointClass);
  if (clearJavaException(env, entry) || !cls) return nullptr;
  jmethodID init = env->GetMethodID(cls, "<init>", "(FF)V");
  if (clearJavaException(env, entry) || !init) {
    env->DeleteLocalRef(cls);
    return nullptr;
  }
  jobject out = env->NewObject(cls, init, deg.x, deg.y);
  // DeleteLocalRef is one of the few JNI calls allowed while an exception is pending, so the class
  // can be released before NewObject's outcome is checked.
  env->DeleteLocalRef(cls);
  if (clearJavaException(env, entry)) return nullptr;
  return out;
}

}  // namespace

extern "C" {

navmarkers navMarkersSnapshot() {
  pthread_mutex_lock(&overlay_mutex);
  // All six values are copied in one hold, so they belong to the same moment. Positions are copied
  // as stored, even for hidden markers, so test the flag before using one.
  const navmarkers n{global_nav_from_location,        global_nav_to_location,        global_nav_gps_location,
                     global_nav_is_from_marker_added, global_nav_is_to_marker_added, global_nav_is_gps_marker_added};
  pthread_mutex_unlock(&overlay_mutex);
  return n;
}

// These plain functions take metres and skip the scene guard of the Java entry points, so call the
// ones that add or remove only after GL set-up.
void addNavigationFromMarker(float x, float y) { place(kFrom, x, y, "addNavigationFromMarker"); }
point getNavigationFromMarker() { return position(kFrom); }
void removeNavigationFromMarker() { hide(kFrom); }
void addNavigationToMarker(float x, float y) { place(kTo, x, y, "addNavigationToMarker"); }
point getNavigationToMarker() { return position(kTo); }
void removeNavigationToMarker() { hide(kTo); }
void addNavigationGpsMarker(float x, float y) { place(kGps, x, y, "addNavigationGpsMarker"); }
point getNavigationGpsMarker() { return position(kGps); }
void removeNavigationGpsMarker() { hide(kGps); }
// Changes no marker; it generates both layers again from the stored state and refreshes the scene.
void generateNavigationLayerVertices() { rebuildAndRefresh(); }

// Longitude comes first, then latitude, both in degrees; this holds for all three add calls.
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationFromMarker(JNIEnv* env, jobject,
                                                                                            jfloat lon, jfloat lat) {
  addFromJava(env, kFrom, lon, lat, "AddNavigationFromMarker");
}
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationFromMarker(JNIEnv* env, jobject) {
  return getFromJava(env, kFrom, "GetNavigationFromMarker");
}
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationFromMarker(JNIEnv* env, jobject) {
  removeFromJava(env, kFrom, "RemoveNavigationFromMarker");
}
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationToMarker(JNIEnv* env, jobject,
                                                                                          jfloat lon, jfloat lat) {
  addFromJava(env, kTo, lon, lat, "AddNavigationToMarker");
}
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationToMarker(JNIEnv* env, jobject) {
  return getFromJava(env, kTo, "GetNavigationToMarker");
}
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationToMarker(JNIEnv* env, jobject) {
  removeFromJava(env, kTo, "RemoveNavigationToMarker");
}
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationGpsMarker(JNIEnv* env, jobject,
                                                                                           jfloat lon, jfloat lat) {
  addFromJava(env, kGps, lon, lat, "AddNavigationGpsMarker");
}
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationGpsMarker(JNIEnv* env, jobject) {
  return getFromJava(env, kGps, "GetNavigationGpsMarker");
}
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationGpsMarker(JNIEnv* env, jobject) {
  removeFromJava(env, kGps, "RemoveNavigationGpsMarker");
}

}  // extern "C"
