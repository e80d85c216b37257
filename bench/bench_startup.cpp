// From the start of a fresh player process to its first game frame on the screen, for the demo
// game, beside a reference started alternately in the same run: bench_minimal_window
// (bench/minimal_window), the least a player must do before a frame shows (open the window with
// the renderer the player takes, present one frame). Both run pinned to one core, so their
// processor time and their wall time say the same thing as on a player's single busy core.
//
//   BM_StartBesideMinimalWindow/window:0  SDL's dummy video and audio drivers
//   BM_StartBesideMinimalWindow/window:1  a window on the X display; without one (no DISPLAY)
//                                         on a virtual display (Xvfb) started for the run
// each with the demo's sound on (sound:3, its "Game.ini" setting) and off (sound:0: no sound
// device, no MIDI sound font), the reference being the same for both.
//
// Each iteration starts both, in turns (the reference first in every other iteration), and the
// counters give medians over the iterations: wall and processor time of each to its first frame
// ("pelta: first frame <us> cpu <us> ...", which the player writes when PELTA_FIRST_FRAME_STAMP is
// set), their ratios, the shared objects each has mapped by then and its minor page faults. A start
// that shows no frame within 30 s fails the benchmark. With PELTA_PLAYER_BEFORE naming another
// player (the build of an earlier version), that one is started in the same turns too and its
// figures are given beside (before_*), so a change is judged within one run.
//
// Sound goes to SDL's dummy audio driver in both modes: a machine without a sound device would
// otherwise measure how long its audio stack takes to fail.
//
// Run by hand after a build: build/bench/bench_startup [--benchmark_filter=...]
// The programs and the game are found in this program's build folder (build/src/app/pelta,
// build/bench/bench_minimal_window, build/demo-game); PELTA_PLAYER and PELTA_DEMO_GAME name
// others, PELTA_BENCH_CPU the core to run on (the last one this program may use otherwise).

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "player_start.h"

namespace {

namespace fs = std::filesystem;
using bench_support::BuildFolder;
using bench_support::FromEnvironment;
using bench_support::GameCopy;
using bench_support::MonotonicMicros;
using bench_support::Program;
using bench_support::StartOptions;
using bench_support::StartTimes;
using bench_support::TheDisplay;
using bench_support::TimeOneStart;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures of one program over the iterations.
struct Series {
    std::vector<double> wall_ms, processor_ms, faults;
    int libraries = 0;
    void Add(const StartTimes& times) {
        wall_ms.push_back(times.wall_ms);
        processor_ms.push_back(times.processor_ms);
        faults.push_back(times.faults);
        libraries = times.libraries;
    }
};

void Report(benchmark::State& state, const std::string& prefix, const Series& series,
            const Series& reference) {
    const double wall = Median(series.wall_ms);
    const double processor = Median(series.processor_ms);
    state.counters[prefix + "ms"] = wall;
    state.counters[prefix + "cpu_ms"] = processor;
    state.counters[prefix + "libraries"] = series.libraries;
    state.counters[prefix + "faults"] = Median(series.faults);
    state.counters[prefix + "wall_ratio"] = wall / std::max(1e-3, Median(reference.wall_ms));
    state.counters[prefix + "cpu_ratio"] =
        processor / std::max(1e-3, Median(reference.processor_ms));
}

// The arguments: 0 the dummy drivers, 1 a window; the "Game.ini" sound setting.
void BM_StartBesideMinimalWindow(benchmark::State& state) {
    const fs::path build = BuildFolder();
    const Program player{FromEnvironment("PELTA_PLAYER", build / "src/app/pelta"), {}};
    const fs::path before_path = FromEnvironment("PELTA_PLAYER_BEFORE", fs::path());
    const Program before{before_path, {}};
    const Program minimal{build / "bench/bench_minimal_window",
                          {std::to_string(kScreenWidth), std::to_string(kScreenHeight),
                           std::to_string(kScreenWidth), std::to_string(kScreenHeight)}};
    const fs::path game = FromEnvironment("PELTA_DEMO_GAME", build / "demo-game");
    if (!fs::exists(player.executable) || !fs::exists(minimal.executable) ||
        !fs::exists(game / "Data")) {
        state.SkipWithError("the player, the minimal window or the demo game is not built");
        return;
    }
    const std::string display = state.range(0) == 1 ? TheDisplay().Name() : std::string();
    if (state.range(0) == 1 && display.empty()) {
        state.SkipWithError("no X display, and no virtual one could be started (Xvfb)");
        return;
    }
    StartOptions options;
    options.display = display;
    GameCopy copy("startup", game);
    std::ofstream(copy.path / "Game.ini", std::ios::binary)
        << "[DEFAULT]\r\nSEandBGM=" << state.range(1) << "\r\n";
    std::vector<const Program*> programs{&minimal, &player};
    if (!before_path.empty()) programs.push_back(&before);
    // One start of each first, so that the disk cache holds the programs, their libraries and
    // the fonts as it does for a player who has started anything before.
    for (const Program* program : programs) TimeOneStart(*program, copy.path, options);
    std::vector<Series> series(programs.size());
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < programs.size(); ++i) {
            // Every iteration starts with the next program in turn.
            const size_t which = (turn + i) % programs.size();
            const auto times = TimeOneStart(*programs[which], copy.path, options);
            if (!times) {
                static std::string error;
                error = programs[which]->executable.string() + " showed no frame";
                state.SkipWithError(error.c_str());
                return;
            }
            series[which].Add(*times);
            if (which == 1) state.SetIterationTime(times->wall_ms / 1e3);
        }
        ++turn;
    }
    state.counters["minimal_ms"] = Median(series[0].wall_ms);
    state.counters["minimal_cpu_ms"] = Median(series[0].processor_ms);
    state.counters["minimal_libraries"] = series[0].libraries;
    state.counters["minimal_faults"] = Median(series[0].faults);
    Report(state, "player_", series[1], series[0]);
    if (programs.size() > 2) Report(state, "before_", series[2], series[0]);
}
BENCHMARK(BM_StartBesideMinimalWindow)
    ->ArgNames({"window", "sound"})
    ->ArgsProduct({{0, 1}, {3, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(11);

// A start in an empty folder: the player finds no game data, says so and ends (budget: under
// 0.2 s to its end).
void BM_EmptyFolderStart(benchmark::State& state) {
    const fs::path player = FromEnvironment("PELTA_PLAYER", BuildFolder() / "src/app/pelta");
    if (!fs::exists(player)) {
        state.SkipWithError("the player is not built");
        return;
    }
    GameCopy folder("startup-empty", fs::path());
    double processor_ms = 0;
    auto run = [&] {
        const int64_t started = MonotonicMicros();
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(folder.path.c_str()) != 0) _exit(99);
            std::freopen("/dev/null", "w", stderr);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            execl(player.c_str(), player.c_str(), static_cast<char*>(nullptr));
            _exit(98);
        }
        rusage usage{};
        wait4(pid, nullptr, 0, &usage);
        processor_ms += double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        return double(MonotonicMicros() - started) / 1e6;
    };
    run();
    processor_ms = 0;
    for (auto _ : state) state.SetIterationTime(run());
    state.counters["processor_ms"] = processor_ms / double(state.iterations());
}
BENCHMARK(BM_EmptyFolderStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
