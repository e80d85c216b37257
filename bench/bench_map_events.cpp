// A frame of a map crowded with events, played through the whole runtime (the frame driver on the
// headless backend, whose clock never sleeps): 5,000 map events on a 100 x 60 map, each with a
// character graphic and a parallel page that adds one to a self variable, about a fifth of them
// on screen. The page restarts every frame (the second argument 0: the interpreters' heaviest
// use) or waits that many frames after the addition. Beside it, in the same iteration and
// alternately, the same map without events: the frame of the runtime itself.
//
// - MapEventsFrame: "events_ms" is the mean processor time of a frame of the crowded map
//   (budget: 2 ms), "empty_ms" that of the empty map, "ratio" the first over the second;
//   "events_wall_ms" and "empty_wall_ms" the same in wall time (other work on the machine
//   stretches those).
//
// Run by hand after a Release build: build/bench/bench_map_events

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "interpreter/interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;

constexpr int kMapWidth = 100;
constexpr int kMapHeight = 60;
constexpr int kWarmFrames = 30;
constexpr int kTimedFrames = 120;

// This event's own self variable n, as event commands name it.
constexpr int32_t kOwnSelf = 1'100'000;

json CrowdedMap(int event_count, int wait_frames) {
    json commands = json::array({script::Add(kOwnSelf, 1)});
    if (wait_frames > 0) commands.push_back(script::Cmd(CommandCode::kWait, {wait_frames}));
    json events = json::array();
    for (int i = 0; i < event_count; ++i) {
        const json page = {{"graphic", "ev.png"},
                           {"conditions", {{"start_type", 2}}},
                           {"route", {{"flags", 2}}},
                           {"commands", commands}};
        events.push_back({{"id", i},
                          {"name", "ev" + std::to_string(i)},
                          {"x", i % kMapWidth},
                          {"y", i / kMapWidth},
                          {"pages", json::array({page})}});
    }
    json map = {{"file", test_support::kStartMapFile},
                {"name", "Start"},
                {"width", kMapWidth},
                {"height", kMapHeight},
                {"tileset", 0},
                {"events", events}};
    return {{"maps", json::array({map})}};
}

test_support::FrameDriverOptions WithSheet() {
    const std::vector<uint32_t> pixels(96 * 256, 0xFF808080u);
    const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 96, 256, 96 * 4, false});
    test_support::FrameDriverOptions options;
    options.files["Data/ev.png"] = std::string(png.begin(), png.end());
    return options;
}

double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct FrameCost {
    double cpu_ms = 0;
    double wall_ms = 0;
};

// The mean cost of a frame after the warm frames; a frame is measured from the end of one
// frame's interpreters to the end of the next one's, so it holds the drawing too. Negative when
// the game showed an error.
FrameCost MeanFrameCost(const json& game) {
    test_support::FrameDriver driver(game, WithSheet());
    std::chrono::steady_clock::time_point start;
    double cpu_start = 0;
    FrameCost cost;
    driver.Run(kWarmFrames + kTimedFrames, [&](int frame) {
        if (frame == kWarmFrames) {
            start = std::chrono::steady_clock::now();
            cpu_start = ProcessCpuMs();
        }
        if (frame == kWarmFrames + kTimedFrames) {
            cost.cpu_ms = (ProcessCpuMs() - cpu_start) / kTimedFrames;
            cost.wall_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                kTimedFrames;
        }
    });
    if (!driver.Errors().empty()) cost.cpu_ms = -1;
    return cost;
}

void MapEventsFrame(benchmark::State& state) {
    const json crowded = CrowdedMap(int(state.range(0)), int(state.range(1)));
    const json empty = CrowdedMap(0, 0);
    FrameCost events, reference;
    for (auto _ : state) {
        const FrameCost e = MeanFrameCost(crowded);
        const FrameCost r = MeanFrameCost(empty);
        if (e.cpu_ms < 0 || r.cpu_ms < 0) {
            state.SkipWithError("the game showed an error");
            return;
        }
        events.cpu_ms += e.cpu_ms;
        events.wall_ms += e.wall_ms;
        reference.cpu_ms += r.cpu_ms;
        reference.wall_ms += r.wall_ms;
    }
    const double n = double(state.iterations());
    state.counters["events_ms"] = events.cpu_ms / n;
    state.counters["empty_ms"] = reference.cpu_ms / n;
    state.counters["ratio"] = events.cpu_ms / std::max(1e-9, reference.cpu_ms);
    state.counters["events_wall_ms"] = events.wall_ms / n;
    state.counters["empty_wall_ms"] = reference.wall_ms / n;
}
BENCHMARK(MapEventsFrame)
    ->Args({5000, 0})
    ->Args({5000, 10})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
