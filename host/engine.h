// Engine start-up and frame entry points of `Karvon`: the Java references the engine
// keeps for calling back, the data and tile folders, the settings with their defaults,
// the redraw request of the tile reader thread and the small helpers other entry
// points share.
//
// Start-up order: `InitializeApi` once on a host thread, then `OpenGLInitialize` on
// the GL thread with the surface current, then `OpenGLUpdate` for every frame. A call
// out of that order is logged and does nothing: a second InitializeApi, GL set-up
// before start-up or for an empty surface, and (logged once each) frames and view
// refreshes before GL set-up.
#pragma once

#include <jni.h>

#include <cstdint>

#include "core/values.h"

extern "C" {

// ---- Java references ----
// The environment of the most recent recording entry call; only the VM pointer, which
// is the same for the whole process, may be relied on later (and from other threads).
extern JNIEnv* jniInstance;
extern JavaVM* jvmInstance;
// Global reference to com/pelistrom/duvaruveriduzivava/Karvon and its static
// "ForceToDraw" "()V"; set by the first InitializeApi, never deleted. Null when the
// class or the method could not be found (redraw requests are then dropped).
extern jclass KVClass;
extern jmethodID RenderMid;
// The tile reader thread's own environment for its current job, written by that
// thread when it attaches to the VM (and cleared before it detaches).
extern JNIEnv* attachedJniInstance;

// ---- folders ----
extern string documentsFolderPath;  // data folder with "/" appended
extern string tileFolderName;       // "tile" after start-up

// ---- settings (flags: 0 off, 1 on) ----
extern uint8_t global_backgroundMode;
extern uint8_t global_poi_enabled;
extern uint8_t global_landuse_enabled;
extern uint8_t global_building_enabled;
extern uint8_t global_2d_building_enabled;
extern uint8_t global_tile_enabled;
// The rotation setting `global_rotation_enabled` lives with the camera (view/camera.h).
extern float global_pick_threshold_multiplier;

// ---- start-up state of this module ----
// 1 once InitializeApi has run (a second call is refused), and once OpenGLInitialize
// has run (frames and view refreshes before it are refused).
extern uint8_t global_is_engine_started;
extern uint8_t global_is_scene_ready;

// Every recording entry point begins with this: the call's environment into
// `jniInstance`, GetJavaVM into `jvmInstance`.
void recordJniEnvironment(JNIEnv* env);

// Asks the host for a new frame; only the tile reader thread calls it, after it set
// `attachedJniInstance` to its own attached environment. Waits until no frame is
// drawn and no scene-controller run holds the reader lock, holds neither lock while
// calling Java, and calls nothing when the thread is not the attached one.
void requestRender();

// A new string of the Java string's modified UTF-8 bytes (the empty string for null);
// the caller owns it.
string javaToCString(string* s, JNIEnv* env, jstring text);

// A new UTF-8 copy of a Windows-1254 map name, measured up to its NUL whatever its
// `len` says (road names are read with `len` not counting the NUL, an unnamed road
// with no text at all); the caller owns it.
string nameToUtf8(string name);

// The empty completion callback of route requests.
void dummy();

// Recomputes the visible box and runs the scene controller.
void getCurrentBox();

// Logs a pending Java exception with the step that raised it and clears it; returns
// true when there was one. JNI lookups and calls into Java are followed by it so that
// no JNI call is made with an exception pending.
bool clearJavaException(JNIEnv* env, const char* step);

// ---- native methods of Karvon ----
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_InitializeApi(JNIEnv* env, jobject self,
                                                                                  jstring dataFolder);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_SetBackgroundMode(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_OpenGLInitialize(JNIEnv* env, jobject self,
                                                                                     jint width, jint height);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_OpenGLUpdate(JNIEnv* env, jobject self);
JNIEXPORT void JNICALL Java_com_pelistrom_duvaruveriduzivava_Karvon_ForceOpenGLToDraw(JNIEnv* env, jobject self);

}  // extern "C"
