// The SpatiaLite self-test. Each test runs in its own process, so SpatiaLite is
// initialised only where a test does it, as GL set-up would.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <spatialite.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/str.h"
#include "host/diagnostics.h"
#include "host/engine.h"
#include "tests/common/testkit.h"

namespace {

// Under the sanitizers every geometry SpatiaLite parses costs large allocations; there
// the tables get fewer rows than the self-test's 100000.
#if defined(__SANITIZE_ADDRESS__)
constexpr int32_t kRows = 200;
#else
constexpr int32_t kRows = 100000;
#endif

int32_t runSelfTest() { return kRows == 100000 ? spatialiteTest() : spatialiteTestRows(kRows); }

void setDataFolder(const std::string& folder) {
  std::free(documentsFolderPath.text);
  _string_new(&documentsFolderPath, "%s/", folder.c_str());
}

}  // namespace

TEST(SpatialiteTest, CreatesAndCountsPointsLinesAndPolygons) {
  testkit::capture_log();
  const std::string folder = testkit::temp_dir("data");
  std::ofstream(folder + "/listed-entry.txt") << "x";
  setDataFolder(folder);
  spatialite_init(0);

  EXPECT_EQ(runSelfTest(), 0);
  const auto lines = testkit::log_lines();
  auto index_of = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); i++)
      if (lines[i] == text) return static_cast<long>(i);
    return -1L;
  };
  EXPECT_GE(index_of(folder + "//test.sqlite"), 0);
  EXPECT_GE(index_of("listed-entry.txt"), 0);
  EXPECT_GE(index_of(std::string("SQLite version: ") + sqlite3_libversion()), 0);
  const std::string count = "Inserted " + std::to_string(kRows) + " entities of type ";
  const long points = index_of(count + "POINT SRID=4326");
  const long lines_ = index_of(count + "LINESTRING SRID=4326");
  const long polygons = index_of(count + "POLYGON SRID=4326");
  EXPECT_GE(points, 0);
  EXPECT_GT(lines_, points);
  EXPECT_GT(polygons, lines_);
  EXPECT_FALSE(testkit::log_contains("Error: "));
  EXPECT_FALSE(testkit::log_contains("Unexpected error"));
}

TEST(SpatialiteTest, UnreadableDataFolderGivesOne) {
  testkit::capture_log();
  setDataFolder(testkit::temp_dir("data") + "/missing");
  EXPECT_EQ(spatialiteTest(), 1);
  EXPECT_FALSE(testkit::log_contains("SQLite version"));
}

TEST(SpatialiteTest, WithoutSpatialiteInitialisedTheMetadataStepFails) {
  testkit::capture_log();
  // SpatiaLite registers itself for every later connection of the process; an earlier
  // test run in the same process may have done so.
  sqlite3_reset_auto_extension();
  setDataFolder(testkit::temp_dir("data"));
  EXPECT_EQ(spatialiteTest(), 0);
  EXPECT_TRUE(testkit::log_contains("InitSpatialMetadata() error: no such function: InitSpatialMetadata"));
  EXPECT_FALSE(testkit::log_contains("Inserted"));
}

// Corners at plus or minus (10 + id / 1000) degrees, kept whole for every row (rows that
// differ by less than a hundredth must not get the same geometry).
TEST(SpatialiteTest, RowGeometriesGrowWithTheRowNumber) {
  struct Row {
    int32_t id;
    const char* line;
    const char* polygon;
  };
  const Row rows[] = {
      {1,
       "LINESTRING(-180.0 -90.0, -10.001000 -10.001000, 10.001000 -10.001000, 10.001000 10.001000, "
       "-10.001000 10.001000, 180.0 90.0)",
       "POLYGON((-10.001000 -10.001000, 10.001000 -10.001000, 10.001000 10.001000, -10.001000 10.001000, "
       "-10.001000 -10.001000))"},
      {2, "LINESTRING(-10.002000 -10.002000, 10.002000 -10.002000, 10.002000 10.002000, -10.002000 10.002000)",
       "POLYGON((-10.002000 -10.002000, 10.002000 -10.002000, 10.002000 10.002000, -10.002000 10.002000, "
       "-10.002000 -10.002000))"},
      {100000,
       "LINESTRING(-110.000000 -110.000000, 110.000000 -110.000000, 110.000000 110.000000, -110.000000 110.000000)",
       "POLYGON((-110.000000 -110.000000, 110.000000 -110.000000, 110.000000 110.000000, -110.000000 110.000000, "
       "-110.000000 -110.000000))"},
  };
  string s = {nullptr, 0, 0};
  for (const Row& row : rows) {
    spatialiteTestLineText(&s, row.id);
    EXPECT_STREQ(s.text, row.line) << row.id;
    spatialiteTestPolygonText(&s, row.id);
    EXPECT_STREQ(s.text, row.polygon) << row.id;
  }
  std::free(s.text);
}
