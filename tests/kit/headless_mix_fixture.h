#pragma once

// The kit's mixer on the headless output at 48 kHz, for tests that play sounds and read what
// comes out.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/backend/headless_backend.h"

class HeadlessMixTest : public ::testing::Test {
  public:
    static constexpr int kRate = 48000;

  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetAudio();
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
    }
    void TearDown() override { kit::ResetAudio(); }

    int32_t Create(const std::vector<uint8_t>& file,
                   kit::SoundStorage storage = kit::SoundStorage::kDecoded) {
        return kit::CreateSoundFromMemory(file.data(), file.size(), storage);
    }
};
