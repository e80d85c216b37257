// A movie picture's sound through the headless mix: its level follows the BGM master volume
// and the movie volume effect, the speed effect pauses it, and erasing the picture ends it.

#include <gtest/gtest.h>

#include <cmath>

#include "core/game_state.h"
#include "kit/audio/audio.h"
#include "kit/movie/movie.h"
#include "picture_fixture.h"
#include "presentation/effects/picture_effects.h"
#include "support/movie_writer.h"
#include "support/sound_fixtures.h"

namespace {

using namespace picture_test;

constexpr int kRate = 48000;

class PictureMovieSoundTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        UseScreen(320, 240);
        kit::ResetAudio();
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
        std::filesystem::create_directories(data_.path() / "Movie");
        ASSERT_TRUE(test_support::WriteTestMovie((data_.path() / "Movie/talk.avi").string(), 30,
                                                 {44100, 1, 440, 0.5}));
    }
    void TearDown() override {
        kit::Movies().CloseAll();
        kit::ResetAudio();
        Game().state.VolumeCorrections[0] = 100;
        PictureFixture::TearDown();
    }
    // The peak of `frames` picture steps' sound (each step 1/60 s), past the first step.
    double PeakOver(int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            UpdatePictures();
            const std::vector<float> part = kit::RenderAudioFrames(kRate / 60);
            out.insert(out.end(), part.begin(), part.end());
        }
        return test_sounds::Peak(out, kRate / 60);
    }
};

TEST_F(PictureMovieSoundTest, LevelFollowsTheBgmMasterAndTheVolumeEffect) {
    // The kit volume 10000 - (100 - p x M / 100)^3 / 100, in hundredths of a decibel.
    auto gain = [](int master, int percent) {
        const int quiet = 100 - percent * master / 100;
        return std::pow(10.0, -double(quiet * quiet * quiet / 100) / 2000.0);
    };
    struct Case {
        int master;
        int effect_percent;  // 0: no volume effect
    };
    const Case cases[] = {{100, 0}, {50, 0}, {100, 60}, {80, 50}, {0, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.master) + " " + std::to_string(c.effect_percent));
        Game().state.VolumeCorrections[0] = c.master;
        // A file of its own each time: the master volume applies where a movie is first loaded.
        const std::string name = "Movie/talk" + std::to_string(i) + ".avi";
        std::filesystem::copy_file(data_.path() / "Movie/talk.avi", data_.path() / name);
        Show(1, Image(name, 0, 0));
        ASSERT_EQ(At(1).IsMovie, 1);
        if (c.effect_percent != 0) SetPictureEffect(At(1), 20, c.effect_percent, 0, 0, 0);
        const int percent = c.effect_percent != 0 ? c.effect_percent : 100;
        const double expected = c.master == 0 ? 0.0 : 0.5 * gain(c.master, percent);
        EXPECT_NEAR(PeakOver(20), expected, 0.01 + expected * 0.03);
    }
}

TEST_F(PictureMovieSoundTest, SpeedEffectPausesAndErasingEnds) {
    Show(1, Image("Movie/talk.avi", 0, 0));
    EXPECT_NEAR(PeakOver(10), 0.5, 0.02);
    SetPictureEffect(At(1), 18, 0, 0, 0, 0);
    EXPECT_EQ(At(1).MoviePlaying, 0);
    EXPECT_EQ(PeakOver(10), 0.0);
    SetPictureEffect(At(1), 18, 100, 0, 0, 0);
    EXPECT_NEAR(PeakOver(10), 0.5, 0.02);
    EXPECT_EQ(kit::CountSounds(), 1);
    RunPictures(LivePictures(), 1, 1, EraseRequest(0, 0, 0));
    PeakOver(3);
    EXPECT_EQ(kit::CountSounds(), 0);
}

}  // namespace
