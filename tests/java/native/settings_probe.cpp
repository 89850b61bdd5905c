// Native probe of the host's settings (class SettingsProbe): the layer flags, the
// rotation flag, the forced tile request and the tile slots, read as the map view
// reads them.
#include <jni.h>
#include <pthread.h>

#include "view/camera.h"
#include "view/layer_setup.h"
#include "view/tiles.h"

extern "C" {

// {poi, land use, building, flat building, tile, rotation, previousTileZoom}.
JNIEXPORT jintArray JNICALL Java_SettingsProbe_settings(JNIEnv* env, jclass) {
  const jint values[7] = {global_poi_enabled,  global_landuse_enabled, global_building_enabled,
                          global_2d_building_enabled, global_tile_enabled, global_rotation_enabled,
                          previousTileZoom};
  jintArray out = env->NewIntArray(7);
  if (out) env->SetIntArrayRegion(out, 0, 7, values);
  return out;
}

// Sets previousTileZoom, so that a toggle's forced request shows as -1.
JNIEXPORT void JNICALL Java_SettingsProbe_setPreviousTileZoom(JNIEnv*, jclass, jint zoom) { previousTileZoom = zoom; }

JNIEXPORT jstring JNICALL Java_SettingsProbe_tileFolderName(JNIEnv* env, jclass) {
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  jstring name = env->NewStringUTF(tileFolderName.text ? tileFolderName.text : "");
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  return name;
}

// Marks every slot as holding a tile (no pixels, no texture), as after a finished job.
JNIEXPORT void JNICALL Java_SettingsProbe_occupyTileSlots(JNIEnv*, jclass) {
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  for (int k = 0; k < TILE_SLOTS; ++k) {
    loadedTiles[k].free = 0;
    loadedTiles[k].zoom = 12;
  }
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
}

JNIEXPORT jint JNICALL Java_SettingsProbe_occupiedTileSlots(JNIEnv*, jclass) {
  pthread_mutex_lock(&tileReaderHandler.slot_mutex);
  jint n = 0;
  for (int k = 0; k < TILE_SLOTS; ++k) n += loadedTiles[k].free ? 0 : 1;
  pthread_mutex_unlock(&tileReaderHandler.slot_mutex);
  return n;
}

}  // extern "C"
