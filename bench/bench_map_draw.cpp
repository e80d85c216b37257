// A busy map frame: three tile layers with animated autotiles and above-character tiles, 150
// characters, a panorama and a fog, drawn by the map scene into the back buffer, then the text
// of a three-line message drawn by the message window's text renderer. Run at 640 x 480 and at
// 1280 x 960 (the same game pixels, window scale 1). The same map with 300 pictures over it is
// bench_pictures' frame.

#include <benchmark/benchmark.h>

#include "busy_map.h"

namespace {

using bench_support::BusyMap;

void DrawBusyFrame(benchmark::State& state, int width, int height) {
    BusyMap busy(width, height);
    int counter = 0;
    for (auto _ : state) {
        busy.frame.Map.FrameCounter = counter++;
        kit::Gfx().ClearTarget();
        busy.scene->UpdateMapLayers(busy.frame);
        busy.scene->DrawMapScene(busy.frame);
        DrawText(busy.message, true);
        benchmark::ClobberMemory();
    }
}

void BM_MapFrame640x480(benchmark::State& state) {
    DrawBusyFrame(state, 640, 480);
}
void BM_MapFrame1280x960(benchmark::State& state) {
    DrawBusyFrame(state, 1280, 960);
}

BENCHMARK(BM_MapFrame640x480)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapFrame1280x960)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
