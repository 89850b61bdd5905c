// Navigation markers: the route's start (from), its destination (to) and the vehicle's
// GPS position, each shown at most once, kept in Web Mercator metres and drawn from
// `NavigationLayerVertices` (start, then destination) and `GpsLayerVertices`
// (view/layer_setup.h).
//
// Locking: the positions and shown flags below are written only under `overlay_mutex`
// (view/layer_setup.h); readers (picking) take it too and copy what they need. Every
// change rebuilds both sprite buffers aside and swaps them in with
// `overlay_publish_vertex`, then (with overlay_mutex released, since it is never held
// with reader_mutex) runs the scene controller.
#pragma once

#include <jni.h>

#include <cstdint>

#include "core/values.h"

extern "C" {

// Sprite indices of the three markers; picking reports them as the markers' ids.
constexpr int32_t kNavFromSprite = 125;
constexpr int32_t kNavToSprite = 126;
constexpr int32_t kNavGpsSprite = 106;

// Positions in metres (whole metres when they came from degrees) and the shown flags
// (1 while present). A removed marker keeps its last position with its flag at 0.
// All zero at load. Under overlay_mutex.
extern point global_nav_from_location;
extern point global_nav_to_location;
extern point global_nav_gps_location;
extern uint8_t global_nav_is_from_marker_added;
extern uint8_t global_nav_is_to_marker_added;
extern uint8_t global_nav_is_gps_marker_added;

// One consistent copy of the three markers, taken under overlay_mutex (for picking).
struct navmarkers {
  point from, to, gps;
  uint8_t fromShown, toShown, gpsShown;
};
navmarkers navMarkersSnapshot();

// Engine operations, positions in metres. Add stores the point (moving a marker that is
// present), sets the flag and rebuilds; remove clears the flag and rebuilds; get gives
// the position, or (0, 0) when the marker is absent. A non-finite position is refused
// (logged, nothing changes). Each takes overlay_mutex itself.
void addNavigationFromMarker(float x, float y);
point getNavigationFromMarker();
void removeNavigationFromMarker();
void addNavigationToMarker(float x, float y);
point getNavigationToMarker();
void removeNavigationToMarker();
void addNavigationGpsMarker(float x, float y);
point getNavigationGpsMarker();
void removeNavigationGpsMarker();
// Rebuilds both sprite buffers from the flags and positions and runs the scene
// controller. Takes overlay_mutex itself.
void generateNavigationLayerVertices();

// ---- native methods of Karvon ----
// The adds and removes need the GL set-up (they run the scene controller); before
// `OpenGLInitialize` they are logged and do nothing. The getters answer at any time.
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationFromMarker(JNIEnv* env, jobject self,
                                                                                            jfloat lon, jfloat lat);
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationFromMarker(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationFromMarker(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationToMarker(JNIEnv* env, jobject self,
                                                                                          jfloat lon, jfloat lat);
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationToMarker(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationToMarker(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_AddNavigationGpsMarker(JNIEnv* env, jobject self,
                                                                                           jfloat lon, jfloat lat);
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNavigationGpsMarker(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveNavigationGpsMarker(JNIEnv* env, jobject self);

}  // extern "C"
