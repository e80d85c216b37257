// The start of a big game against the demo's: the processor time of the real player from the
// start of its process to its first drawn game frame, in fresh processes, the big game and the
// demo started alternately (budget: the big game within 1.5 x of the demo).
//
//   BM_BigGameStart/window:0  SDL's dummy video driver
//   BM_BigGameStart/window:1  a window on the X display, as a player meets the start; without
//                             one (no DISPLAY) on a virtual display (Xvfb) started for the run
// Sound goes to SDL's dummy audio driver in both.
//
// The big game is the demo grown to the sizes authors ship, written here at every run (never kept
// in the repository): 300 maps, 100,000 database rows (user and variable databases, five number
// and three text cells each) and 5,000 common events of 30 commands each, called from nothing, so
// it plays exactly as the demo does and only its data are larger.
//
// Run by hand after a build: build/bench/bench_big_game. The player and the demo game are found
// next to this program's build folder (build/src/app/pelta, build/demo-game); PELTA_PLAYER,
// PELTA_DEMO_GAME and PELTA_DEMO_JSON (the demo's description) name others. PELTA_KEEP_BIG_GAME
// names a folder that is given a copy of the big game, to profile its start by hand. With
// PELTA_PLAYER_BEFORE naming another player (the build of an earlier version), that one starts
// both games too, in the same turns (it first in every other iteration), and the before_*
// counters give its figures and the player's against it, so a change is judged within one run.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "game_description.h"
#include "player_start.h"

#ifndef PELTA_DEMO_JSON_PATH
#define PELTA_DEMO_JSON_PATH ""
#endif

namespace {

namespace fs = std::filesystem;
using bench_support::BuildFolder;
using bench_support::FromEnvironment;
using bench_support::GameCopy;
using bench_support::Program;
using bench_support::StartOptions;
using bench_support::StartTimes;
using bench_support::TheDisplay;
using bench_support::TimeOneStart;
using nlohmann::json;

constexpr int kMaps = 300;
constexpr int kRowsPerType = 5000;
constexpr int kUserTypes = 16;
constexpr int kVariableTypes = 4;  // 20 types of 5,000 rows: 100,000 rows
constexpr int kCommonEvents = 5000;
constexpr int kCommandsPerEvent = 30;

json DatabaseType(const std::string& name, int rows, int seed) {
    json items = json::array();
    for (int i = 0; i < 5; ++i) items.push_back({{"name", "Number " + std::to_string(i)}});
    for (int i = 0; i < 3; ++i)
        items.push_back({{"name", "Text " + std::to_string(i)}, {"kind", "text"}});
    json data = json::array();
    for (int r = 0; r < rows; ++r) {
        const int v = r * 7 + seed;
        data.push_back(
            {{"name", name + " " + std::to_string(r)},
             {"cells",
              {v, v % 100, v % 7, -v, r, "Name of " + std::to_string(v),
               r % 3 == 0 ? "" : "A longer description of row " + std::to_string(r), "x"}}});
    }
    return {{"name", name}, {"layout", "named"}, {"items", items}, {"rows", data}};
}

// Variable operations, branches and messages, as a common event of a shipped game holds them.
json CommonEventCommands(int event) {
    json commands = json::array();
    for (int c = 0; c < kCommandsPerEvent - 1; ++c) {
        const int v = 2000000 + (event + c) % 100;
        switch (c % 5) {
            case 0:
                commands.push_back({{"code", 121}, {"args", {v, c, 0, 4}}, {"indent", 0}});
                break;
            case 1:
                commands.push_back({{"code", 111}, {"args", {1, v, c, 18}}, {"indent", 0}});
                break;
            case 2:
                commands.push_back({{"code", 401}, {"args", {1}}, {"indent", 0}});
                break;
            case 3:
                commands.push_back(
                    {{"code", 101},
                     {"args", json::array()},
                     {"strings",
                      {"Event " + std::to_string(event) + " says something to the player here."}},
                     {"indent", 1}});
                break;
            default:
                commands.push_back({{"code", 499}, {"args", json::array()}, {"indent", 0}});
                break;
        }
    }
    return commands;
}

// The demo's description grown to the big game.
json BigGame(json game) {
    json& map_rows = game["system_database"]["types"][0]["rows"];
    const json town = game["maps"][0];
    const json town_row = map_rows[1];
    for (int m = int(game["maps"].size()); m < kMaps; ++m) {
        json map = town;
        map["file"] = "MapData/Big" + std::to_string(m) + ".mps";
        map["name"] = "Big " + std::to_string(m);
        game["maps"].push_back(map);
        json row = town_row;
        row["name"] = map["name"];
        row["cells"][0] = map["file"];
        map_rows.push_back(row);
    }
    for (int t = 0; t < kUserTypes; ++t)
        game["user_database"]["types"].push_back(
            DatabaseType("User " + std::to_string(t), kRowsPerType, t));
    for (int t = 0; t < kVariableTypes; ++t)
        game["variable_database"]["types"].push_back(
            DatabaseType("Variable " + std::to_string(t), kRowsPerType, 100 + t));
    json& events = game["common_events"]["events"];
    for (int e = int(events.size()); e < kCommonEvents; ++e)
        events.push_back({{"id", e},
                          {"name", "Common " + std::to_string(e)},
                          {"trigger", 0},
                          {"condition_variable", 2000000},
                          {"condition_value", 0},
                          {"commands", CommonEventCommands(e)}});
    return game;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The processor time of one start up to its first game frame, of the process and of its game
// thread; nothing when it showed none.
// `display` is the X display of the window, or empty for the dummy video driver.
std::optional<StartTimes> ProcessorToFirstFrame(const fs::path& player, const fs::path& folder,
                                                const std::string& display) {
    StartOptions options;
    options.one_core = false;
    options.display = display;
    return TimeOneStart(Program{player, {}}, folder, options);
}

// The figures of one player's starts of one game, an entry an iteration.
struct Starts {
    std::vector<double> processor_ms, wall_ms;
    void Add(const StartTimes& times) {
        processor_ms.push_back(times.processor_ms);
        wall_ms.push_back(times.wall_ms);
    }
};

// The player's starts against the earlier player's: the medians of each, their ratios, and the
// median of the ratios iteration by iteration (the two starts of an iteration ran closest in
// time, under the same load).
void ReportAgainstBefore(benchmark::State& state, const std::string& game, const Starts& player,
                         const Starts& before) {
    std::vector<double> processor_ratios, wall_ratios;
    for (size_t i = 0; i < player.processor_ms.size() && i < before.processor_ms.size(); ++i) {
        processor_ratios.push_back(player.processor_ms[i] / std::max(1e-9, before.processor_ms[i]));
        wall_ratios.push_back(player.wall_ms[i] / std::max(1e-9, before.wall_ms[i]));
    }
    const std::string prefix = "before_" + game;
    state.counters[prefix + "_ms"] = Median(before.processor_ms);
    state.counters[prefix + "_wall_ms"] = Median(before.wall_ms);
    state.counters[prefix + "_ratio"] =
        Median(player.processor_ms) / std::max(1e-9, Median(before.processor_ms));
    state.counters[prefix + "_wall_ratio"] =
        Median(player.wall_ms) / std::max(1e-9, Median(before.wall_ms));
    state.counters[prefix + "_ratio_by_turns"] = Median(processor_ratios);
    state.counters[prefix + "_wall_ratio_by_turns"] = Median(wall_ratios);
}

// "big_ms" and "demo_ms": the mean processor time of the process to the first frame; "ratio" the
// first over the second. The "thread" counters are the game thread's alone, without the work of
// the threads beside it (the font configuration, the sound output). With an earlier player
// (PELTA_PLAYER_BEFORE), "before_big_*" and "before_demo_*" give its medians and the player's
// against them (the processor time's and the wall time's ratios).
void BM_BigGameStart(benchmark::State& state) {
    const fs::path build = BuildFolder();
    const fs::path player = FromEnvironment("PELTA_PLAYER", build / "src/app/pelta");
    const fs::path before = FromEnvironment("PELTA_PLAYER_BEFORE", {});
    const fs::path demo = FromEnvironment("PELTA_DEMO_GAME", build / "demo-game");
    const fs::path description = FromEnvironment("PELTA_DEMO_JSON", PELTA_DEMO_JSON_PATH);
    std::ifstream in(description);
    if (!fs::exists(player) || !fs::exists(demo / "Data") || !in) {
        state.SkipWithError("the player, the demo game or its description is missing");
        return;
    }
    if (!before.empty() && !fs::exists(before)) {
        state.SkipWithError("the earlier player (PELTA_PLAYER_BEFORE) is missing");
        return;
    }
    const std::string display = state.range(0) == 1 ? TheDisplay().Name() : std::string();
    if (state.range(0) == 1 && display.empty()) {
        state.SkipWithError("no X display, and no virtual one could be started (Xvfb)");
        return;
    }
    GameCopy big("big-game", demo);
    GameCopy demo_copy("big-game-demo", demo);
    gamebuild::WriteGame(BigGame(json::parse(in)), description.parent_path(), big.path);
    for (const fs::path& folder : {big.path, demo_copy.path})
        std::ofstream(folder / "Game.ini", std::ios::binary) << "[DEFAULT]\r\nSEandBGM=3\r\n";
    // One start of each first, so that the disk cache holds the program and the files.
    ProcessorToFirstFrame(player, big.path, display);
    ProcessorToFirstFrame(player, demo_copy.path, display);
    if (!before.empty()) {
        ProcessorToFirstFrame(before, big.path, display);
        ProcessorToFirstFrame(before, demo_copy.path, display);
    }
    const fs::path keep = FromEnvironment("PELTA_KEEP_BIG_GAME", {});
    if (!keep.empty()) {
        fs::remove_all(keep);
        fs::copy(big.path, keep, fs::copy_options::recursive);
    }
    double big_ms = 0, demo_ms = 0, big_thread_ms = 0, demo_thread_ms = 0;
    Starts big_starts, demo_starts, before_big_starts, before_demo_starts;
    bool before_first = false;
    for (auto _ : state) {
        // The earlier player starts each game just before or just after the player, in turns.
        std::optional<StartTimes> b, d, before_b, before_d;
        const auto start = [&](const fs::path& folder, std::optional<StartTimes>& mine,
                               std::optional<StartTimes>& theirs) {
            if (!before.empty() && before_first)
                theirs = ProcessorToFirstFrame(before, folder, display);
            mine = ProcessorToFirstFrame(player, folder, display);
            if (!before.empty() && !before_first)
                theirs = ProcessorToFirstFrame(before, folder, display);
        };
        start(big.path, b, before_b);
        start(demo_copy.path, d, before_d);
        before_first = !before_first;
        if (!b || !d) {
            state.SkipWithError("a start showed no frame");
            return;
        }
        if (!before.empty()) {
            if (!before_b || !before_d) {
                state.SkipWithError("a start of the earlier player showed no frame");
                return;
            }
            before_big_starts.Add(*before_b);
            before_demo_starts.Add(*before_d);
        }
        big_starts.Add(*b);
        demo_starts.Add(*d);
        big_ms += b->processor_ms;
        demo_ms += d->processor_ms;
        big_thread_ms += b->thread_ms;
        demo_thread_ms += d->thread_ms;
    }
    const double n = double(state.iterations());
    state.counters["big_ms"] = big_ms / n;
    state.counters["demo_ms"] = demo_ms / n;
    state.counters["ratio"] = big_ms / std::max(1e-9, demo_ms);
    state.counters["big_thread_ms"] = big_thread_ms / n;
    state.counters["demo_thread_ms"] = demo_thread_ms / n;
    state.counters["thread_ratio"] = big_thread_ms / std::max(1e-9, demo_thread_ms);
    if (!before.empty()) {
        ReportAgainstBefore(state, "big", big_starts, before_big_starts);
        ReportAgainstBefore(state, "demo", demo_starts, before_demo_starts);
    }
}
BENCHMARK(BM_BigGameStart)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
