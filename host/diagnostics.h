// Diagnostic entry points: they check the wiring between the host, the engine and
// SQLite/SpatiaLite, and touch no map state.
#pragma once

#include <jni.h>

#include <cstdint>

#include "core/values.h"

extern "C" {

// A new Point(5.0, 6.0); null (logged) when the class or its (FF)V constructor is missing.
JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetTestObject(JNIEnv* env, jobject self);

// Logs "In C, depth = %d, about to enter Java\n", calls self.callback(depth), logs
// "In C, depth = %d, back from Java\n". An object whose class has no callback "(I)V"
// gets nothing: the failed lookup's exception is cleared and nothing is logged.
JNIEXPORT void JNICALL Java_Callbacks_nativeMethod(JNIEnv* env, jobject self, jint depth);

// SpatiaLite self-test on an in-memory database (no entry point calls it). Lists the
// data folder, creates point, line and polygon tables with 100000 rows each and logs
// their counts. 1 when the data folder cannot be listed, -1 when no database can be
// opened, else 0.
int32_t spatialiteTest();

// The same with `rows` rows per table (spatialiteTest uses 100000).
int32_t spatialiteTestRows(int32_t rows);

// The WKT of row i (from 1) of the line and polygon tables: a line through the corners
// at plus or minus (10 + i / 1000) degrees, odd rows also from "-180.0 -90.0" to
// "180.0 90.0"; a closed five-point ring through the same corners. `s` is renewed.
void spatialiteTestLineText(string* s, int32_t i);
void spatialiteTestPolygonText(string* s, int32_t i);

}  // extern "C"
