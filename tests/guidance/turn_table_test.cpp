// The turn decision table, the distance phrases and the code names, on synthetic
// link sets whose turn angles are given directly (so the band edges can be hit).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guidance/manifest.h"
#include "guidance/turncommands.h"

namespace {

// A road at the junction besides the own and the incoming one. The angle is in degrees relative to
// the direction of arrival, positive to the right; a case that gives only the angle gets class 5.
struct other {
  float angle;
  int32_t frc = 5;
};

// Filled by position in kCases, so the field order matters: in {"major road past a minor branch",
// 0, {{-20, 7}}, -1, 1, 2} the -1 is the expected command, 1 the incoming class and 2 the own
// class. Cases that stop after the expected command leave both classes at 5.
struct turncase {
  const char* name;
  float own;
  std::vector<other> others;
  int32_t expected;
  int32_t incomingFrc = 5;
  int32_t ownFrc = 5;
};

// Link 0 is the own road, link 1 the incoming one (whose angle would count if it were
// not excluded), then the others in order.
int32_t decide(const turncase& c) {
  manifestsegment s;
  // Both records start zeroed and prev stays blank, because the turn angles are handed over
  // directly and need not be worked out from road lines.
  std::memset(&s, 0, sizeof(s));
  manifestsegment prev;
  std::memset(&prev, 0, sizeof(prev));
  // Room for the own road, the incoming road and six others. The largest case has four others and
  // fills six places; a case with more than six would write past the end.
  float angles[8] = {};
  s.links.count = 2 + static_cast<int32_t>(c.others.size());
  s.ownLinkIndex = 0;
  s.incomingLinkIndex = 1;
  angles[0] = c.own;
  s.links.frc[0] = c.ownFrc;
  angles[1] = 10.0f;  // within every band: must be ignored
  s.links.frc[1] = c.incomingFrc;
  for (size_t k = 0; k < c.others.size(); k++) {
    angles[2 + k] = c.others[k].angle;
    s.links.frc[2 + k] = c.others[k].frc;
  }
  // The count passed covers the own and incoming links too, so it matches the filled part of the
  // angles array.
  return getCommandFromSegment(s, prev, s.links.count, angles);
}

// Positive angles turn right and negative ones left; -1 means that no command is given. The
// outcome depends on the other roads as much as on the own angle: at 40 with a road at 60 and one
// at 0 the answer is 7, but without the one at 0 it is -1.
const std::vector<turncase> kCases = {
    // Sharp right.
    {"sharp right alone", 150, {{-90}}, 1},
    {"sharp right with a road more right", 150, {{60}}, 2},
    // Right 55..125.
    {"T-junction right, other road left", 90, {{-90}}, 9},
    {"right, one road further right", 90, {{-90}, {120}}, 7},
    {"right past a straight road", 90, {{0}}, 3},
    {"right, two roads further right", 90, {{100}, {120}}, 3},
    {"right, a straight and a left road", 90, {{-90}, {10}}, 3},
    // Right 35..55 and exactly 125.
    {"bend right without other road", 40, {}, -1},
    {"bend right, other road straight on", 40, {{-10}}, 5},
    {"bend right, other road left of -55", 40, {{-60}}, -1},
    {"bend right, road further right, none straight", 40, {{60}}, -1},
    {"bend right, one road further right", 40, {{60}, {0}}, 7},
    {"bend right, two roads further right", 40, {{60}, {70}, {0}}, 8},
    {"bend right, three roads further right", 40, {{60}, {70}, {80}, {0}}, -1},
    {"own angle exactly 125 is in the 35..55 band", 125, {{0}}, 5},
    {"own angle exactly 55 is in the 35..55 band", 55, {{0}}, 5},
    // Sharp left.
    {"sharp left alone", -150, {{90}}, 10},
    {"sharp left with a road more left", -150, {{-60}}, 11},
    // Left -125..-55.
    {"T-junction left, other road right", -90, {{90}}, 18},
    {"left, one road further left", -90, {{90}, {-120}}, 16},
    {"left past a straight road", -90, {{0}}, 12},
    // Left -55..-35 and exactly -125.
    {"bend left without other road", -40, {}, -1},
    {"bend left, other road straight on", -40, {{10}}, 14},
    {"bend left, other road right of 55", -40, {{60}}, -1},
    {"bend left, road further left, none straight", -40, {{-60}}, -1},
    {"bend left, one road further left", -40, {{-60}, {0}}, 16},
    {"bend left, two roads further left", -40, {{-60}, {-70}, {0}}, 17},
    {"bend left, three roads further left", -40, {{-60}, {-70}, {-80}, {0}}, -1},
    {"own angle exactly -125 is in the -55..-35 band", -125, {{0}}, 14},
    {"own angle exactly -55 is in the -55..-35 band", -55, {{0}}, 14},
    // Straight on.
    {"straight, no road near straight", 0, {{90}, {-90}}, -1},
    {"straight, roads on both sides", 0, {{20}, {-20}}, 19},
    {"straight, road to the right", 0, {{20}}, 13},
    {"straight, straighter road to the right", -10, {{-5}}, 14},
    {"straight, road to the left", 10, {{-20}}, 4},
    {"straight, straighter road to the left", 10, {{5}}, 5},
    {"own angle exactly 35 is straight on", 35, {{10}}, 5},
    {"own angle exactly -35 is straight on", -35, {{-10}}, 14},
    {"a road at exactly our angle counts on neither side", 0, {{0}}, -1},
    {"major road past a minor branch", 0, {{-20, 7}}, -1, 1, 2},
    {"major road past a class 5 branch", 0, {{-20, 5}}, 4, 1, 2},
    {"minor road past a minor branch", 0, {{-20, 7}}, 4, 3, 2},
    // The last such road in link order decides.
    {"last road on the right decides (minor)", 20, {{25, 3}, {30, 7}}, -1, 1, 1},
    {"last road on the right decides (major)", 20, {{30, 7}, {25, 3}}, 13, 1, 1},
};

// The case name is printed on a mismatch, and EXPECT lets the remaining rows run, so one run shows
// each row that a changed band affects.
TEST(TurnTable, EveryBandAndEdge) {
  for (const turncase& c : kCases) EXPECT_EQ(decide(c), c.expected) << c.name;
}

// With no own link the own angle must come from the two lines: heading east and then north is -90.
// The only link lies at +90, so this is the "T-junction left, other road right" row of the table,
// command 18.
TEST(TurnTable, MissingOwnLinkUsesTheSegmentsOwnDirection) {
  // Arriving eastward at (0, 0), leaving north: a left turn of 90 degrees.
  manifestsegment s;
  std::memset(&s, 0, sizeof(s));
  manifestsegment prev;
  std::memset(&prev, 0, sizeof(prev));
  point line[] = {{0, 0}, {0, 100}};
  point prevLine[] = {{-100, 0}, {0, 0}};
  // The records borrow the point arrays on the stack, so nothing here may be released.
  s.line = {line, 2, 2};
  prev.line = {prevLine, 2, 2};
  s.links.count = 1;
  s.links.points[0] = {0, -100};  // a road to the south (a right turn)
  s.ownLinkIndex = -1;
  s.incomingLinkIndex = -1;
  // Needs the lines and the link point set above: the road to the south is 90 degrees to the right
  // of the eastward arrival, hence the positive sign.
  float angles[8] = {turnAngleOfLink(&s, &prev, 0)};
  EXPECT_NEAR(angles[0], 90.0f, 1e-3);
  EXPECT_EQ(getCommandFromSegment(s, prev, 1, angles), 18);
}

// Each pair of rows brackets an edge, and the upper bound belongs to its band: 50 gives 100 and 51
// gives 110. Code 100 serves both ends, up to 50 m and beyond 10000 m.
TEST(DistancePhrase, Bands) {
  const std::vector<std::pair<int32_t, int32_t>> rows = {
      {-5, 100},    {0, 100},     {50, 100},    {51, 110},    {100, 110},   {101, 111},
      {150, 111},   {151, 112},   {200, 112},   {201, 113},   {250, 113},   {251, 114},
      {300, 114},   {301, 115},   {350, 115},   {351, 116},   {400, 116},   {401, 117},
      {450, 117},   {451, 118},   {500, 118},   {501, 119},   {600, 119},   {601, 120},
      {700, 120},   {701, 121},   {800, 121},   {801, 122},   {900, 122},   {901, 123},
      {1000, 123},  {1001, 101},  {1100, 101},  {1101, 125},  {1200, 125},  {1201, 126},
      {1300, 126},  {1301, 127},  {1400, 127},  {1401, 128},  {1500, 128},  {1501, 129},
      {1600, 129},  {1601, 130},  {1700, 130},  {1701, 131},  {1800, 131},  {1801, 132},
      {1900, 132},  {1901, 133},  {2000, 133},  {2001, 102},  {2500, 102},  {2501, 135},
      {3000, 135},  {3001, 103},  {3500, 103},  {3501, 137},  {4000, 137},  {4001, 104},
      {4500, 104},  {4501, 139},  {5000, 139},  {5001, 105},  {6000, 105},  {6001, 106},
      {7000, 106},  {7001, 107},  {8000, 107},  {8001, 108},  {9000, 108},  {9001, 109},
      {10000, 109}, {10001, 100}, {2000000000, 100},
  };
  for (auto [d, code] : rows) EXPECT_EQ(getDistanceCommand(d), code) << d << " m";
  // Walks metre by metre through the bands, so a gap between the rows above would show. The four
  // excluded codes are the places in the sequence where 101 to 104 are used instead: 1000 m gives
  // 123, 1001 m gives 101 and 1101 m gives 125.
  for (int32_t d = -10; d < 12000; d++) {
    const int32_t c = getDistanceCommand(d);
    EXPECT_TRUE(c >= 100 && c <= 139 && c != 124 && c != 134 && c != 136 && c != 138) << d;
  }
}

TEST(CommandNames, EveryCodeAndTheRest) {
  EXPECT_STREQ(manifestCommandString(-1), "MC_NO_COMMAND");
  EXPECT_STREQ(manifestCommandString(0), "MC_START_NAV");
  EXPECT_STREQ(manifestCommandString(9), "MC_YOLUN_SONUNDA_SAGA_DONUN");
  EXPECT_STREQ(manifestCommandString(19), "MC_ORTADAN_DEVAM_EDIN");
  EXPECT_STREQ(manifestCommandString(22), "MC_HEDEFINIZE_ULASTINIZ");
  EXPECT_STREQ(manifestCommandString(23), "MC_DONEL_ADA");
  EXPECT_STREQ(manifestCommandString(24), "MC_D1");
  EXPECT_STREQ(manifestCommandString(30), "MC_D7");
  EXPECT_STREQ(manifestCommandString(35), "MC_D12");
  EXPECT_STREQ(manifestCommandString(36), "MC_U_DONUSU_YAPIN");
  EXPECT_STREQ(manifestCommandString(47), "MC_HIZINIZ_SURAT_LIMITINDEN_FAZLADIR");
  EXPECT_STREQ(manifestCommandString(49), "MC_BOYUNCA");
  // The distance codes 100 and 139 are among the inputs: this function names manoeuvre commands
  // only, and a distance code gets the error name like a number out of range.
  for (int32_t c : {-2, 50, 100, 139, -1000000, 1000000}) EXPECT_STREQ(manifestCommandString(c), "MC_ERROR") << c;
  EXPECT_EQ(getLengthCommand(), -1);
}

// Directions run counterclockwise from the positive x axis within 0 to 360, so (1, -1) is 315 and
// not -45. Two equal points have no direction and give 0.
TEST(Angles, DirectionBetweenPoints) {
  EXPECT_FLOAT_EQ(getAngleBetweenPoints(0, 0, 0, -1), 270.0f);
  EXPECT_FLOAT_EQ(getAngleBetweenPoints(0, 0, -1, 0), 180.0f);
  EXPECT_FLOAT_EQ(getAngleBetweenPoints(0, 0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(getAngleBetweenPoints(0, 0, 1, 0), 0.0f);
  EXPECT_FLOAT_EQ(getAngleBetweenPoints(0, 0, 0, 1), 90.0f);
  EXPECT_NEAR(getAngleBetweenPoints(0, 0, 1, -1), 315.0f, 1e-4);
  // One added turn is not enough here: -720.5 needs three, and -720.5 + 1080 = 359.5.
  EXPECT_FLOAT_EQ(angle_trunc(-720.5f), 359.5f);
  EXPECT_FLOAT_EQ(angle_trunc(10.0f), 10.0f);
  // At this size neighbouring floats lie far more than 360 apart, so adding 360 changes nothing
  // and a loop that adds turns until the value is positive would not end.
  EXPECT_GE(angle_trunc(-1e30f), 0.0f);  // returns, in range
  EXPECT_LT(angle_trunc(-1e30f), 360.0f);
}

}  // namespace
