// The box the user-layer query reads at the end of a layer rebuild. It belongs to the
// scene controller; until that is built, view/drawn_box.cpp gives it a weak
// definition, which the owner's own definition replaces.
#pragma once

#include "core/values.h"

extern "C" {

// The box in metres the layer buffers were last built for.
extern vector4 currentDrawnBox;

}  // extern "C"
