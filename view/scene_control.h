// The scene controller's start-up, cache and run, the zoom bucket, and the two scene
// locks.
//
// How buffers reach the frame
// ---------------------------
// render_mutex is held by a frame from start to end. reader_mutex is held by every
// layer rebuild: the scene controller try-locks it (a busy lock means another rebuild
// is running), the immediate rebuilds of the toggles and of GL set-up wait for it, so
// two rebuilds never write one buffer. The map layers exist twice (view/layer_setup.h):
// a rebuild fills the back set holding only reader_mutex, claims each layer it writes,
// and ends with `layers_swap`, which carries every unclaimed layer forward from the
// front set (a layer the bucket leaves alone keeps what it holds: the widest bucket's
// roads 2..7 and cached layers, the building buffers without a building file) and then
// flips the two sets under render_mutex. A frame therefore always draws one complete
// set and waits at most for the flip, never for a rebuild. The style widths are
// changed and read only under reader_mutex; the frame reads only colours.
//
// The route buffers follow the same scheme with their own writer lock (route search
// and guidance threads): filled in the back pair, flipped under render_mutex. Overlay
// items and marker buffers are written under overlay_mutex, built aside and swapped in
// under render_mutex.
//
// Lock order: reader_mutex, then render_mutex (route and overlay writer locks likewise
// come before render_mutex; neither is held with reader_mutex). The tile reader thread
// takes render_mutex and reader_mutex only one at a time, briefly, to ask for a frame;
// nobody holding either waits for the tile thread (the controller's tile request takes
// only the reader's short state lock, and a frame only try-locks the slot lock).
#pragma once

#include <pthread.h>

#include <cstdint>

extern "C" {

// Statically initialised, so they exist before any thread can use them.
extern pthread_mutex_t render_mutex;
extern pthread_mutex_t reader_mutex;

// The current zoom bucket (3, 600, 2500, ..., 200000) and the one the layers were
// last built for (0 at start, so the first controller run rebuilds). Under
// reader_mutex.
extern int32_t currentZoom;
extern int32_t previousZoom;

// Logs "THREADS INIT START" and starts the tile reader thread. Runs once; a second
// call does nothing.
void initializeThreads();

// Builds and keeps the buffers of the widest zoom bucket; logs "Data cached in %ld ms \n".
void cacheData();

// One run of the scene controller: renews the tile request and rebuilds the layer
// buffers when the view needs it. Does nothing until the scene controller is built.
void controlScene();

// The layer rebuild for `currentZoom` and the visible box; every rebuild is serialised
// on reader_mutex. `forceReadData` is the rebuild the toggles and GL set-up ask for
// directly: it waits for reader_mutex. Both do nothing until the rebuild is built.
void readData();
void forceReadData();

}  // extern "C"
