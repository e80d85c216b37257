#pragma once

// The span compositor's wide path. Internal to kit/gfx.

#include <cstdint>
#include <vector>

#include "kit/gfx/blend_span.h"

namespace kit {

// The wide code for a blend (no coverage), computing exactly what the one-pixel code computes:
// writes its constants to `constants` (kSpanConstantBytes, aligned to 32) and returns the
// routine that composites rows with them. Only on processors with AVX2.
SpanRowsFunction ResolveSpanAvx2(const SpanBlend& blend, void* constants);

// PrepareSpan eight pixels at a time. Only on processors with AVX2.
void PrepareSpanAvx2(uint32_t* out, const uint32_t* src, int count, const SpanBlend& blend,
                     uint32_t first_index, std::vector<uint32_t>& vanished);

}  // namespace kit
