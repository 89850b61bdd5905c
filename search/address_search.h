// The multi-word address search: the typed text is split at spaces, every word long
// enough is searched in the name indexes, only hits whose name holds every such word
// are kept, the hits of all words are merged without duplicates and sorted by match
// position or by distance. Runs on the calling thread and keeps nothing; the caller
// frees the returned list with _addressresultlist_free.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "search/index_search.h"

// Sort modes.
constexpr int32_t kSortByMatchPosition = 0;
constexpr int32_t kSortByDistance = 1;

// At most this many merged results.
constexpr int32_t kMergedResultLimit = kAddressResultCapacity - 1;

extern "C" {

// `layers` holds kSearchLayerPois and/or kSearchLayerRoads in the caller's order;
// (x, y) in metres is the point distances are measured from (sort mode 1). The text
// may be UTF-8 or Windows-1254.
addressresultlist twoWordAddressSearch(string query, intlist layers, int32_t filterLevel,
                                       int32_t filterId, int32_t sortMode, float x, float y);
// The same with words and queries of any length searched.
addressresultlist twoWordForcedAddressSearch(string query, intlist layers, int32_t filterLevel,
                                             int32_t filterId, int32_t sortMode, float x, float y);

// By matchPos, ascending (not stable).
void sortByName(addressresultlist* list);
// Fills every result's distance from (x, y) by its layer, then sorts by it, ascending.
void sortByDistance(addressresultlist* list, float x, float y);

// Whole metres from (x, y) to the POI's location / to the road's first point.
int32_t distanceToPoi(int32_t position, float x, float y);
int32_t distanceToNetwork(int32_t position, float x, float y);

// Diagnostics that no entry point reaches: logs units 10000 to 11999; does nothing.
void test_orders(void);
void test_poi_name_index(void);

}  // extern "C"
