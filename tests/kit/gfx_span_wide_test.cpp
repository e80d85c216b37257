// The span compositor's wide path must give, pixel for pixel, what the one-pixel code gives:
// every mode, opacities, brightness, the transparency flag, targets with and without alpha,
// clear and opaque sources mixed in, spans of any length and start, runs of clear and opaque
// pixels, every opacity against every channel value.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/pixel_vector.h"

namespace {

struct Brightness {
    uint32_t r, g, b;
};

// The blend of a mode and its parameter, with the rest of the draw state.
kit::SpanBlend StateBlend(kit::BlendMode mode, int param, bool target_alpha,
                          const Brightness& bright, bool force_opaque) {
    kit::SpanBlend blend;
    blend.mode = mode;
    blend.opacity = kit::EffectiveOpacity(mode, param);
    blend.target_alpha = target_alpha;
    blend.bright_r = bright.r;
    blend.bright_g = bright.g;
    blend.bright_b = bright.b;
    blend.force_opaque = force_opaque;
    return blend;
}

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
    const Brightness brightnesses[] = {{255, 255, 255}, {200, 255, 17}, {0, 90, 255}};
    uint32_t seed = 7;
    for (kit::BlendMode mode : modes) {
        for (int param : {255, 200, 128, 1}) {
            for (bool target_alpha : {false, true}) {
                for (const Brightness& bright : brightnesses) {
                    for (bool force_opaque : {false, true}) {
                        const kit::SpanBlend blend =
                            StateBlend(mode, param, target_alpha, bright, force_opaque);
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

// The alpha row routine and the span compositor, each as a function of one row.
using RowBlend = std::function<void(uint32_t* dst, const uint32_t* src, int count)>;

// Which routine a row goes through.
enum class Route {
    kSpan,            // CompositeSpan
    kAlphaRow,        // BlendRowOver
    kAlphaByFactors,  // scaled once and blended by its factors, as a kept alpha source is
};

struct RowCase {
    const char* name;
    kit::BlendMode mode;
    Route route;
    // A target without an alpha channel still holds whatever alpha bytes the compositing library
    // left in it; clear source pixels must leave those alone too.
    bool target_alpha = true;
};

const RowCase kRowCases[] = {
    {"alpha row", kit::BlendMode::kAlpha, Route::kAlphaRow},
    {"alpha row by factors", kit::BlendMode::kAlpha, Route::kAlphaByFactors},
    {"span alpha", kit::BlendMode::kAlpha, Route::kSpan},
    {"span add", kit::BlendMode::kAdd, Route::kSpan},
    {"span subtract", kit::BlendMode::kSubtract, Route::kSpan},
    {"span multiply", kit::BlendMode::kMultiplyAlpha, Route::kSpan},
    {"span inverted", kit::BlendMode::kInvertedSource, Route::kSpan},
    {"span alpha, target without alpha", kit::BlendMode::kAlpha, Route::kSpan, false},
    {"span add, target without alpha", kit::BlendMode::kAdd, Route::kSpan, false},
    {"span inverted, target without alpha", kit::BlendMode::kInvertedSource, Route::kSpan, false},
};

kit::SpanBlend BlendOf(const RowCase& c, uint32_t opacity) {
    kit::SpanBlend blend;
    blend.mode = c.mode;
    blend.opacity = opacity;
    blend.target_alpha = c.target_alpha;
    return blend;
}

// The routine under test, and what the one-pixel code makes of the same row.
void BlendBoth(const RowCase& c, uint32_t opacity, uint32_t* dst, const uint32_t* src, int count,
               std::vector<uint32_t>& expected) {
    const kit::SpanBlend blend = BlendOf(c, opacity);
    expected.assign(dst, dst + count);
    // The span compositor draws nothing at opacity 0, and clear pixels change nothing.
    const bool alpha_row = c.route != Route::kSpan;
    const bool draws = alpha_row || opacity > 0;
    for (int i = 0; i < count && draws; ++i)
        if (src[i] != 0 || alpha_row)
            expected[size_t(i)] = kit::CompositePixel(dst[i], src[i], blend);
    switch (c.route) {
        case Route::kSpan:
            kit::CompositeSpan(dst, src, nullptr, count, blend);
            break;
        case Route::kAlphaRow:
            kit::BlendRowOver(dst, src, count, opacity);
            break;
        case Route::kAlphaByFactors: {
            std::vector<uint32_t> scaled(src, src + count), factors(static_cast<size_t>(count), 0);
            if (opacity != 255) kit::ScaleRowByOpacity(scaled.data(), src, count, opacity);
            kit::BlendFactorRow(factors.data(), scaled.data(), count);
            kit::BlendRowOverByFactors(dst, scaled.data(), factors.data(), count);
            break;
        }
    }
}

// Every opacity against every value of every channel: the opacity scaling has one factor per
// opacity, and a wrong one shows on a few channel values only.
TEST(SpanCompositorWide, EveryOpacityAgainstEveryChannelValue) {
    std::vector<uint32_t> src, dst;
    for (uint32_t v = 0; v < 256; ++v) {
        // Opaque with each colour value; each alpha with colours up to it.
        src.push_back(0xFF000000u | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF));
        src.push_back(v << 24 | v << 16 | (v / 2) << 8 | (v * 3 / 4));
    }
    for (size_t i = 0; i < src.size(); ++i) dst.push_back(uint32_t(i * 2654435761u) | 0x80000000u);
    for (const RowCase& c : kRowCases) {
        for (uint32_t opacity = 0; opacity < 256; ++opacity) {
            std::vector<uint32_t> out = dst, expected;
            BlendBoth(c, opacity, out.data(), src.data(), int(src.size()), expected);
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(out[i], expected[i]) << c.name << " opacity " << opacity << " pixel " << i
                                               << std::hex << " src " << src[i];
        }
    }
}

// Every source alpha against every value of every target channel: the share of the target is
// scaled by one factor per alpha where the source's blend factors are kept, and a wrong factor
// shows on a few target values only.
TEST(SpanCompositorWide, EveryAlphaAgainstEveryTargetValue) {
    for (const RowCase& c : kRowCases) {
        if (c.route == Route::kSpan) continue;
        for (uint32_t alpha = 0; alpha < 256; ++alpha) {
            std::vector<uint32_t> src, dst;
            for (uint32_t v = 0; v < 256; ++v) {
                src.push_back(alpha << 24 | (alpha / 3) << 16 | (alpha / 2) << 8 | alpha);
                dst.push_back(v << 24 | (255 - v) << 16 | v << 8 | ((v * 7) & 0xFF));
            }
            std::vector<uint32_t> expected;
            BlendBoth(c, 255, dst.data(), src.data(), int(src.size()), expected);
            for (size_t i = 0; i < src.size(); ++i)
                ASSERT_EQ(dst[i], expected[i])
                    << c.name << " alpha " << alpha << " target value " << i;
        }
    }
}

// Spans of every short length and of longer ones, starting at every pixel of a 32-byte group of
// the target, the source at the same place or elsewhere in its group: the wide code works in
// groups, starts them on the target's boundaries and ends a row on its last eight pixels or a
// padded group; nothing outside the span may change.
TEST(SpanCompositorWide, SpansOfAnyLengthAndStartChangeOnlyTheirPixels) {
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n) lengths.push_back(n);
    for (int n : {63, 64, 65, 100, 203}) lengths.push_back(n);
    uint32_t seed = 23;
    for (const RowCase& c : kRowCases) {
        for (uint32_t opacity : {255u, 128u}) {
            for (int start = 0; start < 8; ++start) {
                for (int source_lead : {0, 5}) {
                    for (int length : lengths) {
                        const size_t room = size_t(start + source_lead + length + 20);
                        kit::PixelVector src(room), dst(room);  // both start on a cache line
                        for (size_t i = 0; i < room; ++i) {
                            src[i] = SamplePixel(seed);
                            dst[i] = SamplePixel(seed);
                        }
                        const kit::PixelVector before = dst;
                        std::vector<uint32_t> expected;
                        BlendBoth(c, opacity, dst.data() + start, src.data() + start + source_lead,
                                  length, expected);
                        for (size_t i = 0; i < room; ++i) {
                            const bool inside = int(i) >= start && int(i) < start + length;
                            const uint32_t want = inside ? expected[i - size_t(start)] : before[i];
                            ASSERT_EQ(dst[i], want)
                                << c.name << " opacity " << opacity << " start " << start
                                << " source lead " << source_lead << " length " << length
                                << " pixel " << i << (inside ? " inside" : " outside");
                        }
                    }
                }
            }
        }
    }
}

// A source scaled once by the opacity and then blended at full opacity gives exactly the blend at
// that opacity (kept scaled pixels rely on it): every opacity against every channel value, rows
// of every short length (the wide code's last group), and nothing past the row written.
TEST(SpanCompositorWide, ScaledSourceAtFullOpacityIsTheBlendAtThatOpacity) {
    std::vector<uint32_t> src;
    uint32_t seed = 41;
    for (uint32_t v = 0; v < 256; ++v) {
        src.push_back(0xFF000000u | v << 16 | (255 - v) << 8 | ((v * 7) & 0xFF));
        src.push_back(v << 24 | v << 16 | (v / 2) << 8 | (v * 3 / 4));
        src.push_back(SamplePixel(seed));
    }
    std::vector<uint32_t> dst;
    for (size_t i = 0; i < src.size(); ++i) dst.push_back(SamplePixel(seed));
    std::vector<int> lengths = {int(src.size())};
    for (int n = 1; n <= 17; ++n) lengths.push_back(n);
    for (uint32_t opacity = 1; opacity < 256; ++opacity) {
        for (int length : lengths) {
            std::vector<uint32_t> scaled(size_t(length) + 1, 0xDEADBEEFu);
            kit::ScaleRowByOpacity(scaled.data(), src.data(), length, opacity);
            ASSERT_EQ(scaled[size_t(length)], 0xDEADBEEFu) << "written past the row";
            std::vector<uint32_t> direct = dst, through_scaled = dst;
            kit::BlendRowOver(direct.data(), src.data(), length, opacity);
            kit::BlendRowOver(through_scaled.data(), scaled.data(), length, 255);
            for (size_t i = 0; i < size_t(length); ++i)
                ASSERT_EQ(through_scaled[i], direct[i])
                    << "opacity " << opacity << " length " << length << " pixel " << i << std::hex
                    << " src " << src[i];
        }
    }
}

// Runs of clear and of opaque source pixels, long and short, in every order and at every offset
// from the groups the wide code looks at: runs are skipped or copied whole, and what follows a
// run must still be blended.
TEST(SpanCompositorWide, RunsOfClearAndOpaquePixels) {
    enum Kind { kClear, kOpaque, kMixed };
    struct Run {
        Kind kind;
        int length;
    };
    const std::vector<std::vector<Run>> rows = {
        {{kClear, 200}},
        {{kOpaque, 200}},
        {{kClear, 16}, {kMixed, 1}, {kClear, 80}, {kOpaque, 96}, {kMixed, 30}},
        {{kMixed, 17}, {kClear, 64}, {kMixed, 3}, {kOpaque, 64}, {kClear, 5}, {kOpaque, 33}},
        {{kOpaque, 15}, {kClear, 1}, {kOpaque, 150}, {kMixed, 16}, {kClear, 150}, {kMixed, 9}},
    };
    uint32_t seed = 31;
    for (const RowCase& c : kRowCases) {
        for (uint32_t opacity : {255u, 128u}) {
            for (const std::vector<Run>& runs : rows) {
                for (int shift : {0, 5, 11}) {
                    std::vector<uint32_t> src, dst;
                    for (int i = 0; i < shift; ++i) src.push_back(SamplePixel(seed));
                    for (const Run& run : runs) {
                        for (int i = 0; i < run.length; ++i) {
                            uint32_t p = SamplePixel(seed);
                            if (run.kind == kClear) p = 0;
                            if (run.kind == kOpaque) p |= 0xFF000000u;
                            src.push_back(p);
                        }
                    }
                    for (size_t i = 0; i < src.size(); ++i) dst.push_back(SamplePixel(seed));
                    std::vector<uint32_t> expected;
                    BlendBoth(c, opacity, dst.data(), src.data(), int(src.size()), expected);
                    for (size_t i = 0; i < src.size(); ++i)
                        ASSERT_EQ(dst[i], expected[i]) << c.name << " opacity " << opacity
                                                       << " shift " << shift << " pixel " << i;
                }
            }
        }
    }
}

}  // namespace

// A source prepared once for a blend and drawn with the prepared blend gives what drawing the
// source gives: every mode, opacities (down to ones where faint pixels come out clear), brightness,
// the transparency flag, targets with and without alpha, spans of any length and start, and
// the source prepared in its own place as kept rows are.
TEST(SpanCompositorPrepared, PreparedSourceDrawsAsTheSource) {
    const kit::BlendMode modes[] = {kit::BlendMode::kNone,         kit::BlendMode::kAlpha,
                                    kit::BlendMode::kAdd,          kit::BlendMode::kSubtract,
                                    kit::BlendMode::kMultiply,     kit::BlendMode::kInvertedSource,
                                    kit::BlendMode::kMultiplyAlpha};
    const Brightness brightnesses[] = {{255, 255, 255}, {200, 255, 17}};
    struct Span {
        int start, length;
    };
    const Span spans[] = {{0, 203}, {3, 5}, {1, 8}, {5, 17}, {0, 64}, {7, 1}};
    uint32_t seed = 41;
    size_t vanished_seen = 0;
    for (kit::BlendMode mode : modes) {
        for (int param : {255, 200, 100, 1}) {
            for (bool target_alpha : {false, true}) {
                for (const Brightness& bright : brightnesses) {
                    for (bool force_opaque : {false, true}) {
                        const kit::SpanBlend blend =
                            StateBlend(mode, param, target_alpha, bright, force_opaque);
                        for (const Span& span : spans) {
                            for (bool in_place : {false, true}) {
                                const size_t room = size_t(span.start + span.length + 9);
                                std::vector<uint32_t> src(room), dst(room);
                                for (size_t i = 0; i < room; ++i) {
                                    src[i] = SamplePixel(seed);
                                    // Faint pixels, which low opacities make clear.
                                    if (i % 5 == 2) src[i] = (1u + i % 3) << 24 | (i % 2);
                                    dst[i] = SamplePixel(seed);
                                }
                                std::vector<uint32_t> expected = dst;
                                kit::CompositeSpan(expected.data() + span.start,
                                                   src.data() + span.start, nullptr, span.length,
                                                   blend);
                                // Indices counted from elsewhere, as rows of a kept block are.
                                const uint32_t first_index = 1000;
                                std::vector<uint32_t> vanished;
                                std::vector<uint32_t> prepared(room, 0xDEADBEEFu);
                                uint32_t* out = in_place ? src.data() : prepared.data();
                                const std::vector<uint32_t> source = src;
                                kit::PrepareSpan(out + span.start, src.data() + span.start,
                                                 span.length, blend, first_index, vanished);
                                for (size_t i = 0; i < room; ++i) {
                                    const bool inside =
                                        int(i) >= span.start && int(i) < span.start + span.length;
                                    if (!inside) {
                                        ASSERT_EQ(out[i], in_place ? source[i] : 0xDEADBEEFu)
                                            << "outside the span, pixel " << i;
                                    }
                                }
                                std::vector<uint32_t> got = dst;
                                kit::CompositeSpan(got.data() + span.start, out + span.start,
                                                   nullptr, span.length, kit::PreparedBlend(blend));
                                if (kit::FillsClearedAlpha(blend))
                                    kit::FillVanishedAlpha(got.data() + span.start, first_index,
                                                           span.length, vanished);
                                vanished_seen += vanished.size();
                                for (size_t i = 0; i < room; ++i)
                                    ASSERT_EQ(got[i], expected[i])
                                        << "mode " << int(mode) << " opacity " << param
                                        << " target alpha " << target_alpha << " brightness "
                                        << bright.r << "," << bright.g << "," << bright.b
                                        << " opaque " << force_opaque << " start " << span.start
                                        << " length " << span.length << " in place " << in_place
                                        << " pixel " << i << std::hex << " src " << source[i];
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(vanished_seen, 0u) << "no pixel came out clear: the alpha filling went untested";
}

// A blend resolved once composites blocks of rows as the span compositor composites each row
// alone: widths around a group, rows apart by more than their width, and a source row read
// again for every row (a stride of zero, as a filled box draws).
TEST(SpanCompositorRows, BlocksOfRowsMatchEachRowAlone) {
    const kit::BlendMode modes[] = {kit::BlendMode::kAlpha, kit::BlendMode::kAdd,
                                    kit::BlendMode::kSubtract, kit::BlendMode::kMultiplyAlpha,
                                    kit::BlendMode::kInvertedSource};
    struct Block {
        int width, height, dst_stride, src_stride;
    };
    const Block blocks[] = {{1, 3, 4, 2},   {5, 4, 9, 5},    {8, 3, 8, 8},
                            {13, 5, 20, 0}, {64, 2, 70, 64}, {17, 1, 17, 17}};
    uint32_t seed = 53;
    for (kit::BlendMode mode : modes) {
        for (uint32_t opacity : {255u, 150u}) {
            for (bool target_alpha : {false, true}) {
                kit::SpanBlend blend;
                blend.mode = mode;
                blend.opacity = opacity;
                blend.target_alpha = target_alpha;
                const kit::SpanCompositor compositor(blend);
                for (const Block& b : blocks) {
                    const size_t dst_room = size_t(b.dst_stride) * size_t(b.height) + 8;
                    const size_t src_room =
                        size_t(b.src_stride) * size_t(b.height) + size_t(b.width);
                    std::vector<uint32_t> src(src_room), dst(dst_room);
                    for (uint32_t& p : src) p = SamplePixel(seed);
                    for (uint32_t& p : dst) p = SamplePixel(seed);
                    std::vector<uint32_t> expected = dst;
                    for (int row = 0; row < b.height; ++row)
                        kit::CompositeSpan(expected.data() + size_t(row) * b.dst_stride,
                                           src.data() + size_t(row) * b.src_stride, nullptr,
                                           b.width, blend);
                    compositor.CompositeRows(dst.data(), b.dst_stride, src.data(), b.src_stride,
                                             b.width, b.height);
                    for (size_t i = 0; i < dst_room; ++i)
                        ASSERT_EQ(dst[i], expected[i])
                            << "mode " << int(mode) << " opacity " << opacity << " target alpha "
                            << target_alpha << " block " << b.width << "x" << b.height << " pixel "
                            << i;
                }
            }
        }
    }
}
