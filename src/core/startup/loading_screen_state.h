#pragma once

// What the loading screen keeps between its steps: the images it loaded and their sizes, and
// the window title's gauge mode. Held in the game state so a re-initialisation finds it.

#include <cstdint>

#include "kit/gfx/owned_image.h"

struct LoadingScreenState {
    // Owned here: loading them again, or replacing the state, deletes the earlier ones.
    kit::OwnedImage Background;
    int32_t BackgroundWidth = 0;
    int32_t BackgroundHeight = 0;
    kit::OwnedImage Gauge;
    int32_t GaugeWidth = 0;
    int32_t GaugeHeight = 0;
    bool GaugeAddBlend = false;
    int32_t RandomValue = 0;
    // Set once a title template with the gauge tag was used; never cleared.
    int32_t TitleGaugeMode = 0;
    // The renderer and the back buffer's change count after the last step that drew the plain
    // black screen (no image): a later such step over an unchanged back buffer draws nothing.
    uint64_t BlankRenderer = 0;
    uint64_t BlankBackBufferChanges = 0;
};
