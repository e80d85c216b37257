#pragma once

// The screen mask: one mask of the screen size that pictures, characters and tile layers may be
// drawn through. The game fills it or stamps mask images onto it (the effect command); every
// such operation since the last fill is logged, so that after the renderer was replaced (a
// device restore, a change of screen mode) the log rebuilds the same mask. The mask belongs to
// the run, not to a game: a return to the title clears it rather than dropping it.
//
// Levels: a fill of 0 lets everything through, any other value holds everything back. In a
// mask image a white pixel lets drawing through and a black one holds it back, grey partly.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "presentation/effects/mask_pixels.h"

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

// Kind 1 logs a drawing (a, b, c) = (x, y, mode) of `name`; kind -1 a fill with c, which first
// empties the log. Nothing while logging is off.
void LogMaskOperation(int kind, int32_t a, int32_t b, int32_t c, const std::string& name);
// The mask exists (every level 0) without counting as made: before the game's first mask
// operation, drawing through it stays off.
void CreateMaskScreen();
void EnsureMaskScreen();
// x, y in game pixels; centre 1 centres the image on them; mode 0 or 1 (others draw nothing).
// A mask image that cannot be loaded shows the load error once per name.
void DrawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& name);
// The mask made again from its log.
void RebuildScreenMask();
// At the start of a drawn frame: an open masked span carries on over the frame's target.
void ResumeMaskedDrawing();
