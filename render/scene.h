// GL set-up and the frame draw. Both run on the GL thread with the host's surface current.
#pragma once

extern "C" {

// The perspective set at GL set-up, and the view and projection x view matrices every
// frame recomputes from the camera (column-major, from the platform matrix kit).
extern float* mProjectionMatrix;
extern float* mViewMatrix;
extern float* mMVPMatrix;

// GL set-up for a surface of width x height pixels, in its fixed order: SpatiaLite and
// the two version lines, the user-layer containers (anew: layers registered before are
// forgotten), the tile slots emptied for the new context, the matrices, viewport and
// perspective, the seven programs, blending, the camera's start and the first view.
void setupScene(int width, int height);

// Draws one frame under the render lock from the buffers as the scene handed them
// over (render/frame.h has the passes).
void updateScene();

}  // extern "C"
