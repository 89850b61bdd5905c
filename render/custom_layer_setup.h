// Hook of GL set-up into the host's user layers; host/custom_layers fills it.
#pragma once

extern "C" {

// Creates the three user-layer lists with their vertex buffers, the database path list
// and the handle table, all empty. A repeated set-up forgets the layers registered
// before it and closes their database connections.
void createCustomLayerContainers();

}  // extern "C"
