// The search operations are exported from the engine library under their own names (C
// linkage), as every other module's operations are.
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(SearchLinkage, OperationsAreExportedUnderTheirOwnNames) {
  void* engine = dlopen(KARVON_ENGINE_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(engine, nullptr) << dlerror();
  for (const char* name :
       {"convertToComparable", "compare", "containsString", "getPoiNameAdressFromIndex",
        "getNetworkNameAdressFromIndex", "isPoiNameSearchable", "isNetworkNameSearchable",
        "isPoiNameReal", "isNetworkNameReal", "adressSearch", "getReversePointers",
        "twoWordAddressSearch", "twoWordForcedAddressSearch", "sortByName", "sortByDistance",
        "distanceToPoi", "distanceToNetwork", "test_orders", "test_poi_name_index"}) {
    EXPECT_NE(dlsym(engine, name), nullptr) << name;
  }
  dlclose(engine);
}
