#pragma once

// The current map as the system values see it: the view's scroll, the player's movement, and the
// map scene's fog and panorama taking their numbers again. The map holds interpreters, so it sits
// above this library: these functions are declared here and defined by the map library
// (map/scene/map_view_services.cpp), which every program that runs the interpreter links.

#include <cstdint>

// The current map's view as the scroll values read and write it.
struct MapViewExtent {
    int32_t scroll_x = 0;  // MapScrollX and MapScrollY: the view origin in quarter pixels
    int32_t scroll_y = 0;
    int32_t width = 0;  // the map's size in tiles
    int32_t height = 0;
    bool loop_horizontal = false;
    bool loop_vertical = false;
};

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
