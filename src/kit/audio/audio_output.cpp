// The outputs the mix goes to: the SDL audio device, or the headless buffer rendered on the
// game thread against the backend's (virtual) clock.

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"
#include "kit/audio/midi.h"
#include "kit/backend/backend.h"
#include "kit/system/notice.h"

namespace kit {

namespace {

// Runs on SDL's audio thread, inside SDL's C code, which an exception cannot pass: memory that
// runs out in the mix (a voice list grown past its room, say) makes this block silent instead of
// aborting the process, and the next block is mixed as usual. Said once, without asking for
// memory.
void DeviceCallback(void* user, Uint8* stream, int bytes) {
    auto* audio = static_cast<AudioSystem*>(user);
    try {
        audio->Mix(reinterpret_cast<float*>(stream), size_t(bytes) / (2 * sizeof(float)));
    } catch (const std::bad_alloc&) {
        std::memset(stream, 0, size_t(bytes));
        static std::atomic<bool> said{false};
        if (!said.exchange(true)) SayNotice(MakeNotice(NoticeKind::kMixOutOfMemory));
    }
}

bool OpenSdlDevice(AudioSystem& audio) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 21 ms at 48 kHz: short enough that a sound effect starts within a frame or two.
    want.samples = 1024;
    want.callback = DeviceCallback;
    want.userdata = &audio;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) return false;
    audio.sdl_device = device;
    audio.rate = have.freq;
    audio.buffer_frames = have.samples;
    return true;
}

}  // namespace

bool OpenAudioOutput(AudioOutputKind kind, int rate) {
    CloseAudioOutput();
    AudioSystem& audio = Audio();
    if (kind == AudioOutputKind::kSdl) {
        if (!OpenSdlDevice(audio)) return false;
        audio.output = AudioOutputKind::kSdl;
        SDL_PauseAudioDevice(audio.sdl_device, 0);
        return true;
    }
    if (kind == AudioOutputKind::kHeadless) {
        audio.rate = std::clamp(rate, 8000, 192000);
        audio.output = AudioOutputKind::kHeadless;
        audio.headless_rendered = 0;
        audio.headless_clock_start = CurrentBackend().Microseconds();
    }
    return true;
}

void CloseAudioOutput() {
    AudioSystem& audio = Audio();
    if (audio.output == AudioOutputKind::kSdl && audio.sdl_device != 0) {
        SDL_CloseAudioDevice(audio.sdl_device);
        audio.sdl_device = 0;
    }
    audio.output = AudioOutputKind::kNone;
    audio.buffer_frames = 0;
    audio.Drain();
}

AudioOutputKind CurrentAudioOutput() {
    return Audio().output;
}

int OutputRate() {
    return Audio().rate;
}

int OutputBufferFrames() {
    return Audio().buffer_frames;
}

void MixAudio(float* out, size_t frames) {
    Audio().Mix(out, frames);
}

std::vector<float> RenderAudioFrames(size_t frames) {
    std::vector<float> out(frames * 2);
    AudioSystem& audio = Audio();
    if (audio.output != AudioOutputKind::kHeadless) return out;
    audio.Mix(out.data(), frames);
    audio.CollectGarbage();
    return out;
}

void RenderAudioToClock() {
    AudioSystem& audio = Audio();
    if (audio.output != AudioOutputKind::kHeadless) return;
    const int64_t elapsed = CurrentBackend().Microseconds() - audio.headless_clock_start;
    int64_t due = elapsed * audio.rate / 1000000 - audio.headless_rendered;
    if (due <= 0) return;
    // A long jump of the clock (a long sleep) renders at most two seconds; the rest is skipped.
    const int64_t limit = int64_t(audio.rate) * 2;
    if (due > limit) {
        audio.headless_rendered += due - limit;
        due = limit;
    }
    std::vector<float> out(size_t(due) * 2);
    audio.Mix(out.data(), size_t(due));
    audio.headless_rendered += due;
    if (audio.capture) audio.captured.insert(audio.captured.end(), out.begin(), out.end());
    audio.CollectGarbage();
}

void SetAudioCapture(bool on) {
    Audio().capture = on;
    if (!on) Audio().captured.clear();
}

std::vector<float> TakeRenderedAudio() {
    std::vector<float> out;
    out.swap(Audio().captured);
    return out;
}

void ResetAudio() {
    CloseAudioOutput();
    ResetMidi();
    AudioSystem& audio = Audio();
    audio.RemoveAllHandles();
    audio.older_curve = false;
    audio.capture = false;
    audio.captured.clear();
    audio.rate = 48000;
    audio.Drain();
    if (audio.Count() == 0) audio.StopRewindWorker();
}

}  // namespace kit
