// Native methods of `Karvon` that look up one map feature in full: a road with its
// name, nodes, direction flow, unit and vertices (`GetNetwork`), a point of interest
// (`GetPoi`), and one administrative unit reported through the static Java callback
// `addToOrder` (`LoadOrderItem`). They only read the map data.
#pragma once

#include <jni.h>

extern "C" {

// The name reported for every unit whose converted name contains "Dinik".
extern const char* const kDinikOverrideName;

// A new `Network`, or null when no whole road record lies at the position.
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNetwork(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jint position);
// A new `Poi`, or null when no POI record lies at the position.
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetPoi(JNIEnv* env,
                                                                             jobject self,
                                                                             jint position);
// 1 after the unit was reported through `addToOrder`; 0 for an id outside the unit table
// (nothing is called then).
JNIEXPORT jint JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_LoadOrderItem(JNIEnv* env,
                                                                                 jclass cls,
                                                                                 jint id);

}  // extern "C"
