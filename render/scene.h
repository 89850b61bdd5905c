// GL set-up and the frame draw. Both run on the GL thread with the host's surface current.
#pragma once

extern "C" {

// The perspective set at GL set-up, and the view and projection x view matrices every
// frame recomputes from the camera (column-major, from the platform matrix kit).
extern float* mProjectionMatrix;
extern float* mViewMatrix;
extern float* mMVPMatrix;

// GL set-up for a surface of width x height pixels: initialises SpatiaLite and logs
// the SQLite and SpatiaLite versions; the viewport, projection, shader programs,
// starting camera and first view refresh come with the renderer.
void setupScene(int width, int height);

// Draws one frame under the render lock from the buffers as they are. Draws nothing
// until the frame draw is built.
void updateScene();

}  // extern "C"
