#pragma once

// What the system values reach above the interpreter: the map's view and player, the map
// scene's fog and panorama, and the font cache. The interpreter library sits below those
// subsystems, so it reaches them through this table, which the runtime's wiring fills. Every
// entry starts as the answer of a game without that subsystem: no map, nothing to rebuild.

#include <cstdint>
#include <functional>

// The current map's view as the scroll values read and write it.
struct MapViewExtent {
    int32_t scroll_x = 0;  // MapScrollX and MapScrollY: the view origin in quarter pixels
    int32_t scroll_y = 0;
    int32_t width = 0;  // the map's size in tiles
    int32_t height = 0;
    bool loop_horizontal = false;
    bool loop_vertical = false;
};

struct SystemValueLinks {
    // The player is moving between tiles.
    std::function<bool()> PlayerMoving = [] { return false; };
    // The current map's view; false while no map is loaded.
    std::function<bool(MapViewExtent& view)> MapView = [](MapViewExtent&) { return false; };
    // Sets the view origin, in quarter pixels.
    std::function<void(int32_t scroll_x, int32_t scroll_y)> SetMapScroll = [](int32_t, int32_t) {};
    // Rebuilds the fog or the panorama from its number in SystemState, when the map scene has
    // been built.
    std::function<void()> SetFogByNumber = [] {};
    std::function<void()> SetPanoramaByNumber = [] {};
    // Drops every font made so far (a new font weight applies to the next text drawn).
    std::function<void()> ClearFontCache = [] {};
};

SystemValueLinks& SystemValueHooks();
// Puts every entry back to its default.
void ResetSystemValueHooks();
