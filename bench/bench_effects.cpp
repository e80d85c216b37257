// Speed of the screen effects: a running tone plus a flash over the whole screen at 640 x 480
// and 1280 x 960, hue/saturation/brightness over the screen, the strongest picture blur over a
// 640 x 480 picture, and the screen blur of a map filter.

#include <benchmark/benchmark.h>

#include <vector>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/effects/screen_effects.h"

namespace {

void FillScene(kit::Graphics& gfx) {
    for (int x = 0; x < gfx.ScreenWidth(); x += 16)
        gfx.DrawBox(x, 0, x + 16, gfx.ScreenHeight(),
                    kit::MakeColour(x & 0xFF, 90, 200 - (x & 0x7F)), true);
}

// The tone's share of a frame: the brightness set before the map scene, the added box after
// it, and a flash box, over an opaque screen.
void BM_ToneAndFlash(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    kit::ResetGfx(w, h);
    kit::Graphics& gfx = kit::Gfx();
    FillScene(gfx);
    StartScreenTone(60, -40, 30, 0);
    UpdateScreenEffects();
    StartScreenFlash(0, 0, 0, 1000);
    UpdateScreenEffects();
    for (auto _ : state) {
        ApplyScreenTone(false, false);
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        DrawScreenFlash();
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        benchmark::ClobberMemory();
    }
    kit::ResetGfx(640, 480);
}
BENCHMARK(BM_ToneAndFlash)->Args({640, 480})->Args({1280, 960})->Unit(benchmark::kMicrosecond);

std::vector<uint32_t> Scene(int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] = 0xFF000000u | uint32_t(x & 0xFF) << 16 |
                                        uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF);
    return pixels;
}

void BM_HsbOverScreen(benchmark::State& state) {
    std::vector<uint32_t> pixels = Scene(640, 480);
    const kit::WritablePixelRows rows{pixels.data(), 640, 480, 640 * 4, false};
    for (auto _ : state) {
        FilterHsb(rows, HueType::kRelative, 40, -20, 10);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HsbOverScreen)->Unit(benchmark::kMicrosecond);

void BM_StrongestPictureBlur(benchmark::State& state) {
    std::vector<uint32_t> pixels = Scene(640, 480);
    const kit::WritablePixelRows rows{pixels.data(), 640, 480, 640 * 4, true};
    for (auto _ : state) {
        FilterGaussianBlur(rows, PictureBlurWidth(16), PictureBlurStrength(16));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StrongestPictureBlur)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
