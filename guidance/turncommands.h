// Turn commands: the manoeuvre at every junction of the manifest as a short list of
// command codes in the command list of the segment that ENDS at that junction, plus
// the distance phrase codes and the names of the codes.
//
// Command codes -1 .. 49 ("MC_NO_COMMAND" .. "MC_BOYUNCA") and distance phrase codes
// 100 .. 139 are the guidance vocabulary the host receives as plain integers.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "guidance/manifest.h"

extern "C" {

enum manifestcommand {
  MC_NO_COMMAND = -1,
  MC_START_NAV = 0,
  MC_SAGA_KESKIN_DONUN = 1,
  MC_EN_SAGA_DONUN = 2,
  MC_SAGA_DONUN = 3,
  MC_SAGDA_KALIN = 4,
  MC_SAGDAN_DEVAM_EDIN = 5,
  MC_1_SAGDAN_DEVAM_EDIN = 6,
  MC_2_SAGDAN_DEVAM_EDIN = 7,
  MC_3_SAGDAN_DEVAM_EDIN = 8,
  MC_YOLUN_SONUNDA_SAGA_DONUN = 9,
  MC_SOLA_KESKIN_DONUN = 10,
  MC_EN_SOLA_DONUN = 11,
  MC_SOLA_DONUN = 12,
  MC_SOLDA_KALIN = 13,
  MC_SOLDAN_DEVAM_EDIN = 14,
  MC_1_SOLDAN_DEVAM_EDIN = 15,
  MC_2_SOLDAN_DEVAM_EDIN = 16,
  MC_3_SOLDAN_DEVAM_EDIN = 17,
  MC_YOLUN_SONUNDA_SOLA_DONUN = 18,
  MC_ORTADAN_DEVAM_EDIN = 19,
  MC_DUZ_KARSI_YOLA_DEVAM_EDIN = 20,
  MC_HEDEFINIZE_ULASACAKSINIZ = 21,
  MC_HEDEFINIZE_ULASTINIZ = 22,
  MC_DONEL_ADA = 23,
  MC_D1 = 24,
  MC_D12 = 35,
  MC_U_DONUSU_YAPIN = 36,
  MC_SONRA = 37,
  MC_BUNU_TAKIBEN = 38,
  MC_SERVIS_YOLUNDAN = 39,
  MC_ALT_GECITTEN = 40,
  MC_UST_GECITTEN = 41,
  MC_SAGA_BAGLANTI = 42,
  MC_SOLA_BAGLANTI = 43,
  MC_TUNELE_GIRIYORSUNUZ = 44,
  MC_TUNELDE = 45,
  MC_TUNELDEN_SONRA = 46,
  MC_HIZINIZ_SURAT_LIMITINDEN_FAZLADIR = 47,
  MC_DUZ_GIDIN = 48,
  MC_BOYUNCA = 49,
};

// The distance phrase code that names no distance.
inline constexpr int32_t DISTANCE_NONE = 100;

// Ready lists, made the first time commands are computed and never freed:
// {47}, {21}, {22}, {48} and {}.
extern intlist readyCommandHizLimiti;
extern intlist readyCommandHedefinizeUlasacaksiniz;
extern intlist readyCommandHedefinizeUlastiniz;
extern intlist readyCommandDuzGidin;
extern intlist readyCommandEmpty;
// Makes the ready lists when they do not exist yet.
void makeReadyCommands(void);

// Result of the roundabout walk.
struct roundaboutexit {
  int32_t nextIndex;  // the segment after the one at which the walk ended
  int32_t exitCode;   // MC_D1 + exits passed, at most MC_D12
};

// Computes the commands of global_Manifest_NEW in place, then sets
// global_manifestCalculated_NEW to 1.
void calculateTurnCommands(void);
// Code of the manoeuvre at the begin node of `segment`, or -1. turnAngles[j] is the
// turn angle of link j of the segment's link set.
int32_t getCommandFromSegment(manifestsegment segment, manifestsegment previous,
                              int32_t linkCount, const float* turnAngles);
roundaboutexit donelAda(int32_t firstIndex);
int32_t getDistanceCommand(int32_t metres);
// Name of a command code ("MC_ERROR" for any other value).
const char* manifestCommandString(int32_t code);
int32_t getLengthCommand(void);

// Turn angle of link `index` at the segment's begin node: arrival heading minus
// departure heading, folded into [-180, 180]; positive turns right.
float turnAngleOfLink(const manifestsegment* segment, const manifestsegment* previous,
                      int32_t index);

}  // extern "C"
