#pragma once

// What the loading screen keeps between its steps: the images it loaded and their sizes, and
// the window title's gauge mode. Held in the game state so a re-initialisation finds it.

#include <cstdint>

struct LoadingScreenState {
    int32_t background = -1;
    int32_t background_width = 0;
    int32_t background_height = 0;
    int32_t gauge = -1;
    int32_t gauge_width = 0;
    int32_t gauge_height = 0;
    bool GaugeAddBlend = false;
    int32_t random_value = 0;
    // Set once a title template with the gauge tag was used; never cleared.
    int32_t TitleGaugeMode = 0;
};
