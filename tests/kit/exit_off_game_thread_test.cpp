// An exit begun on a thread beside the game's, as a library's (the OpenMP runtime FluidSynth
// starts calls exit when it is refused memory, in the mix or as its libraries are mapped), ends
// the process at once with status 1 once the check is registered: no destructor frees what the
// game's thread and the library's frames still use (here a voice on the SDL device, whose freeing
// ends the process with a status of its own). An exit begun on the game's thread runs the
// destructors as before.

#include "kit/system/exit_off_game_thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"
#include "kit/audio/decoder.h"
#include "kit/audio/voice.h"

namespace {

constexpr int kRate = 48000;
// The statuses the child process ends with, or asks its exit for.
constexpr int kEndedAtOnce = 1;
constexpr int kAsked = 3;
constexpr int kVoiceFreed = 4;
constexpr int kNoDevice = 5;
constexpr int kNeverEnded = 6;

// Where the exit begins.
enum class ExitOn { kTheMix, kAnotherThread, kTheGamesThread };

std::atomic<ExitOn> exit_on{ExitOn::kTheGamesThread};
std::atomic<int> reads{0};

// Silence, or at its first read with exit_on kTheMix, the process's exit begun inside the mix.
class EndingDecoder : public kit::Decoder {
  public:
    EndingDecoder() {
        rate_ = kRate;
        channels_ = 2;
    }
    ~EndingDecoder() override { _exit(kVoiceFreed); }
    size_t Read(float* out, size_t frames) override {
        if (exit_on.load() == ExitOn::kTheMix) std::exit(kAsked);
        ++reads;
        std::fill(out, out + frames * 2, 0.0f);
        return frames;
    }
    bool Seek(int64_t) override { return true; }
};

// In the death test's child: a looping voice over an EndingDecoder on the dummy SDL device, the
// check registered, then the exit begun where `where` says once the mixer has read.
void PlayThenExit(ExitOn where) {
    exit_on = where;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::ResetAudio();
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) _exit(kNoDevice);
    auto data = std::make_shared<kit::SoundData>();
    data->storage = kit::SoundStorage::kCompressed;
    data->rate = data->file_rate = kRate;
    data->channels = 2;
    auto status = std::make_shared<kit::VoiceStatus>();
    kit::SoundHandleInfo info;
    info.data = data;
    info.status = status;
    info.rate = kRate;
    auto* voice = new kit::Voice(data, std::make_unique<EndingDecoder>(), status);
    kit::CheckExitsOffTheGameThread();
    kit::PlaySound(kit::Audio().AddHandle(std::move(info), voice), kit::PlayMode::kLoop);
    // The dummy device calls back at its buffer's pace: a minute is far past its first calls.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        if (reads.load() > 0 && where == ExitOn::kTheGamesThread) std::exit(kAsked);
        if (reads.load() > 0 && where == ExitOn::kAnotherThread) {
            std::thread([] { std::exit(kAsked); }).join();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _exit(kNeverEnded);
}

TEST(ExitOffTheGameThread, EndsAtOnceBeforeAnyDestructorAndOnTheGamesThreadRunsThem) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        ExitOn where;
        const char* name;
        int status;
    };
    const Case cases[] = {{ExitOn::kTheMix, "inside the mix", kEndedAtOnce},
                          {ExitOn::kAnotherThread, "on a thread of its own", kEndedAtOnce},
                          {ExitOn::kTheGamesThread, "on the game's thread", kVoiceFreed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(PlayThenExit(c.where), testing::ExitedWithCode(c.status), "");
    }
}

}  // namespace
