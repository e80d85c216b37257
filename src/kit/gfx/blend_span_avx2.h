#pragma once

// The span compositor's wide path. Internal to kit/gfx.

#include <cstdint>

#include "kit/gfx/blend_span.h"

namespace kit {

// Composites the whole span (no coverage) exactly as the one-pixel code would. Only on
// processors with AVX2.
void CompositeSpanAvx2(uint32_t* dst, const uint32_t* src, int count, const SpanBlend& blend);

}  // namespace kit
