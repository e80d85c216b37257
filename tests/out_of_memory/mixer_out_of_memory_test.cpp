// Memory running out in the audio device's callback: the mixer's list of voices grows past the
// room it keeps (more than 1,024 sounds) and the request is refused. That block of the device is
// silent, not left holding the block before it, the mix goes on with the next block, and the
// player says so once.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"
#include "out_of_memory/refused_allocation.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The voices the mixer makes room for before its first sound.
constexpr size_t kVoiceRoom = 1024;

// What the disk driver wrote to `path`: interleaved float stereo.
std::vector<float> Heard(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<float> stereo(raw.size() / sizeof(float));
    std::memcpy(stereo.data(), raw.data(), stereo.size() * sizeof(float));
    return stereo;
}

// Waits (a minute at most, far past any load) until `done` holds.
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST(MixerOutOfMemory, TheBlockWhoseMixRanOutIsSilent) {
    test_support::TempDir folder;
    const fs::path heard = folder.path() / "heard.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
    kit::ResetAudio();
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) GTEST_SKIP() << "no SDL disk driver";
    const int rate = kit::OutputRate();
    const size_t block = size_t(kit::OutputBufferFrames());
    // A tone that never rests on zero for long, looping while the voices are added.
    const std::vector<uint8_t> tone =
        test_sounds::Wav(test_sounds::Sine(rate, 441, size_t(rate)), rate, 1, 32);
    const int32_t playing =
        kit::CreateSoundFromMemory(tone.data(), tone.size(), kit::SoundStorage::kDecoded);
    ASSERT_NE(playing, kit::kNoSound);
    kit::PlaySound(playing, kit::PlayMode::kLoop);
    const std::vector<uint8_t> blip =
        test_sounds::Wav(test_sounds::Sine(rate, 880, 100), rate, 1, 32);
    for (size_t i = 1; i < kVoiceRoom; ++i) {
        ASSERT_NE(kit::CreateSoundFromMemory(blip.data(), blip.size(), kit::SoundStorage::kDecoded),
                  kit::kNoSound);
    }
    ASSERT_TRUE(WaitFor([&] { return fs::file_size(heard) >= 4 * block * 8; }));

    // The room for the next voice is refused to the mixer, which grows its list of pointers on
    // the device's thread; the device waits meanwhile, so that the request refused is the
    // mixer's, not one of the sound's making.
    testing::internal::CaptureStderr();
    SDL_LockAudioDevice(kit::Audio().sdl_device);
    const int32_t added =
        kit::CreateSoundFromMemory(blip.data(), blip.size(), kit::SoundStorage::kDecoded);
    refused_allocation::refused_size = 2 * kVoiceRoom * sizeof(void*);
    SDL_UnlockAudioDevice(kit::Audio().sdl_device);
    ASSERT_NE(added, kit::kNoSound);
    const bool refused = WaitFor([] { return refused_allocation::refused_size == 0; });
    refused_allocation::refused_size = 0;
    const uintmax_t then = fs::file_size(heard);
    ASSERT_TRUE(WaitFor([&] { return fs::file_size(heard) >= then + 4 * block * 8; }));
    kit::ResetAudio();
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(refused);

    const std::string message =
        "pelta: memory ran out while the sound was mixed; a moment of sound is left out\n";
    EXPECT_NE(said.find(message), std::string::npos) << said;
    EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << said;
    // One block of silence amid the tone, which goes on after it; no other.
    const std::vector<float> stereo = Heard(heard);
    size_t first = 0;
    while (first * 2 < stereo.size() && stereo[first * 2] == 0.0f) ++first;
    size_t run = 0, silent_blocks = 0;
    for (size_t i = first; i * 2 < stereo.size(); ++i) {
        run = stereo[i * 2] == 0.0f && stereo[i * 2 + 1] == 0.0f ? run + 1 : 0;
        if (run == block) ++silent_blocks;
    }
    EXPECT_EQ(silent_blocks, 1u);
    EXPECT_LT(run, block) << "the tone goes on after the silent block";
}

}  // namespace
