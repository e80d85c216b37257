#pragma once

// What the live game's system values and strings, and the picture texts of message text, act on
// in the libraries above the interpreter: the map's view and scene, the font cache, the mouse
// confinement, the pictures and the running download. The program connects its own world once
// at start-up (the runtime's wiring), which calls those libraries; a program that links the
// interpreter alone, or a test, runs in the neutral world: no map, no pictures, nothing to
// confine or cancel.

#include <cstdint>
#include <string>

// The current map's view as the scroll values read and write it.
struct MapViewExtent {
    int32_t scroll_x = 0;  // MapScrollX and MapScrollY: the view origin in quarter pixels
    int32_t scroll_y = 0;
    int32_t width = 0;  // the map's size in tiles
    int32_t height = 0;
    bool loop_horizontal = false;
    bool loop_vertical = false;
};

class LiveWorld {
  public:
    virtual ~LiveWorld() = default;

    // --- the current map
    // The map's view; false while no map is loaded.
    virtual bool CurrentMapView(MapViewExtent& view) = 0;
    // Sets the view origin, in quarter pixels.
    virtual void SetMapViewScroll(int32_t scroll_x, int32_t scroll_y) = 0;
    // The player is moving between tiles.
    virtual bool PlayerIsMoving() = 0;
    // The map scene's fog or panorama takes its number in SystemState again (once the scene is
    // built).
    virtual void RebuildFogByNumber() = 0;
    virtual void RebuildPanoramaByNumber() = 0;

    // --- the screen
    // Gives font slot 0..4 the face that a system string named.
    virtual void SetFontFace(int32_t slot, const std::string& face) = 0;
    // Drops every font made so far (a new font weight applies to the next text drawn).
    virtual void ClearFontCache() = 0;
    // Keeps the pointer inside the window or lets it go: -1 applies the present switches; 0
    // and 1 (others clamped) set the player's switch first.
    virtual void ConfineMouse(int mode) = 0;
    // A live string picture's text or an image picture's file name; "<<NotFound>>" for a
    // number no picture has.
    virtual std::string PictureText(int32_t number) = 0;

    // --- the downloads
    // Stops a running download at once and ends its job as failed; nothing when none runs.
    virtual void CancelDownload() = 0;
};

// Connects the world the live game's values act on; null goes back to the neutral world.
// Wiring, not game state, so a reset keeps it.
void ConnectLiveWorld(LiveWorld* world);
LiveWorld& TheLiveWorld();
