// Native methods of `Address`: the search-as-you-type over road and point-of-interest
// names, and reverse geocoding. Both convert between WGS84 degrees and Web Mercator
// metres and hand names to Java as UTF-8.
#pragma once

#include <jni.h>

#include <cstdint>

extern "C" {

// At most this many results reach Java through `addToResult`.
constexpr int32_t kAutoCompleteJavaResults = 34;

// The filter level for an administrative id: 0 without the filter, the level no record
// passes for an id outside the unit table (below 0 or past its end), 1 for a province
// (id <= 81), 2 for a unit whose parent is a province (a district), else 3.
int32_t addressFilterLevel(jboolean useAdminFilter, jint adminId);

JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Address_AutoCompleteRequest(
    JNIEnv* env, jobject self, jstring text, jboolean wantPois, jboolean wantRoads,
    jboolean sortByDistance, jfloat lon, jfloat lat, jboolean useAdminFilter, jint adminId,
    jboolean forced);

JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Address_ReverseGeocode(JNIEnv* env,
                                                                                      jobject self,
                                                                                      jfloat lon,
                                                                                      jfloat lat);

}  // extern "C"
