#include "host/pick_flags.h"

#include "host/engine.h"
#include "platform/android_log.h"

std::atomic<uint8_t> arePolygonsPickableByTap{0};
std::atomic<uint8_t> areMarkersPickableByTap{0};
std::atomic<uint8_t> arePoisPickableByTap{0};
std::atomic<uint8_t> arePolylinesPickableByTap{0};
std::atomic<uint8_t> areNetworksPickableByTap{0};
std::atomic<uint8_t> areNavigationLayerPickableByTap{0};
std::atomic<uint8_t> arePolygonsPickableByLongPress{0};
std::atomic<uint8_t> areMarkersPickableByLongPress{0};
std::atomic<uint8_t> arePoisPickableByLongPress{0};
std::atomic<uint8_t> arePolylinesPickableByLongPress{0};
std::atomic<uint8_t> areNetworksPickableByLongPress{0};
std::atomic<uint8_t> areNavigationLayerPickableByLongPress{0};

namespace {

// Indexed by gesture, then layer-type code.
std::atomic<uint8_t>* const kFlags[PICK_GESTURES][PICK_LAYER_TYPES] = {
    {&arePolygonsPickableByTap, &areMarkersPickableByTap, &arePoisPickableByTap, &arePolylinesPickableByTap,
     &areNetworksPickableByTap, &areNavigationLayerPickableByTap},
    {&arePolygonsPickableByLongPress, &areMarkersPickableByLongPress, &arePoisPickableByLongPress,
     &arePolylinesPickableByLongPress, &areNetworksPickableByLongPress, &areNavigationLayerPickableByLongPress},
};

int32_t writeFlag(int32_t gesture, int32_t layerType, uint8_t value, const char* step) {
  std::atomic<uint8_t>* flag = pickFlag(gesture, layerType);
  if (!flag) {
    LOGI("%s: no pick flag for gesture %d and layer type %d; nothing changed\n", step, static_cast<int>(gesture),
         static_cast<int>(layerType));
    return 0;
  }
  flag->store(value);
  return 1;
}

}  // namespace

extern "C" {

std::atomic<uint8_t>* pickFlag(int32_t gesture, int32_t layerType) {
  if (gesture < 0 || gesture >= PICK_GESTURES || layerType < 0 || layerType >= PICK_LAYER_TYPES) return nullptr;
  return kFlags[gesture][layerType];
}

int32_t setEventToLayer(int32_t gesture, int32_t layerType) {
  return writeFlag(gesture, layerType, 1, "SetEventToLayer");
}

int32_t removeEventFromLayer(int32_t gesture, int32_t layerType) {
  return writeFlag(gesture, layerType, 0, "RemoveEventFromLayer");
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetEventToLayer(JNIEnv* env, jobject,
                                                                                    jint gesture, jint layerType) {
  recordJniEnvironment(env);
  setEventToLayer(gesture, layerType);
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_RemoveEventFromLayer(JNIEnv* env, jobject,
                                                                                         jint gesture,
                                                                                         jint layerType) {
  recordJniEnvironment(env);
  removeEventFromLayer(gesture, layerType);
}

JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetPickThresholdMultiplier(JNIEnv*, jobject,
                                                                                               jfloat multiplier) {
  global_pick_threshold_multiplier = multiplier;
}

}  // extern "C"
