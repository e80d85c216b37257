// The memory the player holds for a long BGM: how far its peak rises per byte of the sound file.
// The real player starts in a fresh process on a small game whose start map plays a BGM file as
// the player arrives, by turns with the same game playing a one-second file of the same kind (the
// reference), each until its first frame and the first sound of that music (bench/first_sound.h),
// when the most memory it has held (VmHWM) is read. The file's bytes held once give about 1.0 (the
// decoder's buffers are the same in both games); each copy of them adds another 1.0.
//
//   BM_PlayerMemoryOfALongBgm/wav  a WAV, 16 bits in stereo at 48 kHz, as sox makes it
//   BM_PlayerMemoryOfALongBgm/ogg  the same sound as an Ogg Vorbis file oggenc makes at
//                                  quality 6, decoded from the file while it plays
//
// The sound is a tone over pink noise, which encodes to about as many bytes a second as music
// does (some 140 kbit/s). It lasts 453 s, a long BGM (an 87 MB WAV, an 8 MB Ogg Vorbis file), five
// turns of each game; at the least time (--benchmark_min_time=0, as CI runs every benchmark once)
// it lasts 20 s and one turn is played, so that the case runs in seconds. The counters:
// big_file_bytes and small_file_bytes; big_peak_mb and reference_peak_mb, the medians over the
// turns; and extra_per_file_byte, the difference of the two peaks over the difference of the two
// files' bytes. The peak of a start moves by up to a megabyte from one start to the next (the
// pages of the libraries it touches), about 0.01 of the WAV and 0.1 of the Ogg file: the median
// of five turns narrows that.
//
// Run by hand after a build: build/bench/bench_sound_memory. The player is found in this
// program's build folder; PELTA_PLAYER names another.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "first_sound.h"
#include "game_description.h"
#include "player_start.h"
#include "support/game_fixture.h"
#include "support/system_sound_list.h"

namespace {

namespace fs = std::filesystem;
using bench_support::BuildFolder;
using bench_support::FromEnvironment;
using bench_support::GameCopy;
using bench_support::Program;

constexpr int kLongSeconds = 453;
constexpr int kQuickSeconds = 20;
constexpr int kFullTurns = 5;

enum class Kind { kWav, kOgg };

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Runs `arguments` (a tool on the PATH) to its end; whether it ended with status 0.
bool Run(const std::vector<std::string>& arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = -1;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes `seconds` of the benchmark's sound to `file` as `kind`; whether the tools made it.
bool MakeSound(const fs::path& file, int seconds, Kind kind) {
    const fs::path wav = kind == Kind::kWav ? file : fs::path(file.string() + ".wav");
    // -R: the same noise in every run, so that every run's Ogg file has the same bytes.
    if (!Run({"sox",        "-R",    "-n",
              "-r",         "48000", "-c",
              "2",          "-b",    "16",
              wav.string(), "synth", std::to_string(seconds),
              "pinknoise",  "synth", std::to_string(seconds),
              "sine",       "mix",   "300",
              "vol",        "0.5"}))
        return false;
    if (kind == Kind::kWav) return true;
    const bool encoded = Run({"oggenc", "-Q", "-q", "6", "-o", file.string(), wav.string()});
    fs::remove(wav);
    return encoded;
}

// A game in `folder` whose start map plays `Data/BGM/<file>` as its music.
void WriteGameWithMapMusic(const fs::path& folder, const std::string& file) {
    nlohmann::json description = test_support::SmallGame();
    // Map settings: the BGM -3 plays the file named by item 5.
    auto& cells = description["system_database"]["types"][0]["rows"][0]["cells"];
    cells[1] = -3;
    cells[5] = "BGM/" + file;
    // A BGM list as the editor leaves it: the player keeps a file played by name in its rows.
    description["system_database"]["types"][1] = test_support::SystemSoundList("BGM", "");
    gamebuild::WriteGame(description, folder, folder);
}

void BM_PlayerMemoryOfALongBgm(benchmark::State& state, Kind kind, int seconds) {
    const Program player{FromEnvironment("PELTA_PLAYER", BuildFolder() / "src/app/pelta"), {}};
    if (!fs::exists(player.executable)) {
        state.SkipWithError("the player is not built");
        return;
    }
    const std::string file = kind == Kind::kWav ? "music.wav" : "music.ogg";
    GameCopy big("sound-memory-big", fs::path());
    GameCopy small("sound-memory-small", fs::path());
    WriteGameWithMapMusic(big.path, file);
    WriteGameWithMapMusic(small.path, file);
    const fs::path big_file = big.path / "Data/BGM" / file;
    const fs::path small_file = small.path / "Data/BGM" / file;
    fs::create_directories(big_file.parent_path());
    fs::create_directories(small_file.parent_path());
    if (!MakeSound(big_file, seconds, kind) || !MakeSound(small_file, 1, kind)) {
        state.SkipWithError("sox or oggenc (scripts/packages.txt) made no sound file");
        return;
    }
    const double big_bytes = double(fs::file_size(big_file));
    const double small_bytes = double(fs::file_size(small_file));
    std::vector<double> big_kib, small_kib;
    size_t turn = 0;
    for (auto _ : state) {
        // The two in turns, each first in every other turn.
        for (int i = 0; i < 2; ++i) {
            const bool big_turn = (turn + size_t(i)) % 2 == 1;
            const auto first =
                bench_support::TimeFirstSound(player, (big_turn ? big : small).path, {});
            if (!first || first->peak_kib <= 0) {
                state.SkipWithError(big_turn ? "the long BGM did not sound within a minute"
                                             : "the one-second BGM did not sound within a minute");
                return;
            }
            (big_turn ? big_kib : small_kib).push_back(double(first->peak_kib));
        }
        ++turn;
    }
    const double big_peak = Median(big_kib), small_peak = Median(small_kib);
    state.counters["big_file_bytes"] = big_bytes;
    state.counters["small_file_bytes"] = small_bytes;
    state.counters["big_peak_mb"] = big_peak / 1024;
    state.counters["reference_peak_mb"] = small_peak / 1024;
    state.counters["extra_per_file_byte"] =
        (big_peak - small_peak) * 1024 / (big_bytes - small_bytes);
}

// Whether the command line asks for the least time (--benchmark_min_time=0), as CI's single run
// of every benchmark does.
bool AsksForTheLeastTime(int argc, char** argv) {
    const std::string flag = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind(flag, 0) == 0 && std::atof(argument.c_str() + flag.size()) <= 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool quickest = AsksForTheLeastTime(argc, argv);
    const int seconds = quickest ? kQuickSeconds : kLongSeconds;
    for (const auto& [name, kind] : {std::pair{"wav", Kind::kWav}, std::pair{"ogg", Kind::kOgg}}) {
        benchmark::RegisterBenchmark(("BM_PlayerMemoryOfALongBgm/" + std::string(name)).c_str(),
                                     BM_PlayerMemoryOfALongBgm, kind, seconds)
            ->Iterations(quickest ? 1 : kFullTurns)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
