// Which layer types answer a tap (gesture 0) and a long press (gesture 1): twelve
// flags, one per gesture and layer type, all 0 (nothing pickable) until the host sets
// them, and the native methods that set them and the pick distance multiplier.
//
// Layer-type codes (shared with picking and the user layers): 0 overlay polygons,
// 1 overlay markers, 2 points of interest, 3 overlay polylines, 4 roads, 5 navigation
// markers. The flags are written by any host thread and read by the picking thread;
// each is a byte on its own, so they are atomic bytes and need no lock.
#pragma once

#include <jni.h>

#include <atomic>
#include <cstdint>

extern "C" {

enum { PICK_GESTURE_TAP = 0, PICK_GESTURE_LONG_PRESS = 1, PICK_GESTURES = 2 };
enum {
  PICK_LAYER_POLYGON = 0,
  PICK_LAYER_MARKER = 1,
  PICK_LAYER_POI = 2,
  PICK_LAYER_POLYLINE = 3,
  PICK_LAYER_NETWORK = 4,
  PICK_LAYER_NAVIGATION = 5,
  PICK_LAYER_TYPES = 6
};

extern std::atomic<uint8_t> arePolygonsPickableByTap;
extern std::atomic<uint8_t> areMarkersPickableByTap;
extern std::atomic<uint8_t> arePoisPickableByTap;
extern std::atomic<uint8_t> arePolylinesPickableByTap;
extern std::atomic<uint8_t> areNetworksPickableByTap;
extern std::atomic<uint8_t> areNavigationLayerPickableByTap;
extern std::atomic<uint8_t> arePolygonsPickableByLongPress;
extern std::atomic<uint8_t> areMarkersPickableByLongPress;
extern std::atomic<uint8_t> arePoisPickableByLongPress;
extern std::atomic<uint8_t> arePolylinesPickableByLongPress;
extern std::atomic<uint8_t> areNetworksPickableByLongPress;
extern std::atomic<uint8_t> areNavigationLayerPickableByLongPress;

// The flag of one gesture and layer type; null (nothing logged) outside the twelve.
std::atomic<uint8_t>* pickFlag(int32_t gesture, int32_t layerType);

// Set (1) or clear (0) one flag. A gesture other than 0 or 1 or a layer type other
// than 0 to 5 is refused with a log line and changes nothing; returns 1 when a flag
// was written, else 0.
int32_t setEventToLayer(int32_t gesture, int32_t layerType);
int32_t removeEventFromLayer(int32_t gesture, int32_t layerType);

// ---- native methods of Karvon ----
// Record the JNI environment, then setEventToLayer / removeEventFromLayer.
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetEventToLayer(JNIEnv* env, jobject self,
                                                                                    jint gesture, jint layerType);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveEventFromLayer(JNIEnv* env,
                                                                                         jobject self,
                                                                                         jint gesture,
                                                                                         jint layerType);
// `global_pick_threshold_multiplier` (host/engine.h) = the multiplier, stored as given:
// zero or negative makes every distance-limited pick find nothing.
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetPickThresholdMultiplier(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jfloat multiplier);

}  // extern "C"
