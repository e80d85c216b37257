// A still scene beside the same scene moving: the busy map of the map-drawing benchmark held
// still (its tiles and characters unanimated, its fog and panorama standing), 1,000 image
// pictures, 500 string pictures and the three-line message, each frame drawn the way the frame
// loop draws it and flipped to a headless window (whose copy of the frame stands for the
// upload to a real one).
//
// BM_SceneFrame/<moving>/<recorded>: moving 1 moves every picture by a pixel each frame, so
// every frame is drawn and shown; moving 0 leaves it all still. recorded 1 draws through the
// recorded frame as the frame loop does; recorded 0 draws every call at once (the frame loop
// before frames were recorded). The counter drawn_frames is the share of frames drawn.
//
// BM_PicturesInDrawnFrame/<string>: 500 still string pictures (string:1), or 500 image pictures
// of the size of their text (string:0), in a frame that a moving box makes draw; string:-1 is
// the box alone, the cost the pictures add to.

#include <benchmark/benchmark.h>

#include "busy_map.h"
#include "busy_pictures.h"
#include "kit/backend/headless_backend.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_range.h"
#include "presentation/services/presentation_services.h"

// Built against the code before frames were recorded too, for the comparison before and after:
// there every frame is drawn at once.
#if __has_include("kit/gfx/frame_record.h")
#define PELTA_BENCH_RECORDS_FRAMES 1
#endif

namespace {

using bench_support::BusyMap;

void BeginFrame(bool recorded) {
#ifdef PELTA_BENCH_RECORDS_FRAMES
    if (recorded) kit::Gfx().BeginRecordedFrame();
#else
    (void)recorded;
#endif
}

// True when the frame was drawn.
bool FinishFrame(bool recorded) {
#ifdef PELTA_BENCH_RECORDS_FRAMES
    if (recorded) return kit::Gfx().FinishRecordedFrame();
#else
    (void)recorded;
#endif
    return true;
}

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// 1,500 pictures as the pictures benchmark shows them, every third a string picture.
void ShowScenePictures() {
    PictureList& list = LivePictures();
    for (int i = 0; i < 1500; ++i)
        bench_support::ShowBusyPicture(list, i, kWidth, kHeight, i % 3 == 1, i % 3 == 2);
}

void MovePictures(int step) {
    for (Picture& p : LivePictures().Pictures) {
        p.X += step;
        p.StartX = p.X;
    }
}

struct StillScene {
    BusyMap busy{kWidth, kHeight, "pelta_bench_still_frame"};
    StillScene() {
        Game().state.FogValues = {-2, 0, 0, 0, 96};
        Game().state.PanoramaValues = {-2, 0, 0};
        bench_support::WriteBusyPictureImages(busy.dir);
        kit::Gfx().SetSampling(kit::Sampling::kBilinear);
        Game().globals.DrawFilterMode = 1;
        busy.frame.Map.FrameCounter = 0;
    }
    ~StillScene() { LivePictures().ClearPictures(true); }

    // One frame as the frame loop draws it; true when it was drawn.
    bool Frame(bool recorded) {
        kit::Graphics& gfx = kit::Gfx();
        busy.scene->UpdateMapLayers(busy.frame);
        BeginFrame(recorded);
        gfx.ClearTarget();
        busy.scene->DrawMapScene(busy.frame);
        gfx.SetSampling(kit::Sampling::kBilinear);
        DrawPictureLayer(0);
        DrawText(busy.message, true);
        const bool drawn = FinishFrame(recorded);
        gfx.Flip();
        return drawn;
    }
};

void BM_SceneFrame(benchmark::State& state) {
    const bool moving = state.range(0) != 0, recorded = state.range(1) != 0;
    StillScene scene;
    ShowScenePictures();
    int step = 1;
    for (int i = 0; i < 3; ++i) scene.Frame(recorded);
    int64_t drawn = 0;
    for (auto _ : state) {
        if (moving) {
            MovePictures(step);
            step = -step;
        }
        drawn += scene.Frame(recorded) ? 1 : 0;
        benchmark::ClobberMemory();
    }
    state.counters["drawn_frames"] = double(drawn) / double(state.iterations());
}
BENCHMARK(BM_SceneFrame)
    ->ArgNames({"moving", "recorded"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

// 500 still pictures in a frame that a box moving in a corner makes draw: string pictures
// (argument 1) or image pictures of the size of their text (argument 0); none with argument -1.
void BM_PicturesInDrawnFrame(benchmark::State& state) {
    const int kind = int(state.range(0));
    StillScene scene;
    PictureList& list = LivePictures();
    int text_width = 0, text_height = 0;
    if (kind >= 0) {
        for (int i = 0; i < 500; ++i) {
            PictureRequest a;
            a.first = a.last = i;
            a.form = PictureRequest::Form::kText;
            a.x = 20 + (i * 97) % (kWidth - 200);
            a.y = 20 + (i * 61) % (kHeight - 100);
            a.origin = 0;
            a.name = "Score " + std::to_string(10000 + i) + "\nHP 120/150";
            RunPictureRequest(list, a);
            list.Pictures.back().Text.InstantReveal = true;
            list.Pictures.back().Text.PreparedText.clear();
            // Restarted whole now, as a show restarts its text.
            list.Pictures.back().Text.MeasureText(nullptr, nullptr);
        }
        list.Pictures.front().Text.MeasureText(&text_width, &text_height);
    }
    if (kind == 0) {
        // The same places with images of the text's size.
        const std::string name = "Picture/Text" + std::to_string(text_width) + ".png";
        bench_support::WritePng(scene.busy.dir / name, text_width, text_height, [](int x, int y) {
            return (x + y) % 5 ? 0x00000000u : 0xFFFFFFFFu;
        });
        list.ClearPictures(true);
        for (int i = 0; i < 500; ++i) {
            PictureRequest a;
            a.first = a.last = i;
            a.x = 20 + (i * 97) % (kWidth - 200);
            a.y = 20 + (i * 61) % (kHeight - 100);
            a.origin = 0;
            a.name = name;
            RunPictureRequest(list, a);
        }
    }
    (void)text_height;
    kit::Graphics& gfx = kit::Gfx();
    int box = 0;
    const auto frame = [&] {
        BeginFrame(true);
        gfx.ClearTarget();
        gfx.SetSampling(kit::Sampling::kBilinear);
        DrawPictureLayer(0);
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.DrawBox(box % 8, 0, box % 8 + 2, 2, kit::MakeColour(255, 255, 255), true);
        ++box;
        FinishFrame(true);
        gfx.EndFrame();
    };
    for (int i = 0; i < 3; ++i) frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    state.counters["text_width"] = text_width;
}
BENCHMARK(BM_PicturesInDrawnFrame)
    ->ArgNames({"string"})
    ->Arg(1)
    ->Arg(0)
    ->Arg(-1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
