// Start-up of the route search: the turn-restriction table and the three search
// containers. Called once by InitializeApi, before the map files are loaded.
#pragma once

extern "C" {

// Logs "----------------\nKarvon has started --- Build Version: %d \n" and
// "Navigation is initialized in %ld ms\n". Afterwards the restriction table and the
// search containers exist (routing/restrictions.h, routing/containers.h).
void initializeNavigation();

}  // extern "C"
