// Pictures: the busy map of the map-drawing benchmark with 300 pictures over it (and with 100 to
// 3,000, each picture's time reported); turned and zoomed smooth drawing in pixels a second;
// plain alpha pictures (a checkerboard of alphas, the worst case; a translucent picture; a fade)
// beside a memcpy of the same screen; the list step and the range commands over 10,000 pictures;
// the search by number.
//
// The 300 pictures: sizes from 16 to 640 pixels, most small as on real title and menu screens
// (120 of 16-32 px, 90 of 48-64, 60 of 96-128, 24 of 256, 6 of 640), every third turned and
// zoomed, opacities from 100 to 255, blend indexes 0 to 4 in turn, 20 of them string pictures.
// The frame draws with smooth sampling.

#include <benchmark/benchmark.h>

#include <cstring>

#include "busy_map.h"
#include "busy_pictures.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"
#include "support/picture_requests.h"
#include "translucent_picture.h"

namespace {

using bench_support::BusyMap;
using bench_support::ShowBusyPictures;

// Turns every turned picture by a tenth of a degree, so that no sampled row can be reused.
void TurnTurnedPictures() {
    for (Picture& p : LivePictures().Pictures) {
        if (p.Angle % 3600 == 0) continue;
        p.Angle += p.Angle % 3600 == 3599 ? 2 : 1;
        p.StartAngle = p.Angle;
    }
}

void DrawPictureFrame(benchmark::State& state, int width, int height, bool turning,
                      int pictures = 300) {
    BusyMap busy(width, height, "pelta_bench_pictures");
    bench_support::WriteBusyPictureImages(busy.dir);
    ShowBusyPictures(width, height, pictures);
    kit::Gfx().SetSampling(kit::Sampling::kBilinear);
    Game().globals.DrawFilterMode = 1;
    int counter = 0;
    const auto draw_frame = [&] {
        busy.frame.Map.FrameCounter = counter++;
        kit::Gfx().ClearTarget();
        busy.scene->UpdateMapLayers(busy.frame);
        busy.scene->DrawMapScene(busy.frame);
        // As the frame does: the picture layer samples as the system value chooses (the map
        // scene leaves its own setting behind).
        kit::Gfx().SetSampling(kit::Sampling::kBilinear);
        DrawPictureLayer(0);
        DrawText(busy.message, true);
        // The end of the frame, without the copy to the window.
        kit::Gfx().EndFrame();
        if (turning) TurnTurnedPictures();
    };
    // A draw is kept from its second frame: the frames timed are those after.
    for (int i = 0; i < 3; ++i) draw_frame();
    for (auto _ : state) {
        draw_frame();
        benchmark::ClobberMemory();
    }
    state.counters["kept_MiB"] = double(kit::Gfx().KeptRowBytes()) / (1 << 20);
    // The time a picture costs, the map and message shared among them.
    state.counters["us_per_picture"] =
        benchmark::Counter(pictures * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
    LivePictures().ClearPictures(true);
}

void BM_PictureFrame640x480(benchmark::State& state) {
    DrawPictureFrame(state, 640, 480, false);
}
void BM_PictureFrame1280x960(benchmark::State& state) {
    DrawPictureFrame(state, 1280, 960, false);
}
// The same frames with every turned picture turning, which is what a frame of moving pictures
// costs: nothing sampled in one frame is drawn the same in the next.
void BM_PictureFrameTurning640x480(benchmark::State& state) {
    DrawPictureFrame(state, 640, 480, true);
}
void BM_PictureFrameTurning1280x960(benchmark::State& state) {
    DrawPictureFrame(state, 1280, 960, true);
}
// The still frame with as many pictures as the argument: once the rows kept for them outgrow
// the kept-row limit, a picture should cost no more than it does while they all fit.
void BM_StillPictures640x480(benchmark::State& state) {
    DrawPictureFrame(state, 640, 480, false, int(state.range(0)));
}
void BM_StillPictures1280x960(benchmark::State& state) {
    DrawPictureFrame(state, 1280, 960, false, int(state.range(0)));
}

int AlphaImage(int w, int h) {
    kit::Bitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    bitmap.has_alpha = true;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bitmap.pixels.push_back(kit::PremultipliedPixel(uint32_t(x % 256), uint32_t(y % 256),
                                                            90, (x + y) % 2 ? 255 : 180));
    return kit::Gfx().AddBitmap(bitmap);
}

// A 256 x 256 picture turned by 30 degrees at 170 %, smooth: items are the pixels covered. The
// source is marked changed before every draw, so each one samples afresh rather than reusing
// the rows kept from the draw before.
void BM_RotatedZoomedBilinear(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(640, 480);
    kit::Graphics& gfx = kit::Gfx();
    const int image = AlphaImage(256, 256);
    gfx.SetSampling(kit::Sampling::kBilinear);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
    const double scale = 1.7, angle = 30 * 3.14159265 / 180;
    for (auto _ : state) {
        gfx.MarkImageChanged(image);
        gfx.DrawImageRotated(320, 240, scale, angle, image, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(256 * 256 * scale * scale));
}

// A full-screen alpha picture at an opacity (the argument): items are screen pixels, beside
// BM_ScreenMemcpy of the same bytes.
void BM_PlainAlphaPicture(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(640, 480);
    kit::Graphics& gfx = kit::Gfx();
    const int image = AlphaImage(640, 480);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, int(state.range(0)));
    for (auto _ : state) {
        gfx.DrawImage(0, 0, image, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}

// The same with the kit benchmark's translucent picture (opaque and empty stretches as real
// pictures have), one frame ended per draw.
void BM_TranslucentAlphaPicture(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(640, 480);
    kit::Graphics& gfx = kit::Gfx();
    const int image = gfx.AddBitmap(bench_support::TranslucentPicture(640, 480));
    gfx.SetBlendMode(kit::BlendMode::kAlpha, int(state.range(0)));
    for (auto _ : state) {
        gfx.DrawImage(0, 0, image, true);
        gfx.EndFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}

// A fade: a full-screen alpha picture whose opacity changes every frame (1 to 254 and round
// again), so nothing drawn in one frame is drawn the same in the next. Argument: 0 the
// checkerboard picture above, 1 the translucent one.
void BM_FadingAlphaPicture(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(640, 480);
    kit::Graphics& gfx = kit::Gfx();
    const int image = state.range(0) ? gfx.AddBitmap(bench_support::TranslucentPicture(640, 480))
                                     : AlphaImage(640, 480);
    int frame = 0;
    for (auto _ : state) {
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 1 + frame++ % 254);
        gfx.DrawImage(0, 0, image, true);
        gfx.EndFrame();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}

void BM_ScreenMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 480, 0x80402010u), to(640 * 480);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 640 * 480);
}

// 10,000 shape pictures (no image files), then per frame the list step and one move, erase
// and queue-clear over the whole range.
void BM_ListStepAndRanges10000(benchmark::State& state) {
    Game().ResetAll();
    kit::UseHeadlessBackend();
    kit::ResetGfx(640, 480);
    PictureList& list = LivePictures();
    PictureRequest a;
    a.first = 0;
    a.last = 9999;
    a.form = PictureRequest::Form::kShape;
    a.name = "<SQUARE>";
    a.divisions_x = a.divisions_y = 8;
    RunPictureRequest(list, a);
    PictureRequest move = test_support::MoveRequest();
    move.first = 0;
    move.last = 9999;
    move.frames = 30;
    PictureRequest erase = test_support::EraseRequest(10);
    erase.first = 20000;  // no pictures there
    erase.last = 30000;
    PictureRequest clear = test_support::ClearQueueRequest();
    clear.first = 0;
    clear.last = 9999;
    int frame = 0;
    for (auto _ : state) {
        move.x = frame++ % 300;
        RunPictureRequest(list, move);
        RunPictureRequest(list, erase);
        RunPictureRequest(list, clear);
        UpdatePictures();
        benchmark::ClobberMemory();
    }
    list.ClearPictures(true);
}

void BM_FindPicture(benchmark::State& state) {
    PictureList list;
    const int count = int(state.range(0));
    for (int i = 0; i < count; ++i) {
        Picture p;
        p.Number = i * 3;
        list.Pictures.push_back(std::move(p));
    }
    list.RebuildPictureIndex();
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.FindPicture(n));
        n = (n + 7919) % (count * 3);
    }
}

BENCHMARK(BM_PictureFrame640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFrame1280x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFrameTurning640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureFrameTurning1280x960)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillPictures640x480)
    ->ArgName("pictures")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillPictures1280x960)
    ->ArgName("pictures")
    ->Arg(100)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotatedZoomedBilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainAlphaPicture)->Arg(255)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslucentAlphaPicture)->Arg(255)->Arg(128)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadingAlphaPicture)
    ->ArgName("translucent")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenMemcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListStepAndRanges10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindPicture)->Arg(100)->Arg(10000)->Arg(30000);

}  // namespace

BENCHMARK_MAIN();
