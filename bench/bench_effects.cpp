// Speed of the screen effects: a running tone plus a flash over the whole screen at 640 x 480
// and 1280 x 960, hue/saturation/brightness over the screen, the strongest picture blur over a
// 640 x 480 picture, drawing through the screen mask, and the busy picture frame with and
// without a running tone, a flash and a filtered picture (their difference is the effects'
// share of the frame).

#include <benchmark/benchmark.h>

#include <vector>

#include "busy_pictures.h"
#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/picture_effects.h"
#include "presentation/effects/picture_filters.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/pictures/map_screen.h"
#include "presentation/services/presentation_services.h"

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

// A mask closed everywhere but a 320 x 240 hole stamped from an image, then one frame's worth of
// switching it on around a full-screen box and off again.
void BM_MaskOverScreen(benchmark::State& state) {
    bench_support::BusyMap busy(640, 480, "pelta_bench_mask");
    bench_support::WritePng(busy.dir / "Mask/hole.png", 320, 240, [](int x, int y) {
        const int dx = x - 160, dy = y - 120;
        return dx * dx / 4 + dy * dy < 100 * 100 ? 0xFFFFFFFFu : 0xFF000000u;
    });
    kit::Graphics& gfx = kit::Gfx();
    FillScreenMask(1);
    DrawMaskImage(320, 240, 0, 1, "Mask/hole.png");
    for (auto _ : state) {
        SetMaskEnabled(1);
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(200, 40, 40), true);
        SetMaskEnabled(0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MaskOverScreen)->Unit(benchmark::kMicrosecond);

// The frame as the game screen draws it: the tone around the map scene, the pictures, the
// message, the flash, then the frame's end.
void BusyFrame(benchmark::State& state, bool effects) {
    const int w = 640, h = 480;
    bench_support::BusyMap busy(w, h, "pelta_bench_effects_frame");
    bench_support::WriteBusyPictureImages(busy.dir);
    bench_support::ShowBusyPictures(w, h);
    if (effects) {
        // One large picture filtered (its copy is made once, as the effect command makes it).
        PictureList& list = LivePictures();
        SetPictureEffect(list.Pictures[size_t(list.FindPicture(49))], 21, 60, -30, 10, 0);
    }
    kit::Gfx().SetSampling(kit::Sampling::kBilinear);
    Game().globals.DrawFilterMode = 1;
    int counter = 0;
    for (auto _ : state) {
        if (effects && Game().state.ToneFramesLeft < 10) {
            StartScreenTone(-60, 40, -20, 30000);
            StartScreenFlash(0, 0, 0, 30000);
        }
        busy.frame.Map.FrameCounter = counter++;
        kit::Gfx().ClearTarget();
        busy.scene->UpdateMapLayers(busy.frame);
        ApplyScreenTone(false, false);
        DrawMapScreen(*busy.scene, busy.frame);
        ApplyScreenTone(true, false);
        ApplyScreenTone(false, true);
        DrawPictureLayer(0);
        ApplyScreenTone(false, true);
        DrawText(busy.message, true);
        DrawScreenFlash();
        if (effects) UpdateScreenEffects();
        // The end of the frame, without the copy to the window: rows kept for draws this frame
        // did not repeat go, as they do after every frame the game shows.
        kit::Gfx().EndFrame();
        benchmark::ClobberMemory();
    }
    LivePictures().ClearPictures(true);
}
void BM_BusyFrame640x480(benchmark::State& state) {
    BusyFrame(state, false);
}
void BM_BusyFrameWithEffects640x480(benchmark::State& state) {
    BusyFrame(state, true);
}
BENCHMARK(BM_BusyFrame640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BusyFrameWithEffects640x480)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
