#pragma once

// The settings every part of the map drawing reads, gathered once per use from the game state
// and the game's settings.

#include <cstdint>

struct MapDrawSettings {
    int32_t ChipSize = 32;         // pixels of one tile
    int32_t ChipSizeSetting = 32;  // the raw setting (row geometry uses it)
    int32_t WindowScale = 1;
    int32_t ScreenWidth = 640;  // drawing-screen pixels
    int32_t ScreenHeight = 480;
    int32_t ViewWidth = 640;  // game pixels
    int32_t ViewHeight = 480;
    int32_t PatternCount = 3;
    bool ShadowsOn = false;
    int32_t SoftwareMode = 0;
    int32_t SpriteYOffset = 0;  // system value 49
    int32_t TileListMode = 0;   // system value 121
    int32_t SmoothZoom = 0;     // system value 122
    int32_t ZoomedView = 1;     // system value 139
    int32_t TileMapMasked = 0;
    int32_t TicksPerFrame = 1;
};

MapDrawSettings CurrentDrawSettings();
