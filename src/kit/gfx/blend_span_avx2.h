#pragma once

// The span compositor's wide path. Internal to kit/gfx.

#include <cstdint>

#include "kit/gfx/draw_state.h"

namespace kit {

// Composites whole groups of eight pixels (no coverage, full brightness, transparency
// honoured) and returns how many pixels it did; the caller does the rest one at a time. Only
// on processors with AVX2.
int CompositeSpanAvx2(uint32_t* dst, const uint32_t* src, int count, BlendMode mode,
                      uint32_t opacity, bool target_alpha);

}  // namespace kit
