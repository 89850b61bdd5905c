// mapgen itself: text conversion, the way splitting that makes the graph, the command
// line, reproducible output, and the large block provinces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/tools/mapgen_testkit.h"
#include "tools/mapgen/layouts.h"
#include "tools/mapgen/model.h"
#include "tools/mapgen/text1254.h"

namespace {

namespace fs = std::filesystem;

// Each row is converted to the code page and then back byte by byte, so both tables are held to
// the same pairs.
TEST(MapgenText, TurkishLettersConvertToTheirWindows1254Bytes) {
  struct row {
    const char* utf8;
    const char* cp1254;
  };
  const row rows[] = {
      {"Ç", "\xC7"}, {"ç", "\xE7"}, {"Ğ", "\xD0"}, {"ğ", "\xF0"}, {"İ", "\xDD"}, {"ı", "\xFD"}, {"Ö", "\xD6"},
      {"ö", "\xF6"}, {"Ş", "\xDE"}, {"ş", "\xFE"}, {"Ü", "\xDC"}, {"ü", "\xFC"}, {"Â", "\xC2"}, {"â", "\xE2"},
      {"Î", "\xCE"}, {"î", "\xEE"}, {"Û", "\xDB"}, {"û", "\xFB"}, {"€", "\x80"}, {"Atatürk Bulvarı", "Atat\xFCrk Bulvar\xFD"},
  };
  for (const row& r : rows) {
    std::string out;
    EXPECT_TRUE(mg_utf8_to_1254(r.utf8, &out)) << r.utf8;
    EXPECT_EQ(out, r.cp1254) << r.utf8;
    // And back: every byte maps to the code point it came from.
    EXPECT_EQ(mg_utf32(r.utf8).size(), out.size());
    // The cast matters: where char is signed, a byte such as 0xDD would otherwise be passed on as
    // a negative number. The size check before it keeps the index within the code points.
    for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(mg_1254_to_codepoint(static_cast<uint8_t>(out[i])), mg_utf32(r.utf8)[i]);
  }
  std::string out;
  EXPECT_FALSE(mg_utf8_to_1254("Ł", &out));         // not in the code page
  EXPECT_FALSE(mg_utf8_to_1254("\xC3", &out));      // truncated sequence
  EXPECT_FALSE(mg_utf8_to_1254("a\x80z", &out));    // stray continuation byte
  EXPECT_EQ(mg_codepoint_to_1254(0x0130), 0xDD);
  // In this code page the byte D0 belongs to Ğ, as the table above has it, so the code point 00D0
  // has no byte of its own.
  EXPECT_EQ(mg_codepoint_to_1254(0x00D0), -1);      // Latin-1's Eth is not in Windows-1254
}

// ---- ways become roads -----------------------------------------------------------------

mg_model model_with_unit() {
  // One neighbourhood covering the square from 0 to 10000. mg_check wants each road inside one, so
  // the ways in these tests stay within the square unless a test is about leaving it.
  mg_model m;
  mg_unit u;
  u.id = 100;
  u.parent = 82;
  u.level = 2;
  u.name = "Test Mahallesi";
  u.ring = mg_rect(0, 0, 10000, 10000);
  m.units.push_back(u);
  return m;
}

// The defaults give a two-way road on level 0. Each way gets the same name, so in these tests only
// geometry, level and direction tell ways apart.
mg_way way_of(std::vector<ipoint> pts, int level = 0, int direction = DIR_TWO_WAY) {
  mg_way w;
  w.points = std::move(pts);
  w.level = level;
  w.direction = direction;
  w.name = "Yol";
  return w;
}

// Each row is built in a model of its own and compared by its number of roads and nodes, then by
// total length, and then passed through mg_check.
TEST(MapgenGraph, WaysMeetWhereTheyCrossOnOneLevelAndWhereOneEndsOnAnother) {
  struct row {
    const char* what;
    std::vector<mg_way> ways;
    size_t roads;
    size_t nodes;
  };
  // In "crossing" both ways are cut at (2000, 1000): 4 roads, and 4 ends plus the crossing make 5
  // nodes. The bridge cuts nothing: 2 roads, 4 nodes. In the T junction the levels differ, yet an
  // end lying on the other way still joins and cuts it: 3 roads, 4 nodes. The diagonal case has
  // three ways through (200, 200), giving 6 roads and 7 nodes.
  const std::vector<row> rows = {
      {"crossing", {way_of({{1000, 1000}, {3000, 1000}}), way_of({{2000, 0}, {2000, 2000}})}, 4, 5},
      {"bridge", {way_of({{1000, 1000}, {3000, 1000}}), way_of({{2000, 0}, {2000, 2000}}, 1)}, 2, 4},
      {"tunnel under a bridge", {way_of({{1000, 1000}, {3000, 1000}}, -1), way_of({{2000, 0}, {2000, 2000}}, 1)}, 2, 4},
      {"T junction", {way_of({{1000, 1000}, {3000, 1000}}), way_of({{2000, 1000}, {2000, 2000}}, 1)}, 3, 4},
      {"shared vertex", {way_of({{1000, 1000}, {2000, 1000}, {3000, 1500}}), way_of({{2000, 0}, {2000, 1000}, {2500, 2000}})}, 4, 5},
      {"touching ends", {way_of({{1000, 1000}, {2000, 1000}}), way_of({{2000, 1000}, {3000, 1000}})}, 2, 3},
      {"diagonal through a grid point", {way_of({{0, 0}, {400, 400}}), way_of({{200, 0}, {200, 400}}), way_of({{0, 200}, {400, 200}})}, 6, 7},
  };
  for (const row& r : rows) {
    mg_model m = model_with_unit();
    m.ways = r.ways;
    std::string error;
    ASSERT_TRUE(mg_build_graph(&m, &error)) << r.what << ": " << error;
    EXPECT_EQ(m.in.roads.size(), r.roads) << r.what;
    EXPECT_EQ(m.in.nodes.size(), r.nodes) << r.what;
    // Pieces keep their way's geometry: lengths add up.
    double total = 0, pieces = 0;
    // A piece lost at a cut, or written twice, changes the sum even where the number of roads
    // happens to be right. The tolerance covers the rounding of summed square roots.
    for (const mg_way& w : r.ways) total += mg_length(w.points);
    for (const mapwriter::road& rd : m.in.roads) pieces += mg_length(rd.points);
    EXPECT_NEAR(total, pieces, 1e-6) << r.what;
    EXPECT_TRUE(mg_check(m, &error)) << r.what << ": " << error;
  }
}

// Four roads of 100 units lie end to end on one line, one for each direction code, so that bans
// can then be tried across neighbouring codes.
TEST(MapgenGraph, DirectionCodesChooseTheLinks) {
  mg_model m = model_with_unit();
  m.ways = {way_of({{0, 0}, {100, 0}}, 0, DIR_TWO_WAY), way_of({{100, 0}, {200, 0}}, 0, DIR_ALONG),
            way_of({{200, 0}, {300, 0}}, 0, DIR_AGAINST), way_of({{300, 0}, {400, 0}}, 0, DIR_NO_CARS)};
  std::string error;
  ASSERT_TRUE(mg_build_graph(&m, &error)) << error;
  ASSERT_EQ(m.in.roads.size(), 4u);
  // The columns are forward and backward, and the rows follow the order of the ways above.
  const bool expected[4][2] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m.in.roads[i].linkForward, expected[i][0]) << i;
    EXPECT_EQ(m.in.roads[i].linkBackward, expected[i][1]) << i;
  }
  // Two links from the two-way road, one from each of the one-way roads and none from the last: 2
  // + 1 + 1 + 0.
  EXPECT_EQ(m.linkCount, 4);
  // A ban may only follow links that can be driven.
  EXPECT_TRUE(mg_ban(&m, {{0, 0}, {100, 0}, {200, 0}}, &error)) << error;
  EXPECT_FALSE(mg_ban(&m, {{200, 0}, {100, 0}, {0, 0}}, &error));  // against the one-way road
  EXPECT_FALSE(mg_ban(&m, {{100, 0}, {200, 0}, {300, 0}}, &error));  // code 2 runs the other way
  EXPECT_FALSE(mg_ban(&m, {{0, 0}, {100, 0}, {150, 0}}, &error));  // no node there
}

TEST(MapgenGraph, RefusesOverlapsAndTooManyLinks) {
  std::string error;
  mg_model overlap = model_with_unit();
  // The second way shares the whole stretch from 100 to 300 with the first, not just single
  // points, so there is no crossing at which to cut.
  overlap.ways = {way_of({{0, 0}, {200, 0}, {400, 0}}), way_of({{100, 0}, {300, 0}})};
  EXPECT_FALSE(mg_build_graph(&overlap, &error));
  EXPECT_NE(error.find("overlap"), std::string::npos);

  mg_model star = model_with_unit();
  // Nine two-way roads leave (5000, 5000) at 40 degree steps, so the centre gets nine outgoing
  // links, one over the limit.
  for (int k = 0; k < 9; ++k) {
    double a = k * 2 * 3.14159265358979 / 9;
    star.ways.push_back(way_of({{5000, 5000}, P(5000 + 1000 * std::cos(a), 5000 + 1000 * std::sin(a))}));
  }
  // Building succeeds here; the limit on links is enforced by mg_check, so callers need both
  // steps.
  ASSERT_TRUE(mg_build_graph(&star, &error)) << error;
  EXPECT_FALSE(mg_check(star, &error));
  EXPECT_NE(error.find("more than 8 links"), std::string::npos);

  mg_model outside = model_with_unit();
  // Both ends lie beyond the 10000 square of the only unit. The graph itself can be built, and the
  // refusal comes from mg_check.
  outside.ways = {way_of({{20000, 20000}, {20100, 20000}})};
  ASSERT_TRUE(mg_build_graph(&outside, &error));
  EXPECT_FALSE(mg_check(outside, &error));  // a road outside every neighbourhood has no address
}

// ---- the command line and its output ------------------------------------------------------

TEST(MapgenTool, RefusesABadArgumentNamingItAndWhy) {
  struct row {
    const char* args;
    const char* reason;
  };
  // The strings reach a shell, so '' arrives as one empty argument. The cases cover a missing
  // value, both sides of the range 1 to 600, text, digits followed by a letter, and a number too
  // big for 64 bits. The upper limit for the seed is 2 to the power 62.
  const row rows[] = {
      {"", "mapgen: no output folder given"},
      {"--no-tiles", "mapgen: no output folder given"},
      {"--blocks", "mapgen: --blocks needs a number from 1 to 600"},
      {"--blocks 0 x", "mapgen: --blocks 0: not a number from 1 to 600"},
      {"--blocks 601 x", "mapgen: --blocks 601: not a number from 1 to 600"},
      {"--blocks many x", "mapgen: --blocks many: not a number from 1 to 600"},
      {"--blocks 12x x", "mapgen: --blocks 12x: not a number from 1 to 600"},
      {"--blocks 99999999999999999999 x", "mapgen: --blocks 99999999999999999999: not a number from 1 to 600"},
      {"--seed -1 x", "mapgen: --seed -1: not a number from 0 to 4611686018427387904"},
      {"x --seed", "mapgen: --seed needs a number from 0 to 4611686018427387904"},
      {"--frob x", "mapgen: unknown option --frob"},
      {"a b", "mapgen: a second output folder b (the first is a)"},
      {"''", "mapgen: an empty output folder name"},
  };
  for (const row& r : rows) {
    int status = 0;
    std::string out = mgtest::run_mapgen(r.args, &status);
    // Status 2 is what mapgen returns for a bad command line; run_mapgen gives -1 if the program
    // did not end normally.
    EXPECT_EQ(status, 2) << r.args;
    // The reason first, then the usage.
    EXPECT_EQ(out.rfind(std::string(r.reason) + "\n", 0), 0u) << r.args << ":\n" << out;
    EXPECT_NE(out.find("usage: mapgen"), std::string::npos) << r.args;
  }
}

TEST(MapgenTool, HelpPrintsTheUsageOnStandardOutputAndSucceeds) {
  const std::string dir = testkit::temp_dir("help");
  // Help must win over a folder given after it and over an option given before it, in both cases
  // without generating anything.
  const std::vector<std::string> helps = {"--help", "-h", "--help " + dir + "/out", "--blocks 5 --help"};
  for (const std::string& args : helps) {
    int status = 0;
    // Error output is discarded, so the usage has to be on standard output to be seen here, unlike
    // the refusals above, which are read with both streams merged.
    std::string out = mgtest::run_mapgen(args, &status, false);  // standard output only
    EXPECT_EQ(status, 0) << args;
    EXPECT_EQ(out.rfind("usage: mapgen", 0), 0u) << args << ":\n" << out;
    EXPECT_NE(out.find("--no-tiles"), std::string::npos) << args;
  }
  EXPECT_FALSE(fs::exists(dir + "/out"));  // nothing generated
  fs::remove_all(dir);
}

// The files compared byte for byte between two runs: those the map writer names, plus sprites,
// glyphs, their images and the summary. Tiles and notes.txt are not in the list.
std::vector<std::string> content_files() {
  std::vector<std::string> names(std::begin(mapwriter::FILE_NAMES), std::end(mapwriter::FILE_NAMES));
  for (const char* f : {"k.tc", "o11.fc", "k.png", "o11.png", "summary.txt"}) names.push_back(f);
  return names;
}

TEST(MapgenTool, TheSameSeedGivesTheSameFolderAndAnotherSeedAnother) {
  const std::string a = testkit::temp_dir("seed-a"), b = testkit::temp_dir("seed-b"), c = testkit::temp_dir("seed-c");
  int status = 0;
  mgtest::run_mapgen("--blocks 12 --seed 5 --no-tiles " + a, &status);
  ASSERT_EQ(status, 0);
  mgtest::run_mapgen("--blocks 12 --seed 5 --no-tiles " + b, &status);
  ASSERT_EQ(status, 0);
  mgtest::run_mapgen("--blocks 12 --seed 6 --no-tiles " + c, &status);
  ASSERT_EQ(status, 0);
  int differ = 0;
  for (const std::string& f : content_files()) {
    std::string fa = testkit::read_file(a + "/" + f);
    // Without this check a file that reads as empty in both folders would pass as equal.
    EXPECT_FALSE(fa.empty()) << f;
    EXPECT_EQ(fa, testkit::read_file(b + "/" + f)) << f;
    // Counts the files that change with the seed. One difference is enough, since a file need not
    // depend on the seed.
    differ += fa != testkit::read_file(c + "/" + f);
  }
  EXPECT_GT(differ, 0);
  EXPECT_FALSE(fs::exists(a + "/tile"));
  for (const std::string& d : {a, b, c}) fs::remove_all(d);
}

// Runs mapgen with its default seed and size and compares with the folder made during the build.
// It fails when mapgen's output has changed but the sample has not been generated again.
TEST(MapgenTool, TheBuildsSampleIsWhatMapgenMakesNow) {
  const std::string dir = testkit::temp_dir("sample-again");
  int status = 0;
  std::string out = mgtest::run_mapgen("--no-tiles " + dir, &status);
  ASSERT_EQ(status, 0) << out;
  for (const std::string& f : content_files()) {
    if (f == "summary.txt") continue;  // its tile count differs
    EXPECT_EQ(testkit::read_file(dir + "/" + f), testkit::read_file(mgtest::sample_dir() + f)) << f;
  }
  // notes.txt is not in content_files, so it is compared separately.
  EXPECT_EQ(testkit::read_file(dir + "/notes.txt"), testkit::read_file(mgtest::sample_dir() + "notes.txt"));
  fs::remove_all(dir);
}

TEST(MapgenTool, ABlockProvinceLoadsCleanlyAndIsConsistent) {
  const std::string dir = testkit::temp_dir("blocks-60");
  int status = 0;
  std::string out = mgtest::run_mapgen("--blocks 60 --no-tiles " + dir, &status);
  ASSERT_EQ(status, 0) << out;
  // The capture has to start before the load, because the check that follows expects exactly the
  // two lines this load writes.
  testkit::capture_log();
  mapfiles::load_for_tests(dir.c_str());
  EXPECT_TRUE(mgtest::only_load_lines(testkit::log_lines()));
  for (const std::string& p : mgtest::graph_problems()) ADD_FAILURE() << p;
  // decoded_counts reads the store, so it must come after the load of the same folder.
  std::map<std::string, long long> printed = mgtest::printed_counts(out), decoded = mgtest::decoded_counts(dir);
  // The loop runs over the decoded counts. Indexing printed with a name mapgen did not print
  // yields 0, so a missing line fails unless the decoded count is 0 too.
  for (const auto& [name, value] : decoded) EXPECT_EQ(printed[name], value) << name;
  // The same kinds of features as the sample.
  std::set<int> types, frcs, access;
  int roundaboutLinks = 0;
  for (int32_t id = 0; id < numberOfNodes(); ++id) {
    linkset ls = getLink(id);
    for (int j = 0; j < ls.count; ++j) {
      types.insert(ls.type[j]);
      frcs.insert(ls.frc[j]);
      // Packs the flags into one number: toll 1, restricted 2, ferry 4. The shifts bind tighter
      // than the bitwise or. The expected 5 is a ferry with toll; a ferry without toll would give
      // 4, which is not expected.
      access.insert(ls.isTollRoad[j] | ls.isRestrictedRoad[j] << 1 | ls.isFerryRoad[j] << 2);
      roundaboutLinks += ls.type[j] == LINK_ROUNDABOUT;
    }
  }
  EXPECT_EQ(types, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(frcs, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(access, (std::set<int>{0, 1, 2, 5}));
  EXPECT_EQ(roundaboutLinks, 4);  // one roundabout where avenues 50 meet
  EXPECT_FALSE(mgtest::distinct(r2).empty());
  EXPECT_FALSE(mgtest::distinct(r3).empty());
  std::vector<std::string> ignored;
  std::set<int> directions;
  for (const auto& [p, r] : mgtest::all_roads(&ignored)) directions.insert(r.head.direction);
  // Code 4, a road without links, is not expected in a block province.
  EXPECT_EQ(directions, (std::set<int>{1, 2, 3}));
  fs::remove_all(dir);
}

TEST(MapgenTool, SmallBlockProvincesWithoutMotorwayOrRiverLoadCleanly) {
  for (int n : {1, 5, 8}) {
    const std::string dir = testkit::temp_dir("blocks-small-" + std::to_string(n));
    int status = 0;
    std::string out = mgtest::run_mapgen("--blocks " + std::to_string(n) + " --no-tiles " + dir, &status);
    ASSERT_EQ(status, 0) << out;
    testkit::capture_log();
    // Takes the length of the log before the load, so that only the text added afterwards is
    // examined; the log may already hold lines from an earlier pass of this loop.
    std::string logBefore = testkit::read_file(testkit::capture_log());
    mapfiles::load_for_tests(dir.c_str());
    std::string logged = testkit::read_file(testkit::capture_log()).substr(logBefore.size());
    // Two line ends stand for the two lines a sound folder logs, one for buildings and one for the
    // network.
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 2) << n << ":\n" << logged;
    for (const std::string& p : mgtest::graph_problems()) ADD_FAILURE() << n << ": " << p;
    EXPECT_EQ(mgtest::printed_counts(out)["roads"], mgtest::decoded_counts(dir)["roads"]) << n;
    fs::remove_all(dir);
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// The benchmark province: at least half a million roads (not run under the sanitizers,
// where it takes minutes).
TEST(MapgenTool, Blocks300GivesHalfAMillionRoadsAndLoadsCleanly) {
  const std::string dir = testkit::temp_dir("blocks-300");
  int status = 0;
  std::string out = mgtest::run_mapgen("--blocks 300 --no-tiles " + dir, &status);
  ASSERT_EQ(status, 0) << out;
  std::map<std::string, long long> printed = mgtest::printed_counts(out);
  // This reads mapgen's own figure, before anything is loaded, so a province that is too small is
  // reported independently of the loader.
  EXPECT_GE(printed["roads"], 500000);
  testkit::capture_log();
  mapfiles::load_for_tests(dir.c_str());
  EXPECT_TRUE(mgtest::only_load_lines(testkit::log_lines()));
  // Only the node count is compared between store and summary here. The full graph walk, which
  // decodes each road, is done on the smaller provinces.
  EXPECT_EQ(numberOfNodes(), printed["nodes"]);
  fs::remove_all(dir);
}
#endif

}  // namespace
