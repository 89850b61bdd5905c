/*
 * Turns single records of the mapped files into Java objects or into one Java callback. The three
 * entry points share a pattern: check the position or id, look up the Java class and method, read
 * the record into native memory, convert the name from Windows-1254 to UTF-8, then build or call.
 * The lookups come before the reads, so a failed lookup has at most a class reference to release.
 * Every JNI step that can throw is followed by clearJavaException, so a failure reaches the host
 * as null or 0 and not as an exception.
 */
#include "host/feature_jni.h"

#include <cstdlib>

#include "core/coordinate.h"
#include "core/pointlist.h"
#include "core/str.h"
#include "host/engine.h"
#include "mapdata/areas.h"
#include "mapdata/layout.h"
#include "mapdata/mapfiles.h"
#include "mapdata/names.h"
#include "mapdata/roads.h"
#include "mapdata/units.h"
#include "platform/android_log.h"

// The text is UTF-8 already and must not go through the Windows-1254 conversion. A hex escape
// takes in every hex digit that follows it, so when editing, keep a character other than 0-9 or
// a-f right after each one, as the y and the bracket are here.
const char* const kDinikOverrideName = "Gafarl\xC4\xB1 K\xC3\xB6y\xC3\xBC(Dinikar Mahallesi)";

namespace {

constexpr const char* kNetworkClass = "com/pelistrom/duvaruveriduzivava/Network";
constexpr const char* kPoiClass = "com/pelistrom/duvaruveriduzivava/Poi";
constexpr const char* kKarvonClass = "com/pelistrom/duvaruveriduzivava/Karvon";

// A Java string of a Windows-1254 text; null (exception cleared) when Java refused.
jstring java_name(JNIEnv* env, string text, const char* step) {
  // The conversion makes a new buffer, which is freed here as soon as Java has its own copy.
  // `text` stays with the caller, who frees it.
  string utf8 = _string_convert_win1254_to_utf8(nullptr, text);
  jstring js = env->NewStringUTF(utf8.text);
  std::free(utf8.text);
  if (clearJavaException(env, step)) return nullptr;
  return js;
}

}  // namespace

extern "C" {

JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetNetwork(JNIEnv* env,
                                                                                 jobject self,
                                                                                 jint position) {
  (void)self;
  recordJniEnvironment(env);
  if (!checkNetworkRecord(position)) {
    LOGI("GetNetwork: no road record at %d\n", static_cast<int>(position));
    return nullptr;
  }
  jclass cls = env->FindClass(kNetworkClass);
  if (clearJavaException(env, "GetNetwork FindClass") || cls == nullptr) return nullptr;
  jmethodID ctor = env->GetMethodID(cls, "<init>", "(Ljava/lang/String;IIII)V");
  jmethodID addPoint = nullptr;
  // addPoint stays null if either lookup fails, so the single test below covers both and releases
  // the class in one place.
  if (!clearJavaException(env, "GetNetwork <init>") && ctor != nullptr) {
    addPoint = env->GetMethodID(cls, "addPoint", "(FF)V");
    if (clearJavaException(env, "GetNetwork addPoint lookup")) addPoint = nullptr;
  }
  if (addPoint == nullptr) {
    env->DeleteLocalRef(cls);
    return nullptr;
  }

  geometry g = readGeometry_v2(position);
  const int32_t fromNode = readFromNodeOfNetwork(position);
  const int32_t toNode = readToNodeOfNetwork(position);
  const int32_t unit = readParentOfNetwork(position);
  const int32_t flow = readDirectionFlow(position);
  string name = readNameFromFeature_v2(position);

  jobject out = nullptr;
  jstring jname = java_name(env, name, "GetNetwork NewStringUTF");
  if (jname != nullptr) {
    // The constructor takes four ints in a row, so a swapped pair would still compile and run. The
    // order is from node, to node, flow, unit, which differs from the order in which they are read
    // above.
    out = env->NewObject(cls, ctor, jname, fromNode, toNode, flow, unit);
    if (clearJavaException(env, "GetNetwork NewObject")) out = nullptr;
    env->DeleteLocalRef(jname);
  }
  // Vertices are stored in metres and handed over in degrees. If addPoint throws, the loop ends
  // and the road is returned with the vertices added so far; if the object could not be built, the
  // loop does not run at all.
  for (int32_t i = 0; out != nullptr && i < g.used; i++) {
    const point deg = _coordinate_converter_meter_to_wgs(g.array[i].x, g.array[i].y);
    env->CallVoidMethod(out, addPoint, deg.x, deg.y);
    if (clearJavaException(env, "GetNetwork addPoint")) break;
  }
  std::free(name.text);
  _geometry_free(&g);
  env->DeleteLocalRef(cls);
  return out;
}

JNIEXPORT jobject JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_GetPoi(JNIEnv* env,
                                                                             jobject self,
                                                                             jint position) {
  (void)self;
  recordJniEnvironment(env);
  if (mapfiles::record(poiMap, poiMapSize, layout::POI_RECORDS, position,
                       layout::POI_RECORD_SIZE) == nullptr) {
    LOGI("GetPoi: no POI record at %d\n", static_cast<int>(position));
    return nullptr;
  }
  jclass cls = env->FindClass(kPoiClass);
  if (clearJavaException(env, "GetPoi FindClass") || cls == nullptr) return nullptr;
  jmethodID ctor = env->GetMethodID(cls, "<init>", "(FFLjava/lang/String;I)V");
  if (clearJavaException(env, "GetPoi <init>") || ctor == nullptr) {
    env->DeleteLocalRef(cls);
    return nullptr;
  }

  const poirecord p = readPoi(position);
  const point deg = _coordinate_converter_meter_to_wgs(p.x, p.y);
  const int64_t nameOffset = readPoiNameOffset(position);
  // The offset is tested as a 64-bit value before it is narrowed. A negative one means that no
  // name is read, and the free below then gets a null pointer, which it ignores.
  string name = nameOffset >= 0 ? readPoiName(static_cast<int32_t>(nameOffset))
                                : string{nullptr, 0, 0};
  jobject out = nullptr;
  jstring jname = java_name(env, name, "GetPoi NewStringUTF");
  if (jname != nullptr) {
    out = env->NewObject(cls, ctor, deg.x, deg.y, jname, position);
    if (clearJavaException(env, "GetPoi NewObject")) out = nullptr;
    env->DeleteLocalRef(jname);
  }
  std::free(name.text);
  env->DeleteLocalRef(cls);
  return out;
}

JNIEXPORT jint JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_LoadOrderItem(JNIEnv* env,
                                                                                 jclass cls,
                                                                                 jint id) {
  (void)cls;
  recordJniEnvironment(env);
  // The unit table holds the ids 0 to numberOfOrderItem - 1.
  if (id < 0 || id >= numberOfOrderItem) {
    LOGI("LoadOrderItem: no unit with id %d\n", static_cast<int>(id));
    return 0;
  }
  jclass karvon = env->FindClass(kKarvonClass);
  if (clearJavaException(env, "LoadOrderItem FindClass") || karvon == nullptr) return 0;
  jmethodID addToOrder = env->GetStaticMethodID(karvon, "addToOrder", "(ILjava/lang/String;II)V");
  if (clearJavaException(env, "LoadOrderItem addToOrder lookup") || addToOrder == nullptr) {
    env->DeleteLocalRef(karvon);
    return 0;
  }

  orderitemsimple unit = readOrderItemSimple(id);
  // java_name is not used here because the converted text has to be examined, and perhaps
  // replaced, before the Java string is made.
  string utf8 = _string_convert_win1254_to_utf8(nullptr, unit.name);
  if (_string_contains(utf8, "Dinik")) {
    // _string_new overwrites the struct, so the converted buffer has to be freed first or its
    // pointer would be lost.
    std::free(utf8.text);
    _string_new(&utf8, "%s", kDinikOverrideName);
  }
  jint reported = 0;
  jstring jname = env->NewStringUTF(utf8.text);
  if (!clearJavaException(env, "LoadOrderItem NewStringUTF") && jname != nullptr) {
    env->CallStaticVoidMethod(karvon, addToOrder, id, jname, unit.level, unit.parent);
    // A callback that throws counts as not reported: the exception is cleared and the host gets 0.
    reported = clearJavaException(env, "LoadOrderItem addToOrder") ? 0 : 1;
    env->DeleteLocalRef(jname);
  }
  std::free(unit.name.text);
  std::free(utf8.text);
  env->DeleteLocalRef(karvon);
  return reported;
}

}  // extern "C"
