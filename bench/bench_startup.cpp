// From the start of the player's process to its first drawn game frame on the screen, for the
// demo game (budget: under 0.3 s). Starts the real executable on SDL's dummy video and audio
// drivers in a copy of the demo game's folder, asks it for the time of its first flipped game
// frame (PELTA_FIRST_FRAME_STAMP) and closes its window after that.
//
// Run by hand after a build: build/bench/bench_startup [--benchmark_repetitions=5]
// The executable and the game are found next to this program's build folder (build/src/app/pelta,
// build/demo-game); PELTA_PLAYER and PELTA_DEMO_GAME name others.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "core/frame/first_frame_stamp.h"

namespace {

namespace fs = std::filesystem;

int64_t MonotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// The build folder: this program lives in <build>/bench.
fs::path BuildFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path().parent_path();
}

fs::path FromEnvironment(const char* name, const fs::path& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? fs::path(value) : fallback;
}

// A copy of the demo game that the runs may write their settings into, removed afterwards; an
// empty source gives an empty folder.
struct GameCopy {
    fs::path path = fs::temp_directory_path() / ("pelta-bench-startup-" + std::to_string(getpid()));
    explicit GameCopy(const fs::path& source) {
        fs::remove_all(path);
        if (source.empty()) {
            fs::create_directories(path);
        } else {
            fs::copy(source, path, fs::copy_options::recursive);
        }
    }
    ~GameCopy() {
        std::error_code error;
        fs::remove_all(path, error);
    }
};

// The processor time the process `pid` has used so far (user and system), in microseconds.
int64_t ProcessorMicros(pid_t pid) {
    FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (file == nullptr) return -1;
    char text[1024] = {};
    const size_t size = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[size] = '\0';
    // The fields after the command name (which may hold blanks) start after its ")".
    const char* rest = std::strrchr(text, ')');
    unsigned long long user = 0, system = 0;
    if (rest == nullptr ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                    &system) != 2)
        return -1;
    return static_cast<int64_t>((user + system) * 1'000'000 / sysconf(_SC_CLK_TCK));
}

// The shared objects the process `pid` has mapped (each file once).
int MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", line.rfind('/')) != std::string::npos)
            files.insert(line.substr(path));
    }
    return static_cast<int>(files.size());
}

struct StartTimes {
    int64_t wall = -1;       // from just before the process was made to its first game frame
    int64_t processor = -1;  // the processor time it used until then
    int libraries = -1;      // the shared objects mapped at its first game frame
};

// One start; -1 when it never showed a game frame. With `until_exit` the time runs to the end of
// the process instead (a start that only shows an error and ends).
StartTimes TimeOneStart(const fs::path& player, const fs::path& folder, bool until_exit = false) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    const int64_t started = MonotonicMicros();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDERR_FILENO);
        if (chdir(folder.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv(kFirstFrameStampVariable, "1", 1);
        execl(player.c_str(), player.c_str(), static_cast<char*>(nullptr));
        _exit(98);
    }
    close(pipe_ends[1]);
    if (pid < 0) {
        close(pipe_ends[0]);
        return {};
    }
    StartTimes times;
    FILE* output = fdopen(pipe_ends[0], "r");
    char line[512];
    while (!until_exit && output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
        long long stamp = 0;
        if (std::sscanf(line, "pelta: first frame %lld", &stamp) == 1) {
            times.processor = ProcessorMicros(pid);
            times.wall = stamp - started;
            times.libraries = MappedLibraries(pid);
            break;
        }
    }
    if (until_exit) {
        while (output != nullptr && std::fgets(line, sizeof line, output) != nullptr) {
        }
        times.processor = ProcessorMicros(pid);
    } else {
        // SDL turns the termination signal into a request to close the window.
        kill(pid, SIGTERM);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (until_exit) times.wall = MonotonicMicros() - started;
    if (output != nullptr) std::fclose(output);
    return times;
}

// The argument is the "Game.ini" sound setting written into the copy: 3 sound and music, 0 none.
void BM_StartToFirstFrame(benchmark::State& state) {
    const fs::path build = BuildFolder();
    const fs::path player = FromEnvironment("PELTA_PLAYER", build / "src/app/pelta");
    const fs::path game = FromEnvironment("PELTA_DEMO_GAME", build / "demo-game");
    if (!fs::exists(player) || !fs::exists(game / "Data")) {
        state.SkipWithError("the player or the demo game is not built");
        return;
    }
    GameCopy copy(game);
    std::ofstream(copy.path / "Game.ini", std::ios::binary)
        << "[DEFAULT]\r\nSEandBGM=" << state.range(0) << "\r\n";
    // One start first, so that the disk cache holds the program, its libraries and the fonts
    // as it does for a player who has started anything before.
    TimeOneStart(player, copy.path);
    double processor_ms = 0;
    int libraries = 0;
    for (auto _ : state) {
        const StartTimes times = TimeOneStart(player, copy.path);
        if (times.wall < 0) {
            state.SkipWithError("the player showed no frame");
            return;
        }
        state.SetIterationTime(static_cast<double>(times.wall) / 1e6);
        processor_ms += static_cast<double>(times.processor) / 1e3;
        libraries = times.libraries;
    }
    // What the dynamic linker loaded and mapped before the first frame.
    state.counters["libraries"] = benchmark::Counter(libraries);
    // Processor time says how much of the wall time is work rather than waiting (the loading
    // screen's fades and the frame pacing sleep) or a busy machine.
    state.counters["processor_ms"] =
        benchmark::Counter(processor_ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartToFirstFrame)
    ->Arg(3)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// A start in an empty folder: the player finds no game data, says so and ends (budget: under
// 0.2 s to its end).
void BM_EmptyFolderStart(benchmark::State& state) {
    const fs::path player = FromEnvironment("PELTA_PLAYER", BuildFolder() / "src/app/pelta");
    if (!fs::exists(player)) {
        state.SkipWithError("the player is not built");
        return;
    }
    GameCopy folder{fs::path()};
    TimeOneStart(player, folder.path, true);
    double processor_ms = 0;
    for (auto _ : state) {
        const StartTimes times = TimeOneStart(player, folder.path, true);
        state.SetIterationTime(static_cast<double>(times.wall) / 1e6);
        processor_ms += static_cast<double>(times.processor) / 1e3;
    }
    state.counters["processor_ms"] =
        benchmark::Counter(processor_ms / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EmptyFolderStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
