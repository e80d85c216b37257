// The span compositor's wide path must give, pixel for pixel, what the one-pixel code gives:
// every mode, opacities, brightness, the transparency flag, targets with and without alpha,
// clear and opaque sources mixed in, spans of any length.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/gfx/blend_row.h"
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
    struct Brightness {
        uint32_t r, g, b;
    };
    const Brightness brightnesses[] = {{255, 255, 255}, {200, 255, 17}, {0, 90, 255}};
    uint32_t seed = 7;
    for (kit::BlendMode mode : modes) {
        for (int param : {255, 200, 128, 1}) {
            for (bool target_alpha : {false, true}) {
                for (const Brightness& bright : brightnesses) {
                    for (bool force_opaque : {false, true}) {
                        kit::SpanBlend blend;
                        blend.mode = mode;
                        blend.opacity = kit::EffectiveOpacity(mode, param);
                        blend.target_alpha = target_alpha;
                        blend.bright_r = bright.r;
                        blend.bright_g = bright.g;
                        blend.bright_b = bright.b;
                        blend.force_opaque = force_opaque;
                        // Odd lengths leave a short group at the end of the span.
                        for (int length : {203, 5, 8}) {
                            std::vector<uint32_t> src(static_cast<size_t>(length)),
                                dst(static_cast<size_t>(length));
                            for (size_t i = 0; i < src.size(); ++i) {
                                src[i] = SamplePixel(seed);
                                dst[i] = SamplePixel(seed);
                                if (!target_alpha) dst[i] |= 0xFF000000u;
                            }
                            if (length == 8) src.assign(8, 0);  // a wholly clear group
                            std::vector<uint32_t> expected = dst;
                            for (size_t i = 0; i < src.size(); ++i)
                                if (src[i] != 0 || force_opaque)
                                    expected[i] = kit::CompositePixel(dst[i], src[i], blend);
                            kit::CompositeSpan(dst.data(), src.data(), nullptr, length, blend);
                            for (size_t i = 0; i < src.size(); ++i)
                                ASSERT_EQ(dst[i], expected[i])
                                    << "mode " << int(mode) << " opacity " << param
                                    << " target alpha " << target_alpha << " brightness "
                                    << bright.r << "," << bright.g << "," << bright.b << " opaque "
                                    << force_opaque << " pixel " << i << std::hex << " src "
                                    << src[i];
                        }
                    }
                }
            }
        }
    }
}

// The alpha row routine against the one-pixel source-over (a target that keeps its alpha).
TEST(SpanCompositorWide, AlphaRowMatchesThePixelCode) {
    uint32_t seed = 11;
    for (uint32_t opacity : {255u, 254u, 128u, 1u}) {
        for (int length : {203, 7, 16}) {
            std::vector<uint32_t> src(static_cast<size_t>(length)),
                dst(static_cast<size_t>(length));
            for (size_t i = 0; i < src.size(); ++i) {
                src[i] = SamplePixel(seed);
                dst[i] = SamplePixel(seed);
            }
            // Wholly opaque and wholly clear groups take their own shortcuts.
            if (length == 16) {
                for (size_t i = 0; i < 8; ++i) src[i] = 0xFF000000u | (src[i] & 0xFFFFFFu);
                for (size_t i = 8; i < 16; ++i) src[i] = 0;
            }
            kit::SpanBlend blend;
            blend.mode = kit::BlendMode::kAlpha;
            blend.opacity = opacity;
            blend.target_alpha = true;
            std::vector<uint32_t> expected = dst;
            for (size_t i = 0; i < src.size(); ++i)
                expected[i] = kit::CompositePixel(dst[i], src[i], blend);
            kit::BlendRowOver(dst.data(), src.data(), length, opacity);
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(dst[i], expected[i]) << "opacity " << opacity << " length " << length
                                               << " pixel " << i << std::hex << " src " << src[i];
        }
    }
}

}  // namespace
