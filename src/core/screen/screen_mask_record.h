#pragma once

// The screen mask: one mask of the screen size that pictures, characters and tile layers may be
// drawn through. The game fills it or stamps mask images onto it (the effect command, in
// presentation/effects/screen_mask.h); every such operation since the last fill is logged, so
// that after the renderer was replaced (a device restore, a change of screen mode) the log
// rebuilds the same mask. The mask belongs to the run, not to a game: a return to the title
// clears it rather than dropping it.
//
// Levels: a fill of 0 lets everything through, any other value holds everything back. In a
// mask image a white pixel lets drawing through and a black one holds it back, grey partly.
//
// The record and its switch sit below the map and the presentation: the map's tile layers and
// character sprites turn the switch in the middle of the rows they draw, the pictures and the
// frame around them, and each calls down to it.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/screen/mask_pixels.h"

struct ScreenMask {
    int32_t MaskScreenMade = 0;
    std::map<std::string, int32_t> MaskImages;  // index into `Images`; -1 a failed load
    std::vector<std::array<int32_t, 3>> MaskOpLog;
    std::vector<std::string> MaskOpNames;
    int32_t MaskLogging = 1;

    std::vector<MaskImage> Images;
    MaskPixels Pixels;
    bool Enabled = false;  // drawing goes through the mask
    MaskedSpan Span;
};

ScreenMask& TheScreenMask();

// Mode 1 draws through the mask from now on, 0 and -1 stop; nothing changes before the game
// first made the mask.
void SetMaskEnabled(int mode);
// At the start of a drawn frame: an open masked span carries on over the frame's target.
void ResumeMaskedDrawing();
