// From the start of a fresh player process to the first sound of its title's MIDI music, beside
// the start's own time to its first frame, on a machine whose two cores are kept busy by two
// other processes (a busy loop each, at the player's own priority): the player reads its sound
// font while its title already runs, and the first notes wait for that read.
//
//   BM_FirstMidiSoundOnBusyCores/busy:2  two busy loops on the two cores the programs run on
//   BM_FirstMidiSoundOnBusyCores/busy:0  the same two cores left idle
//
// Each iteration starts, in turns, the player on the demo game (whose title plays a MIDI song)
// and the reference: bench_minimal_music (bench/minimal_window), which shows its window, then
// reads the same font with the same synthesizer settings on its only thread and plays the
// title's MIDI file, the least a program does before a MIDI note sounds. Sound goes to SDL's
// disk audio driver, which writes what is played to a file at the pace of a sound device; the
// first sound is when the first sample that is not silence reaches that file (read every 5 ms),
// the first frame when the program writes its first-frame line (PELTA_FIRST_FRAME_STAMP). The
// counters give medians over the iterations, in milliseconds from just before the process was
// made. With PELTA_PLAYER_BEFORE naming another player (the build of an earlier version), that
// one is started in the same turns too and its figures are given beside (before_*).
//
// Run by hand after a build: build/bench/bench_first_music [--benchmark_filter=...]
// The programs, the game and the font are found in this program's build folder and the system's
// sound-font folders; PELTA_PLAYER and PELTA_DEMO_GAME name others, PELTA_BENCH_CPU the second
// of the two cores (the last this program may use otherwise; the first is the one below it).

#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "first_sound.h"
#include "kit/audio/midi.h"
#include "player_start.h"

namespace {

namespace fs = std::filesystem;
using bench_support::BenchCore;
using bench_support::BuildFolder;
using bench_support::FromEnvironment;
using bench_support::GameCopy;
using bench_support::PinTo;
using bench_support::Program;
using bench_support::TimeFirstSound;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Processes that keep the given cores busy (one each) while they live.
class BusyLoops {
  public:
    explicit BusyLoops(const std::vector<int>& cores) {
        for (const int core : cores) {
            const pid_t pid = fork();
            if (pid == 0) {
                PinTo({core});
                volatile uint64_t spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) loops_.push_back(pid);
        }
    }
    ~BusyLoops() {
        for (const pid_t pid : loops_) kill(pid, SIGKILL);
        for (const pid_t pid : loops_) waitpid(pid, nullptr, 0);
    }

  private:
    std::vector<pid_t> loops_;
};

struct Series {
    std::vector<double> frame_ms, sound_ms;
};

void BM_FirstMidiSoundOnBusyCores(benchmark::State& state) {
    const fs::path build = BuildFolder();
    const fs::path game = FromEnvironment("PELTA_DEMO_GAME", build / "demo-game");
    const std::string font = kit::FindDefaultSoundFont();
    const Program player{FromEnvironment("PELTA_PLAYER", build / "src/app/pelta"), {}};
    const fs::path before_path = FromEnvironment("PELTA_PLAYER_BEFORE", fs::path());
    const Program before{before_path, {}};
    const Program minimal{
        build / "bench/bench_minimal_music",
        {"640", "480", "640", "480", "60", font, (game / "Data/BGM/title.mid").string()}};
    if (font.empty() || !fs::exists(player.executable) || !fs::exists(minimal.executable) ||
        !fs::exists(game / "Data/BGM/title.mid")) {
        state.SkipWithError("no sound font, or the player, the reference or the demo is not built");
        return;
    }
    const int second = BenchCore();
    const std::vector<int> cores = {std::max(0, second - 1), second};
    GameCopy copy("first-music", game);
    std::ofstream(copy.path / "Game.ini", std::ios::binary) << "[DEFAULT]\r\nStart=0\r\n";
    std::vector<const Program*> programs{&minimal, &player};
    if (!before_path.empty()) programs.push_back(&before);
    // One start of each first, so that the disk cache holds the programs, their libraries and
    // the font as it does for a player who has started anything before.
    for (const Program* program : programs) TimeFirstSound(*program, copy.path, cores);
    const BusyLoops busy(state.range(0) > 0 ? cores : std::vector<int>{});
    std::vector<Series> series(programs.size());
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < programs.size(); ++i) {
            const size_t which = (turn + i) % programs.size();
            const auto times = TimeFirstSound(*programs[which], copy.path, cores);
            if (!times) {
                static std::string error;
                error = programs[which]->executable.string() + " played no sound within a minute";
                state.SkipWithError(error.c_str());
                return;
            }
            series[which].frame_ms.push_back(times->frame_ms);
            series[which].sound_ms.push_back(times->sound_ms);
            if (which == 1) state.SetIterationTime(times->sound_ms / 1e3);
        }
        ++turn;
    }
    const char* names[] = {"reference_", "player_", "before_"};
    for (size_t i = 0; i < programs.size(); ++i) {
        state.counters[std::string(names[i]) + "first_frame_ms"] = Median(series[i].frame_ms);
        state.counters[std::string(names[i]) + "first_sound_ms"] = Median(series[i].sound_ms);
    }
}
BENCHMARK(BM_FirstMidiSoundOnBusyCores)
    ->ArgName("busy")
    ->Arg(2)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
