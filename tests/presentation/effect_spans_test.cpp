// The tone's pass and the flash box, drawn by their own full-screen passes, match the renderer's
// brightness and boxes of the same colour and blend pixel for pixel, over random premultiplied
// pixels, on opaque screens and screens with alpha, widths that are and are not multiples of
// the eight-pixel step, with and without a last group of four.

#include "presentation/effects/effect_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kit/gfx/graphics.h"
#include "support/graphics_pixels.h"

namespace {

// A screen of random pixels (premultiplied where it has alpha); returns its handle.
int RandomScreen(kit::Graphics& gfx, int w, int h, bool with_alpha, uint32_t seed) {
    const int screen = gfx.CreateScreen(w, h, with_alpha);
    std::mt19937 random(seed);
    const kit::WritablePixelRows rows = gfx.EditPixels(screen);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = uint32_t(random());
            const uint32_t a = with_alpha ? (v >> 24) : 255;
            rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] =
                kit::PremultipliedPixel(v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF, a);
        }
    return screen;
}

TEST(EffectSpans, TheOwnPassesMatchTheRenderersBoxes) {
    kit::ResetGfx(64, 48);
    kit::Graphics& gfx = kit::Gfx();
    const uint32_t colours[] = {0x000000, 0xFFFFFF, 0x80FF01, 0x123456, 0xFE7F00};
    const uint32_t alphas[] = {1, 2, 77, 128, 200, 254, 255};
    int cases = 0;
    for (bool with_alpha : {false, true})
        for (int w : {64, 45, 33, 3})
            for (uint32_t colour : colours) {
                // The add box.
                const int reference = RandomScreen(gfx, w, 5, with_alpha, colour + w);
                const int own = RandomScreen(gfx, w, 5, with_alpha, colour + w);
                gfx.SetDrawTarget(reference);
                gfx.SetBlendMode(kit::BlendMode::kAdd, 255);
                gfx.DrawBox(0, 0, w, 5, colour, true);
                AddColourOverRows(gfx.EditPixels(own), colour);
                EXPECT_EQ(PixelsOf(gfx, own), PixelsOf(gfx, reference))
                    << "add " << std::hex << colour << std::dec << " width " << w;
                // The alpha box at each opacity.
                for (uint32_t alpha : alphas) {
                    const int ref2 = RandomScreen(gfx, w, 5, with_alpha, alpha * 7 + colour);
                    const int own2 = RandomScreen(gfx, w, 5, with_alpha, alpha * 7 + colour);
                    gfx.SetDrawTarget(ref2);
                    gfx.SetBlendMode(kit::BlendMode::kAlpha, int(alpha));
                    gfx.DrawBox(0, 0, w, 5, colour, true);
                    BlendColourOverRows(gfx.EditPixels(own2), colour, alpha);
                    EXPECT_EQ(PixelsOf(gfx, own2), PixelsOf(gfx, ref2))
                        << "alpha " << alpha << " colour " << std::hex << colour << std::dec
                        << " width " << w << " with alpha " << with_alpha;
                    ++cases;
                }
                gfx.SetDrawTarget(gfx.BackBuffer());
            }
    EXPECT_EQ(cases, 2 * 4 * 5 * 7);
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    kit::ResetGfx(640, 480);
}

// The tone's pass over an opaque scene gives what drawing that scene at the tone's brightness
// and adding the box of its positive part gives.
TEST(EffectSpans, TheTonePassMatchesDrawingAtTheBrightnessThenAddingTheBox) {
    kit::ResetGfx(64, 48);
    kit::Graphics& gfx = kit::Gfx();
    struct Tone {
        int r, g, b;
    };
    const Tone tones[] = {{-255, 0, 0}, {-1, -128, -254}, {100, -55, 20},
                          {10, 20, 30}, {255, 255, 255},  {-30, 0, 200}};
    for (int w : {61, 64})
        for (const Tone& t : tones) {
            const int scene = RandomScreen(gfx, w, 7, false, uint32_t(t.r * 3 + t.g + w));
            const int reference = gfx.CreateScreen(w, 7, false);
            const int own = gfx.CreateScreen(w, 7, false);
            const auto level = [](int c) { return c >= 0 ? 255 : 255 + c; };
            gfx.SetDrawTarget(reference);
            gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
            gfx.SetBrightness(level(t.r), level(t.g), level(t.b));
            gfx.DrawImage(0, 0, scene, false);
            gfx.SetBrightness(255, 255, 255);
            gfx.SetBlendMode(kit::BlendMode::kAdd, 255);
            if (t.r > 0 || t.g > 0 || t.b > 0)
                gfx.DrawBox(0, 0, w, 7, kit::MakeColour(t.r, t.g, t.b), true);
            gfx.SetDrawTarget(own);
            gfx.SetBlendMode(kit::BlendMode::kNone, 255);
            gfx.DrawImage(0, 0, scene, false);
            const uint32_t levels[3] = {uint32_t(level(t.r)), uint32_t(level(t.g)),
                                        uint32_t(level(t.b))};
            const uint32_t adds[3] = {uint32_t(std::max(t.r, 0)), uint32_t(std::max(t.g, 0)),
                                      uint32_t(std::max(t.b, 0))};
            ToneOverRows(gfx.EditPixels(own), levels, adds);
            EXPECT_EQ(PixelsOf(gfx, own), PixelsOf(gfx, reference))
                << t.r << " " << t.g << " " << t.b << " width " << w;
            gfx.SetDrawTarget(gfx.BackBuffer());
        }
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    kit::ResetGfx(640, 480);
}

}  // namespace
