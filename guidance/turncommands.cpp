/*
 * Turns the segments of global_Manifest_NEW into short lists of command codes by running four
 * passes over them in a fixed order. The first pass compares link angles at a junction, or walks a
 * roundabout, and stores its codes in the segment before it. The later passes join, replace and
 * move those codes between neighbouring segments, so each depends on what the one before left. The
 * first pass appends without clearing, so the command lists must be empty when the work starts.
 * Distance phrases and code names are table lookups that need no manifest.
 */
#include "guidance/turncommands.h"

#include <cmath>
#include <cstdlib>

#include "core/list.h"
#include "platform/android_log.h"

extern "C" {

intlist readyCommandHizLimiti = {nullptr, 0, 0};
intlist readyCommandHedefinizeUlasacaksiniz = {nullptr, 0, 0};
intlist readyCommandHedefinizeUlastiniz = {nullptr, 0, 0};
intlist readyCommandDuzGidin = {nullptr, 0, 0};
intlist readyCommandEmpty = {nullptr, 0, 0};

}  // extern "C"

namespace {

constexpr float kRoundaboutPieceMax = 69.0f;  // a ring piece is at most this long
constexpr int32_t kCloseManoeuvreMax = 49;     // manoeuvres this close are joined
constexpr int32_t kAfterTunnelMax = 399;       // a manoeuvre this close after a tunnel

// Indexed by code + 1, because the codes begin at -1: code 3 reads entry 4.
constexpr const char* kCommandNames[] = {
    "MC_NO_COMMAND",                         // -1
    "MC_START_NAV",                          // 0
    "MC_SAGA_KESKIN_DONUN",                  // 1
    "MC_EN_SAGA_DONUN",                      // 2
    "MC_SAGA_DONUN",                         // 3
    "MC_SAGDA_KALIN",                        // 4
    "MC_SAGDAN_DEVAM_EDIN",                  // 5
    "MC_1_SAGDAN_DEVAM_EDIN",                // 6
    "MC_2_SAGDAN_DEVAM_EDIN",                // 7
    "MC_3_SAGDAN_DEVAM_EDIN",                // 8
    "MC_YOLUN_SONUNDA_SAGA_DONUN",           // 9
    "MC_SOLA_KESKIN_DONUN",                  // 10
    "MC_EN_SOLA_DONUN",                      // 11
    "MC_SOLA_DONUN",                         // 12
    "MC_SOLDA_KALIN",                        // 13
    "MC_SOLDAN_DEVAM_EDIN",                  // 14
    "MC_1_SOLDAN_DEVAM_EDIN",                // 15
    "MC_2_SOLDAN_DEVAM_EDIN",                // 16
    "MC_3_SOLDAN_DEVAM_EDIN",                // 17
    "MC_YOLUN_SONUNDA_SOLA_DONUN",           // 18
    "MC_ORTADAN_DEVAM_EDIN",                 // 19
    "MC_DUZ_KARSI_YOLA_DEVAM_EDIN",          // 20
    "MC_HEDEFINIZE_ULASACAKSINIZ",           // 21
    "MC_HEDEFINIZE_ULASTINIZ",               // 22
    "MC_DONEL_ADA",                          // 23
    "MC_D1",  "MC_D2",  "MC_D3",  "MC_D4",  "MC_D5",  "MC_D6",   // 24..29
    "MC_D7",  "MC_D8",  "MC_D9",  "MC_D10", "MC_D11", "MC_D12",  // 30..35
    "MC_U_DONUSU_YAPIN",                     // 36
    "MC_SONRA",                              // 37
    "MC_BUNU_TAKIBEN",                       // 38
    "MC_SERVIS_YOLUNDAN",                    // 39
    "MC_ALT_GECITTEN",                       // 40
    "MC_UST_GECITTEN",                       // 41
    "MC_SAGA_BAGLANTI",                      // 42
    "MC_SOLA_BAGLANTI",                      // 43
    "MC_TUNELE_GIRIYORSUNUZ",                // 44
    "MC_TUNELDE",                            // 45
    "MC_TUNELDEN_SONRA",                     // 46
    "MC_HIZINIZ_SURAT_LIMITINDEN_FAZLADIR",  // 47
    "MC_DUZ_GIDIN",                          // 48
    "MC_BOYUNCA",                            // 49
};
// Codes -1 to 49 need 51 names; an entry lost from the table stops the build here instead of
// shifting the later names.
static_assert(sizeof(kCommandNames) / sizeof(kCommandNames[0]) == 51);

// Distance bands: the first row whose lower end d exceeds wins; each code names the
// lower end of its band. Above 10000 m and at 50 m or less no distance is said.
struct distanceband {
  int32_t above;
  int32_t code;
};
// Rows must stay sorted by falling lower end, since the lookup takes the first match. 1250 m fails
// the 1300 row and stops at 1200, code 126; exactly 1200 m is not above 1200 and falls to the next
// row, code 125.
constexpr distanceband kDistanceBands[] = {
    {10000, 100}, {9000, 109}, {8000, 108}, {7000, 107}, {6000, 106}, {5000, 105},
    {4500, 139},  {4000, 104}, {3500, 137}, {3000, 103}, {2500, 135}, {2000, 102},
    {1900, 133},  {1800, 132}, {1700, 131}, {1600, 130}, {1500, 129}, {1400, 128},
    {1300, 127},  {1200, 126}, {1100, 125}, {1000, 101}, {900, 123},  {800, 122},
    {700, 121},   {600, 120},  {500, 119},  {450, 118},  {400, 117},  {350, 116},
    {300, 115},   {250, 114},  {200, 113},  {150, 112},  {100, 111},  {50, 110},
};

// An index of 8 or more is refused even when count is larger, because the code here handles at
// most eight links per junction.
bool validLink(const linkset& links, int32_t index) {
  return index >= 0 && index < links.count && index < 8;
}

// An empty list reads as MC_NO_COMMAND, so it can never pass for a left turn in isLeftCode.
int32_t firstCode(const intlist& l) { return l.used > 0 ? l.array[0] : MC_NO_COMMAND; }

// Road class of the road that arrives at the segment's begin node.
int32_t incomingFrc(const manifestsegment& segment, const manifestsegment& previous) {
  // The link at this junction is preferred; the fallback is the class the previous segment has at
  // its own begin node. -1 means unknown and switches off the class rule in getCommandFromSegment.
  if (validLink(segment.links, segment.incomingLinkIndex))
    return segment.links.frc[segment.incomingLinkIndex];
  if (validLink(previous.links, previous.ownLinkIndex)) return previous.links.frc[previous.ownLinkIndex];
  return -1;
}

// Corrects by a single turn, so the input must lie within -540 to 540. Arrival 350 minus departure
// 10 gives 340, which folds to -20, a slight left.
float foldAngle(float a) {
  if (a > 180.0f) a -= 360.0f;
  if (a < -180.0f) a += 360.0f;
  return a;
}

// Turn angle toward `to` from the segment's begin node. The arrival heading comes from
// the incoming link's point, or, when the previous road is not among the links, from
// the previous segment's point before the junction.
float turnAngleToPoint(const manifestsegment* segment, const manifestsegment* previous, point to) {
  if (segment->line.used < 1 || !segment->line.array) return 0.0f;
  point node = segment->line.array[0];
  // If neither source below applies, the start stays on the node and the arrival heading is that
  // of a zero-length line.
  point from = node;
  if (validLink(segment->links, segment->incomingLinkIndex)) {
    from = segment->links.points[segment->incomingLinkIndex];
  } else if (previous && previous->line.used >= 2 && previous->line.array) {
    // The last point of the previous line is the junction itself, so the one before it gives the
    // direction of arrival.
    from = previous->line.array[previous->line.used - 2];
  }
  float arrival = getAngleBetweenPoints(from.x, from.y, node.x, node.y);
  float departure = getAngleBetweenPoints(node.x, node.y, to.x, to.y);
  return foldAngle(arrival - departure);
}

int32_t segmentType(int32_t i) { return segmentLinkType(&global_Manifest_NEW.segments[i]); }

// Pass 1: the manoeuvre at each junction, written to the segment ending there.
void passJunctions() {
  manifest& m = global_Manifest_NEW;
  // Starts at 1 because the code for the begin node of segment i goes to segment i - 1.
  int32_t i = 1;
  while (i < m.count) {
    manifestsegment& seg = m.segments[i];
    if (seg.beginNode < 0) {  // no junction: the route started or ended on this road
      i++;
      continue;
    }
    float angles[8] = {};
    int32_t linkCount = seg.links.count < 8 ? seg.links.count : 8;
    for (int32_t j = 0; j < linkCount; j++) angles[j] = turnAngleOfLink(&seg, &m.segments[i - 1], j);

    int32_t type = segmentType(i);
    // The ring is recognised when this segment is typed as one, or when it is at most 69 m long
    // and the next one is. At least two more segments must follow; nearer to the end of the route
    // the angle rules below decide instead.
    if ((seg.length <= kRoundaboutPieceMax || type == LINK_ROUNDABOUT) && i + 2 < m.count &&
        (segmentType(i + 1) == LINK_ROUNDABOUT || type == LINK_ROUNDABOUT)) {
      roundaboutexit r = donelAda(i);
      // The two codes form a pair in this order, for example 23, 26 for the third exit, so
      // firstCode sees the roundabout and not the exit number.
      _intlist_add(&m.segments[i - 1].command, MC_DONEL_ADA);
      _intlist_add(&m.segments[i - 1].command, r.exitCode);
      // The junction at the end of the exit road is the begin node of nextIndex:
      // carry on there so that its manoeuvre is found too.
      i = r.nextIndex;
      // The loop cannot stall: donelAda starts at i and returns at least i + 1.
      continue;
    }
    int32_t code = getCommandFromSegment(seg, m.segments[i - 1], linkCount, angles);
    if (code != MC_NO_COMMAND) _intlist_add(&m.segments[i - 1].command, code);
    i++;
  }
}

// Accepts 10, 12, 14 and 18 only. A pair containing another left code, such as 13, is joined with
// MC_SONRA and does not become a U-turn.
bool isLeftCode(int32_t c) {
  return c == MC_SOLA_KESKIN_DONUN || c == MC_SOLA_DONUN || c == MC_SOLDAN_DEVAM_EDIN ||
         c == MC_YOLUN_SONUNDA_SOLA_DONUN;
}

// Pass 2: manoeuvres close together are said as one; two quick lefts make a U-turn.
void passCloseManoeuvres() {
  manifest& m = global_Manifest_NEW;
  for (int32_t j = 0; j + 1 < m.count; j++) {
    manifestsegment& a = m.segments[j];
    manifestsegment& b = m.segments[j + 1];
    // A segment whose codes were moved to an earlier one is empty by now; skipping it preserves
    // the alertCommand it was given at that moment.
    if (a.command.used == 0) continue;
    _intlist_clr(&a.alertCommand);
    // Copied before any joining, so the alert names only this segment's own manoeuvre while
    // command may grow to three.
    _intlist_merge(&a.alertCommand, &a.command);
    // The manoeuvre of b lies at its end, so its length is the distance between the two
    // manoeuvres. If b does not qualify, the segment after it is not looked at either.
    if (!(b.length <= kCloseManoeuvreMax && b.command.used > 0)) continue;
    if (isLeftCode(firstCode(a.command)) && isLeftCode(firstCode(b.command))) {
      // Two quick lefts, 12 and 12, leave 36 here and nothing in b, so the second left is not said
      // again.
      a.command.array[0] = MC_U_DONUSU_YAPIN;
      _intlist_clr(&b.command);
      _intlist_clr(&a.alertCommand);
      _intlist_add(&a.alertCommand, MC_U_DONUSU_YAPIN);
    } else {
      // With {3} here and {12} in b, this list becomes {3, 37, 12}; a close third manoeuvre {5}
      // extends it to {3, 37, 12, 38, 5}.
      _intlist_add(&a.command, MC_SONRA);
      _intlist_merge(&a.command, &b.command);
      // The codes must reach the alert list of b before its command list is cleared.
      _intlist_merge(&b.alertCommand, &b.command);
      _intlist_clr(&b.command);
    }
    if (j + 2 < m.count) {
      manifestsegment& c = m.segments[j + 2];
      if (c.length <= kCloseManoeuvreMax && c.command.used > 0) {
        _intlist_add(&a.command, MC_BUNU_TAKIBEN);
        _intlist_merge(&a.command, &c.command);
        _intlist_merge(&c.alertCommand, &c.command);
        _intlist_clr(&c.command);
      }
    }
  }
}

// Pass 3: ramps, service roads, underpasses and overpasses at a change of road type.
void passRoadTypes() {
  manifest& m = global_Manifest_NEW;
  for (int32_t j = 0; j + 1 < m.count; j++) {
    int32_t ta = segmentType(j);
    int32_t tb = segmentType(j + 1);
    if (ta == tb) continue;
    intlist& list = m.segments[j].command;
    switch (tb) {
      case LINK_RAMP:
        // Only the first code is replaced, and only a gentle one: 4 or 5 becomes 42, 13 or 14
        // becomes 43. A sharper turn keeps its code, and an empty list stays empty.
        if (list.used > 0) {
          if (list.array[0] == MC_SAGDA_KALIN || list.array[0] == MC_SAGDAN_DEVAM_EDIN)
            list.array[0] = MC_SAGA_BAGLANTI;
          else if (list.array[0] == MC_SOLDA_KALIN || list.array[0] == MC_SOLDAN_DEVAM_EDIN)
            list.array[0] = MC_SOLA_BAGLANTI;
        }
        break;
      // This code and the two below are appended even to an empty list, so a change of road type
      // alone can produce a command.
      case LINK_SERVICE: _intlist_add(&list, MC_SERVIS_YOLUNDAN); break;
      case LINK_UNDERPASS: _intlist_add(&list, MC_ALT_GECITTEN); break;
      case LINK_OVERPASS: _intlist_add(&list, MC_UST_GECITTEN); break;
      default: break;
    }
  }
}

// Pass 4: the manoeuvres inside a tunnel, and one shortly after it, are said before it.
void passTunnels() {
  manifest& m = global_Manifest_NEW;
  int32_t j = 0;
  while (j + 1 < m.count) {
    // Looks for an open segment directly followed by a tunnel. A route that begins inside a tunnel
    // gets no entry phrase for it.
    if (segmentType(j) == LINK_TUNNEL || segmentType(j + 1) != LINK_TUNNEL) {
      j++;
      continue;
    }
    manifestsegment& a = m.segments[j];
    intlist said = _intlist_new(nullptr);
    _intlist_add(&said, MC_TUNELE_GIRIYORSUNUZ);
    _intlist_merge(&said, &a.command);
    bool first = true;
    int32_t k = j + 1;
    // The last segment is left out because the earlier passes never store a code in it.
    while (k < m.count - 1) {
      manifestsegment& s = m.segments[k];
      if (segmentType(k) == LINK_TUNNEL) {
        if (s.command.used > 0) {
          // Take {3} before the tunnel, {5} and {12} inside it and {4} on a short segment after
          // it: the result is {44, 3, 45, 5, 37, 12, 46, 4}.
          _intlist_add(&said, first ? MC_TUNELDE : MC_SONRA);
          first = false;
          _intlist_merge(&said, &s.command);
          _intlist_clr(&s.command);
        }
        k++;
        continue;
      }
      // This is the first segment past the tunnel, so its length is the distance from the exit to
      // its manoeuvre.
      if (s.length <= kAfterTunnelMax && s.command.used > 0) {
        _intlist_add(&said, MC_TUNELDEN_SONRA);
        _intlist_merge(&said, &s.command);
        _intlist_clr(&s.command);
      }
      break;
    }
    // The old codes are already part of the collected list; without the clear they would be said
    // twice.
    _intlist_clr(&a.command);
    _intlist_merge(&a.command, &said);
    _intlist_free(&said);
    // Resume at the segment that ended the walk: a tunnel that starts right after it
    // is entered from there.
    j = k;
  }
}

}  // namespace

extern "C" {

void makeReadyCommands(void) {
  // The first list doubles as the mark that all are made; readyCommandEmpty could not serve, since
  // it stays at zero entries.
  if (readyCommandHizLimiti.used > 0) return;
  _intlist_new(&readyCommandHizLimiti);
  _intlist_add(&readyCommandHizLimiti, MC_HIZINIZ_SURAT_LIMITINDEN_FAZLADIR);
  _intlist_new(&readyCommandHedefinizeUlasacaksiniz);
  _intlist_add(&readyCommandHedefinizeUlasacaksiniz, MC_HEDEFINIZE_ULASACAKSINIZ);
  _intlist_new(&readyCommandHedefinizeUlastiniz);
  _intlist_add(&readyCommandHedefinizeUlastiniz, MC_HEDEFINIZE_ULASTINIZ);
  _intlist_new(&readyCommandDuzGidin);
  _intlist_add(&readyCommandDuzGidin, MC_DUZ_GIDIN);
  _intlist_new(&readyCommandEmpty);
}

const char* manifestCommandString(int32_t code) {
  if (code < -1 || code > MC_BOYUNCA) return "MC_ERROR";
  return kCommandNames[code + 1];
}

int32_t getLengthCommand(void) { return -1; }

int32_t getDistanceCommand(int32_t metres) {
  // 50 m, zero and negative values match no row and end in DISTANCE_NONE, the code that distances
  // above 10000 m get too.
  for (const distanceband& band : kDistanceBands)
    if (metres > band.above) return band.code;
  return DISTANCE_NONE;
}

float turnAngleOfLink(const manifestsegment* segment, const manifestsegment* previous, int32_t index) {
  if (!segment || !validLink(segment->links, index)) return 0.0f;
  return turnAngleToPoint(segment, previous, segment->links.points[index]);
}

// Sorts the own road's angle b into sharp, normal, slight or straight, positive being right, then
// counts where the other roads lie to pick the variant. -1 means the junction needs no words.
int32_t getCommandFromSegment(manifestsegment segment, manifestsegment previous, int32_t linkCount,
                              const float* turnAngles) {
  const linkset& links = segment.links;
  if (linkCount > links.count) linkCount = links.count;
  if (linkCount > 8) linkCount = 8;
  if (linkCount < 0 || !turnAngles) linkCount = 0;
  const int32_t own = segment.ownLinkIndex;
  const int32_t inc = segment.incomingLinkIndex;

  // The own road's angle; without its link, from the segment's own second point.
  float b;
  if (own >= 0 && own < linkCount) {
    b = turnAngles[own];
  } else if (segment.line.used >= 2 && segment.line.array) {
    b = turnAngleToPoint(&segment, &previous, segment.line.array[1]);
  } else {
    return MC_NO_COMMAND;
  }

  float others[8];
  int32_t otherFrc[8];
  int32_t n = 0;
  for (int32_t j = 0; j < linkCount; j++) {
    // The own road and the arrival road are no alternatives, so they must not influence the
    // counts. others and otherFrc share one index.
    if (j == own || j == inc) continue;
    others[n] = turnAngles[j];
    otherFrc[n] = links.frc[j];
    n++;
  }
  auto count = [&](auto pred) {
    int32_t c = 0;
    for (int32_t k = 0; k < n; k++)
      if (pred(others[k])) c++;
    return c;
  };

  if (b > 35.0f) {
    // At b = 140 the code is 1, or 2 when another road also leaves at more than 35 degrees to the
    // right.
    if (b > 125.0f) return count([](float a) { return a > 35.0f; }) == 0 ? 1 : 2;
    const int32_t beyond = count([b](float a) { return a > b; });
    if (b > 55.0f && b < 125.0f) {
      // The end of the road: nothing ahead, a road to the left and none further right. With b =
      // 90, another road at -90 gives 9, while one at 0 gives 3; roads at 0 and 110 give 7.
      if (count([](float a) { return a > -55.0f && a < 55.0f; }) == 0 &&
          count([](float a) { return a > -125.0f && a < -55.0f; }) > 0 && beyond == 0)
        return 9;
      if (beyond == 1) return 7;
      return 3;
    }
    // 35 < b <= 55, or b = 125
    if (beyond == 0) return count([](float a) { return a > -55.0f && a < 35.0f; }) > 0 ? 5 : -1;
    if (count([](float a) { return a > -35.0f && a < 35.0f; }) == 0) return -1;
    if (beyond == 1) return 7;
    if (beyond == 2) return 8;
    return -1;
  }

  // Mirror of the right side with signs and codes swapped: b = -90 with a road at 90 gives 18.
  // Changes to one side's limits belong in the other as well.
  if (b < -35.0f) {
    if (b < -125.0f) return count([](float a) { return a < -35.0f; }) == 0 ? 10 : 11;
    const int32_t beyond = count([b](float a) { return a < b; });
    if (b > -125.0f && b < -55.0f) {
      if (count([](float a) { return a > -55.0f && a < 55.0f; }) == 0 &&
          count([](float a) { return a > 55.0f && a < 125.0f; }) > 0 && beyond == 0)
        return 18;
      if (beyond == 1) return 16;
      return 12;
    }
    // -55 <= b < -35, or b = -125
    if (beyond == 0) return count([](float a) { return a > -35.0f && a < 55.0f; }) > 0 ? 14 : -1;
    if (count([](float a) { return a > -35.0f && a < 35.0f; }) == 0) return -1;
    if (beyond == 1) return 16;
    if (beyond == 2) return 17;
    return -1;
  }

  // Straight on: only roads within 35 degrees of straight count.
  int32_t right = -1, left = -1;  // last such link on each side, in link order
  int32_t near = 0;
  for (int32_t k = 0; k < n; k++) {
    float a = others[k];
    if (!(a > -35.0f && a < 35.0f)) continue;
    near++;
    if (a > b) right = k;
    if (a < b) left = k;
  }
  if (near == 0) return -1;
  if (right >= 0 && left >= 0) return 19;
  if (right < 0 && left < 0) return -1;  // every such road runs exactly as ours
  const int32_t o = right >= 0 ? right : left;
  const int32_t inFrc = incomingFrc(segment, previous);
  const int32_t ownFrc = own >= 0 && own < linkCount ? links.frc[own] : -1;
  // Staying on classes 0 to 2 past a road of class 6 or higher is not worth a command.
  if (inFrc >= 0 && inFrc <= 2 && ownFrc >= 0 && ownFrc <= 2 && otherFrc[o] >= 6) return -1;
  // With b = 10 and a road at 20, ours is the straighter one and the code is 13; with b = -20 and
  // a road at 5, ours bends away and the code is 14.
  const bool straighter = std::fabs(others[o]) < std::fabs(b);
  if (right >= 0) return straighter ? 14 : 13;
  return straighter ? 5 : 4;
}

// Follows the route round the ring and adds up the roads it passes at each junction until it meets
// the segment that leaves.
roundaboutexit donelAda(int32_t firstIndex) {
  manifest& m = global_Manifest_NEW;
  int32_t passed = 0;
  // Each step reads segment s - 1, so the walk may not begin at 0.
  int32_t s = firstIndex < 1 ? 1 : firstIndex;
  for (; s < m.count; s++) {
    const manifestsegment& seg = m.segments[s];
    // The first segment that is both longer than 69 m and not typed as a roundabout is the exit
    // road.
    if (seg.length > kRoundaboutPieceMax && segmentLinkType(&seg) != LINK_ROUNDABOUT) break;
    linkset out = getLink(seg.beginNode);
    const int32_t incomingRoad = m.segments[s - 1].featurePointer;
    int32_t incomingFound = 0;
    bool otherRing = false;
    for (int32_t j = 0; j < out.count && j < 8; j++) {
      if (out.featurePointer[j] == incomingRoad) {
        incomingFound = 1;
      } else if (out.featurePointer[j] == seg.featurePointer) {
        continue;
      } else if (out.type[j] == LINK_ROUNDABOUT) {
        otherRing = true;
        break;
      }
    }
    // Another ring road here ends the walk before this junction's roads are counted.
    if (otherRing) break;
    // Takes off the road driven on and, if listed, the road arrived by: three links with both
    // among them add one exit.
    passed += out.count - 1 - incomingFound;
  }
  roundaboutexit r;
  // May lie past the end of the manifest, which simply ends the loop in passJunctions.
  r.nextIndex = s + 1;
  // A node without links adds -1, so the sum can fall below zero.
  if (passed < 0) passed = 0;
  if (passed > MC_D12 - MC_D1) {
    // Exit numbers beyond twelve have no code of their own: said as the twelfth.
    LOGI("roundabout exit %d said as exit 12\n", passed + 1);
    passed = MC_D12 - MC_D1;
  }
  r.exitCode = MC_D1 + passed;
  return r;
}

void calculateTurnCommands(void) {
  if (global_Manifest_NEW.segments && global_Manifest_NEW.count > 0) {
    passJunctions();
    // Joining runs before the road type codes are added, so that those alone do not count as
    // manoeuvres; tunnels come last because they gather finished lists.
    passCloseManoeuvres();
    passRoadTypes();
    passTunnels();
  }
  // Set for an empty manifest too, and stopNavigation releases a route only while it is set.
  global_manifestCalculated_NEW = 1;
  makeReadyCommands();
}

}  // extern "C"
