// The audio output across starts of the game: one that could not be opened is not searched for
// again at a return to the title (on a machine without a sound card each search had the sound
// library print its complaints anew).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/game_state.h"
#include "kit/audio/audio.h"
#include "sound/services/sound_services.h"

namespace {

// SDL's audio driver for the test's length, and the one before it afterwards.
class AudioDriver {
  public:
    AudioDriver() {
        const char* before = std::getenv("SDL_AUDIODRIVER");
        had_ = before != nullptr;
        if (had_) before_ = before;
    }
    ~AudioDriver() {
        kit::ResetAudio();
        if (had_)
            setenv("SDL_AUDIODRIVER", before_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
        Game().ResetAll();
    }
    AudioDriver(const AudioDriver&) = delete;
    AudioDriver& operator=(const AudioDriver&) = delete;
    void Use(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }

  private:
    bool had_ = false;
    std::string before_;
};

TEST(SoundOutput, AnOutputThatFailedToOpenIsNotSearchedForAgainAtTheNextStart) {
    AudioDriver driver;
    kit::ResetAudio();
    Game().ResetAll();
    Game().ini.SEandBGM = 3;
    ChooseSoundOutput(kit::AudioOutputKind::kSdl);
    driver.Use("no-such-driver");
    EnsureSoundOutput();
    ASSERT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kNone);
    // A device would open now: a second search would find it.
    driver.Use("dummy");
    EnsureSoundOutput();
    EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kNone);
    // A new choice of output searches again.
    ChooseSoundOutput(kit::AudioOutputKind::kSdl);
    EnsureSoundOutput();
    EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kSdl);
}

}  // namespace
