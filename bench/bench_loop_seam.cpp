// The audio callback across a loop's seam: music looping from far into its file, played through
// the kit's mixer on an SDL device as the player plays BGM. The device's own thread is paused and
// this thread calls the mixer in its place, a buffer at a time at the pace the device would, so
// that each call can be timed. Reported: the largest call's processor time against the buffer's
// duration (manual time is that call's), its wall time, and the longest silence heard (a gap in
// the music).
//
// The files are made by Debian's sox, ffmpeg and oggenc, as game authors make them: GSM 6.10 in
// WAV (which libsndfile cannot seek in), a FLAC file cut to 97 % of its bytes, and an Ogg Vorbis
// file that seeks, for reference. Compare two builds with bench/compare_builds.py.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"

namespace {

namespace fs = std::filesystem;

#define PELTA_SOUND_FIXTURES PELTA_SOURCE_ROOT "/tests/kit/data/sound"

struct Music {
    const char* name;
    const char* make;  // shell commands run in the files' folder; they write `name`
    int file_rate;
    double loop_start_s;
};

// 0.5 peak sweeps over a little noise, so that no buffer of the music is silent.
const Music kMusic[] = {
    {"gsm_125s.wav",
     "sox -n -r 8000 -c 1 -b 16 a.wav synth 125 sine 300:900 vol 0.5 && "
     "sox -n -r 8000 -c 1 -b 16 n.wav synth 125 whitenoise vol 0.05 && "
     "sox -m a.wav n.wav -e gsm-full-rate gsm_125s.wav",
     8000, 115.37},
    {"gsm_20s.wav",
     "sox -n -r 8000 -c 1 -b 16 a.wav synth 20 sine 300:900 vol 0.5 && "
     "sox -n -r 8000 -c 1 -b 16 n.wav synth 20 whitenoise vol 0.05 && "
     "sox -m a.wav n.wav -e gsm-full-rate gsm_20s.wav",
     8000, 17.21},
    {"cut_97.flac",
     "sox -n -r 44100 -c 2 -b 16 a.wav synth 60 sine 300:900 vol 0.5 && "
     "sox -n -r 44100 -c 2 -b 16 n.wav synth 60 whitenoise vol 0.05 && "
     "sox -m a.wav n.wav t.wav && ffmpeg -loglevel error -y -i t.wav whole.flac && "
     "head -c $(( $(stat -c %s whole.flac) * 97 / 100 )) whole.flac > cut_97.flac",
     44100, 41.37},
    // The tests' FLAC file cut where libsndfile cannot seek back from its end (it plays 1.57 s).
    {"cut_unseekable_44k.flac", "cp '" PELTA_SOUND_FIXTURES "/cut_unseekable_44k.flac' .", 44100,
     1.13},
    {"vorbis_125s.ogg",
     "sox -n -r 44100 -c 2 -b 16 a.wav synth 125 sine 300:900 vol 0.5 && "
     "sox -n -r 44100 -c 2 -b 16 n.wav synth 125 whitenoise vol 0.05 && "
     "sox -m a.wav n.wav t.wav && oggenc -Q -q 3 t.wav -o vorbis_125s.ogg",
     44100, 115.37},
};

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

fs::path MusicFile(const Music& music) {
    const fs::path folder = fs::temp_directory_path() / "pelta-bench-loop-seam";
    const fs::path path = folder / music.name;
    if (fs::exists(path)) return path;
    fs::create_directories(folder);
    const std::string command = "cd '" + folder.string() + "' && (" + music.make + ")";
    if (std::system(command.c_str()) != 0) return {};
    return path;
}

void BM_LoopSeam(benchmark::State& state) {
    const Music& music = kMusic[state.range(0)];
    const fs::path path = MusicFile(music);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        state.SkipWithError("the music file could not be made (sox, ffmpeg, oggenc)");
        return;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    kit::ResetAudio();
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) {
        state.SkipWithError("no SDL audio device");
        return;
    }
    // The device's thread stops calling the mixer; this thread calls it instead.
    SDL_PauseAudioDevice(kit::Audio().sdl_device, 1);
    const int rate = kit::OutputRate();
    const size_t block = size_t(kit::OutputBufferFrames());
    const auto buffer = std::chrono::duration<double>(double(block) / rate);
    std::vector<float> out(block * 2);

    double largest = 0;       // processor time of the call
    double largest_wall = 0;  // its wall time, preemptions on a busy machine included
    size_t silent_run = 0, longest_silence = 0;
    for (auto _ : state) {
        const int32_t handle =
            kit::CreateSoundFromMemory(bytes.data(), bytes.size(), kit::SoundStorage::kCompressed);
        const double length_s = double(kit::GetSoundLengthSamples(handle)) / music.file_rate;
        kit::SetLoopSamples(handle, int64_t(music.loop_start_s * music.file_rate), 0);
        kit::PlaySound(handle, kit::PlayMode::kLoop);
        // From 2 s before the first seam (or the start) to 1.5 s after it; the calls of the first
        // half second, which move the music to its place, are not counted.
        kit::SetPlayPositionMs(handle, std::max<int64_t>(0, int64_t((length_s - 2.0) * 1000)));
        const auto begin = std::chrono::steady_clock::now();
        auto next = begin;
        for (double at = 0; at < 3.5; at += buffer.count()) {
            std::this_thread::sleep_until(next);
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(buffer);
            const auto start = std::chrono::steady_clock::now();
            const double cpu_start = ThreadCpuSeconds();
            kit::MixAudio(out.data(), block);
            const double took = ThreadCpuSeconds() - cpu_start;
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (at < 0.5) continue;
            largest = std::max(largest, took);
            largest_wall = std::max(largest_wall, wall);
            for (size_t i = 0; i < block; ++i) {
                silent_run = out[i * 2] == 0.0f ? silent_run + 1 : 0;
                longest_silence = std::max(longest_silence, silent_run);
            }
        }
        state.SetIterationTime(largest);
        kit::DeleteSound(handle);
    }
    state.SetLabel(music.name);
    state.counters["buffer_ms"] = buffer.count() * 1000;
    state.counters["largest_ms"] = largest * 1000;
    state.counters["largest_over_buffer"] = largest / buffer.count();
    state.counters["largest_wall_ms"] = largest_wall * 1000;
    state.counters["longest_silence_ms"] = 1000.0 * double(longest_silence) / rate;
    kit::ResetAudio();
}
BENCHMARK(BM_LoopSeam)
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
