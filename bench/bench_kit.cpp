// Speed of the kit's software renderer. The full-screen alpha blit is measured beside a memcpy
// of the same bytes: the budget is at most three times the copy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/blend_row.h"
#include "kit/gfx/blend_span.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/sample_row.h"
#include "translucent_picture.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using bench_support::TranslucentPicture;

kit::Bitmap OpaquePicture(int w, int h) {
    kit::Bitmap bitmap = TranslucentPicture(w, h);
    for (uint32_t& p : bitmap.pixels) p |= 0xFF000000u;
    bitmap.has_alpha = true;  // loaded with an alpha channel that happens to be all opaque
    return bitmap;
}

void BM_MemcpyFullScreen(benchmark::State& state) {
    std::vector<uint32_t> from(size_t(kWidth) * kHeight, 0x80402010u), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_MemcpyFullScreen);

// Arguments: opacity (blend "alpha" parameter), whether the picture is all opaque.
void BM_AlphaBlitFullScreen(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(kWidth, kHeight);
    bool opaque = state.range(1) != 0;
    int picture = gfx.AddBitmap(opaque ? OpaquePicture(kWidth, kHeight)
                                       : TranslucentPicture(kWidth, kHeight));
    gfx.SetBlendMode(kit::BlendMode::kAlpha, int(state.range(0)));
    for (auto _ : state) {
        gfx.DrawImage(0, 0, picture, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_AlphaBlitFullScreen)
    ->ArgNames({"opacity", "opaque"})
    ->Args({255, 0})
    ->Args({128, 0})
    ->Args({255, 1});

// 100 rotated and scaled 64 x 64 sprites over the screen. Argument: 0 nearest, 1 bilinear.
void BM_RotatedSprites(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::Graphics gfx(kWidth, kHeight);
    int sprite = gfx.AddBitmap(TranslucentPicture(64, 64));
    gfx.SetSampling(state.range(0) ? kit::Sampling::kBilinear : kit::Sampling::kNearest);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 200);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            double x = (i * 97) % kWidth, y = (i * 53) % kHeight;
            gfx.DrawImageRotated(x, y, 0.75 + (i % 5) * 0.25, i * 0.37, sprite, true);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}
BENCHMARK(BM_RotatedSprites)->ArgName("bilinear")->Arg(0)->Arg(1);

// Bilinear sampling alone, without compositing: rows of a source (side: the argument) turned by
// 30 degrees at 140 %, as a turned picture samples them. Items are samples.
void BM_BilinearRows(benchmark::State& state) {
    const int side = int(state.range(0));
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    uint32_t seed = 1;
    for (uint32_t& p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed | 0xFF000000u;
    }
    const kit::SampleSource source{pixels.data(), side, side, side, 0};
    const double angle = 30 * 3.14159265 / 180, zoom = 1.4;
    const int64_t du = std::llround(std::cos(angle) / zoom * 65536);
    const int64_t dv = std::llround(std::sin(angle) / zoom * 65536);
    // Rows from the left edge up and to the right until the top or right edge, starting two
    // pixels lower each time: nearly every sample lies inside, as in a large turned picture.
    std::vector<uint32_t> row(static_cast<size_t>(side) * 2);
    int64_t samples = 0;
    for (auto _ : state) {
        for (int y = side / 4; y < side - 1; y += 2) {
            const int64_t u = int64_t(1) << 16, v = int64_t(y) << 16;
            const int count = int(std::min((int64_t(side - 3) << 16) / du, (v - 65536) / dv));
            kit::SampleRowBilinear(row.data(), count, u, v, du, -dv, source,
                                   kit::HasFastBlendRow());
            samples += count;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(samples);
}
BENCHMARK(BM_BilinearRows)->ArgName("side")->Arg(64)->Arg(256)->Arg(1024);

// The span compositor alone, one mode at an opacity, over rows of a translucent picture.
// Arguments: mode (0 alpha, 1 add, 2 subtract, 3 multiply with alpha, 4 inverted source, as the
// picture blend indexes), opacity, and rows: 480 rows of 640 (a screen, out of the caches) or
// 8 rows of 640 (in the caches). Items are pixels.
void BM_CompositeSpan(benchmark::State& state) {
    const kit::BlendMode modes[] = {kit::BlendMode::kAlpha, kit::BlendMode::kAdd,
                                    kit::BlendMode::kSubtract, kit::BlendMode::kMultiplyAlpha,
                                    kit::BlendMode::kInvertedSource};
    const int rows = int(state.range(2));
    const kit::Bitmap picture = TranslucentPicture(kWidth, rows);
    std::vector<uint32_t> target(size_t(kWidth) * rows, 0xFF336699u);
    kit::SpanBlend blend;
    blend.mode = modes[state.range(0)];
    blend.opacity = uint32_t(state.range(1));
    for (auto _ : state) {
        for (int y = 0; y < rows; ++y)
            kit::CompositeSpan(target.data() + size_t(y) * kWidth,
                               picture.pixels.data() + size_t(y) * kWidth, nullptr, kWidth, blend);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * rows);
}
BENCHMARK(BM_CompositeSpan)
    ->ArgNames({"mode", "opacity", "rows"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {255, 180}, {8, 480}});

}  // namespace

BENCHMARK_MAIN();
