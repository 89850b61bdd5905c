// Start-up of the map view's buffers and styles. Called once by InitializeApi.
#pragma once

extern "C" {

// Creates every layer buffer, the overlay item arrays and navigation-marker buffers,
// and sets the defaults of the five layer settings. Creates nothing until the layer
// buffers are built (the settings start with their defaults).
void initializeGraphicLayers();

// Fills the road and land-use style tables. Does nothing until the styles are built.
void initializeStyle();

}  // extern "C"
