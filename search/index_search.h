// The one-word search over the road and point-of-interest name indexes.
//
// Each name file carries an index of 4-byte entries sorted by folded name; a binary
// search narrows it to a probe, a window of 1000 entries around the probe is scanned
// for names containing the word, and every matching name is expanded through its
// reverse pointers into one result per road or point of interest, filtered by
// administrative unit. Nothing is kept between calls.
#pragma once

#include <cstdint>

#include "core/values.h"

// Layer codes of the search.
constexpr int32_t kSearchLayerRoads = 1;
constexpr int32_t kSearchLayerPois = 8;

// Room of every result list; it never grows.
constexpr int32_t kAddressResultCapacity = 512;

// Administrative filter levels.
constexpr int32_t kFilterNone = 0;
constexpr int32_t kFilterProvince = 1;  // the unit's grandparent
constexpr int32_t kFilterDistrict = 2;  // the unit's parent
constexpr int32_t kFilterUnit = 3;      // the unit itself
constexpr int32_t kFilterNoRecord = 4;  // no record passes (an id outside the unit table)

extern "C" {

// One road or point of interest found by name.
struct addressresult {
  string name;          // as stored (Windows-1254, not folded), len counts the NUL; owned
  int32_t position;     // record position in the road or POI file
  int32_t provinceId;   // the unit's grandparent
  int32_t districtId;   // the unit's parent
  int32_t orderId;      // the unit's own id
  int32_t matchPos;     // byte position of the word in the folded name
  int32_t distance;     // metres; -1 until sorted by distance
  int32_t layer;        // kSearchLayerRoads or kSearchLayerPois
  float x;              // POI location or the road's first point, metres
  float y;
};

struct addressresultlist {
  addressresult* array;
  int32_t used;
  int32_t capacity;
};

// Set to 1 only for the length of a forced search: words and queries of any length
// are then searched. The flag belongs to the search that set it: each thread has its
// own (a search runs wholly on its caller's thread), so a forced search on one thread
// never lifts the length limit of a plain search on another.
extern thread_local uint8_t tempaddressSearchLimitOverride;

// A new empty list with room for kAddressResultCapacity results.
addressresultlist _addressresultlist_new(addressresultlist* l);
// Releases every result's name and the storage; the header becomes {none, 0, 0}.
void _addressresultlist_free(addressresultlist* l);
// Appends a copy of the result with its own copy of the name; 0 when the list is full.
int32_t _addressresultlist_add_copy(addressresultlist* l, const addressresult* r);

// Index entries: name offset (31 bits) and the searchable flag (bit 7 of byte 3).
// Out-of-range indexes give 0.
int32_t getPoiNameAdressFromIndex(int32_t index);
int32_t getNetworkNameAdressFromIndex(int32_t index);
int32_t isPoiNameSearchable(int32_t index);
int32_t isNetworkNameSearchable(int32_t index);
// Bit 7 of byte 2 of the entry; nothing calls these.
int32_t isPoiNameReal(int32_t index);
int32_t isNetworkNameReal(int32_t index);

// Results of one word over the layers in their order. `out` (may be null) receives
// the list header too; the caller frees the list.
addressresultlist adressSearch(addressresultlist* out, string query, intlist layers,
                               int32_t filterLevel, int32_t filterId);

// adressSearch restricted to the names whose folded text holds every word of
// `required` (folded words; a cleared word, len 1, is not required): the list's cap
// counts only records that hold them all. Below the cap the results and their order
// are those of adressSearch with the other records left out.
addressresultlist adressSearchRequiring(addressresultlist* out, string query, intlist layers,
                                        int32_t filterLevel, int32_t filterId,
                                        stringlist required);

// Appends one result per record bearing the name of index entry `entry` of `layer`
// whose unit passes the filter, while the list holds at most 511 results.
void getReversePointers(int32_t entry, int32_t filterLevel, int32_t filterId, int32_t layer,
                        int32_t matchPos, addressresultlist* results);

}  // extern "C"
