#pragma once

// What the map drawing reads of the map and its characters in one frame. The map scene fills it
// from the current map and its characters (scene_feed) before it draws; tests and benchmarks
// fill it themselves. Keeping the drawing on this record lets it be exercised without a loaded
// game.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MapData;

// The map as the tile renderer, the sprites and the layers see it.
struct SceneMap {
    int32_t MapId = -1;  // -1: no map, nothing of the characters is drawn
    const MapData* Tiles = nullptr;
    int32_t Width = 0;   // tiles
    int32_t Height = 0;  // tiles
    bool LoopHorizontal = false;
    bool LoopVertical = false;
    // The tile flags by tile-set index; the tile renderer grows it to cover the base image.
    std::vector<int32_t>* TileFlags = nullptr;
    std::string TileImageName;
    std::array<std::string, 31> AutotileNames;
    int32_t FrameCounter = 0;
    int32_t ScrollX = 0;  // quarter pixels
    int32_t ScrollY = 0;
    int32_t ShakePixelsX = 0;
    int32_t ShakePixelsY = 0;
    int32_t ZoomPercent = 100;
    int32_t ZoomX = 0;
    int32_t ZoomY = 0;
};

// One character as its sprite sees it. Fields marked "out" are written back by the sprite.
struct SceneCharacter {
    bool Present = true;  // false: a follower slot without a character
    // Only what sorts the character into the rows is filled (Present, the screen position,
    // PassThrough, AlwaysOnTop, CellHeight): the scene has the rest filled from the current
    // map's event of the same index when it draws the character. A crowded map draws few of
    // its events; the others need not be copied every frame.
    bool PlacementOnly = false;
    std::string GraphicFile;
    int32_t TileGraphic = -1;
    int32_t GraphicKind = 0;  // 0, 1 ("T.png"), 2 ("TX.png"), -1 ("$.png")
    bool EightDirectionSheet = true;
    int32_t Direction = 2;
    int32_t Pattern = 1;
    bool Animating = false;  // moving, or walking in place
    int32_t ForcedCell = 0;
    int32_t Opacity = 255;
    int32_t FadeOffsetNow = 0;  // the fade's current offset to the opacity
    int32_t BlendMode = 0;
    // Screen position of the centre and bottom, and the base y (pixels of the view, wrapped).
    int32_t ScreenX = 0;
    int32_t ScreenY = 0;
    int32_t BaseScreenY = 0;
    bool FootTranslucent = false;  // on a translucent-foot tile, not jumping, not lifted
    int32_t Height = 0;
    int32_t ShadowNumber = 0;   // 255 none
    int32_t LoadedShadow = -1;  // in/out
    int32_t FlashColour = 0;
    int32_t FlashRemaining = 0;
    int32_t FlashTotal = 1;
    int32_t LoopColour = 0;
    int32_t LoopPeriod = 0;
    int32_t LoopPhase = 0;
    int32_t LoopKind = 0;
    std::vector<std::string> ExtraGraphics;
    int32_t ExtraGraphicsChanged = 0;  // in/out
    bool MaskEnabled = false;
    bool PassThrough = false;
    bool AlwaysOnTop = false;
    int32_t CellWidth = 0;   // out
    int32_t CellHeight = 0;  // out
};

// Everything one frame of the map scene draws.
struct SceneFrame {
    SceneMap Map;
    SceneCharacter Player;
    std::array<SceneCharacter, 5> Followers;
    std::vector<SceneCharacter> Events;  // in map-event order
};
