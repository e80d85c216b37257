#pragma once

// The current map as the live game's system values see it (through the runtime's LiveWorld):
// the view's scroll, the player's movement, and the map scene's fog and panorama taking their
// numbers again.

#include <cstdint>

#include "interpreter/variables/live_world.h"

// The current map's view; false while no map is loaded.
bool CurrentMapView(MapViewExtent& view);
// Sets the view origin, in quarter pixels.
void SetMapViewScroll(int32_t scroll_x, int32_t scroll_y);
// The player is moving between tiles.
bool PlayerIsMoving();
// Rebuilds the fog or the panorama from its number in SystemState, when the map scene has been
// built.
void RebuildFogByNumber();
void RebuildPanoramaByNumber();
