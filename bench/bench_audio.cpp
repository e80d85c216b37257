// The sound budgets: mixing 32 pitched voices with two cross-fading compressed BGMs, loading a
// sound effect (decoded, and converted to the output's rate when its own differs), one second
// of MIDI through FluidSynth with the General MIDI font, the memory a playing 5-minute Ogg BGM
// holds beyond its file bytes, and the latency from playing a sound effect to the device (SDL's
// dummy driver at the default buffer).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "kit/backend/headless_backend.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kRate = 48000;

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// One second of output, mixed in device-sized blocks.
void MixOneSecond(std::vector<float>& out) {
    for (int at = 0; at < kRate; at += 1024) kit::MixAudio(out.data(), 1024);
}

void BM_Mix32PitchedVoicesAndCrossFade(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate);
    const auto effect = test_sounds::Wav(test_sounds::Sine(44100, 880, 44100 * 2), 44100, 1);
    std::vector<float> music(size_t(kRate) * 4 * 2);
    for (size_t i = 0; i < music.size(); ++i) music[i] = 0.3f * float(std::sin(double(i) * 0.01));
    const auto ogg = test_sounds::OggVorbis(music, kRate, 2);
    for (int i = 0; i < 32; ++i) {
        const int32_t h =
            kit::CreateSoundFromMemory(effect.data(), effect.size(), kit::SoundStorage::kDecoded);
        kit::SetSoundFrequency(h, 44100 * (50 + i * 5) / 100);
        kit::SetSoundVolume(h, 200);
        kit::PlaySound(h, kit::PlayMode::kLoop);
    }
    int32_t bgm[2];
    for (int i = 0; i < 2; ++i) {
        bgm[i] = kit::CreateSoundFromMemory(ogg.data(), ogg.size(), kit::SoundStorage::kCompressed);
        kit::SetSoundFrequency(bgm[i], kRate * (90 + 20 * i) / 100);
        kit::PlaySound(bgm[i], kit::PlayMode::kLoop);
    }
    std::vector<float> out(1024 * 2);
    int step = 0;
    for (auto _ : state) {
        // The cross-fade moves the two volumes every 1/60 s as the frame's sound step does.
        for (int frame = 0; frame < 60; ++frame, ++step) {
            kit::SetSoundVolume(bgm[0], 255 - step % 256);
            kit::SetSoundVolume(bgm[1], step % 256);
            kit::MixAudio(out.data(), 800);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_real_time"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    kit::ResetAudio();
}
BENCHMARK(BM_Mix32PitchedVoicesAndCrossFade)->Unit(benchmark::kMillisecond);

// A two-second stereo WAV effect at the rate given, loaded for a 48 kHz output: at 48 kHz it is
// only decoded, at other rates also converted.
void BM_LoadTwoSecondEffect(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate);
    const int rate = int(state.range(0));
    const std::vector<float> tone = test_sounds::Sine(rate, 880, size_t(rate) * 2);
    std::vector<float> stereo;
    for (float s : tone) stereo.insert(stereo.end(), 2, s);
    const auto effect = test_sounds::Wav(stereo, rate, 2);
    for (auto _ : state) {
        const int32_t h =
            kit::CreateSoundFromMemory(effect.data(), effect.size(), kit::SoundStorage::kDecoded);
        benchmark::DoNotOptimize(h);
        kit::DeleteSound(h);
        kit::RenderAudioFrames(16);
    }
    kit::ResetAudio();
}
BENCHMARK(BM_LoadTwoSecondEffect)
    ->Arg(48000)
    ->Arg(44100)
    ->Arg(22050)
    ->Unit(benchmark::kMillisecond);

void BM_MidiOneSecond(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate);
    if (!kit::StartMidiSynth("")) {
        state.SkipWithError("no General MIDI sound font");
        return;
    }
    // A melody of 400 piano notes, one every 0.3 s.
    std::vector<uint8_t> song = test_sounds::MidiNotes(60, 400, 300000, 48);
    kit::AddMidiSong(1, song.data(), song.size());
    kit::PlayMidiSong(1, 0, 0);
    std::vector<float> out(1024 * 2);
    MixOneSecond(out);  // samples of the instruments are read at their first use
    for (auto _ : state) {
        MixOneSecond(out);
        benchmark::DoNotOptimize(out.data());
    }
    kit::ResetAudio();
}
BENCHMARK(BM_MidiOneSecond)->Unit(benchmark::kMillisecond);

// A song that ends at once: `events` controller events and a note on its first tick, its end on
// the next (5 ms at 120 beats a minute), looping. One second of its mix, beside the melody above.
void BM_MidiSongThatEndsAtOnceOneSecond(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate);
    if (!kit::StartMidiSynth("")) {
        state.SkipWithError("no General MIDI sound font");
        return;
    }
    std::vector<uint8_t> track = {0, 0xC0, 80};
    for (int64_t event = 0; event < state.range(0); ++event)
        track.insert(track.end(), {0, 0xB0, 7, 100});
    track.insert(track.end(), {0, 0x90, 69, 100, 1, 0x80, 69, 0, 0, 0xFF, 0x2F, 0});
    const uint32_t n = uint32_t(track.size());
    std::vector<uint8_t> song = {'M',
                                 'T',
                                 'h',
                                 'd',
                                 0,
                                 0,
                                 0,
                                 6,
                                 0,
                                 0,
                                 0,
                                 1,
                                 0,
                                 96,
                                 'M',
                                 'T',
                                 'r',
                                 'k',
                                 uint8_t(n >> 24),
                                 uint8_t(n >> 16),
                                 uint8_t(n >> 8),
                                 uint8_t(n)};
    song.insert(song.end(), track.begin(), track.end());
    kit::AddMidiSong(1, song.data(), song.size());
    kit::PlayMidiSong(1, 0, 0);
    std::vector<float> out(1024 * 2);
    for (auto _ : state) {
        MixOneSecond(out);
        benchmark::DoNotOptimize(out.data());
    }
    kit::ResetAudio();
}
BENCHMARK(BM_MidiSongThatEndsAtOnceOneSecond)->Arg(600)->Arg(60000)->Unit(benchmark::kMillisecond);

void BM_OggBgmMemoryFiveMinutes(benchmark::State& state) {
    kit::UseHeadlessBackend();
    kit::ResetAudio();
    kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate);
    // Five minutes of stereo at 44.1 kHz.
    std::vector<float> music(size_t(44100) * 300 * 2);
    for (size_t i = 0; i < music.size(); ++i)
        music[i] = 0.2f * float(std::sin(double(i) * 0.013) + std::sin(double(i) * 0.0021));
    const auto ogg = test_sounds::OggVorbis(music, 44100, 2);
    music.clear();
    music.shrink_to_fit();
    size_t beyond = 0;
    for (auto _ : state) {
        const size_t before = HeapInUse();
        const int32_t h =
            kit::CreateSoundFromMemory(ogg.data(), ogg.size(), kit::SoundStorage::kCompressed);
        kit::PlaySound(h, kit::PlayMode::kLoop);
        kit::RenderAudioFrames(kRate);
        const size_t held = HeapInUse() - before;
        beyond = held > ogg.size() ? held - ogg.size() : 0;
        kit::DeleteSound(h);
        kit::RenderAudioFrames(16);
    }
    state.counters["file_MB"] = double(ogg.size()) / 1e6;
    state.counters["beyond_file_MB"] = double(beyond) / 1e6;
    kit::ResetAudio();
}
BENCHMARK(BM_OggBgmMemoryFiveMinutes)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SoundEffectLatencySdlDummy(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::ResetAudio();
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) {
        state.SkipWithError("no SDL audio device");
        return;
    }
    const int rate = kit::OutputRate();
    const auto effect = test_sounds::Wav(test_sounds::Sine(rate, 880, rate), rate, 1);
    const int32_t h =
        kit::CreateSoundFromMemory(effect.data(), effect.size(), kit::SoundStorage::kDecoded);
    double worst_ms = 0;
    for (auto _ : state) {
        kit::StopSound(h);
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        const auto start = std::chrono::steady_clock::now();
        kit::PlaySound(h, kit::PlayMode::kOnce);
        // The callback has taken the request once the position moves.
        while (kit::GetPlayPositionMs(h) == 0) std::this_thread::yield();
        const double taken =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // The mixed block then waits at most one buffer in the device.
        const double latency = taken + 1000.0 * kit::OutputBufferFrames() / rate;
        worst_ms = std::max(worst_ms, latency);
    }
    state.counters["buffer_frames"] = kit::OutputBufferFrames();
    state.counters["worst_latency_ms"] = worst_ms;
    kit::ResetAudio();
}
BENCHMARK(BM_SoundEffectLatencySdlDummy)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
