// Speed of the kit's software renderer. The full-screen alpha blit is measured beside a memcpy
// of the same bytes, and the plain draws beside the compositing library's composite of the same
// pixels (BM_KitBlit, BM_LibraryBlit).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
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

// The least of the repetitions, reported beside their median.
double Least(const std::vector<double>& samples) {
    return *std::min_element(samples.begin(), samples.end());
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
BENCHMARK(BM_MemcpyFullScreen)->ComputeStatistics("min", Least);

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

// The plain draws of a screen-sized picture, by the kit and by the compositing library, each
// onto a screen of its own: a loss of the kit's shows at once on whatever machine runs them.
// Compare the two from one run, alternated, several rounds, by their minimum and median:
//   bench_kit --benchmark_filter='Blit|Memcpy' --benchmark_repetitions=15
//             --benchmark_enable_random_interleaving=true
// Argument: what is drawn.
enum class Blit {
    kTranslucent,     // the translucent picture at full opacity
    kHalfOpacity,     // the same at opacity 128
    kChecker,         // squares of 8 x 8 pixels, clear, opaque and translucent in turn
    kTurnedBilinear,  // the translucent picture turned by 30 degrees, sampled bilinear
    kShiftedRuns,     // slanting runs of 11 clear, opaque and translucent pixels, drawn 3 pixels
                      // right: every row starts 12 bytes past a 32-byte boundary of the screen
};

constexpr int kShift = 3;

// Runs whose ends fall anywhere in the groups of eight pixels the row routines test: the
// translucent picture's runs all start at multiples of eight.
kit::Bitmap ShiftedRunsPicture() {
    kit::Bitmap bitmap = TranslucentPicture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t& p = bitmap.pixels[size_t(y) * kWidth + x];
            const int run = ((x + 3 * y) / 11) % 3;
            if (run == 0) p = 0;
            if (run == 1) p |= 0xFF000000u;
            if (run == 2 && (p >> 24) == 0)
                p = kit::PremultipliedPixel(x & 0xFF, y & 0xFF, (x + y) & 0xFF, 0x60);
        }
    return bitmap;
}

kit::Bitmap BlitPicture(Blit blit) {
    if (blit == Blit::kShiftedRuns) return ShiftedRunsPicture();
    kit::Bitmap bitmap = TranslucentPicture(kWidth, kHeight);
    if (blit != Blit::kChecker) return bitmap;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t& p = bitmap.pixels[size_t(y) * kWidth + x];
            const int square = (x / 8 + y / 8) % 3;
            if (square == 0) p = 0;
            if (square == 1) p |= 0xFF000000u;
        }
    return bitmap;
}

constexpr double kTurn = 30 * std::numbers::pi / 180;

void BM_KitBlit(benchmark::State& state) {
    const auto blit = Blit(state.range(0));
    kit::UseHeadlessBackend();
    kit::Graphics gfx(kWidth, kHeight);
    const int picture = gfx.AddBitmap(BlitPicture(blit));
    gfx.SetBlendMode(kit::BlendMode::kAlpha, blit == Blit::kHalfOpacity ? 128 : 255);
    if (blit == Blit::kTurnedBilinear) gfx.SetSampling(kit::Sampling::kBilinear);
    for (auto _ : state) {
        if (blit == Blit::kTurnedBilinear)
            gfx.DrawImageRotated(kWidth / 2.0, kHeight / 2.0, 1.0, kTurn, picture, true);
        else
            gfx.DrawImage(blit == Blit::kShiftedRuns ? kShift : 0, 0, picture, true);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_KitBlit)->ArgName("blit")->DenseRange(0, 4)->ComputeStatistics("min", Least);

void BM_LibraryBlit(benchmark::State& state) {
    const auto blit = Blit(state.range(0));
    kit::Bitmap bitmap = BlitPicture(blit);
    std::vector<uint32_t> screen(size_t(kWidth) * kHeight, 0xFF000000u);
    pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight,
                                                      bitmap.pixels.data(), kWidth * 4);
    pixman_image_t* target =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, screen.data(), kWidth * 4);
    pixman_image_t* mask = nullptr;
    if (blit == Blit::kHalfOpacity) {
        const pixman_color_t half = {0, 0, 0, 128 * 257};
        mask = pixman_image_create_solid_fill(&half);
    }
    if (blit == Blit::kTurnedBilinear) {
        // The target's pixels back into the picture: about the screen's centre, turned back.
        pixman_f_transform back;
        pixman_f_transform_init_translate(&back, -kWidth / 2.0, -kHeight / 2.0);
        pixman_f_transform_rotate(&back, nullptr, std::cos(-kTurn), std::sin(-kTurn));
        pixman_f_transform_translate(&back, nullptr, kWidth / 2.0, kHeight / 2.0);
        pixman_transform_t fixed;
        pixman_transform_from_pixman_f_transform(&fixed, &back);
        pixman_image_set_transform(source, &fixed);
        pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    }
    const int shift = blit == Blit::kShiftedRuns ? kShift : 0;
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target, 0, 0, 0, 0, shift, 0,
                                 kWidth - shift, kHeight);
        benchmark::ClobberMemory();
    }
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(target);
    pixman_image_unref(source);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_LibraryBlit)->ArgName("blit")->DenseRange(0, 4)->ComputeStatistics("min", Least);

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
