// The frame: fifteen passes in a fixed order over the buffers the scene handed over,
// and the helpers the passes share (also used by the route and overlay passes).
// Everything here runs on the GL thread inside `updateScene`, under render_mutex.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "core/values.h"
#include "core/vertex.h"
#include "view/camera.h"
#include "view/layer_setup.h"

extern "C" {

// The camera and layer set the current frame draws, taken once at its start.
struct framestate {
  camerastate camera;
  const layerset* layers;
};
extern framestate currentFrame;

// mViewMatrix and mMVPMatrix from the frame's camera.
void frame_refreshMatrices(void);
// A frame's start without its drawing (render_mutex held): the camera snapshot and
// the front layer set into currentFrame, then the matrices. updateScene begins with it;
// tools that time the passes one by one call it before them.
void frame_begin(void);
// The glDrawArrays and glDrawElements calls the passes have issued since the process
// started (read it before and after a frame for that frame's count).
uint64_t frame_drawCalls(void);
// With the solid-colour program selected: one draw of x, y pairs (nothing when empty).
void frame_drawPairs(const floatlist* list, GLenum mode);
// With the label-and-tile program selected: indexed textured triangles of a vertex
// buffer on texture `unit` bound to `texture`; enables and disables its two arrays.
void frame_drawTextured(const vertex* v, int unit, GLuint texture);
// One sprite pass: turns each quad about its anchor towards the tilted camera.
// `scaleInside` puts cameraHeight / 2000 into the rotation matrix (points of interest);
// otherwise the view matrices are recomputed first and "scaler" is cameraHeight / 1800,
// and "size" is set when `size` is 0 or more (otherwise the program keeps its value).
void frame_drawSprites(GLuint program, const vertex* v, int unit, GLuint texture, int scaleInside, float size);

// The passes of the map itself, in frame order (the route and overlay passes are in
// render/overlay_passes.h).
void drawTurkeyBorder(void);
void drawRegions(void);
void drawTiles(void);
void drawNetworkLines(void);
void drawNetwork(void);
void drawLabels(void);
void drawTestLabels(void);
void drawDravikLayer(void);
void draw3dBuildingNEW(void);
void drawPoiOpt(void);

// Forgets the tile boxes and texture names read from the slots in earlier frames
// (a new GL context has none of those textures).
void frame_forgetTiles(void);

}  // extern "C"
