#pragma once

// The operations on the screen mask (its record and switch: core/screen/screen_mask_record.h):
// filling, stamping mask images, logging and rebuilding from the log.

#include <cstdint>
#include <string>

#include "core/screen/screen_mask_record.h"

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
