// The span compositor's wide path must give, pixel for pixel, what the one-pixel code gives:
// every mode, opacities, targets with and without alpha, clear and opaque sources mixed in.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/gfx/blend_span.h"

namespace {

uint32_t Next(uint32_t& seed) {
    seed = seed * 1664525u + 1013904223u;
    return seed;
}

// Premultiplied: no colour above its alpha; a share of clear and of opaque pixels.
uint32_t SamplePixel(uint32_t& seed) {
    const uint32_t r = Next(seed);
    uint32_t a = r >> 24;
    if ((r & 7) == 0) return 0;
    if ((r & 7) == 1) a = 255;
    auto c = [&](uint32_t v) { return a == 0 ? 0 : v % (a + 1); };
    const uint32_t q = Next(seed);
    return (a << 24) | (c(q >> 24) << 16) | (c((q >> 12) & 0xFFF) << 8) | c(q & 0xFFF);
}

TEST(SpanCompositorWide, MatchesThePixelCodeForEveryMode) {
    const kit::BlendMode modes[] = {kit::BlendMode::kNone,         kit::BlendMode::kAlpha,
                                    kit::BlendMode::kAdd,          kit::BlendMode::kSubtract,
                                    kit::BlendMode::kMultiply,     kit::BlendMode::kInvertedSource,
                                    kit::BlendMode::kMultiplyAlpha};
    uint32_t seed = 7;
    for (kit::BlendMode mode : modes) {
        for (int param : {255, 200, 128, 1}) {
            for (bool target_alpha : {false, true}) {
                kit::SpanBlend blend;
                blend.mode = mode;
                blend.opacity = kit::EffectiveOpacity(mode, param);
                blend.target_alpha = target_alpha;
                std::vector<uint32_t> src(203), dst(203);
                for (size_t i = 0; i < src.size(); ++i) {
                    src[i] = SamplePixel(seed);
                    dst[i] = SamplePixel(seed);
                    if (!target_alpha) dst[i] |= 0xFF000000u;
                }
                std::vector<uint32_t> expected = dst;
                for (size_t i = 0; i < src.size(); ++i)
                    if (src[i] != 0) expected[i] = kit::CompositePixel(dst[i], src[i], blend);
                kit::CompositeSpan(dst.data(), src.data(), nullptr, int(src.size()), blend);
                for (size_t i = 0; i < src.size(); ++i)
                    ASSERT_EQ(dst[i], expected[i])
                        << "mode " << int(mode) << " opacity " << param << " target alpha "
                        << target_alpha << " pixel " << i << std::hex << " src " << src[i];
            }
        }
    }
}

}  // namespace
