#pragma once

// The span compositor's wide path. Internal to kit/gfx.

#include <cstdint>
#include <vector>

#include "kit/gfx/blend_span.h"

namespace kit {

// Composites the whole span (no coverage) exactly as the one-pixel code would. Only on
// processors with AVX2.
void CompositeSpanAvx2(uint32_t* dst, const uint32_t* src, int count, const SpanBlend& blend);

// PrepareSpan eight pixels at a time. Only on processors with AVX2.
void PrepareSpanAvx2(uint32_t* out, const uint32_t* src, int count, const SpanBlend& blend,
                     uint32_t first_index, std::vector<uint32_t>& vanished);

}  // namespace kit
