// The scene controller's start-up, cache and run, and the two scene locks.
#pragma once

#include <pthread.h>

extern "C" {

// Held by a frame from start to end; waited for by the tile thread's redraw request.
extern pthread_mutex_t render_mutex;
// Try-locked by the scene controller around the tile request and the layer rebuild;
// waited for by the redraw request.
extern pthread_mutex_t reader_mutex;

// Logs "THREADS INIT START" and starts the tile reader thread (the thread comes with
// the tile pipeline). The two locks are initialised statically.
void initializeThreads();

// Builds and keeps the buffers of the widest zoom bucket; logs "Data cached in %ld ms \n".
void cacheData();

// One run of the scene controller: renews the tile request and rebuilds the layer
// buffers when the view needs it. Does nothing until the scene controller is built.
void controlScene();

}  // extern "C"
